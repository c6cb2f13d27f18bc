#pragma once
// A game root of its own for a test: the staged one seen through links, with some files replaced or left
// out, so that a test can change the game's data without touching what other tests run on.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/KSFile.h"
#include "support/TestSupport.h"

// A game root of its own: the staged one seen through links, with some files replaced (or added) or left
// out.
class PrivateRoot {
public:
    PrivateRoot(const std::map<std::string, std::string>& replaced,
                const std::vector<std::string>& left_out) {
        namespace fs = std::filesystem;
        const fs::path stage = QM_STAGE_DIR;
        fs::create_symlink(stage / "quillmoor-drive", fs::path(dir.path()) / "quillmoor-drive");
        link(stage / "data", fs::path(dir.path()) / "data", replaced, left_out);
    }
    const std::string& path() const { return dir.path(); }

private:
    // Links every entry of `from` into `to`, going into the folders that hold replaced or left-out files.
    void link(const std::filesystem::path& from, const std::filesystem::path& to,
              const std::map<std::string, std::string>& replaced, const std::vector<std::string>& left_out) {
        namespace fs = std::filesystem;
        fs::create_directories(to);
        for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
            const std::string relative = fs::relative(entry.path(), QM_STAGE_DIR).string();
            const fs::path target = to / entry.path().filename();
            if (std::find(left_out.begin(), left_out.end(), relative) != left_out.end()) {
                continue;
            }
            if (auto it = replaced.find(relative); it != replaced.end()) {
                EXPECT_EQ(KSWriteFileAtomically(target.string(), it->second), "");
                continue;
            }
            bool holds = false;
            for (const auto& [path, text] : replaced) {
                holds = holds || path.rfind(relative + "/", 0) == 0;
            }
            for (const std::string& path : left_out) {
                holds = holds || path.rfind(relative + "/", 0) == 0;
            }
            if (holds) {
                link(entry.path(), target, replaced, left_out);
            } else {
                fs::create_symlink(entry.path(), target);
            }
        }
        // Files that the staged root does not have are added.
        const std::string folder = fs::relative(from, QM_STAGE_DIR).string();
        for (const auto& [path, text] : replaced) {
            const fs::path file = fs::path(QM_STAGE_DIR) / path;
            if (file.parent_path() == from && !fs::exists(file)) {
                EXPECT_EQ(KSWriteFileAtomically((to / file.filename()).string(), text), "") << folder;
            }
        }
    }

    TempDir dir;
};
