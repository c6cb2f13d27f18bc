// The main menu's achievements page and its panels.

#include "MainMenuFixture.h"

#include "app/UserManager.h"

// Two players are set up, Ann with a stored badge and Bob without one, so one menu can be checked
// across repeated visits and then across a change of player.
TEST_F(MainMenuTest, TheAchievementsAreLoadedAfreshForEachVisitAndEachPlayer) {
    UserManager::addUser("Ann");
    ASSERT_TRUE(UserManager::selectedUser());
    UserManager::selectedUser()->set("achivements", PlistValue::makeDictionary());
    // The reference points into Ann's own record, so the two entries set through it are what the
    // menu later finds there.
    const PlistDictionaryRef badges = UserManager::selectedUser()->get("achivements").asDictionary();
    ASSERT_TRUE(badges);
    badges->set("5balls", PlistValue(1));
    // A key with no badge to match it must not disturb the loading of the real one.
    badges->set("no_such_badge", PlistValue(1));
    UserManager::addUser("Bob");
    // Ann is selected again so that the menu opens on her record, whichever player was left
    // selected by adding Bob.
    UserManager::selectUser("Ann");

    MainMenuScene& menu = open();
    for (int visit = 0; visit < 3; ++visit) {
        BaseScene::loadMainMenu();
    }
    DisplayObject* page = menu.getChildByName("achivements");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->children().size(), 1u) << "one copy of the badges, however often the menu is visited";
    ASSERT_NE(menu.getChildByName("ach_5balls"), nullptr);
    EXPECT_EQ(menu.getChildByName("ach_5balls")->stateName(), "achivement_available");

    menu.selectUser("Bob");
    EXPECT_EQ(page->children().size(), 1u);
    // The badge is looked up again because loading afresh may replace the object found before.
    ASSERT_NE(menu.getChildByName("ach_5balls"), nullptr);
    EXPECT_EQ(menu.getChildByName("ach_5balls")->stateName(), "default") << "Bob has not earned it";
}

TEST_F(MainMenuTest, ThePanelsOpenWithTheirAnimationFromTheStartAndAVisitClosesThem) {
    UserManager::addUser("Ann");
    MainMenuScene& menu = open();
    DisplayObject* settings = menu.getChildByName("settings_popup");
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->visible());
    menu.settings_popup();
    EXPECT_TRUE(settings->visible());
    ASSERT_NE(settings->animation(), nullptr);
    // Sixty frames are one second, so the panel's time has moved well past 0.02 before it is
    // opened again. Without them the check below would pass even if the animation were not
    // restarted. One frame is about 0.017 s, which still fits under the limit.
    frames(60);
    menu.settings_popup();
    EXPECT_LT(settings->time(), 0.02f) << "opened again, it grows again";
    menu.exit_popup();
    DisplayObject* exit_popup = menu.getChildByName("exit_popup");
    ASSERT_NE(exit_popup, nullptr);
    EXPECT_TRUE(exit_popup->visible());
    BaseScene::loadMainMenu();
    EXPECT_FALSE(settings->visible());
    // Fetched by name again, as the visit to the menu may have rebuilt the popup.
    exit_popup = menu.getChildByName("exit_popup");
    ASSERT_NE(exit_popup, nullptr);
    EXPECT_FALSE(exit_popup->visible());
}
