/*
 * Plays a script against the running game, one command a line: input commands queue made-up SDL
 * events and then run frames of the Director's loop, while query commands print the game's state
 * as JSON on `out`. The script gives positions in the renderer's coordinates, and ren2win turns
 * them into window coordinates just before they go to SDL. Events and frames alternate on purpose,
 * so that a move, a press and a release fall into separate iterations. A bad command is counted,
 * reported with its script line and passed over; the script ends at `quit`, at the end of its
 * input or when the Director stops running.
 */
#include "Driver.h"

#include <SDL.h>
#include <cmath>
#include <cxxabi.h>
#include <map>
#include <memory>
#include <sstream>
#include <time.h>
#include <typeinfo>
#include <vector>

#include "BaseScene.h"
#include "BoardState.h"
#include "GalleryScene.h"
#include "GameScene.h"
#include "LevelList.h"
#include "app/Director.h"
#include "app/UserManager.h"
#include "config.h"
#include "core/KSFile.h"
#include "core/KSJson.h"
#include "core/KSPNG.h"
#include "game/Board.h"
#include "render/GraphicsDevice.h"
#include "scene/Scene.h"
#include "text/Font.h"
#include "text/Text.h"
#include "widgets/Checkbox.h"
#include "widgets/DragBox.h"
#include "widgets/Progress.h"
#include "widgets/Slider.h"

namespace {
// The wait command counts frames of this length instead of measuring time, so its real duration
// depends on how fast the loop turns.
constexpr float kFrameTime = 1.0f / 60.0f;

// typeid looks through the reference at the object's dynamic type, so a Checkbox passed as a
// DisplayObject is still reported as a Checkbox. __cxa_demangle allocates its result with malloc,
// hence the unique_ptr that ends in std::free. If demangling fails, the raw type name is returned.
std::string className(const DisplayObject& object) {
    const char* mangled = typeid(object).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? name.get() : mangled;
}

// SDL key symbols by their SDL names ("escape", "return", "a", "f4", …).
const std::map<std::string, SDLKey>& keysByName() {
    // Built on the first call and kept, since it asks SDL for the name of each symbol in the
    // range.
    static const std::map<std::string, SDLKey> table = [] {
        std::map<std::string, SDLKey> keys;
        for (int k = SDLK_FIRST; k < SDLK_LAST; ++k) {
            const char* name = SDL_GetKeyName(static_cast<SDLKey>(k));
            if (name != nullptr && std::string(name) != "unknown key") {
                // emplace leaves an existing entry alone, so when two symbols share a name the
                // lower one keeps it.
                keys.emplace(name, static_cast<SDLKey>(k));
            }
        }
        return keys;
    }();
    return table;
}

void pushKey(SDLKey sym, SDLMod mod, Uint16 unicode) {
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.type = SDL_KEYDOWN;
    down.key.state = SDL_PRESSED;
    down.key.keysym.sym = sym;
    down.key.keysym.mod = mod;
    down.key.keysym.unicode = unicode;
    SDL_PushEvent(&down);
    SDL_Event up = down;
    up.type = SDL_KEYUP;
    up.key.type = SDL_KEYUP;
    up.key.state = SDL_RELEASED;
    up.key.keysym.unicode = 0;
    SDL_PushEvent(&up);
}
} // namespace

// The Director is asked before the next line is read, so nothing more is taken from the script
// once the game has stopped.
void Driver::run(std::istream& script) {
    std::string line;
    while (Director::running() && std::getline(script, line)) {
        if (!execute(line)) {
            break;
        }
    }
}

namespace {
// The whole word as a finite number; false for anything else ("12abc", "", "nan", "1e999").
bool parseNumber(const std::string& word, double& value) {
    // Without this test an empty word would pass as 0: strtod consumes nothing, and `end` then
    // equals both the start and the end of the word.
    if (word.empty()) {
        return false;
    }
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    // `end` must reach the last character, which rejects trailing text, and isfinite rejects
    // "nan", "inf" and the infinity strtod returns on overflow.
    return end == word.c_str() + word.size() && std::isfinite(value);
}

std::vector<std::string> splitWords(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> words;
    std::string word;
    while (stream >> word) {
        words.push_back(word);
    }
    return words;
}

// Only queues the event; the caller must run a frame afterwards. Negative window coordinates are
// raised to 0 first, because a cast of -1 to Uint16 would give 65535.
void pushButton(float x, float y, int button, bool down) {
    KSPoint window = ren2win(KSMakePoint(x, y));
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.type = event.type;
    event.button.button = static_cast<Uint8>(button);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = static_cast<Uint16>(std::lround(std::max(0.0f, window.x)));
    event.button.y = static_cast<Uint16>(std::lround(std::max(0.0f, window.y)));
    SDL_PushEvent(&event);
}
} // namespace

// Returns false for `quit` alone. Faulty commands report an error and still return true, so the
// rest of the script runs.
bool Driver::execute(const std::string& raw) {
    // Blank lines and comments count too, which keeps the number in error reports equal to the
    // line in the script.
    ++line_number;
    std::string line = raw;
    // getline leaves the carriage return of a CRLF script in place, and it would otherwise become
    // part of the text given to commands such as type or shot.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    std::istringstream words(line);
    std::string command;
    if (!(words >> command) || command[0] == '#') {
        return true;
    }
    std::string rest;
    std::getline(words, rest);
    // Just the one separating space goes. With two spaces after `type`, the second is typed as
    // part of the text.
    if (!rest.empty() && rest[0] == ' ') {
        rest.erase(0, 1);
    }
    const std::vector<std::string> args = splitWords(rest);
    const std::string a = args.size() > 0 ? args[0] : std::string();
    const std::string b = args.size() > 1 ? args[1] : std::string();

    if (command == "quit") {
        return false;
    }
    if (command == "wait") {
        double seconds = 0.0;
        if (args.size() != 1 || !parseNumber(a, seconds)) {
            error("wait needs a number of seconds");
        } else if (seconds < 0.0 || seconds > kMaxWaitSeconds) {
            error(KSFormat("wait out of range (0 … %i seconds): %@", static_cast<int>(kMaxWaitSeconds), a));
        } else {
            // Rounds to the nearest frame: 0.5 s gives 30 frames, and 0.005 s is 0.3 of a frame
            // and gives none. Truncating would lose a frame, as the float 1/60 is slightly too
            // large and 0.5 divided by it falls just below 30.
            frames(std::llround(seconds / kFrameTime));
        }
        return true;
    }
    if (command == "move" || command == "click" || command == "rclick" || command == "press" ||
        command == "release") {
        float x = 0, y = 0;
        // A name stands for a whole point, so a second word after it is refused. Missing arguments
        // are not caught here; they arrive in point() as empty strings, and it reports them.
        if (args.size() > 2 || (args.size() == 2 && a[0] == '@')) {
            error(command + " takes X Y or @NAME");
        } else if (point(a, b, x, y)) {
            if (command == "move") {
                moveTo(x, y);
            } else if (command == "press" || command == "release") {
                // The left button held down (a press) or let go (a release) where the pointer is taken.
                moveTo(x, y);
                pushButton(x, y, SDL_BUTTON_LEFT, command == "press");
                frames(1);
            } else {
                click(x, y, command == "click" ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT);
            }
        }
        return true;
    }
    if (command == "drag") {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        // Words from splitWords are never empty, so reading their first character is fine once the
        // count is known to be 4. Both ends are then checked before drag() starts, so a wrong end
        // point cannot leave the button held down.
        if (args.size() != 4 || args[0][0] == '@' || args[2][0] == '@') {
            error("drag needs X1 Y1 X2 Y2");
        } else if (point(args[0], args[1], x1, y1) && point(args[2], args[3], x2, y2)) {
            drag(x1, y1, x2, y2);
        }
        return true;
    }
    if (command == "key") {
        // key() returns false both for an unknown modifier and for an unknown key name, in either
        // case before it queues anything.
        if (args.size() != 1 || !key(a)) {
            error("unknown key: " + rest);
        }
        return true;
    }
    if (command == "type") {
        type(rest);
        return true;
    }
    if (command == "focus") {
        focus(rest);
        return true;
    }
    if (command == "shot") {
        shot(rest);
        return true;
    }
    if (command == "get") {
        get(rest);
        return true;
    }
    if (command == "scene") {
        describeScene();
        return true;
    }
    if (command == "user") {
        user();
        return true;
    }
    if (command == "settings") {
        settings();
        return true;
    }
    if (command == "language") {
        language();
        return true;
    }
    if (command == "level") {
        level(rest);
        return true;
    }
    if (command == "board") {
        board();
        return true;
    }
    if (command == "cpu") {
        cpu();
        return true;
    }
    if (command == "view") {
        view(rest);
        return true;
    }
    if (command == "gallery") {
        gallery();
        return true;
    }
    error("unknown command: " + command);
    return true;
}

// Ends early when the Director stops running, so a long wait does not keep turning the loop of a
// game that has quit.
void Driver::frames(long long count) {
    for (long long i = 0; i < count && Director::running(); ++i) {
        Director::runIteration();
    }
}

// Walks a path of names down from the current scene. `where` must not be empty, as its first
// character, the '@', is dropped unseen. For "@menu/ok" the scene is asked for "menu" and that
// object for "ok". The first missing step ends the walk, reports the error and returns null, as
// does having no scene.
DisplayObject* Driver::find(const std::string& where) {
    Scene* scene = Director::currentScene();
    const std::string path = where.substr(1);
    std::size_t start = 0;
    std::size_t slash = path.find('/');
    DisplayObject* object = scene ? scene->getChildByName(path.substr(0, slash)) : nullptr;
    while (object != nullptr && slash != std::string::npos) {
        start = slash + 1;
        slash = path.find('/', start);
        // At the last name `slash` is npos, and passing it on as the length takes the rest of the
        // path.
        const std::string child = path.substr(start, slash == std::string::npos ? slash : slash - start);
        DisplayObject* found = object->getChildByName(child);
        // A child really named "tooltip" comes first; only without one does the name mean the
        // object's own tooltip, which may be null and then counts as not found.
        object = found == nullptr && child == "tooltip" ? object->tooltip() : found;
    }
    if (object == nullptr) {
        error("no object named " + path);
    }
    return object;
}

// Turns the script's words into a point, and leaves x and y untouched when it returns false. A
// name gives the middle of the object's rectangle: at (100, 50) with size 80 x 20 that is (140,
// 60). Every failure has already been reported when this returns, so callers just skip the action.
bool Driver::point(const std::string& where1, const std::string& where2, float& x, float& y) {
    if (!where1.empty() && where1[0] == '@') {
        DisplayObject* object = find(where1);
        if (object == nullptr) {
            return false;
        }
        KSPoint at = object->absolutePosition();
        x = at.x + object->rect().size.width * 0.5f;
        y = at.y + object->rect().size.height * 0.5f;
        return true;
    }
    double px = 0.0, py = 0.0;
    if (!parseNumber(where1, px) || !parseNumber(where2, py)) {
        error("a point needs X Y or @NAME");
        return false;
    }
    const KSSize size = Director::size();
    if (px < 0.0 || py < 0.0 || px > size.width || py > size.height) {
        error(KSFormat("point out of the screen (0 … %i, 0 … %i): %@ %@", static_cast<int>(size.width),
                       static_cast<int>(size.height), where1, where2));
        return false;
    }
    x = static_cast<float>(px);
    y = static_cast<float>(py);
    return true;
}

void Driver::moveTo(float x, float y) {
    KSPoint window = ren2win(KSMakePoint(x, y));
    // Warping moves SDL's own pointer and queues the motion event, as a real move does.
    SDL_WarpMouse(static_cast<Uint16>(std::lround(std::max(0.0f, window.x))),
                  static_cast<Uint16>(std::lround(std::max(0.0f, window.y))));
    // Gives the motion an iteration of its own, before the caller queues a button event.
    frames(1);
}

// Takes three frames: one each for the move, the press and the release.
void Driver::click(float x, float y, int button) {
    moveTo(x, y);
    pushButton(x, y, button, true);
    frames(1);
    pushButton(x, y, button, false);
    frames(1);
}

// Takes 13 frames: one to reach the start, one for the press, ten for the steps and one for the
// release. Going from x = 0 to x = 100, the pointer stops at 10, 20 and so on up to 100, so it is
// already at the end point when the button is let go.
void Driver::drag(float x1, float y1, float x2, float y2) {
    moveTo(x1, y1);
    pushButton(x1, y1, SDL_BUTTON_LEFT, true);
    frames(1);
    const int steps = 10;
    for (int i = 1; i <= steps; ++i) {
        const float f = static_cast<float>(i) / steps;
        moveTo(x1 + (x2 - x1) * f, y1 + (y2 - y1) * f);
    }
    pushButton(x2, y2, SDL_BUTTON_LEFT, false);
    frames(1);
}

// Reads modifiers from the left, each up to its '+', and takes what remains as the key:
// "ctrl+shift+a" gives two modifiers and "a".
bool Driver::key(const std::string& spec) {
    int mod = KMOD_NONE;
    std::string name = spec;
    std::size_t plus;
    // A '+' in last place is not a separator, so the plus key can be named: "shift++" loses
    // "shift+" and leaves "+".
    while ((plus = name.find('+')) != std::string::npos && plus + 1 < name.size()) {
        std::string modifier = name.substr(0, plus);
        name = name.substr(plus + 1);
        if (modifier == "alt") {
            mod |= KMOD_LALT;
        } else if (modifier == "ctrl") {
            mod |= KMOD_LCTRL;
        } else if (modifier == "shift") {
            mod |= KMOD_LSHIFT;
        } else if (modifier == "meta") {
            mod |= KMOD_LMETA;
        } else {
            return false;
        }
    }
    const auto& keys = keysByName();
    auto it = keys.find(name);
    if (it == keys.end()) {
        return false;
    }
    Uint16 unicode = 0;
    // SDL 1.2 symbols below 128 equal their ASCII codes, so the symbol doubles as the character.
    // With alt, ctrl or meta held no character is sent. Shift changes letters only: shift+a sends
    // 'A' (97 - 97 + 65 = 65), while shift+1 still sends '1'.
    if (it->second < 128 && (mod & (KMOD_ALT | KMOD_CTRL | KMOD_META)) == 0) {
        unicode = static_cast<Uint16>(it->second);
        if ((mod & KMOD_SHIFT) != 0 && unicode >= 'a' && unicode <= 'z') {
            unicode = static_cast<Uint16>(unicode - 'a' + 'A');
        }
    }
    pushKey(it->second, static_cast<SDLMod>(mod), unicode);
    frames(1);
    return true;
}

// One key press and one frame for each 16-bit unit of the text. SDL 1.2 has no symbols for
// capitals, so 'A' goes out as the symbol 'a' with shift and the character 'A'. Anything outside
// ASCII has no symbol here and is carried by its character code alone.
void Driver::type(const std::string& text) {
    for (char16_t ch : KSWideChars(text)) {
        SDLKey sym = SDLK_UNKNOWN;
        if (ch < 128) {
            char lower = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
            sym = static_cast<SDLKey>(lower);
        }
        pushKey(sym, ch >= 'A' && ch <= 'Z' ? KMOD_LSHIFT : KMOD_NONE, static_cast<Uint16>(ch));
        frames(1);
    }
}

void Driver::shot(const std::string& file) {
    GraphicsDevice* device = Director::device();
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    if (device == nullptr || !device->readFrame(pixels, width, height)) {
        error("no frame to save");
        return;
    }
    // A relative name is put under start_folder when one is set; the reply below repeats the name
    // as the script wrote it.
    const bool relative = !file.empty() && file[0] != '/' && !start_folder.empty();
    std::string failure =
        KSSavePNG(relative ? start_folder + "/" + file : file, width, height, pixels.data(), width);
    if (!failure.empty()) {
        error(failure);
        return;
    }
    out << "{\"shot\": " << KSJsonString(file) << ", \"width\": " << width << ", \"height\": " << height
        << "}" << std::endl;
}

void Driver::get(const std::string& name) {
    if (name.empty() || name[0] != '@') {
        error("get needs @NAME");
        return;
    }
    DisplayObject* object = find(name);
    if (object == nullptr) {
        return;
    }
    const std::string* text = object->text();
    // Holds the fields peculiar to one kind of widget. It starts with a comma because it is
    // appended after the common fields, and it stays empty for other kinds. The first cast that
    // succeeds decides.
    std::string extra;
    if (auto* box = dynamic_cast<Checkbox*>(object)) {
        extra = std::string(", \"checked\": ") + (box->checked() ? "true" : "false");
    } else if (auto* slider = dynamic_cast<Slider*>(object)) {
        extra = ", \"value\": " + KSFormat("%f", slider->value());
    } else if (auto* bar = dynamic_cast<Progress*>(object)) {
        extra = ", \"value\": " + KSFormat("%f", bar->value());
    } else if (auto* box = dynamic_cast<DragBox*>(object)) {
        extra = ", \"displacement\": " + KSJson(box->displacement()) +
                ", \"sliding\": " + (box->sliding() ? "true" : "false");
    } else if (auto* label = dynamic_cast<Text*>(object)) {
        // What the player reads: the wrapped lines (one per line), or the one line in the language shown.
        std::string shown;
        if (label->isWrapped()) {
            for (const std::string& line : label->lines()) {
                shown += (shown.empty() ? "" : "\n") + line;
            }
        } else if (text != nullptr) {
            // The "text" field reports the string as the object holds it; "shown" reports it after
            // translation.
            shown = Director::translateString(*text);
        }
        extra = ", \"shown\": " + KSJsonString(shown);
    }
    out << "{\"name\": " << KSJsonString(object->name())
        << ", \"class\": " << KSJsonString(className(*object))
        << ", \"visible\": " << (object->visible() ? "true" : "false")
        << ", \"enabled\": " << (object->enabled() ? "true" : "false")
        << ", \"state\": " << KSJsonString(object->stateName())
        << ", \"text\": " << (text ? KSJsonString(*text) : std::string("null"))
        << ", \"rect\": " << KSJson(object->rect())
        << ", \"position\": " << KSJson(object->absolutePosition())
        << ", \"time\": " << KSFormat("%f", object->time()) << extra << "}" << std::endl;
}

// Also serves as the reply of view, gallery and level, so a script sees at once which scene it
// ended up in.
void Driver::describeScene() {
    Scene* scene = Director::currentScene();
    if (scene == nullptr) {
        out << "{\"class\": null}" << std::endl;
        return;
    }
    std::string queue = "[";
    bool first = true;
    for (const std::string& file : scene->popupQueue()) {
        queue += (first ? "" : ", ") + KSJsonString(file);
        first = false;
    }
    queue += "]";
    out << "{\"class\": " << KSJsonString(className(*scene))
        << ", \"state\": " << KSJsonString(scene->stateName()) << ", \"popup\": "
        << (scene->currentPopup() ? KSJsonString(scene->currentPopupFile()) : std::string("null"))
        << ", \"queue\": " << queue << "}" << std::endl;
}

void Driver::user() {
    PlistDictionaryRef record = UserManager::selectedUser();
    out << (record ? KSJson(PlistValue(record)) : std::string("null")) << std::endl;
}

void Driver::settings() {
    const KSSize window = Director::windowSize();
    out << "{\"fullscreen\": " << (Director::fullscreen() ? "true" : "false") << ", \"window\": ["
        << static_cast<int>(window.width) << ", " << static_cast<int>(window.height)
        << "], \"sound_volume\": " << KSFormat("%f", Director::masterVolume())
        << ", \"music_volume\": " << KSFormat("%f", Director::musicVolume())
        << ", \"muted\": " << (Director::soundMuted() ? "true" : "false") << "}" << std::endl;
}

void Driver::language() {
    out << "{\"language\": " << KSJsonString(Director::currentLocaleName().value_or("")) << "}" << std::endl;
}

void Driver::view(const std::string& file) {
    // Checked before anything is loaded, so a wrong name leaves the current scene in place.
    if (file.empty() || !KSFileReadable(file)) {
        error("no scene file " + file);
        return;
    }
    auto scene = DisplayObject::make<Scene>();
    scene->loadFromFile(file);
    Director::setScene(scene);
    frames(1);
    describeScene();
}

void Driver::gallery() {
    GalleryScene::open();
    frames(1);
    describeScene();
}

void Driver::level(const std::string& name) {
    // As the menu starts a level: only one whose file is there.
    const std::string path = LevelList::levelPath(name);
    if (name.empty() || !KSFileReadable(path)) {
        error("no level file " + path);
        return;
    }
    BaseScene::loadGameWithLevel(name);
    // Unlike view and gallery, no frame is run first: the reply shows the scene as
    // loadGameWithLevel leaves it.
    describeScene();
}

void Driver::board() {
    // The cast yields null both for a scene of another kind and for no scene at all, so either
    // case prints null rather than an error.
    auto* game = dynamic_cast<GameScene*>(Director::currentScene());
    const Board* b = game ? game->board() : nullptr;
    if (b == nullptr) {
        out << "null" << std::endl;
        return;
    }
    // The line is a complete JSON object that is reopened to add three fields. This relies on it
    // ending in the brace itself, with no newline after it, and on it already holding a field
    // before the added comma.
    std::string line = boardStateLine(*b);
    line.pop_back(); // the closing brace
    const KSPoint origin = b->absolutePosition();
    out << line << ", \"origin\": " << KSJson(origin) << ", \"cell\": " << KSJson(KSMakePoint(CELL_W, CELL_H))
        << ", \"idle\": " << (b->idle() ? "true" : "false") << "}" << std::endl;
}

// Queues SDL 1.2's keyboard focus event without touching the real window, so a script can try both
// cases whatever the desktop is doing.
void Driver::focus(const std::string& change) {
    if (change != "lost" && change != "gained") {
        error("focus takes lost or gained");
        return;
    }
    SDL_Event event{};
    event.type = SDL_ACTIVEEVENT;
    event.active.type = SDL_ACTIVEEVENT;
    event.active.gain = change == "gained" ? 1 : 0;
    event.active.state = SDL_APPINPUTFOCUS;
    SDL_PushEvent(&event);
    frames(1);
}

void Driver::cpu() {
    timespec used{}, now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    clock_gettime(CLOCK_MONOTONIC, &now);
    auto seconds = [](const timespec& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    // Set by the first cpu command, which therefore reports a wall time of 0; one given 3.5 s
    // later reports 3.5. The cpu figure counts from the start of the process instead, so a load is
    // measured by comparing the differences between two replies.
    static const double start = seconds(now);
    GraphicsDevice* device = Director::device();
    out << "{\"cpu\": " << KSFormat("%f", seconds(used))
        << ", \"wall\": " << KSFormat("%f", seconds(now) - start)
        << ", \"presented\": " << (device ? device->presentedFrames() : 0)
        << ", \"unchanged\": " << (device ? device->unchangedFrames() : 0) << "}" << std::endl;
}

// Counts the failure and lets the script go on. endl flushes, so a program reading the output
// through a pipe gets the message without delay.
void Driver::error(const std::string& message) {
    ++failures;
    out << "{\"line\": " << line_number << ", \"error\": " << KSJsonString(message) << "}" << std::endl;
}
