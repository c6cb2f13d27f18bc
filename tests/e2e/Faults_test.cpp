// Faults as a player meets them, through the real program started from the staged game root: a folder
// where nothing can be saved, a player's name with a control character, a save cut short by a kill, a
// hang-up of the terminal, no display at all. Each run has a time limit, so a game that never ends
// fails the test instead of holding the suite up.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/KSFile.h"
#include "core/PropertyList.h"
#include "support/Process.h"
#include "support/TestSupport.h"

namespace {

// The longest any run may take; far above what each needs (a safety net, not a timing).
constexpr unsigned kTimeLimitSeconds = 120;

struct GameRun {
    int exit_code = -1; // -1 when the program did not exit by itself
    int signal = 0;     // the signal that ended it, if one did
    std::string out;
    std::string err;
};

struct Launch {
    std::string program;
    std::vector<std::string> args;
    std::vector<std::string> set;   // NAME=VALUE
    std::vector<std::string> unset; // NAME
    std::string input;
};

// Starts a program of the stage in the stage folder; standard error goes to a file (read at the end).
class Process {
public:
    Process(const Launch& launch, const TempDir& scratch) : err_file(scratch.file("stderr.txt")) {
        int to_child[2], from_child[2];
        if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) {
            ADD_FAILURE() << "pipe";
            return;
        }
        const std::string program = std::string(QM_STAGE_DIR) + "/" + launch.program;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(to_child[0], 0);
            ::dup2(from_child[1], 1);
            const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(err, 2);
            ::close(to_child[1]);
            ::close(from_child[0]);
            if (::chdir(QM_STAGE_DIR) != 0) {
                ::_exit(126);
            }
            for (const std::string& name : launch.unset) {
                ::unsetenv(name.c_str());
            }
            for (const std::string& entry : launch.set) {
                ::putenv(const_cast<char*>(entry.c_str()));
            }
            ::alarm(kTimeLimitSeconds); // kept across exec: a program that never ends is stopped
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : launch.args) {
                argv.push_back(const_cast<char*>(a.c_str()));
            }
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(to_child[0]);
        ::close(from_child[1]);
        in = to_child[1];
        out = from_child[0];
        std::size_t written = 0;
        while (written < launch.input.size()) {
            const ssize_t n = ::write(in, launch.input.data() + written, launch.input.size() - written);
            if (n <= 0) {
                break;
            }
            written += static_cast<std::size_t>(n);
        }
    }
    ~Process() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            finish();
        }
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    void signal(int number) const { ::kill(pid, number); }

    GameRun finish() {
        GameRun run;
        if (pid <= 0) {
            return run;
        }
        ::close(in);
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(out, buffer, sizeof buffer)) > 0) {
            run.out.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(out);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        run.err = KSReadFile(err_file).value_or("");
        return run;
    }

private:
    std::string err_file;
    pid_t pid = -1;
    int in = -1;
    int out = -1;
};

GameRun runToEnd(const Launch& launch) {
    TempDir scratch;
    Process process(launch, scratch);
    return process.finish();
}

// The driver with a script on its standard input and the player's folder under `data_home`.
GameRun drive(const std::string& data_home, const std::string& script) {
    return runToEnd({"quillmoor-drive", {"-"}, {"XDG_DATA_HOME=" + data_home}, {}, script});
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

std::string usersFile(const std::string& players) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
           "version=\"1.0\">\n<dict>\n<key>users</key><array>" +
           players + "</array>\n<key>selected_user_idx</key><string>0</string>\n</dict>\n</plist>\n";
}

void writeFile(const std::string& path, const std::string& text) {
    KSCreateDirectories(path.substr(0, path.rfind('/')));
    ASSERT_EQ(KSWriteFileAtomically(path, text), "");
}

std::string shotPath(const std::string& name) {
    return std::string(QM_SHOTS_DIR) + "/" + name + ".png";
}

// The splash skipped: the menu is on screen.
const std::string kToTheMenu = "key escape\nwait 0.6\n";

} // namespace

// A data folder where nothing can be written: the log goes to standard error, the player is told once
// (standard error and a popup on the menu naming the folder), and later failed saves tell nothing new.
TEST(Faults, AFolderWhereNothingCanBeSavedIsToldOnceOnScreenAndOnStandardError) {
    KSCreateDirectories(QM_SHOTS_DIR);
    struct Case {
        const char* what;
        bool needs_permissions; // a read-only folder does not stop the superuser
    } cases[] = {{"home cannot be written", false}, {"read-only folder", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needs_permissions && ::geteuid() == 0) {
            continue; // the superuser writes into read-only folders; the first row stands for it
        }
        TempDir home;
        std::string data_home;
        if (c.needs_permissions) {
            data_home = home.path();
            KSCreateDirectories(home.file("Quillmoor"));
            std::filesystem::permissions(home.file("Quillmoor"), std::filesystem::perms::owner_read |
                                                                     std::filesystem::perms::owner_exec);
        } else {
            writeFile(home.file("home"), "a file where the home folder should be");
            data_home = home.file("home");
        }
        const std::string folder = data_home + "/Quillmoor";
        const std::string shot =
            shotPath(std::string("save_problem_") + (c.needs_permissions ? "readonly" : "home"));
        GameRun run = drive(
            data_home, kToTheMenu + "scene\nget @save_problem_folder\nwait 0.4\nshot " + shot +
                           "\nclick @save_problem_ok\nwait 0.6\ntype Ann\nkey return\nwait 0.6\nscene\n");
        EXPECT_EQ(run.exit_code, 0) << run.err;
        const std::vector<std::string> lines = outputLines(run.out);
        ASSERT_GE(lines.size(), 3u) << run.out;
        EXPECT_NE(lines[0].find("\"popup\": \"data/partials/main/save_problem_popup.xml\""),
                  std::string::npos)
            << lines[0];
        EXPECT_NE(lines[1].find("\"text\": \"" + folder + "\""), std::string::npos) << lines[1];
        EXPECT_NE(lines.back().find("\"state\": \"default\", \"popup\": null"), std::string::npos)
            << "the player goes on; no second popup: " << lines.back();
        EXPECT_EQ(occurrences(run.err, "Quillmoor cannot save progress in " + folder + ": "), 1u) << run.err;
        EXPECT_NE(run.err.find("Cannot write the log file " + folder + "/log.txt"), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("saving users to " + folder + "/users.xml"), std::string::npos)
            << "the log's later lines reach standard error";
        EXPECT_GE(occurrences(run.err, "Progress cannot be saved: "), 2u) << "every failed save is logged";
    }
}

// A name with a control character (as a character reference in the file) is cleaned as it is read,
// and the game's saves go on: the settings saved at the end reach the file.
TEST(Faults, ANameWithAControlCharacterDoesNotBlockSaving) {
    TempDir home;
    const std::string users = home.file("Quillmoor/users.xml");
    writeFile(users, usersFile("<dict><key>name</key><string>A&#1;nn</string></dict>"
                               "<dict><key>name</key><string>Bob</string></dict>"));
    GameRun run = drive(home.path(), kToTheMenu + "get @welcome_text\n");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(run.out.find("\"text\": \"Welcome, Ann!\""), std::string::npos) << run.out;
    PlistDictionaryRef saved = PropertyList::readDictionary(users);
    ASSERT_TRUE(saved);
    PlistArrayRef list = saved->get("users").asArray();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ(list->at(0).asDictionary()->get("name").stringValue(), "Ann");
    EXPECT_TRUE(list->at(0).asDictionary()->find("music_volume")) << "the settings saved as the game ended";
    const std::string log = KSReadFile(home.file("Quillmoor/log.txt")).value_or("");
    EXPECT_EQ(occurrences(log, "names held control characters that the file cannot carry"), 1u) << log;
    EXPECT_EQ(log.find("Progress cannot be saved"), std::string::npos) << log;
}

// A game killed between writing the temporary file and renaming it leaves "users.xml.XXXXXX" beside the
// players' file; the next start removes it and keeps the players.
TEST(Faults, ATemporaryFileLeftByAKilledSaveIsRemovedAtStartUp) {
    TempDir home;
    const std::string users = home.file("Quillmoor/users.xml");
    writeFile(users, usersFile("<dict><key>name</key><string>Ann</string></dict>"));
    const std::string left = home.file("Quillmoor/users.xml.q7Zk2P");
    writeFile(left, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n<key>us");
    std::filesystem::last_write_time(left, std::filesystem::file_time_type::clock::now() -
                                               std::chrono::minutes(10));
    GameRun run = drive(home.path(), kToTheMenu + "get @welcome_text\n");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(run.out.find("\"text\": \"Welcome, Ann!\""), std::string::npos) << run.out;
    EXPECT_FALSE(KSFileExists(left));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(home.file("Quillmoor"))) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"log.txt", "users.xml", "users.xml.bak"}))
        << "the save at the end keeps the file it replaced as the backup";
    const std::string log = KSReadFile(home.file("Quillmoor/log.txt")).value_or("");
    EXPECT_NE(log.find("users file: removed " + left + ", left by a save that did not finish"),
              std::string::npos)
        << log;
}

// A players' file that cannot be read, beside a good backup: the damaged file is kept aside, the players
// come from the backup (with a line in the log), and the menu tells the player once.
TEST(Faults, ADamagedPlayersFileGivesWayToItsBackupAndThePlayerIsToldOnce) {
    KSCreateDirectories(QM_SHOTS_DIR);
    TempDir home;
    const std::string users = home.file("Quillmoor/users.xml");
    writeFile(users, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n<key>us");
    writeFile(users + ".bak", usersFile("<dict><key>name</key><string>Ann</string></dict>"));
    GameRun run = drive(home.path(), kToTheMenu + "scene\nwait 0.4\nshot " + shotPath("users_restored") +
                                         "\nclick @users_restored_ok\nwait 0.6\nscene\nget @welcome_text\n");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const std::vector<std::string> lines = outputLines(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.out;
    EXPECT_NE(lines[0].find("\"popup\": \"data/partials/main/users_restored_popup.xml\""), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[2].find("\"popup\": null"), std::string::npos) << "told once: " << lines[2];
    EXPECT_NE(lines[3].find("\"text\": \"Welcome, Ann!\""), std::string::npos) << lines[3];
    const std::string log = KSReadFile(home.file("Quillmoor/log.txt")).value_or("");
    EXPECT_NE(log.find("and the players are loaded from the backup " + users + ".bak"), std::string::npos)
        << log;
    PlistDictionaryRef saved = PropertyList::readDictionary(users);
    ASSERT_TRUE(saved) << "written again at the end";
    EXPECT_EQ(saved->get("users").asArray()->size(), 1u);
    std::size_t aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(home.file("Quillmoor"))) {
        aside += entry.path().filename().string().starts_with("users.xml.damaged-") ? 1 : 0;
    }
    EXPECT_EQ(aside, 1u) << "the damaged file is kept aside";
}

// The terminal closed (SIGHUP) ends the game the way SIGTERM does: through its main loop, saving the
// player's settings, with exit status 0.
TEST(Faults, AHangUpSavesAndEndsAsATerminateDoes) {
    for (int number : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(number));
        TempDir home;
        TempDir scratch;
        const std::string users = home.file("Quillmoor/users.xml");
        writeFile(users, usersFile("<dict><key>name</key><string>Ann</string></dict>"));
        Process game({"quillmoor",
                      {},
                      {"XDG_DATA_HOME=" + home.path(), "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                       "QUILLMOOR_RENDERER=soft"},
                      {},
                      {}},
                     scratch);
        // Wait until the first frame is drawn (the log says so), then send the signal.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kTimeLimitSeconds / 2);
        bool ready = false;
        while (!ready && std::chrono::steady_clock::now() < deadline) {
            ready = KSReadFile(home.file("Quillmoor/log.txt")).value_or("").find("first frame drawn") !=
                    std::string::npos;
            if (!ready) {
                ::usleep(50000);
            }
        }
        ASSERT_TRUE(ready) << "no frame was drawn";
        game.signal(number);
        GameRun run = game.finish();
        EXPECT_EQ(run.signal, 0) << "killed by the signal instead of ending";
        EXPECT_EQ(run.exit_code, 0);
        PlistDictionaryRef saved = PropertyList::readDictionary(users);
        ASSERT_TRUE(saved);
        PlistArrayRef list = saved->get("users").asArray();
        ASSERT_TRUE(list && list->size() == 1u);
        EXPECT_TRUE(list->at(0).asDictionary()->find("music_volume"))
            << "the settings saved as the game ended";
    }
}

// Without any display and without a driver named, the game does not fall back to drawing into the
// terminal: it says it cannot open a window and ends with status 1.
TEST(Faults, WithoutADisplayOrANamedDriverTheGameSaysSoAndEnds) {
    TempDir home;
    GameRun run = runToEnd({"quillmoor",
                            {},
                            {"XDG_DATA_HOME=" + home.path(), "SDL_AUDIODRIVER=dummy"},
                            {"DISPLAY", "SDL_VIDEODRIVER", "WAYLAND_DISPLAY"},
                            {}});
    EXPECT_EQ(run.signal, 0) << "stopped at the time limit: the game did not end by itself";
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("Quillmoor cannot open a window (no usable display)"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("SDL_Init: "), std::string::npos) << "SDL's reason, before the log file opens";
}
