#include "core/KSFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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
    return {};
}

std::string KSPathJoin(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}
