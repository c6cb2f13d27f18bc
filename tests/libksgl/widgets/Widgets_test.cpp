// Buttons, checkboxes, sliders, progress bars, item lists and text inputs, driven through their scene as
// the director drives them.

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "audio/Audio.h"

#include "app/Director.h"
#include "render/GraphicsDevice.h"
#include "render/Render.h"
#include "support/FontFixture.h"
#include "widgets/Button.h"
#include "widgets/Checkbox.h"
#include "widgets/ItemList.h"
#include "widgets/Progress.h"
#include "widgets/Slider.h"
#include "widgets/TextInput.h"

namespace {
// Base of the tests below. SceneFixture is set up first, then the 1024 × 768 offscreen window is
// opened and the test font written, so a test can build a scene that names fonts/test.xml and draw
// it at once.
class WidgetsTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        Director::openOffscreenWindow(KSMakeSize(1024, 768));
        writeTestFont(*this);
    }

    // The move comes first, as with a real pointer, so the scene knows what lies under the point
    // before the press. Press and release share that point and the button code; a test that needs
    // them apart sends the three events itself.
    void click(Scene& scene, float x, float y, int code = msLeft) {
        scene.mouseMove(KSMakePoint(x, y));
        scene.buttonDown(code, KSMakePoint(x, y));
        scene.buttonUp(code, KSMakePoint(x, y));
    }

    // Names the looks that are visible, joined by commas in the fixed order of the list, so a
    // result can be compared as plain text. Two visible looks give "active,disabled"; none gives
    // an empty string. A look that is missing counts as hidden.
    static std::string visibleLooks(DisplayObject* object) {
        std::string out;
        for (const char* look : {"default", "active", "pressed", "disabled"}) {
            if (DisplayObject* child = object->getChildByName(look); child != nullptr && child->visible()) {
                out += out.empty() ? look : std::string(",") + look;
            }
        }
        return out;
    }
};

// The release and the click have operations of their own, so the recorded calls show which of the
// two ran and in what order. The four looks start as the loader leaves them, with only the default
// visible, and "elsewhere" is a plain container far enough away to release over.
const char* kButton = R"(<scene>
    <button name="b" x="100" y="100" w="100" h="40" on_mouse_up="op1" on_click="op2">
      <container name="default"/><container name="active" visible="false"/>
      <container name="pressed" visible="false"/><container name="disabled" visible="false"/>
      <state name="moved" x="300" y="100" w="100" h="40"/>
    </button>
    <container name="elsewhere" x="500" y="100" w="100" h="40" on_click="op3"/>
  </scene>)";

// One second of mono 16-bit silence as a WAV file (the mixer reads it whatever the file is named).
std::string silentWav() {
    const std::uint32_t bytes = 44100 * 2;
    // Lowest byte first, as WAV wants it whatever the machine's byte order: 88200 is 0x00015888
    // and becomes 88 58 01 00.
    const auto le32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    };
    const auto le16 = [](std::uint16_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8)};
    };
    // The size after RIFF leaves out the first 8 bytes of the file: 4 for WAVE, 24 for the format
    // chunk and 8 for the data chunk's header make 36, plus the samples. In the format chunk 88200
    // is the bytes per second, 44100 samples of 2 bytes, and must agree with the rate and the
    // sample size beside it.
    return "RIFF" + le32(36 + bytes) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(44100) + le32(88200) +
           le16(2) + le16(16) + "data" + le32(bytes) + std::string(bytes, '\0');
}
} // namespace

TEST_F(WidgetsTest, ReleasingAButtonPlaysTheClickSound) {
    if (!Director::audio().withAudio()) {
        GTEST_SKIP() << "no audio device (SDL_AUDIODRIVER=dummy gives one)";
    }
    // Written before any click, so that the file is there when the button's sound is wanted.
    write("data/sfx/button_click.ogg", silentWav());
    auto scene = sceneFrom(kButton);
    // The mixer stands still, so a sound that started is still playing when it is looked at.
    SDL_PauseAudio(1);
    SDL_LockAudio(); // a mixing pass already under way ends first
    SDL_UnlockAudio();
    // The destructor undoes the pause on every way out of the test, so later tests do not inherit
    // a paused device. Channels are halted before the device runs again, which keeps the click
    // from sounding after the test.
    struct Resume {
        ~Resume() {
            Mix_HaltChannel(-1);
            SDL_PauseAudio(0);
        }
    } resume;
    // Mix_Playing(-1) counts the playing channels over the whole mixer, so it has to start from 0
    // for the counts below to mean this test's sound alone.
    Mix_HaltChannel(-1);
    LogCapture log;
    click(*scene, 550, 120); // a plain container: no sound
    EXPECT_EQ(Mix_Playing(-1), 0);
    scene->mouseMove(KSMakePoint(150, 120));
    scene->buttonDown(msLeft, KSMakePoint(150, 120));
    EXPECT_EQ(Mix_Playing(-1), 0) << "not on the press";
    scene->buttonUp(msLeft, KSMakePoint(150, 120));
    EXPECT_EQ(Mix_Playing(-1), 1) << "on the release";
    EXPECT_TRUE(log.contains("Button click played"));
    // op3 is left from the click on the container at the start; the button's release then adds op1
    // and op2.
    EXPECT_EQ(scene->calls, (std::vector<std::string>{"op3", "op1", "op2"}))
        << "and its handlers run after it";
}

TEST_F(WidgetsTest, ButtonLooksFollowThePointerAndTheClickRunsItsHandlers) {
    auto scene = sceneFrom(kButton);
    DisplayObject* button = scene->getChildByName("b");
    ASSERT_NE(button, nullptr);
    scene->mouseMove(KSMakePoint(150, 120));
    EXPECT_EQ(visibleLooks(button), "active");
    scene->buttonDown(msLeft, KSMakePoint(150, 120));
    EXPECT_EQ(visibleLooks(button), "pressed");
    scene->buttonUp(msLeft, KSMakePoint(150, 120));
    EXPECT_EQ(visibleLooks(button), "active");
    EXPECT_EQ(scene->calls, (std::vector<std::string>{"op1", "op2"}));
    // Emptied so that the next comparison sees only the calls of the press that is dragged away.
    scene->calls.clear();
    // Press, move off, release elsewhere: no click; the release belongs to what is under the pointer then.
    scene->buttonDown(msLeft, KSMakePoint(150, 120));
    scene->mouseMove(KSMakePoint(550, 120));
    EXPECT_EQ(visibleLooks(button), "default");
    scene->buttonUp(msLeft, KSMakePoint(550, 120));
    // The container runs its on_click on the release although the press was elsewhere, while the
    // button runs neither op1 nor op2.
    EXPECT_EQ(scene->calls, (std::vector<std::string>{"op3"}));
    scene->calls.clear();
    click(*scene, 150, 120, msRight); // any mouse button clicks
    EXPECT_EQ(scene->calls, (std::vector<std::string>{"op1", "op2"}));
}

TEST_F(WidgetsTest, DisabledButtonIgnoresInputAndKeepsItsLooks) {
    auto scene = sceneFrom(kButton);
    auto* button = dynamic_cast<Button*>(scene->getChildByName("b"));
    ASSERT_NE(button, nullptr);
    button->setEnabled(false);
    EXPECT_EQ(visibleLooks(button), "disabled");
    ASSERT_NE(button->getChildByName("active"), nullptr);
    // A look shown by hand serves as a marker. If the second setEnabled(false) set the looks
    // again, it would hide this one and the result would be "disabled" alone.
    button->getChildByName("active")->setVisible(true);
    button->setEnabled(false); // the same value: nothing at all happens
    EXPECT_EQ(visibleLooks(button), "active,disabled");
    // The marker is taken away again before the click, so that the rest of the test starts from a
    // plain disabled button.
    button->getChildByName("active")->setVisible(false);
    click(*scene, 150, 120);
    EXPECT_TRUE(scene->calls.empty());
    button->setEnabled(true);
    EXPECT_EQ(visibleLooks(button), "default");
    // A state switch reaches the button but not its looks.
    scene->setState("moved", 0.0f);
    // With a duration of 0 the new x is in place without a frame being run.
    EXPECT_FLOAT_EQ(button->rect().origin.x, 300.0f);
    EXPECT_EQ(visibleLooks(button), "default");
}

TEST_F(WidgetsTest, CheckboxRunsItsOperationsWithAndWithoutArgument) {
    auto scene = sceneFrom(R"(<scene>
        <checkbox name="plain" x="0" y="0" w="20" h="20" on_check="op1" on_uncheck="op2" on_click="op3">
          <container name="mark" visible="false"/>
        </checkbox>
        <checkbox name="with_arg" x="100" y="0" w="20" h="20" on_check="arg:on:ignored" on_uncheck="arg:">
          <container name="mark" visible="false"/>
        </checkbox>
      </scene>)");
    // Each box is clicked twice, once to check and once to uncheck. The third part of
    // "arg:on:ignored" is dropped, "arg:" passes an empty argument, and op3 is missing from the
    // calls because a checkbox does not run its on_click.
    click(*scene, 10, 10);
    click(*scene, 10, 10);
    click(*scene, 110, 10);
    click(*scene, 110, 10);
    EXPECT_EQ(scene->calls, (std::vector<std::string>{"op1", "op2", "arg:on", "arg:"}));
    auto* plain = dynamic_cast<Checkbox*>(scene->getChildByName("plain"));
    ASSERT_NE(plain, nullptr);
    scene->calls.clear();
    // Setting the state from code shows the mark but runs no operation. The click after it
    // therefore unchecks the box and gives op2, where a box still unchecked would have given op1.
    plain->setChecked(true);
    EXPECT_TRUE(plain->markVisible());
    EXPECT_TRUE(scene->calls.empty());
    click(*scene, 10, 10);
    EXPECT_EQ(scene->calls, (std::vector<std::string>{"op2"}));
}

TEST_F(WidgetsTest, SliderReportsItsValueWhileDraggedBeyondBothEnds) {
    auto scene = sceneFrom(R"(<scene>
        <slider name="s" x="100" y="100" w="200" h="20" on_change="arg:"/>
        <container x="600" y="100" w="50" h="50" on_enter="op1"/>
      </scene>)");
    auto* slider = dynamic_cast<Slider*>(scene->getChildByName("s"));
    ASSERT_NE(slider, nullptr);
    scene->mouseMove(KSMakePoint(150, 110));
    // Pressed with the middle button and released with the left: the drag is not tied to one mouse
    // button.
    scene->buttonDown(msMiddle, KSMakePoint(150, 110));
    EXPECT_TRUE(slider->focused());
    scene->mouseMove(KSMakePoint(620, 110)); // far right, over another object: captured
    scene->mouseMove(KSMakePoint(50, 110));
    scene->buttonUp(msLeft, KSMakePoint(50, 110));
    EXPECT_FALSE(slider->focused());
    EXPECT_EQ(scene->mouseFocus(), nullptr);
    // One report for each pointer position, as (x - 100) / 200 held between 0 and 1: 150 gives
    // 0.25, 620 would give 2.6 and becomes 1, 50 would give -0.25 and becomes 0. The release at 50
    // adds nothing, and op1 is absent because the captured pointer never enters the container at
    // 600.
    EXPECT_EQ(scene->calls, (std::vector<std::string>{"arg:0.250000", "arg:1.000000", "arg:0.000000"}));
    // A value set from code is not reported, so the count stays at three.
    slider->setValue(0.7f);
    EXPECT_EQ(scene->calls.size(), 3u);
}

TEST_F(WidgetsTest, SliderKnobAndProgressBarPictures) {
    auto knob = Bitmap::init_empty(KSMakeSize(20, 30));
    ASSERT_EQ(knob->saveToFile(data.file("knob.png")), "");
    auto bar = Bitmap::init_empty(KSMakeSize(200, 10));
    // Left half red, right half blue, so that a picture cut off at the value can be told from one
    // squeezed into the smaller width.
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 200; ++x) {
            bar->getPixels()[y * 200 + x] = x < 100 ? 0xFFFF0000u : 0xFF0000FFu;
        }
    }
    ASSERT_EQ(bar->saveToFile(data.file("bar.png")), "");
    auto scene = sceneFrom(R"(<scene>
        <image x="0" y="0" w="1024" h="768" color="000000"/>
        <slider name="s" x="0" y="0" w="200" h="20" key_filename="knob.png"/>
        <progress name="p" x="0" y="100" filename="bar.png"/>
      </scene>)");
    auto* slider = dynamic_cast<Slider*>(scene->getChildByName("s"));
    ASSERT_NE(slider, nullptr);
    auto* progress = dynamic_cast<Progress*>(scene->getChildByName("p"));
    ASSERT_NE(progress, nullptr);
    // The element gives no w or h, so the bar takes its size from the picture.
    EXPECT_EQ(progress->rect().size, KSMakeSize(200, 10));
    // The knob's left edge runs from 0 to 190, the slider's 200 less half the knob's 20, so 0.5
    // gives 95 and at 1 the knob hangs 10 over the right end. Being 30 high on a slider of 20, it
    // is centred at (20 - 30) / 2 = -5.
    for (auto [value, left] : {std::pair{0.0f, 0.0f}, std::pair{0.5f, 95.0f}, std::pair{1.0f, 190.0f}}) {
        slider->setValue(value);
        progress->setValue(value);
        Director::render()->begin();
        scene->frame(0.0f);
        Director::render()->end();
        EXPECT_FLOAT_EQ(slider->knobRect().origin.x, left);
        EXPECT_FLOAT_EQ(slider->knobRect().origin.y, -5.0f);
    }
    // The loop left the bar full, so it is set back to half and drawn once more for the pixel
    // check.
    progress->setValue(0.5f);
    Director::render()->begin();
    scene->frame(0.0f);
    Director::render()->end();
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(Director::device()->readFrame(pixels, w, h));
    // At 0.5 the bar covers x 0 to 100. Squeezed into that width, the picture would already turn
    // blue at x 50; red there means it is cut. At x 150 the black background shows.
    EXPECT_EQ(pixels[105 * w + 50], 0xFFFF0000u); // the left half of the picture, unstretched
    EXPECT_EQ(pixels[105 * w + 150], 0xFF000000u);
}

TEST_F(WidgetsTest, AProgressBarThatRunsDownRedrawsOnlyWhenItCrossesAPoint) {
    auto bar = Bitmap::init_empty(KSMakeSize(200, 10));
    std::fill_n(bar->getPixels(), 200 * 10, 0xFF20A040u);
    ASSERT_EQ(bar->saveToFile(data.file("bar.png")), "");
    auto scene = sceneFrom(R"(<scene><progress name="p" x="0" y="100" filename="bar.png"/></scene>)");
    auto* progress = dynamic_cast<Progress*>(scene->getChildByName("p"));
    ASSERT_NE(progress, nullptr);
    GraphicsDevice* device = Director::device();
    ASSERT_NE(device, nullptr);
    // Draws one whole frame at the given value. At 200 points wide, 0.5 is 100 points, 0.499 is
    // 99.8 and 0.498 is 99.6, which must all give the same picture, while 0.494 is 98.8 and must
    // give a new one.
    auto draw = [&](float value) {
        progress->setValue(value);
        Director::render()->begin();
        scene->frame(1.0f / 60.0f);
        Director::render()->end();
    };
    draw(0.5f);
    // Read after the first draw, so that only the frames that follow are counted.
    const std::uint64_t presented = device->presentedFrames();
    draw(0.5f - 0.001f); // a fifth of a point less, as a clock bar after one frame
    draw(0.5f - 0.002f);
    EXPECT_EQ(device->presentedFrames(), presented) << "the same picture is not drawn again";
    draw(0.5f - 0.006f); // more than a point less
    EXPECT_EQ(device->presentedFrames(), presented + 1);
}

TEST_F(WidgetsTest, ListSelectsItemsAndReportsTheirText) {
    auto scene = sceneFrom(R"(<scene font="fonts/test.xml">
        <list name="l" x="10" y="10" w="200" h="200" item_height="40" on_select="arg:" selection_color="ff0000"/>
      </scene>)");
    auto* list = dynamic_cast<ItemList*>(scene->getChildByName("l"));
    ASSERT_NE(list, nullptr);
    list->addItem("Ann");
    ListItem* bob = list->addItem("Bob");
    ListItem* cy = list->addItem("Cy");
    EXPECT_FLOAT_EQ(cy->rect().origin.y, 80.0f);
    // Scene y 60 is 50 inside the list, which starts at 10, and so falls in the second row, 40 to
    // 80. The second click shows that an item already selected is reported again.
    click(*scene, 50, 60); // Bob
    click(*scene, 50, 60);
    EXPECT_EQ(scene->calls, (std::vector<std::string>{"arg:Bob", "arg:Bob"}));
    EXPECT_EQ(list->selectedItem(), bob);
    list->selectItem(cy, true); // shown, not reported
    EXPECT_EQ(scene->calls.size(), 2u);
    // Selected silently once more, since the deletion works on the selection and cy held it.
    list->selectItem(bob, true);
    list->deleteSelectedItem();
    // With Bob gone Cy moves up from the third row to the second, from y 80 to 40.
    EXPECT_FLOAT_EQ(cy->rect().origin.y, 40.0f);
    list->deleteSelectedItem(); // nothing selected: only rearranges
    EXPECT_EQ(list->children().size(), 2u);
}

TEST_F(WidgetsTest, SelectedItemDrawsItsTextOverABarInTheSelectionColour) {
    // Dark ink on a light bar, as the players list has it; the list's ink does not darken the bar.
    auto scene = sceneFrom(R"(<scene font="fonts/test.xml">
        <image x="0" y="0" w="1024" h="768" color="ffffff"/>
        <list name="l" x="10" y="10" w="200" h="200" item_height="40" item_padding_left="20" item_padding_top="10"
              selection_color="f6d495" color="3b2a1e"/>
      </scene>)");
    auto* list = dynamic_cast<ItemList*>(scene->getChildByName("l"));
    ASSERT_NE(list, nullptr);
    list->addItem("AB");
    // Only the second item is selected, and both carry the same text, so the first serves as the
    // comparison without a bar.
    list->selectItem(list->addItem("AB"), true);
    Director::render()->begin();
    scene->frame(0.0f);
    Director::render()->end();
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(Director::device()->readFrame(pixels, width, height));
    const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * width + x)]; };
    // The second item spans y 50 … 90; its "A" is drawn 8 × 12 at (10 + 20 + 1, 50 + 10 + 2).
    EXPECT_EQ(at(15, 55), 0xFFF6D495u) << "the bar in the selection colour";
    // The "A" covers x 31 to 39 and y 62 to 74, so this point lies inside the letter, while x 15
    // above is left of any text. The first item's letter is 40 higher, at y 22 to 34.
    EXPECT_EQ(at(35, 66), 0xFF3B2A1Eu) << "the text in the list's ink over it";
    EXPECT_EQ(at(15, 15), 0xFFFFFFFFu) << "no bar under the unselected item";
    EXPECT_EQ(at(35, 26), 0xFF3B2A1Eu);
}

TEST_F(WidgetsTest, ClearedTextInputShowsEmptyUntilThePlayerTypes) {
    auto scene = sceneFrom(R"(<scene font="fonts/test.xml">
        <image x="0" y="0" w="1024" h="768" color="000000"/>
        <container text="AB" x="0" y="0" w="1024" h="768">
          <text_input name="name" x="100" y="100" w="200" h="30" limit="8">
            <container name="cursor" w="2" h="20"/>
          </text_input>
        </container>
      </scene>)");
    auto* input = dynamic_cast<TextInput*>(scene->getChildByName("name"));
    ASSERT_NE(input, nullptr);
    // Counts the rectangles drawn in one frame. The count is taken between frame() and end(),
    // while the frame is still open.
    const auto drawn = [&] {
        Director::render()->begin();
        scene->frame(0.0f);
        const std::size_t rects = Director::render()->currentRects();
        Director::render()->end();
        return rects;
    };
    // Measured before the field has a text of its own, so it holds the background and the parent's
    // "AB".
    const std::size_t background = drawn();
    input->setText("B");
    // Shows that the count does notice text in the field; without this the equal counts after
    // clearing would prove nothing.
    EXPECT_GT(drawn(), background);
    input->clearText(); // as the game clears the name field
    ASSERT_NE(input->text(), nullptr);
    EXPECT_EQ(*input->text(), "") << "not the parent's text";
    EXPECT_EQ(drawn(), background) << "nothing drawn in the cleared field";
    click(*scene, 150, 110);
    scene->frame(0.0f);
    DisplayObject* cursor = input->getChildByName("cursor");
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->rect().origin, KSMakePoint(0, 0)) << "the cursor at the start of the empty text";
    scene->character('V');
    EXPECT_EQ(*input->text(), "V") << "the first letter starts a new text";
}

TEST_F(WidgetsTest, TextInputTypesLettersOfAnyScriptUpToItsLimit) {
    auto scene = sceneFrom(R"(<scene font="fonts/test.xml">
        <text_input name="name" x="100" y="100" w="200" h="30" limit="8" on_return="arg:done">
          <container name="cursor" w="2" h="20"/>
        </text_input>
        <edit name="nolimit" x="100" y="200" w="200" h="30"/>
      </scene>)");
    auto* input = dynamic_cast<TextInput*>(scene->getChildByName("name"));
    ASSERT_NE(input, nullptr);
    click(*scene, 150, 110);
    EXPECT_EQ(scene->focus(), input);
    // Each UTF-16 unit is sent as one typed character. Eight are kept out of twelve: the space and
    // the comma are refused, and z and w come after the limit is reached. The limit counts
    // characters, not bytes, as the three letters outside ASCII take two bytes each in UTF-8.
    for (char16_t c : std::u16string(u"Zoë Юл,9xyzw")) {
        scene->character(c);
    }
    EXPECT_EQ(*input->text(), "ZoëЮл9xy"); // space and comma refused; eight characters kept
    scene->character(8);
    EXPECT_EQ(*input->text(), "ZoëЮл9x");
    // Return runs on_return and leaves the text as it is.
    scene->character(13);
    EXPECT_EQ(scene->calls, (std::vector<std::string>{"arg:done"}));
    EXPECT_EQ(*input->text(), "ZoëЮл9x");

    input->clearText();
    scene->character(127); // nothing to delete
    EXPECT_EQ(*input->text(), "");
    scene->character('A');
    EXPECT_EQ(*input->text(), "A");

    // An edit element makes a TextInput too, here without a limit attribute.
    auto* other = dynamic_cast<TextInput*>(scene->getChildByName("nolimit"));
    ASSERT_NE(other, nullptr);
    click(*scene, 150, 210);
    scene->character('Q');
    EXPECT_EQ(*other->text(), ""); // no limit: nothing can be typed
}

TEST_F(WidgetsTest, TextInputCursorStandsAtTheEndWhileFocused) {
    auto scene = sceneFrom(R"(<scene font="fonts/test.xml">
        <text_input name="name" x="100" y="100" w="200" h="30" limit="8" text="AB">
          <container name="cursor" w="2" h="20"/>
        </text_input>
      </scene>)");
    DisplayObject* cursor = scene->getChildByName("cursor");
    ASSERT_NE(cursor, nullptr);
    // The cursor is brought up to date by a frame, so the test runs one after each change of focus
    // before it looks.
    scene->frame(0.0f);
    EXPECT_FALSE(cursor->visible());
    click(*scene, 150, 110);
    scene->frame(0.0f);
    EXPECT_TRUE(cursor->visible());
    EXPECT_EQ(cursor->rect().origin, KSMakePoint(17, 0)); // "AB" is 9 + 8 wide
    EXPECT_FALSE(cursor->enabled());
    scene->setFocus(nullptr);
    scene->frame(0.0f);
    EXPECT_FALSE(cursor->visible());
}
