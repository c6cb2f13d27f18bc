#pragma once
// Helpers of the art tests: where the built game root and the sources are, and the pictures in it.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace art_test {

inline std::filesystem::path stageDir() {
    return QM_STAGE_DIR;
}
inline std::filesystem::path sourceDir() {
    return QM_SOURCE_DIR;
}
inline std::filesystem::path gfxDir() {
    return stageDir() / "data" / "gfx";
}

// Every file under data/gfx of the game root whose name ends in `suffix`, as paths relative to the
// game root ("data/gfx/..."), sorted.
inline std::vector<std::string> stagedFiles(const std::string& suffix) {
    std::vector<std::string> out;
    if (!std::filesystem::is_directory(gfxDir())) {
        return out;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(gfxDir())) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            out.push_back(std::filesystem::relative(entry.path(), stageDir()).generic_string());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Expands every {a,b,c} group of a pattern: "x/{1,2}_{a,b}.png" gives x/1_a.png, x/1_b.png, x/2_a.png,
// x/2_b.png.
inline std::vector<std::string> expandBraces(const std::string& pattern) {
    const auto open = pattern.find('{');
    if (open == std::string::npos) {
        return {pattern};
    }
    const auto close = pattern.find('}', open);
    std::vector<std::string> out;
    std::string choices = pattern.substr(open + 1, close - open - 1);
    std::size_t start = 0;
    while (true) {
        const auto comma = choices.find(',', start);
        const std::string choice =
            choices.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        for (const std::string& rest : expandBraces(pattern.substr(close + 1))) {
            out.push_back(pattern.substr(0, open) + choice + rest);
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return out;
}

} // namespace art_test
