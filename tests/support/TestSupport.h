/*
 * Gives tests scoped control of things the whole process shares. Each class makes its change in
 * the constructor and undoes it in the destructor, so it lasts as long as the object, and none can
 * be copied, since a copy would undo it twice.
 */
#pragma once
// Helpers shared by the tests: a temporary folder that removes itself, a log capture, and the
// per-user folder pointed at a temporary folder.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/KSLog.h"

class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the X characters in place, so it needs a writable buffer that ends in a
        // null character.
        std::string pattern = (std::filesystem::temp_directory_path() / "qm-test-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        path_ = ::mkdtemp(name.data());
    }
    ~TempDir() {
        // A test may have taken away rights on the folder, so the owner's are restored before
        // removal. Error codes are used because a destructor must not throw.
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Collects every log line while it lives.
class LogCapture {
public:
    LogCapture() {
        // The hook holds a pointer to this object, so the destructor has to remove it.
        KSSetLogHook([this](std::string_view line) { lines.emplace_back(line); });
    }
    ~LogCapture() { KSSetLogHook(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool contains(const std::string& line) const {
        for (const auto& l : lines) {
            // Compares whole lines; captured lines keep their newline, which callers leave out.
            if (l == line + "\n") {
                return true;
            }
        }
        return false;
    }

    std::vector<std::string> lines;
};

// Points $XDG_DATA_HOME at a temporary folder while it lives.
class UserFolderScope {
public:
    UserFolderScope() {
        const char* old = std::getenv("XDG_DATA_HOME");
        // Remembers whether the variable was set at all, because an empty value and no value are
        // restored differently.
        had_old = old != nullptr;
        if (had_old) {
            // Copied, as the pointer from getenv may become invalid when setenv changes the
            // variable.
            old_value = old;
        }
        ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    }
    ~UserFolderScope() {
        if (had_old) {
            ::setenv("XDG_DATA_HOME", old_value.c_str(), 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
    }
    UserFolderScope(const UserFolderScope&) = delete;
    UserFolderScope& operator=(const UserFolderScope&) = delete;

    const TempDir& folder() const { return dir; }

private:
    TempDir dir;
    bool had_old = false;
    std::string old_value;
};
