#include "GameScene.h"

#include <algorithm>

#include "LevelList.h"
#include "PlayerProgress.h"
#include "PlayingStatSender.h"

#include "app/Director.h"
#include "app/UserManager.h"
#include "config.h"
#include "core/KSFile.h"
#include "core/KSLog.h"
#include "core/KSRandom.h"
#include "core/PropertyList.h"
#include "editor/EditorScene.h"
#include "effects/Fly.h"
#include "game/Board.h"
#include "text/Text.h"

namespace {
constexpr const char* kLevelErrorText = "This level could not be read.";

bool dataFileExists(const std::string& file) {
    return KSFileExists(Director::getPath(file));
}
} // namespace

void GameScene::init() {
    BaseScene::init();
    // The board reports a finished level through the sender (when statistics are on and the level
    // was not won with the plate cheat; the board decides), with the player's name.
    Board::setPlayingStatHook([](const Board::PlayingStat& stat) {
        const PlistDictionaryRef user = UserManager::selectedUser();
        const std::string name = user ? user->get("name").stringValue() : std::string();
        KSMake<PlayingStatSender>()->initWithLevelName(stat.filename, stat.revision, name, stat.playtime,
                                                       stat.score, stat.win ? 1u : 0u);
    });
    level_name.clear();
    first_frame = true;
    board_ = DisplayObject::make<Board>();
    board_->setClock(&Director::currentTime);

    registerOperation("pause", Operation([this] { pause(); }));
    registerOperation("continue", Operation([this] { continueGame(); }));
    registerOperation("restart", Operation([this] { restart(); }));
    registerOperation("exit", Operation([this] { exit(); }));
    registerOperation("edit", Operation([this] { edit(); }));
    registerOperation("win", Operation([this] { win(); }));
    registerOperation("lose", Operation([this] { lose(); }));
    registerOperation("lose_endless", Operation([this] { loseEndless(); }));
    registerOperation("showPopup:", OperationWithArg([this](const HandlerArg& arg) { showPopup(arg.text); }));
    registerOperation("removePopup", Operation([this] { removePopup(); }));
    registerOperation("removeWinPopup", Operation([this] { removeWinPopup(); }));
    registerOperation("removeLosePopup", Operation([this] { removeLosePopup(); }));
    registerOperation("startMusic", Operation([this] { startMusic(); }));
    registerOperation("addAchivement:",
                      OperationWithArg([this](const HandlerArg& arg) { addAchievement(arg.text); }));
    registerOperation("coinsFromCell:", OperationWithArg([this](const HandlerArg& arg) {
                          const auto* cell = dynamic_cast<const DisplayObject*>(arg.object.get());
                          const std::int64_t amount = PlistValue(arg.text).intValue();
                          if (cell != nullptr && amount > 0) {
                              coinsFromCell(cell, static_cast<std::uint32_t>(amount));
                          }
                      }));

    reload();
}

void GameScene::initWithLevel(const std::string& name) {
    init();
    KSLog("GameScene init");
    level_name = name;
    KSLog("GameScene initWithLevel: %@", name);
    // The screen file again, now showing its progress; the copy loaded by `init` goes first so that
    // nothing is drawn twice.
    clear();
    loadFromFile(SCREEN_FILE, "loading_progress");
    const std::string path = LevelList::levelPath(name);
    KSLog("LPATH: %@", path);
    board_ = KSMake<Board>();
    board_->setClock(&Director::currentTime);
    board_->setStartingMoney(PlayerProgress::tokens());
    board_->initWithRect(KSZeroRect, path);
    putBoardIntoContainer();
    setupLevelScreen();
}

void GameScene::setLevel(const std::string& name) {
    level_name = name;
    KSLog("GameScene initWithLevel: %@", name);
    const std::string path = LevelList::levelPath(name);
    KSLog("LPATH: %@", path);
    board_->setFilename(path);
    board_->setStartingMoney(PlayerProgress::tokens());
    board_->reset();
    setupLevelScreen();
}

void GameScene::setupLevelScreen() {
    // Coins still on their way from the level before go.
    if (DisplayObject* layer = getChildByName("flying_coins")) {
        layer->clear();
    }
    coins_in_flight.clear();
    showLevelDetails();
    setupVolumeControl();
    KSLog("GameScene 1");
    if (const std::uint32_t best = PlayerProgress::bestEndlessScore(); best != 0) {
        if (DisplayObject* text = getChildByName("best_score")) {
            text->setText(KSFormat("%i", best));
        }
    }
    first_frame = true;
    setState("start", 0.0f);
    if (!levelReadable()) {
        showLevelError();
    } else if (DisplayObject* message = getChildByName("level_error")) {
        message->setVisible(false);
    }
}

void GameScene::showLevelDetails() {
    if (DisplayObject* hud = getChildByName("hud")) {
        hud->clear();
        // A board without a level counts as endless; it is no challenge, though.
        hud->loadFromFile(board_->endless() && levelReadable() ? HUD_ENDLESS : HUD_PUZZLE);
        // The board wrote the money when it started the level, before this display was there.
        if (DisplayObject* money = getChildByName("money")) {
            money->setText(KSFormat("%i", board_->currentMoney()));
        }
    }
    if (DisplayObject* number = getChildByName("level_name")) {
        const std::optional<std::uint32_t> position = LevelList::position(level_name);
        // A level that is not in the list shows no number (not the one of the level before).
        number->setText(position ? KSFormat("%i", *position + 1) : std::string());
    }
    if (DisplayObject* background = getChildByName("background")) {
        background->clear();
        const PlistValue* options = board_->levelData() ? board_->levelData()->find("options") : nullptr;
        const std::string name = options && options->asDictionary()
                                     ? options->asDictionary()->get("background").stringValue()
                                     : "";
        const std::string file = KSFormat("data/partials/backgrounds/%@", name);
        if (name.empty() || !dataFileExists(file)) {
            KSLog("GameScene: no background file %@ for level %@", file, level_name);
        } else {
            background->loadFromFile(file);
        }
    }
}

void GameScene::showLevelError() {
    KSLog("GameScene: the level file %@ cannot be read", board_->filename());
    board_->setPause(true);
    board_->setEnabled(false);
    DisplayObject* message = getChildByName("level_error");
    if (message != nullptr && message->parent() == nullptr) {
        // Made by an earlier call and left out of the tree by a reload of the screen file.
        message = addChild(message->self<DisplayObject>());
    }
    if (message == nullptr) {
        // The screen file has no place for the message: a line of text over the middle of the screen.
        auto text = DisplayObject::make<Text>();
        text->setName("level_error");
        const KSSize size = Director::size();
        text->setRect(KSMakeRect(0.0f, size.height * 0.5f - 20.0f, size.width, 40.0f));
        text->setAlign(ALIGN_CENTER);
        if (dataFileExists("data/fonts/heading.xml")) {
            text->setFont(Director::getFont("data/fonts/heading.xml"));
        }
        message = addChild(text);
    }
    message->setText(kLevelErrorText);
    message->setVisible(true);
}

bool GameScene::levelReadable() const {
    return board_ && board_->levelData() != nullptr;
}

void GameScene::putBoardIntoContainer() {
    if (DisplayObject* container = getChildByName("board")) {
        container->clear();
        container->addChild(board_);
    } else {
        KSLog("GameScene: the screen has no \"board\"");
    }
}

void GameScene::reload() {
    // A second load of the screen file replaces the first instead of adding to it.
    clear();
    coins_in_flight.clear();
    loadFromFile(SCREEN_FILE);
    putBoardIntoContainer();
    BaseScene::reload();
    setupVolumeControl();
    if (!level_name.empty()) {
        showLevelDetails();
    }
}

void GameScene::reset() {
    // The scene's reset reaches every object of the screen. The board has been started by `setLevel`
    // already: a second start would draw other balls and put the hint time back, so it sits out.
    Ref<Board> keep = board_;
    DisplayObject* container = board_->parent();
    if (container != nullptr) {
        container->removeChild(board_.get());
    }
    BaseScene::reset();
    if (container != nullptr) {
        container->addChild(keep);
    }

    if (level_name == "02") {
        board_->setHintTime(0.5f);
    } else if (level_name == "08") {
        board_->setHintTime(3.0f);
    }
    if (DisplayObject* instructions = getChildByName("first_level_instructions")) {
        instructions->setVisible(level_name == "02");
    }
    if (levelReadable()) {
        board_->setPause(false);
        board_->setEnabled(true);
    }
    startMusic();
}

void GameScene::frame(float dt) {
    BaseScene::frame(dt);
    landCoins();
    if (first_frame) {
        setState("default");
        first_frame = false;
        if (levelReadable()) {
            showTutorial("basics");
        }
    }
}

bool GameScene::cheatKeysAllowed() const {
    return PlayerProgress::cheatsEnabled() || Director::devMode();
}

void GameScene::buttonDown(int code, KSPoint point) {
    switch (code) {
    case kbF5:
    case kbW:
        if (cheatKeysAllowed()) {
            board_->removeAllPlates();
        }
        break;
    case kbF4:
        if (Director::devMode()) {
            edit();
        }
        break;
    case kbF6:
        if (cheatKeysAllowed()) {
            PlayerProgress::forgetTutorials();
        }
        break;
    case kbF8:
        if (cheatKeysAllowed()) {
            board_->findPossibleTurns();
            board_->highlightPlates();
        }
        break;
    case kbEscape:
        pause();
        break;
    default:
        break;
    }
    BaseScene::buttonDown(code, point);
}

void GameScene::activate(bool active) {
    if (!active && !board_->pause()) {
        pause();
    }
    muteWhileInactive(active);
}

void GameScene::pause() {
    // With a popup on screen (the pause popup itself, a tutorial, the end of the level) a pause popup
    // would only queue up behind it and appear later, over whatever comes next; an ended level has
    // nothing to pause.
    if (currentPopup() != nullptr || board_->levelEnd() != Board::LevelEnd::None) {
        return;
    }
    showPopup(PAUSE_POPUP);
    setupWindowControl();
    setupVolumeControl();
}

void GameScene::continueGame() {
    resumeBoard();
    setState("default");
}

void GameScene::restart() {
    board_->setStartingMoney(PlayerProgress::tokens());
    board_->reset();
    if (levelReadable()) {
        board_->setPause(false);
        board_->setEnabled(true);
    }
    setState("default");
    startMusic();
    closePopup();
}

void GameScene::exit() {
    closePopup();
    loadMainMenu();
}

void GameScene::edit() {
    if (level_name.empty()) {
        return; // no level to edit
    }
    // A new editor each time; this screen stays as it is (the menu's game screen is reused later).
    auto editor = KSMake<EditorScene>();
    editor->initWithLevel(level_name);
    Director::setScene(editor);
}

void GameScene::win() {
    // The level's best time and the money it ended with, the time bonus included.
    PlayerProgress::recordWin(board_->filename(), board_->playTime(), board_->currentMoney());
    Director::fadeOutMusicFor(2.0f);
    setState("win");
    showPopup(WIN_POPUP);
    if (const std::optional<std::uint32_t> position = LevelList::position(level_name)) {
        PlayerProgress::raiseLastLevel(*position + 1);
    }
    if (PlistDictionaryRef user = UserManager::selectedUser()) {
        KSLog("USER: %@", PlistValue(user));
        UserManager::saveUsers();
    }
}

void GameScene::lose() {
    Director::fadeOutMusicFor(2.0f);
    showPopup(LOSE_POPUP);
}

void GameScene::loseEndless() {
    PlayerProgress::raiseBestEndlessScore(board_->score());
    Director::fadeOutMusicFor(2.0f);
    showPopup(LOSE_ENDLESS_POPUP);
}

void GameScene::addAchievement(const std::string& name) {
    // The board offers an achievement each time it is earned; it counts, and shows, once a player.
    if (PlayerProgress::addAchievement(name)) {
        board_->startEffectOnParent(KSFormat("data/effects/achivements/%@.xml", name));
    }
}

bool GameScene::showPopup(const std::string& file) {
    if (!dataFileExists(file)) {
        KSLog("GameScene: no popup file %@", file);
        return false;
    }
    board_->setPause(true);
    return Scene::showPopup(file);
}

void GameScene::removePopup() {
    Scene::removePopup();
    if (currentPopup() == nullptr) { // else the next popup of the queue is on screen
        resumeBoard();
    }
}

void GameScene::resumeBoard() {
    // The clock of an ended level or of a level that cannot be read stays stopped.
    if (levelReadable() && board_->levelEnd() == Board::LevelEnd::None) {
        board_->setPause(false);
    }
}

void GameScene::removeWinPopup() {
    resumeBoard();
    Scene::removePopup();
    upgradesScreen();
}

void GameScene::removeLosePopup() {
    Scene::removePopup();
    restart();
}

namespace {
// Seconds a coin effect started after others in the same frame takes longer than the one before it.
constexpr float kCoinStagger = 0.07f;
// Coin effects of one frame that are staggered; later ones arrive with the last.
constexpr std::uint32_t kMostStaggered = 6;

// Every flight of the effect's subtree.
void collectFlights(DisplayObject& object, std::vector<Ref<Fly>>& out) {
    if (auto* flight = dynamic_cast<Fly*>(&object)) {
        out.push_back(flight->self<Fly>());
    }
    for (const Ref<DisplayObject>& child : object.children()) {
        collectFlights(*child, out);
    }
}

KSPoint absoluteCentre(const DisplayObject& object) {
    const KSPoint origin = object.absolutePosition();
    return KSMakePoint(origin.x + object.rect().size.width * 0.5f,
                       origin.y + object.rect().size.height * 0.5f);
}
} // namespace

void GameScene::coinsFromCell(const DisplayObject* cell, std::uint32_t amount) {
    DisplayObject* layer = getChildByName("flying_coins");
    DisplayObject* icon = getChildByName("money_icon");
    if (cell == nullptr || layer == nullptr || icon == nullptr || !icon->visible()) {
        return;
    }
    const KSPoint origin = layer->absolutePosition();
    const KSPoint from = absoluteCentre(*cell);
    DisplayObject* coins = layer->startEffect(KSFormat("data/effects/coins_%i.xml", amount),
                                              KSMakePoint(from.x - origin.x, from.y - origin.y));
    if (coins == nullptr) {
        return;
    }
    if (coins_started_at != time()) {
        coins_started_at = time();
        coins_started = 0;
    }
    const float later = kCoinStagger * static_cast<float>(std::min(coins_started, kMostStaggered));
    coins_started += 1;
    const std::size_t first = coins_in_flight.size();
    collectFlights(*coins, coins_in_flight);
    for (std::size_t i = first; i < coins_in_flight.size(); ++i) {
        Fly& flight = *coins_in_flight[i];
        flight.setDestination(absoluteCentre(*icon));
        if (flight.flyTime() > 0.0f) {
            flight.setFlyTime(flight.flyTime() + later);
        }
    }
}

void GameScene::landCoins() {
    // A flight that has arrived has left the tree.
    const auto arrived = std::remove_if(coins_in_flight.begin(), coins_in_flight.end(),
                                        [](const Ref<Fly>& flight) { return flight->parent() == nullptr; });
    if (arrived == coins_in_flight.end()) {
        return;
    }
    coins_in_flight.erase(arrived, coins_in_flight.end());
    DisplayObject* layer = getChildByName("flying_coins");
    DisplayObject* icon = getChildByName("money_icon");
    if (layer != nullptr && icon != nullptr) {
        const KSPoint origin = layer->absolutePosition();
        const KSPoint at = absoluteCentre(*icon);
        layer->startEffect("data/effects/coins_land.xml", KSMakePoint(at.x - origin.x, at.y - origin.y));
    }
}

void GameScene::startMusic() {
    const std::string file = level_name == LevelList::CHALLENGE
                                 ? std::string("data/music/challenge.ogg")
                                 : KSFormat("data/music/game%i.ogg", KSRand() % 4);
    if (!dataFileExists(file)) {
        KSLog("GameScene: no music file %@", file);
        return;
    }
    Director::playMusic(Director::getPath(file), true);
}
