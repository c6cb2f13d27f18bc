// The main menu's achievements page and its panels.

#include "MainMenuFixture.h"

#include "app/UserManager.h"

TEST_F(MainMenuTest, TheAchievementsAreLoadedAfreshForEachVisitAndEachPlayer) {
    UserManager::addUser("Ann");
    UserManager::selectedUser()->set("achivements", PlistValue::makeDictionary());
    UserManager::selectedUser()->get("achivements").asDictionary()->set("5balls", PlistValue(1));
    UserManager::selectedUser()->get("achivements").asDictionary()->set("no_such_badge", PlistValue(1));
    UserManager::addUser("Bob");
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
    frames(60);
    menu.settings_popup();
    EXPECT_LT(settings->time(), 0.02f) << "opened again, it grows again";
    menu.exit_popup();
    EXPECT_TRUE(menu.getChildByName("exit_popup")->visible());
    BaseScene::loadMainMenu();
    EXPECT_FALSE(settings->visible());
    EXPECT_FALSE(menu.getChildByName("exit_popup")->visible());
}
