/*
 * Answers questions about the user and the process from environment variables, the password
 * database and /proc, starts the desktop's opener in a detached process, and logs fatal signals.
 * The lookups keep no state between calls. The crash part shares one file descriptor between
 * installer and handler, so the installer opens it and loads the backtrace code before it attaches
 * the handler.
 */
#include "platform/OSServices.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <pwd.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

namespace os {

std::string userDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // The XDG rules accept only absolute paths here; a relative or empty value falls through to
    // the home folder.
    if (xdg != nullptr && xdg[0] == '/') {
        return xdg;
    }
    const char* home = std::getenv("HOME");
    std::string base;
    if (home != nullptr && home[0] != '\0') {
        base = home;
    } else if (const passwd* entry = ::getpwuid(::getuid())) {
        base = entry->pw_dir;
    }
    return base + "/.local/share";
}

std::string userName() {
    if (const passwd* entry = ::getpwuid(::getuid())) {
        return entry->pw_name;
    }
    const char* user = std::getenv("USER");
    return user ? user : "";
}

namespace {
// The two-letter language that a locale setting names ("de", "de_AT", "de_AT.UTF-8", "de@euro"),
// lower case; "" for a setting that names none ("C", "POSIX", "C.UTF-8", "").
std::string languageOf(std::string_view setting) {
    // The third character must end the code: "POSIX" begins with two letters but fails on its S,
    // and "C.UTF-8" already fails on the dot.
    if (setting.size() >= 2 && std::isalpha(static_cast<unsigned char>(setting[0])) &&
        std::isalpha(static_cast<unsigned char>(setting[1])) &&
        (setting.size() == 2 || setting[2] == '_' || setting[2] == '.' || setting[2] == '@')) {
        return {static_cast<char>(std::tolower(static_cast<unsigned char>(setting[0]))),
                static_cast<char>(std::tolower(static_cast<unsigned char>(setting[1])))};
    }
    return {};
}
} // namespace

std::vector<std::string> userLanguages() {
    std::vector<std::string> out;
    const auto add = [&out](std::string_view setting) {
        std::string code = languageOf(setting);
        if (!code.empty() && std::find(out.begin(), out.end(), code) == out.end()) {
            out.push_back(std::move(code));
        }
    };
    if (const char* list = std::getenv("LANGUAGE")) {
        std::string_view rest = list;
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            // For the last entry colon is npos, and substr then takes everything that remains.
            add(rest.substr(0, colon));
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // The first variable that is not empty ends the search even if it names no language:
        // LC_ALL=C hides LANG=de_DE.
        if (value != nullptr && value[0] != '\0') {
            add(value);
            break;
        }
    }
    return out;
}

std::string executablePath() {
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0) {
            return {};
        }
        // readlink cuts a long path without an error, so a completely filled buffer counts as cut
        // short: 256 bytes returned for 256 leads to another try with 512.
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            return path;
        }
        path.resize(path.size() * 2); // the path may have been cut short: ask again with more room
    }
}

bool openAddress(const std::string& address) {
    // Fork twice so that the opener is adopted by init and never left as a zombie of ours.
    pid_t child = ::fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::setsid();
            char program[] = "xdg-open";
            char* const argv[] = {program, const_cast<char*>(address.c_str()), nullptr};
            ::execvp(program, argv);
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    // The middle process exits right after its own fork, so this wait is short; a wait interrupted
    // by a signal is repeated.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    // Exit status 0 means that the second fork succeeded.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {
int crash_log_fd = -1;

void writeAll(int fd, const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        // write may take only part of the text, so the loop goes on from where it stopped.
        ssize_t n = ::write(fd, text, left);
        if (n <= 0) {
            return;
        }
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

void onCrash(int signal) {
    // Only async-signal-safe calls here: write, backtrace_symbols_fd (its buffers were made at install).
    if (crash_log_fd >= 0) {
        writeAll(crash_log_fd, "\n*** crash: ");
        writeAll(crash_log_fd, strsignal(signal));
        writeAll(crash_log_fd, "; backtrace:\n");
        void* frames[64];
        int count = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, count, crash_log_fd);
    }
    // The signal stays blocked while its handler runs, so the raised one arrives on return and
    // then meets the default action, which ends the process.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
} // namespace

void installCrashHandler(const std::string& log_path) {
    if (crash_log_fd >= 0) {
        ::close(crash_log_fd);
    }
    // Close-on-exec keeps the log out of programs started later, such as the opener.
    crash_log_fd = ::open(log_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (crash_log_fd < 0) {
        // A duplicate is taken so that a later install closes the copy and not standard error
        // itself.
        crash_log_fd =
            ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0); // a log that cannot be written: standard error
    }
    // backtrace() loads its unwinder on first use: do that now, not inside the handler.
    void* warm_up[1];
    ::backtrace(warm_up, 1);
    struct sigaction action {};
    action.sa_handler = onCrash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) {
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace os
