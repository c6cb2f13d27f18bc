#pragma once
// Plays the real game headless from a script of input events: one command per line; answers are JSON
// lines on standard output.
//
//   wait SECONDS            run frames of 1/60 s for that much game time (0 … 86400 s)
//   move X Y | move @NAME   pointer motion to a scene point / the centre of a named object
//   click …, rclick …       motion, then left / right button down and up
//   drag X1 Y1 X2 Y2        left button down at the first point, motion in steps to the second, up there
//   key NAME                key down and up by SDL key name ("escape", "f4", "return", "a"), optionally
//                           with modifiers: "alt+return", "ctrl+a", "shift+tab", "meta+q"
//   type TEXT               the characters of TEXT as key presses with their Unicode values
//   focus lost|gained       the window loses / gains the input focus
//   shot FILE.png           the frame just drawn, as a PNG of the window's size; a relative FILE is taken
//                           from the folder the driver was started in (the game runs in its game root)
//   get @NAME               {"name", "class", "visible", "enabled", "state", "text", "rect", "position",
//                           "time"} (time: seconds the object has run since its last reset, which is what
//                           its animation shows), and "checked" for a checkbox, "value" for a slider or a
//                           progress bar. A name may go on with children's names: @lb0/default/gold is the
//                           child "gold" of the child "default" of the object lb0 (for names that many
//                           objects of a screen share); "tooltip" there stands for the object's tooltip
//   scene                   {"class", "state", "popup", "queue"}
//   user                    the selected user's record, or null
//   settings                {"fullscreen", "window": [W, H], "sound_volume", "music_volume", "muted"}: the
//                           window and sound settings in force
//   language                {"language"}: the code of the language the game speaks ("de")
//   level NAME              starts the level of that name on the game screen, as the menu does
//                           ("classic" is the challenge), then prints the scene line
//   board                   the board's state line in the runner's format (see tools/sim/BoardState.h)
//                           with its place on the screen added ("origin": [X, Y] of cell (0, 0) in scene
//                           points, "cell": [W, H]) and whether it is "idle" (nothing moving, growing or
//                           waiting to be checked), or null on a screen without a board
//   cpu                     {"cpu": processor seconds the game has used, "wall": seconds since the first cpu,
//                           "presented", "unchanged": frames the device drew and frames it skipped as
//                           unchanged} (for timing a stretch of a script, see bench/idle_level.sh)
//   view FILE               a plain scene loaded from any scene file becomes the current scene (for
//                           looking at a screen's file before its own scene class exists)
//   gallery                 the gallery of the look and feel becomes the current scene (art review; it
//                           is not on the player's way through the game), then prints the scene line
//   quit                    ends the script (so does its end)
// Blank lines and lines starting with '#' are skipped. Points are scene points inside the screen.
// A command that cannot be carried out (unknown command, name or key, a number out of range, a
// missing file) prints {"line": N, "error": "..."} with its line number in the script, and the
// script goes on; `failed` then tells the caller.

#include <istream>
#include <ostream>
#include <string>
#include <utility>

class DisplayObject;

class Driver {
public:
    // Longest wait one command may ask for, in seconds of game time.
    static constexpr double kMaxWaitSeconds = 86400.0;

    // `start_folder`: where relative screenshot paths lead (empty: the working directory).
    explicit Driver(std::ostream& out, std::string start_folder = {})
        : out(out), start_folder(std::move(start_folder)) {}
    // Runs every command; returns when the script ends, says quit, or the game closes.
    void run(std::istream& script);
    // Runs one command line (counted as the script's next line); false when the script should end.
    bool execute(const std::string& line);
    // Whether any command failed so far.
    bool failed() const { return failures != 0; }

private:
    void frames(long long count);
    void moveTo(float x, float y);
    void click(float x, float y, int button);
    void drag(float x1, float y1, float x2, float y2);
    bool key(const std::string& spec);
    void type(const std::string& text);
    void shot(const std::string& file);
    void get(const std::string& name);
    void describeScene();
    void user();
    void settings();
    void language();
    void view(const std::string& file);
    void gallery();
    void level(const std::string& name);
    void board();
    void focus(const std::string& change);
    void cpu();
    // The object of "@NAME" or "@NAME/CHILD/…" in the current scene; nullptr (error printed) when there is
    // none.
    DisplayObject* find(const std::string& where);
    // A scene point from "X Y" (inside the screen) or "@NAME"; false (error printed) otherwise.
    bool point(const std::string& where1, const std::string& where2, float& x, float& y);
    void error(const std::string& message);

    std::ostream& out;
    std::string start_folder;
    long long line_number = 0;
    int failures = 0;
};
