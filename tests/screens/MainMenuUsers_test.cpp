// The main menu's players: names as typed, the limit of seven players.

#include "MainMenuFixture.h"

#include "app/UserManager.h"
#include "config.h"

namespace {
// Lists the names in the order of their index, so the comparisons below check the order of the
// players as well as who is there.
std::vector<std::string> names() {
    std::vector<std::string> out;
    for (std::uint32_t i = 0; i < UserManager::count(); ++i) {
        out.push_back(UserManager::userAt(i)->get("name").stringValue());
    }
    return out;
}
} // namespace

TEST_F(MainMenuTest, AFurtherNameLosesTheSpacesAroundItAndANameOfSpacesOnlyIsIgnored) {
    // One player must exist already, otherwise the menu would ask for a first name, which follows
    // other rules.
    UserManager::addUser("Bob");
    MainMenuScene& menu = open();
    struct Case {
        std::string typed;
        std::string state;                // the page after the name is given
        bool taken;                       // the user-exists popup is shown
        std::vector<std::string> players; // afterwards
    };
    // The cases share one list and depend on their order: Ann, added by the first, is still there
    // in all the others. " Bob " is trimmed to "Bob" and found taken, while "bob" is accepted
    // because names differ by case.
    const Case cases[] = {
        {"  Ann\t", "users", false, {"Bob", "Ann"}},    {" \t  ", "add_user", false, {"Bob", "Ann"}},
        {"", "add_user", false, {"Bob", "Ann"}},        {" Bob ", "add_user", true, {"Bob", "Ann"}},
        {"bob", "users", false, {"Bob", "Ann", "bob"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.typed + "'");
        menu.showAddUser();
        ASSERT_EQ(menu.stateName(), "add_user");
        typeInto("username_input", c.typed);
        menu.addUser();
        EXPECT_EQ(menu.stateName(), c.state);
        EXPECT_EQ(menu.currentPopupFile(), c.taken ? MainMenuScene::USER_EXISTS_POPUP : "");
        EXPECT_EQ(names(), c.players);
        // The field holds the focus just when the page stays open with no popup over it. With "
        // Bob " the page stays too, but the popup is in front.
        EXPECT_EQ(menu.focus() == menu.getChildByName("username_input"), c.state == "add_user" && !c.taken)
            << "a name of spaces leaves the field to be typed in";
        // Closes what the case may have left open, so that the next one enters the page anew.
        menu.removePopup();
        menu.cancelAddUser();
    }

    // The first name is taken as it is: only an empty one is ignored.
    while (UserManager::count() > 0) {
        // Each deletion has to leave another player selected for the loop to reach zero; the last
        // one brings up the page for a first name.
        menu.deleteSelectedUser();
    }
    ASSERT_EQ(menu.stateName(), "add_first_user");
    typeInto("first_username_input", "");
    menu.addFirstUser();
    EXPECT_EQ(UserManager::count(), 0u);
    // Two spaces are kept as a name here, whereas the page for further names would trim them to
    // nothing and ignore them.
    typeInto("first_username_input", "  ");
    menu.addFirstUser();
    EXPECT_EQ(names(), std::vector<std::string>{"  "});
    EXPECT_EQ(menu.stateName(), "default");
}

TEST_F(MainMenuTest, SevenPlayersCloseTheWayToAnotherUntilOneIsDeleted) {
    // Fills the list to the limit with p0, p1 and so on, before the menu is opened.
    for (std::uint32_t i = 0; i < MAX_USERS; ++i) {
        UserManager::addUser("p" + std::to_string(i));
    }
    MainMenuScene& menu = open();
    DisplayObject* add = menu.getChildByName("add_user_button");
    ASSERT_NE(add, nullptr);
    EXPECT_FALSE(add->enabled());
    menu.setState("users", 0.0f);
    // Called directly, past the disabled button, to show that the method itself refuses and leaves
    // the page as it was.
    menu.showAddUser();
    EXPECT_EQ(menu.stateName(), "users") << "no page for an eighth name";

    menu.deleteSelectedUser();
    // The same button object is asked again without a new visit, so the deletion itself must have
    // updated it.
    EXPECT_TRUE(add->enabled());
    menu.showAddUser();
    EXPECT_EQ(menu.stateName(), "add_user");
}
