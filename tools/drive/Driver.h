#pragma once
// Plays the real game headless from a script of input events: one command per line; answers are JSON
// lines on standard output.
//
//   wait SECONDS            run frames of 1/60 s for that much game time
//   move X Y | move @NAME   pointer motion to a scene point / the centre of a named object
//   click …, rclick …       motion, then left / right button down and up
//   drag X1 Y1 X2 Y2        left button down at the first point, motion in steps to the second, up there
//   key NAME                key down and up by SDL key name ("escape", "f4", "return", "a"), optionally
//                           with modifiers: "alt+return", "ctrl+a", "shift+tab", "meta+q"
//   type TEXT               the characters of TEXT as key presses with their Unicode values
//   shot FILE.png           the frame just drawn, as a PNG of the window's size
//   get @NAME               {"name", "class", "visible", "enabled", "state", "text", "rect", "position"}
//   scene                   {"class", "state", "popup", "queue"}
//   user                    the selected user's record, or null
//   view FILE               a plain scene loaded from any scene file becomes the current scene (for
//                           looking at a screen's file before its own scene class exists)
//   quit                    ends the script (so does its end)
// Blank lines and lines starting with '#' are skipped. An unknown command or name prints
// {"error": "..."} and the script goes on.

#include <istream>
#include <ostream>
#include <string>

class DisplayObject;

class Driver {
public:
    explicit Driver(std::ostream& out) : out(out) {}
    // Runs every command; returns when the script ends, says quit, or the game closes.
    void run(std::istream& script);
    // Runs one command line; false when the script should end.
    bool execute(const std::string& line);

private:
    void frames(int count);
    bool pointAt(const std::string& where1, const std::string& where2, float& x, float& y);
    void moveTo(float x, float y);
    void click(float x, float y, int button);
    void drag(float x1, float y1, float x2, float y2);
    bool key(const std::string& spec);
    void type(const std::string& text);
    void shot(const std::string& file);
    void get(const std::string& name);
    void describeScene();
    void user();
    void view(const std::string& file);
    void error(const std::string& message);

    std::ostream& out;
};
