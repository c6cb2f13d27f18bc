// Kills at random moments. The real game saves the players' file, a level and the level list over and
// over through its own screens and is stopped with SIGKILL after a random delay, drawn from a seeded
// generator so that a run can be repeated. After each kill every file parses and holds a state the game
// wrote (the one before or the one after the save that was cut short), and the next start leaves no
// temporary file behind. A kill that lands before the first save leaves the old content, which is as
// right as any other. The suite runs a few trials of each; `scripts/crash-trials` runs many
// (QM_CRASH_TRIALS) and prints the figures.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <thread>

#include "DevelopmentRoot.h"
#include "DriveSession.h"
#include "core/KSFile.h"
#include "core/PropertyList.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Trials of each kind in the suite; QM_CRASH_TRIALS asks for another number, QM_CRASH_SEED another seed.
constexpr int kSuiteTrials = 12;
constexpr unsigned kDefaultSeed = 20240611;

// The kill comes after a delay of up to this long once the game is asked to save, while it is saving: it
// is asked for far more saves than it carries out in that time (a few milliseconds each).
constexpr int kLongestDelayMs = 500;
constexpr int kSavesPerTrial = 400;

int trialCount() {
    const char* value = std::getenv("QM_CRASH_TRIALS");
    return value != nullptr ? std::max(1, std::atoi(value)) : kSuiteTrials;
}

unsigned seed() {
    const char* value = std::getenv("QM_CRASH_SEED");
    return value != nullptr ? static_cast<unsigned>(std::strtoul(value, nullptr, 10)) : kDefaultSeed;
}

// The files in `folder` named "NAME.XXXXXX" (six letters or digits, as the atomic write names its
// temporary files) for a NAME that `of_file` accepts.
std::vector<std::string> temporaryFiles(const std::string& folder,
                                        const std::function<bool(const std::string&)>& of_file) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() >= 8 && name[name.size() - 7] == '.' &&
            std::all_of(name.end() - 6, name.end(),
                        [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }) &&
            of_file(name.substr(0, name.size() - 7))) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

// Dates files back ten minutes, as if the next start came that much later: the start-up removes only
// temporary files older than a minute.
void ageFiles(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(10));
    }
}

// What the kills of one kind of file left.
struct Figures {
    int kills = 0;
    int kept = 0;  // the file held what it held before the trial
    int saved = 0; // it held another state, written by a save of the trial
    int cut = 0;   // a temporary file was left: the kill came between its making and its rename
    void count(bool changed, bool temporary_left) {
        ++kills;
        ++(changed ? saved : kept);
        cut += temporary_left ? 1 : 0;
    }
    void print(const std::string& what) const {
        std::cout << what << ": " << kills << " kills, " << kept << " found it as before the trial, " << saved
                  << " as a save of the trial wrote it, " << cut
                  << " left a temporary file (killed inside a save)" << std::endl;
    }
};

// The seeded delays before the kills, in milliseconds, from none up to `longest`.
class Delays {
public:
    explicit Delays(int longest) : pick(0, longest) {}
    std::chrono::milliseconds next() { return std::chrono::milliseconds(pick(generator)); }

private:
    std::mt19937 generator{seed()};
    std::uniform_int_distribution<int> pick;
};

// The players' file read back whole, or nothing when it does not parse.
std::optional<PlistValue> readUsers(const std::string& path) {
    std::optional<std::string> bytes = KSReadFile(path);
    return bytes ? PropertyList::parse(*bytes) : std::nullopt;
}

// The splash skipped and the menu on screen, with the settings open: each click on "sound_mute" then
// switches the sound off or on and saves the players' file through the game's own settings path. The
// sound is set to half its volume first, so that both states have a volume that is not 0.
void openSettings(DriveSession& drive) {
    drive.send("key escape");
    for (int i = 0; i < 100 && field(drive.ask("scene"), "class") != "\"MainMenuScene\""; ++i) {
        drive.send("wait 0.05");
    }
    drive.send("click @settings_button");
    drive.send("click @sound_volume_value");
    EXPECT_EQ(field(drive.ask("get @settings_popup"), "visible"), "true") << "the settings are open";
}

} // namespace

TEST(CrashTrials, ThePlayersFileIsAlwaysWholeAfterAKill) {
    TempDir home;
    const std::string folder = home.file("Quillmoor");
    const std::string users = folder + "/users.xml";
    KSCreateDirectories(folder);
    ASSERT_EQ(KSWriteFileAtomically(
                  users,
                  "<plist version=\"1.0\"><dict><key>users</key><array><dict><key>name</key><string>Ann"
                  "</string><key>last_level</key><integer>0</integer></dict></array><key>"
                  "selected_user_name</key><string>Ann</string></dict></plist>"),
              "");
    auto of_users = [](const std::string& name) { return name == "users.xml" || name == "users.xml.bak"; };

    // The two states the trials switch between (sound on, sound off), as the game writes them, from a run
    // that is not killed.
    std::vector<PlistValue> states;
    {
        DriveSession drive(QM_STAGE_DIR, home.path());
        openSettings(drive);
        for (int i = 0; i < 2; ++i) {
            drive.send("click @sound_mute");
            drive.ask("scene"); // the click is carried out
            const std::optional<PlistValue> state = readUsers(users);
            ASSERT_TRUE(state);
            states.push_back(*state);
        }
        EXPECT_EQ(drive.finish(), 0);
    }
    ASSERT_FALSE(states[0] == states[1]) << "the two clicks wrote different files";
    auto written = [&](const PlistValue& state) { return state == states[0] || state == states[1]; };
    ASSERT_TRUE(readUsers(users) && written(*readUsers(users))) << "the end of the run wrote one of them";

    Figures figures;
    Delays delays(kLongestDelayMs);
    const int trials = trialCount();
    for (int trial = 0; trial <= trials && !HasFailure(); ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const std::optional<PlistValue> before = readUsers(users);
        ASSERT_TRUE(before);
        DriveSession drive(QM_STAGE_DIR, home.path());
        openSettings(drive);
        EXPECT_EQ(temporaryFiles(folder, of_users), std::vector<std::string>{})
            << "the start removes what the last kill left";
        if (trial == trials) {
            EXPECT_EQ(drive.finish(), 0);
            break;
        }
        std::string clicks;
        for (int i = 0; i < kSavesPerTrial; ++i) {
            clicks += "click @sound_mute\n";
        }
        drive.send(clicks);
        std::this_thread::sleep_for(delays.next());
        drive.kill();

        const std::optional<PlistValue> after = readUsers(users);
        ASSERT_TRUE(after) << "the players' file parses after the kill: " << KSReadFile(users).value_or("");
        EXPECT_TRUE(written(*after)) << "a state the game wrote: " << KSReadFile(users).value_or("");
        const std::optional<PlistValue> backup = readUsers(users + ".bak");
        ASSERT_TRUE(backup) << "the backup parses too: " << KSReadFile(users + ".bak").value_or("");
        EXPECT_TRUE(written(*backup)) << KSReadFile(users + ".bak").value_or("");
        const std::vector<std::string> left = temporaryFiles(folder, of_users);
        figures.count(!(*after == *before), !left.empty());
        ageFiles(left);
    }
    figures.print("players' file");
}

TEST(CrashTrials, ALevelAndTheLevelListAreAlwaysWholeAfterAKill) {
    TempDir home;
    TempDir root;
    makeDevelopmentRoot(root.path());
    const std::string levels = root.file("data/levels");
    const std::string level_file = levels + "/03.plist.xml";
    const std::string list_file = root.file("data/levelset.xml");
    auto of_level = [](const std::string& name) { return name == "03.plist.xml"; };
    auto of_list = [](const std::string& name) { return name == "levelset.xml"; };

    // Each save follows one more ball in the "balls" option and raises the revision by one, so every
    // state the editor writes has the same difference between the two.
    auto level_state = [&]() -> std::optional<std::pair<long long, long long>> {
        PlistDictionaryRef level = PropertyList::readDictionary(level_file);
        const PlistDictionaryRef options = level ? level->get("options").asDictionary() : nullptr;
        if (!options || !options->find("balls")) {
            return std::nullopt;
        }
        const PlistValue* revision = level->find("revision");
        return std::pair{PlistValue(options->get("balls").stringValue()).intValue(),
                         revision != nullptr ? revision->intValue() : 0};
    };
    auto list_state = [&]() -> std::optional<std::vector<std::string>> {
        const PlistArrayRef list = PropertyList::readArray(list_file);
        if (!list) {
            return std::nullopt;
        }
        std::vector<std::string> names;
        for (const PlistValue& entry : *list) {
            names.push_back(entry.stringValue());
        }
        return names;
    };
    const std::optional<std::pair<long long, long long>> original = level_state();
    ASSERT_TRUE(original);
    const long long difference = original->first - original->second;
    // The level list switches between its order and the one with level 03 one place further down.
    const std::optional<std::vector<std::string>> list_before = list_state();
    ASSERT_TRUE(list_before);
    const auto at = std::find(list_before->begin(), list_before->end(), "03");
    ASSERT_TRUE(at != list_before->end() && at + 1 != list_before->end());
    std::vector<std::string> list_moved = *list_before;
    std::iter_swap(list_moved.begin() + (at - list_before->begin()),
                   list_moved.begin() + (at - list_before->begin()) + 1);

    Figures level_figures, list_figures;
    Delays delays(kLongestDelayMs);
    const int trials = trialCount();
    for (int trial = 0; trial <= trials && !HasFailure(); ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const std::optional<std::pair<long long, long long>> level_before = level_state();
        const std::optional<std::vector<std::string>> order_before = list_state();
        ASSERT_TRUE(level_before && order_before);
        DriveSession drive(QM_STAGE_DIR, home.path(), root.path());
        drive.ask("level 03");
        drive.send("key f4");
        ASSERT_EQ(field(drive.ask("get @levelname"), "text"), "\"03\"") << "the editor is open";
        EXPECT_EQ(temporaryFiles(levels, of_level), std::vector<std::string>{})
            << "the editor's start removes what the last kill left";
        EXPECT_EQ(temporaryFiles(root.file("data"), of_list), std::vector<std::string>{});
        if (trial == trials) {
            EXPECT_EQ(drive.finish(), 0);
            break;
        }
        // A level save, then a move in the list that the next move takes back.
        bool moved = *order_before == list_moved;
        std::string clicks;
        for (int i = 0; i < kSavesPerTrial / 2; ++i) {
            clicks += "click @inc_balls\nclick @save_button\n";
            clicks += moved ? "click @move_level_up\n" : "click @move_level_down\n";
            moved = !moved;
        }
        drive.send(clicks);
        std::this_thread::sleep_for(delays.next());
        drive.kill();

        const std::optional<std::pair<long long, long long>> level_after = level_state();
        ASSERT_TRUE(level_after) << "the level parses after the kill: "
                                 << KSReadFile(level_file).value_or("");
        EXPECT_EQ(level_after->first - level_after->second, difference)
            << "balls " << level_after->first << ", revision " << level_after->second;
        EXPECT_GE(level_after->second, level_before->second) << "never an older revision";
        const std::optional<std::vector<std::string>> order_after = list_state();
        ASSERT_TRUE(order_after) << "the level list parses after the kill: "
                                 << KSReadFile(list_file).value_or("");
        EXPECT_TRUE(*order_after == *list_before || *order_after == list_moved) << "a list of another order";
        const std::vector<std::string> level_left = temporaryFiles(levels, of_level);
        const std::vector<std::string> list_left = temporaryFiles(root.file("data"), of_list);
        level_figures.count(level_after->second != level_before->second, !level_left.empty());
        list_figures.count(*order_after != *order_before, !list_left.empty());
        ageFiles(level_left);
        ageFiles(list_left);
    }
    level_figures.print("level file");
    list_figures.print("level list");
}
