// The scene base as the game screen uses it: tutorials once per player, and the settings controls.

#include "BaseScene.h"

#include "GameSceneFixture.h"
#include "PlayerProgress.h"
#include "app/Director.h"
#include "app/UserManager.h"
#include "audio/Audio.h"
#include "widgets/Checkbox.h"

using SceneBase = GameSceneTest;

TEST_F(SceneBase, EachTutorialIsShownOncePerPlayerAndAMissingOneStaysUnseen) {
    // The fixture's own player has "basics" marked as seen, so a new player is needed for that
    // tutorial to appear.
    UserManager::addUser("kim");
    start("05");
    ASSERT_EQ(game->currentPopupFile(), "data/partials/tutorial/basics.xml") << "on the first frame";
    EXPECT_TRUE(board->pause()) << "the clock waits while the player reads";
    // savedUser() reads the users file from disk, so this checks that the mark was written and not
    // merely kept in memory.
    ASSERT_TRUE(savedUser());
    ASSERT_TRUE(savedUser()->get("tutorials").asDictionary());
    EXPECT_EQ(savedUser()->get("tutorials").asDictionary()->get("basics").intValue(), 1);

    game->showTutorial("plates");
    game->showTutorial("nosuch");
    // The queue holds only what waits behind the popup on screen: "basics" is already showing and
    // the missing file is not queued.
    EXPECT_EQ(game->popupQueue(), std::deque<std::string>{"data/partials/tutorial/plates.xml"});
    EXPECT_TRUE(PlayerProgress::tutorialSeen("plates")) << "queued counts as shown";
    EXPECT_FALSE(PlayerProgress::tutorialSeen("nosuch")) << "no file, offered again next time";

    clickOn("tutorial_ok");
    // Half a second of frames, enough for the closed popup to go and the next one to take its
    // place.
    frames(30);
    EXPECT_EQ(game->currentPopupFile(), "data/partials/tutorial/plates.xml");
    EXPECT_TRUE(board->pause()) << "still reading";
    clickOn("tutorial_ok");
    frames(30);
    EXPECT_EQ(game->currentPopup(), nullptr);
    EXPECT_FALSE(board->pause());

    start("05");
    EXPECT_EQ(game->currentPopup(), nullptr) << "kim has seen it";
    // The mark belongs to the player, so a newly added one starts with none.
    UserManager::addUser("lee");
    start("05");
    EXPECT_EQ(game->currentPopupFile(), "data/partials/tutorial/basics.xml") << "lee has not";
}

TEST_F(SceneBase, ThePausePopupShowsTheSettingsInForceAndItsSoundSlidersAgree) {
    start("05");
    Director::setMasterVolume(0.5f);
    key(SDLK_ESCAPE);
    auto* mute = dynamic_cast<Checkbox*>(game->getChildByName("sound_mute"));
    auto* fullscreen = dynamic_cast<Checkbox*>(game->getChildByName("fullscreen_checkbox"));
    ASSERT_NE(mute, nullptr);
    ASSERT_NE(fullscreen, nullptr);
    EXPECT_EQ(fullscreen->checked(), Director::fullscreen());
    EXPECT_EQ(mute->checked(), Director::soundMuted());

    // Without an audio device the volume steps are left out; the absurd values below are tried in
    // either case.
    if (Director::audio().withAudio()) {
        // The volume arrives as text, the form in which a slider's on_change passes its value.
        game->setVolume("0");
        EXPECT_TRUE(mute->checked()) << "a volume of 0 is muted";
        game->setVolume("0.75");
        EXPECT_FALSE(mute->checked());
        EXPECT_NEAR(Director::masterVolume(), 0.75f, 0.01f);

        // Muted, a slider moved up ends the mute, so that the box mutes again; unmuted at a volume of 0,
        // the sound comes back at the usual volume instead of staying silent.
        game->muteSound();
        EXPECT_TRUE(mute->checked());
        game->setVolume("0.5");
        EXPECT_FALSE(mute->checked());
        game->muteSound();
        EXPECT_TRUE(Director::soundMuted());
        game->unmuteSound();
        EXPECT_NEAR(Director::masterVolume(), 0.5f, 0.01f);
        game->setVolume("0");
        game->unmuteSound();
        // Here the volume before unmuting was 0, so there is nothing audible to return to; a
        // result above 0.5 also shows that the earlier 0.5 was not simply restored.
        EXPECT_FALSE(Director::soundMuted());
        EXPECT_GT(Director::masterVolume(), 0.5f);
    }
    for (const char* absurd : {"nan", "1e300", "-4"}) {
        game->setVolume(absurd);
        const float volume = Director::masterVolume();
        // Only the range is checked, not the value. Comparisons with NaN are false, so a NaN
        // volume fails here as well.
        EXPECT_TRUE(volume >= 0.0f && volume <= 1.0f) << absurd << " gives " << volume;
    }
}
