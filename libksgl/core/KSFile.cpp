#include "core/KSFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/KSLog.h"

bool KSFileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

bool KSFileReadable(const std::string& path) {
    return !path.empty() && ::access(path.c_str(), R_OK) == 0;
}

bool KSFileWritable(const std::string& path) {
    return !path.empty() && ::access(path.c_str(), W_OK) == 0;
}

bool KSIsDirectory(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::string> KSReadFile(const std::string& path) {
    // Opened without waiting, so that a pipe or a device named as a file cannot hold the game up.
    const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        KSLog("%@ is not a regular file; not read", path);
        return std::nullopt;
    }
    if (st.st_size > static_cast<off_t>(kMaxReadFileSize)) {
        ::close(fd);
        KSLog("%@ is larger than %u bytes; not read", path, kMaxReadFileSize);
        return std::nullopt;
    }
    std::string content;
    content.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(n));
        if (content.size() > kMaxReadFileSize) { // grew while being read
            ::close(fd);
            KSLog("%@ is larger than %u bytes; not read", path, kMaxReadFileSize);
            return std::nullopt;
        }
    }
    ::close(fd);
    return content;
}

bool KSCreateDirectories(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    std::string partial;
    std::vector<std::string> made;
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (!partial.empty() && !KSIsDirectory(partial) && ::mkdir(partial.c_str(), 0755) == 0) {
            made.push_back(partial);
        }
    }
    if (KSIsDirectory(path)) {
        return true;
    }
    // A path that cannot be made whole (too long for the system, a file in the way) leaves nothing
    // behind: the folders made on the way are taken away again, newest first.
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        ::rmdir(it->c_str());
    }
    KSLog("cannot create the folder %@", path);
    return false;
}

namespace {

// Flushes the folder's entries, so that a file renamed into it is found there after a power cut too.
// A folder that cannot be opened or flushed (some file systems refuse it) costs the save nothing: the
// file itself is on disk already.
void syncFolderOf(const std::string& path) {
    const int fd = ::open(KSFolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A sibling name of the form KSWriteFileAtomically's temporary files have, "PATH.XXXXXX", so that the
// same clean-up finds it. Drawn from the system's source, not from the game's sequence of numbers.
std::string temporaryNameFor(const std::string& path) {
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device source;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string name = path + ".";
    for (int i = 0; i < 6; ++i) {
        name += kLetters[pick(source)];
    }
    return name;
}

} // namespace

std::string KSWriteFileAtomically(const std::string& path, std::string_view bytes) {
    if (path.empty()) {
        return "no file name";
    }
    std::string temp = path + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        return std::string("cannot create a temporary file for ") + path + ": " + std::strerror(errno);
    }
    auto fail = [&](const char* what) {
        std::string error = std::string(what) + " " + path + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(name.data());
        return error;
    };
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail("cannot write");
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    // Keep the permissions of the file being replaced; a new file gets the usual rw-r--r--.
    struct stat st {};
    mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
        return fail("cannot flush");
    }
    if (::close(fd) != 0) {
        std::string error = std::string("cannot close ") + path + ": " + std::strerror(errno);
        ::unlink(name.data());
        return error;
    }
    if (::rename(name.data(), path.c_str()) != 0) {
        std::string error = std::string("cannot replace ") + path + ": " + std::strerror(errno);
        ::unlink(name.data());
        return error;
    }
    syncFolderOf(path);
    return {};
}

std::string KSKeepCopy(const std::string& path, const std::string& copy) {
    if (path.empty() || copy.empty()) {
        return "no file name";
    }
    // A copy that is a link to the file already (the file was not replaced since) is kept as it is:
    // renaming a link over another link of the same file does nothing and would leave the new one.
    struct stat file {};
    struct stat kept {};
    if (::stat(path.c_str(), &file) == 0 && ::stat(copy.c_str(), &kept) == 0 && file.st_dev == kept.st_dev &&
        file.st_ino == kept.st_ino) {
        return {};
    }
    // The link is made under a temporary name and renamed over the copy, so that the copy is always
    // whole: the earlier one or the new one.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string temp = temporaryNameFor(copy);
        if (::link(path.c_str(), temp.c_str()) == 0) {
            const bool renamed = ::rename(temp.c_str(), copy.c_str()) == 0;
            const int rename_errno = errno;
            // Gone after a rename, unless the copy became a link to the same file in the meantime.
            ::unlink(temp.c_str());
            if (!renamed) {
                return "cannot replace " + copy + ": " + std::strerror(rename_errno);
            }
            return {};
        }
        if (errno == ENOENT) {
            return path + " does not exist";
        }
        if (errno != EEXIST) {
            break; // a file system without hard links: the bytes are copied instead
        }
    }
    std::optional<std::string> bytes = KSReadFile(path);
    if (!bytes) {
        return "cannot read " + path;
    }
    return KSWriteFileAtomically(copy, *bytes);
}

std::vector<std::string> KSRemoveStaleTemporaryFiles(const std::string& folder,
                                                     const std::function<bool(std::string_view)>& of_file,
                                                     std::chrono::seconds min_age) {
    namespace fs = std::filesystem;
    std::vector<std::string> removed;
    std::error_code error;
    fs::directory_iterator entries(folder.empty() ? fs::path(".") : fs::path(folder), error);
    if (error) {
        return removed;
    }
    const auto now = fs::file_time_type::clock::now();
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        // "NAME.XXXXXX": six letters or digits after the file's own name, as mkstemp makes them.
        if (name.size() < 8 || name[name.size() - 7] != '.' ||
            !std::all_of(name.end() - 6, name.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }) ||
            !of_file(std::string_view(name).substr(0, name.size() - 7)) || !entry.is_regular_file(error)) {
            continue;
        }
        const auto written = entry.last_write_time(error);
        if (error || now - written < min_age) {
            continue;
        }
        if (fs::remove(entry.path(), error)) {
            removed.push_back(entry.path().string());
        }
    }
    std::sort(removed.begin(), removed.end());
    return removed;
}

std::string KSFolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".")
           : slash == 0               ? std::string("/")
                                      : path.substr(0, slash);
}

std::string KSPathJoin(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}
