// The staged fonts loaded and drawn by the engine itself (director, font cache, atlas, software
// device), compared with the font checker's own drawing of the same lines. The frame is also saved
// as a picture to look at: font-samples.png in the test's build folder.

#include <cstdlib>
#include <gtest/gtest.h>

#include "BakedFont.h"
#include "app/Director.h"
#include "core/KSPNG.h"
#include "render/Render.h"
#include "text/Font.h"

namespace {

// The text is UTF-8 and goes through KSWideChars before either side sees it. The tint is ARGB with
// alpha in the top byte, and the same value goes to the engine and the checker.
struct SampleLine {
    const char* font;
    std::uint32_t tint;
    const char* text;
};

const SampleLine kLines[] = {
    {"heading", 0xFFF3E7CF, "Quillmoor — Zoë, Юлия, Ελένη"},
    {"heading", 0xFFFFFFFF, "Level complete! Уровень пройден"},
    {"body", 0xFF3B2A1E, "Quillmoor — Zoë, Юлия, Ελένη: 12 345 ½ € “AVATAR” Wo Ty…"},
    {"body", 0xFF6B4F7A, "Łódź, Ærøskøbing, Čeština, Ğ, Ő, Œ, ß, ŉ — 中 unknown"},
    {"numbers", 0xFF3B2A1E, "Score 1 234 567   0:59   x3   €120"},
    {"numbers", 0xFF5E7048, "1111111  8888888  0123456789"},
    {"small", 0xFF3B2A1E, "Tip: drag a ball along a free path — «Хорошо», „gut“, ‘ok’ • v0.1"},
};

// The frame must hold all the lines: y starts at 8 and grows by each line height plus 6, so seven
// lines leave 340 − 8 − 42 = 290 pixels for the line heights themselves. A longer table needs a
// larger kHeight.
constexpr int kWidth = 720;
constexpr int kHeight = 340;
// The first heading is tinted with this very colour, so pixels of it that come out as pure tint do
// not count as drawn below.
constexpr std::uint32_t kPaper = 0xFFF3E7CF;

} // namespace

TEST(EngineText, StagedFontsDrawnByTheEngineMatchTheChecker) {
    ::setenv("QUILLMOOR_RENDERER", "soft", 1);
    Director::shutdown();
    Director::setBaseDataPath(std::string(QM_STAGE_DIR) + "/");
    Director::setSize(KSMakeSize(kWidth, kHeight));
    Director::resizeWindow(KSMakeSize(kWidth, kHeight));
    const Ref<Render>& render = Director::render();
    ASSERT_TRUE(render);
    ASSERT_NE(Director::device(), nullptr);

    // Both pictures must start from the same paper: the canvas is filled on construction, the
    // engine's frame by an untextured rectangle, which needs the image unset first.
    PreviewCanvas expected(kWidth, kHeight, kPaper);
    render->begin();
    render->setImageData(nullptr);
    render->setColor(KSMakeColor(kPaper));
    render->drawRect(KSMakeRect(0, 0, kWidth, kHeight));
    int y = 8;
    for (const SampleLine& line : kLines) {
        const std::string file = std::string("data/fonts/") + line.font + ".xml";
        Ref<Font> font = Director::getFont(file);
        ASSERT_TRUE(font) << file;
        BakedFont checker;
        std::string error;
        ASSERT_TRUE(checker.load(Director::getPath(file), error)) << error;
        const std::u16string text = KSWideChars(line.text);
        // Exact float equality is meant: the checker measures in whole pixels, so any fraction in
        // the engine's pen movement fails here.
        EXPECT_EQ(font->width(text), static_cast<float>(checker.width(text))) << line.text;
        EXPECT_EQ(font->lineHeight(), static_cast<float>(checker.lineHeight()));

        render->setColor(KSMakeColor(line.tint));
        // Push and pop keep each line's offset from adding to the next, because y is already
        // measured from the top of the frame.
        render->push();
        render->translate(KSPoint{10.0f, static_cast<float>(y)});
        font->draw(text);
        render->pop();
        checker.draw(expected, text, 10, y, line.tint);
        y += checker.lineHeight() + 6;
    }
    render->end();
    ASSERT_LE(y, kHeight);

    std::vector<std::uint32_t> frame;
    int width = 0, height = 0;
    ASSERT_TRUE(Director::device()->readFrame(frame, width, height));
    ASSERT_EQ(width, kWidth);
    ASSERT_EQ(height, kHeight);
    EXPECT_EQ(
        KSSavePNG(std::string(QM_TEST_OUTPUT_DIR) + "/font-samples.png", width, height, frame.data(), width),
        "");

    // The engine filters with 8-bit weights and integer blending, the checker in floating point.
    int worst = 0;
    std::size_t differing = 0, drawn = 0;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        int diff = 0;
        // Blue, green and red are compared, and the pixel counts with its worst channel; alpha is
        // left out.
        for (int shift : {0, 8, 16}) {
            diff = std::max(diff, std::abs(static_cast<int>((frame[i] >> shift) & 0xFF) -
                                           static_cast<int>((expected.argb[i] >> shift) & 0xFF)));
        }
        worst = std::max(worst, diff);
        differing += diff > 2 ? 1 : 0;
        drawn += (frame[i] & 0xFFFFFF) != (kPaper & 0xFFFFFF) ? 1 : 0;
    }
    EXPECT_GT(drawn, 10000u); // the lines are there
    EXPECT_LE(worst, 6);
    // Fewer than one drawn pixel in 200 may be off by more than 2: with 10,001 drawn the limit is
    // 50, so 49 pass.
    EXPECT_LT(differing, drawn / 200);
    Director::shutdown();
}
