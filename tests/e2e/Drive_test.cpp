// The real game driven headless by scripts, as a player would play it. Screenshots go to the build's
// "shots" folder.

#include <SDL_image.h>
#include <cstring>
#include <gtest/gtest.h>

#include "core/KSFile.h"
#include "support/Process.h"
#include "support/TestSupport.h"

namespace {
// Runs a script from tests/e2e/scripts with "SHOTS" standing for the shots folder; returns the output lines.
std::vector<std::string> drive(const std::string& name, const TempDir& home, int expected_exit = 0) {
    // A script that cannot be read becomes empty text and the run still goes ahead, so the failure
    // shows in the checks made on the output.
    std::string text = KSReadFile(std::string(QM_E2E_SCRIPTS) + "/" + name).value_or("");
    KSCreateDirectories(QM_SHOTS_DIR);
    // Each SHOTS, 5 characters long, is swapped in place for the folder's path, so the scripts
    // need no path of the machine they run on.
    for (std::size_t at = text.find("SHOTS"); at != std::string::npos; at = text.find("SHOTS", at)) {
        text.replace(at, 5, QM_SHOTS_DIR);
    }
    // The filled-in copy goes into the test's own temporary folder, which also serves as the
    // player's data folder below; the script in the source tree is not changed.
    std::string script = home.file(name);
    EXPECT_EQ(KSWriteFileAtomically(script, text), "");
    ProcessResult run = runProcess(std::string(QM_STAGE_DIR) + "/quillmoor-drive", {script}, QM_STAGE_DIR,
                                   {"XDG_DATA_HOME=" + home.path()});
    // A wrong exit status is recorded without stopping, since an ASSERT cannot be used in a
    // function that returns a value; the caller still gets the lines to compare.
    EXPECT_EQ(run.exit_code, expected_exit) << run.out;
    return outputLines(run.out);
}

// Gives a pixel as 0xRRGGBB whatever the picture's own format: red 243, green 231, blue 207 come
// out as 0xF3E7CF. The point must lie inside the surface, as nothing here checks it.
std::uint32_t pixelOf(SDL_Surface* s, int x, int y) {
    auto* row = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch;
    // Starts at zero because the copy fills only BytesPerPixel bytes; with 3 of them the fourth
    // must not hold leftovers.
    Uint32 raw = 0;
    std::memcpy(&raw, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
    Uint8 r, g, b;
    SDL_GetRGB(raw, s->format, &r, &g, &b);
    return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}

// Returns the value as written, quotes and brackets included, so expected texts carry their own
// quotes. An absent key gives an empty string, while a JSON null gives the four letters null.
std::string field(const std::string& json, const std::string& key) {
    std::size_t at = json.find("\"" + key + "\": ");
    if (at == std::string::npos) {
        return {};
    }
    // The 4 covers two quotes, the colon and the space: for rect, 4 + 4 = 8 characters are skipped
    // and the value starts there.
    at += key.size() + 4;
    // Strings and arrays keep their closing mark through the + 1; a bare value such as 1024 stops
    // before the comma or brace.
    std::size_t end = json[at] == '"'   ? json.find('"', at + 1) + 1
                      : json[at] == '[' ? json.find(']', at) + 1
                                        : json.find_first_of(",}", at);
    return json.substr(at, end - at);
}
} // namespace

TEST(Drive, DemoPopupOpensAndCloses) {
    TempDir home;
    std::vector<std::string> lines = drive("demo.drive", home);
    // The count must stop the test when wrong, because the lines are indexed below.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], R"({"class": "GalleryScene", "state": "default", "popup": null, "queue": []})");
    EXPECT_EQ(field(lines[1], "popup"), R"("data/partials/demo_popup.xml")");
    // Centred on the 1024 by 768 screen: (1024 - 500) / 2 = 262 and (768 - 300) / 2 = 234.
    EXPECT_EQ(field(lines[2], "rect"), "[262, 234, 500, 300]"); // slid in to its place
    EXPECT_EQ(field(lines[3], "width"), "1024");
    EXPECT_EQ(lines[4], lines[0]); // closed and removed

    SDL_Surface* picture = IMG_Load((std::string(QM_SHOTS_DIR) + "/demo_popup.png").c_str());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->w, 1024);
    EXPECT_EQ(picture->h, 768);
    EXPECT_EQ(pixelOf(picture, 512, 300), 0xF3E7CFu); // the popup's cream box
    EXPECT_EQ(pixelOf(picture, 512, 464), 0x7D8F5Au); // its close button
    SDL_FreeSurface(picture);
}

TEST(Drive, GalleryPagesAndControlsWorkAsAPlayerUsesThem) {
    TempDir home;
    std::vector<std::string> lines = drive("gallery.drive", home);
    std::vector<std::string> echoes;
    std::string typed;
    for (const std::string& line : lines) {
        ASSERT_EQ(line.find("error"), std::string::npos) << line;
        if (field(line, "name") == R"("echo")") {
            echoes.push_back(field(line, "text"));
        }
        if (field(line, "name") == R"("demo_input")") {
            typed = field(line, "text");
        }
    }
    // The whole list is compared, so a missing, repeated or reordered echo fails; the slider must
    // pass 75 % before 100 %.
    EXPECT_EQ(echoes, (std::vector<std::string>{
                          R"("The button was clicked.")",
                          R"("The box is checked.")",
                          R"("The slider stands at 75 %.")",
                          R"("The slider stands at 100 %.")",
                          R"("Chosen from the list: Bracken")",
                          R"("Hello, ZoëЮлия!")",
                      }));
    EXPECT_EQ(typed, R"("ZoëЮлия")"); // letters of any script; the space is refused
    for (const char* shot :
         {"gallery_hub", "gallery_balls", "gallery_balls_hint", "gallery_balls_selected", "gallery_balls_new",
          "gallery_board", "gallery_kit", "gallery_type", "gallery_controls"}) {
        SDL_Surface* picture = IMG_Load((std::string(QM_SHOTS_DIR) + "/" + shot + ".png").c_str());
        ASSERT_NE(picture, nullptr) << shot;
        EXPECT_EQ(picture->w, 1024) << shot;
        SDL_FreeSurface(picture);
    }
}

TEST(Drive, ViewShowsAnyScreenFileOnAPlainScene) {
    TempDir home;
    std::vector<std::string> lines = drive("view.drive", home);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], R"({"class": "Scene", "state": "default", "popup": null, "queue": []})");
    // 952 by 504 is 17 columns and 9 rows of 56 pixels.
    EXPECT_EQ(field(lines[1], "rect"), "[36, 216, 952, 504]") << "the board's place in the game screen";
    EXPECT_EQ(field(lines[2], "width"), "1024");
    EXPECT_EQ(lines[3], "null") << "a plain scene has no board";
}

TEST(Drive, ACommandThatCannotBeCarriedOutIsReportedWithItsLineAndFailsTheRun) {
    TempDir home;
    std::vector<std::string> lines = drive("errors.drive", home, 1);
    // The two ordinary answers at the end show that the script goes on after failed commands,
    // though the run still exits with 1. 66036 is 65536 + 500, so a coordinate cut to 16 bits
    // would wrongly land on the screen.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         R"({"line": 3, "error": "wait out of range (0 … 86400 seconds): 40000000"})",
                         R"({"line": 4, "error": "point out of the screen (0 … 1024, 0 … 768): 66036 580"})",
                         R"({"line": 5, "error": "wait needs a number of seconds"})",
                         R"({"line": 6, "error": "unknown command: bogus"})",
                         R"({"line": 7, "error": "no object named nothing"})",
                         R"({"line": 8, "error": "point out of the screen (0 … 1024, 0 … 768): 2000 10"})",
                         R"({"line": 9, "error": "no level file data/levels/no-such-level.plist.xml"})",
                         R"({"line": 10, "error": "focus takes lost or gained"})",
                         R"({"line": 11, "error": "no scene file data/scenes/nothing.sg.xml"})",
                         R"({"class": "SplashScene", "state": "visible", "popup": null, "queue": []})",
                         "null",
                     }));
    // A folder is not a script.
    ProcessResult run = runProcess(std::string(QM_STAGE_DIR) + "/quillmoor-drive", {home.path()},
                                   QM_STAGE_DIR, {"XDG_DATA_HOME=" + home.path()});
    // Status 2 keeps an unusable script apart from a script whose commands failed, which gives 1.
    EXPECT_EQ(run.exit_code, 2);
}

TEST(Game, WithoutADisplayItSaysSoAndEndsWithAFailure) {
    TempDir home;
    // Naming the x11 driver keeps SDL from choosing another one that could start without a
    // display.
    ProcessResult run = runProcess(std::string(QM_STAGE_DIR) + "/quillmoor", {}, QM_STAGE_DIR,
                                   {"XDG_DATA_HOME=" + home.path(), "SDL_VIDEODRIVER=x11", "DISPLAY=:32767"});
    EXPECT_EQ(run.exit_code, 1);
    // A missing log reads as empty text and fails the search for the message, so the crash check
    // after it cannot pass unnoticed on an absent file.
    std::string log = KSReadFile(home.file("Quillmoor/log.txt")).value_or("");
    EXPECT_NE(log.find("Quillmoor cannot open a window (no usable display)"), std::string::npos) << log;
    EXPECT_EQ(log.find("*** crash"), std::string::npos) << log;
}
