#pragma once
// A game root in which the level editor may write: the staged data linked entry by entry, the levels and
// the level list copied, and development mode on, so that the staged levels are never written.

#include <filesystem>
#include <fstream>
#include <string>

inline void makeDevelopmentRoot(const std::string& root) {
    namespace fs = std::filesystem;
    const fs::path stage_data = fs::path(QM_STAGE_DIR) / "data";
    fs::create_directories(fs::path(root) / "data");
    for (const auto& entry : fs::directory_iterator(stage_data)) {
        const fs::path target = fs::path(root) / "data" / entry.path().filename();
        const std::string name = entry.path().filename().string();
        if (name == "levels") {
            fs::copy(entry.path(), target, fs::copy_options::recursive);
        } else if (name == "levelset.xml") {
            fs::copy_file(entry.path(), target);
        } else {
            fs::create_symlink(entry.path(), target);
        }
    }
    std::ofstream(fs::path(root) / "devmode") << "";
}
