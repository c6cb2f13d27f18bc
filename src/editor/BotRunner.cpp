#include "editor/BotRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

#include "core/KSLog.h"
#include "editor/BotReport.h"

namespace {

std::string& programSlot() {
    static std::string path;
    return path;
}

// The folder of the running program, from the kernel's link to it; empty when it cannot be read.
std::string programFolder() {
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) {
        return {};
    }
    std::string path(buffer.data(), static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// "progress K N" as the bot writes it after each game.
bool parseProgress(std::string_view line, std::uint32_t& done, std::uint32_t& total) {
    static constexpr std::string_view kPrefix = "progress ";
    if (!line.starts_with(kPrefix)) {
        return false;
    }
    line.remove_prefix(kPrefix.size());
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) {
        return false;
    }
    std::uint32_t k = 0, n = 0;
    const auto a = std::from_chars(line.data(), line.data() + space, k);
    const auto b = std::from_chars(line.data() + space + 1, line.data() + line.size(), n);
    if (a.ec != std::errc() || b.ec != std::errc() || b.ptr != line.data() + line.size()) {
        return false;
    }
    done = k;
    total = n;
    return true;
}

// Reads everything a non-blocking pipe holds now; false at its end (or on an error).
bool drain(int fd, std::string& into) {
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            into.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

} // namespace

BotRunner::~BotRunner() {
    stop();
}

std::string BotRunner::program() {
    if (!programSlot().empty()) {
        return programSlot();
    }
    const std::string folder = programFolder();
    return folder.empty() ? std::string("quillmoor-sim") : folder + "/quillmoor-sim";
}

void BotRunner::setProgram(const std::string& path) {
    programSlot() = path;
}

bool BotRunner::start(const std::string& level, std::uint32_t games, const std::string& folder) {
    if (running()) {
        error_ = "the bot is still playing " + level_file;
        return false;
    }
    status_ = Status::Idle;
    report_.clear();
    error_.clear();
    out_text.clear();
    err_text.clear();
    err_lines.clear();
    level_file = level;
    done = 0;
    total = games;

    const std::string path = program();
    if (::access(path.c_str(), X_OK) != 0) {
        error_ = "the bot program " + path + " is not there";
        status_ = Status::Failed;
        return false;
    }
    // Everything the child needs is made before it exists: between fork and exec it only rewires its
    // files and starts the program.
    const std::string count = std::to_string(games);
    std::vector<std::string> args = {path, "--bot", count, "--write-report", "--progress", level};
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    int out_pipe[2] = {-1, -1};
    int err_pipe[2] = {-1, -1};
    const int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null_fd < 0 || ::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) {
        error_ = std::string("cannot prepare the bot's output: ") + std::strerror(errno);
        for (int fd : {null_fd, out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
        status_ = Status::Failed;
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        // The standard files of the child are the pipes and /dev/null (dup2 clears close-on-exec on
        // them); every other file of the game is closed.
        ::dup2(null_fd, 0);
        ::dup2(out_pipe[1], 1);
        ::dup2(err_pipe[1], 2);
        ::close_range(3, ~0U, 0);
        if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
            ::_exit(126);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    const int start_errno = errno;
    ::close(null_fd);
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    if (child < 0) {
        ::close(out_pipe[0]);
        ::close(err_pipe[0]);
        error_ = std::string("cannot start the bot: ") + std::strerror(start_errno);
        status_ = Status::Failed;
        return false;
    }
    ::fcntl(out_pipe[0], F_SETFL, ::fcntl(out_pipe[0], F_GETFL) | O_NONBLOCK);
    ::fcntl(err_pipe[0], F_SETFL, ::fcntl(err_pipe[0], F_GETFL) | O_NONBLOCK);
    pid = child;
    out_fd = out_pipe[0];
    err_fd = err_pipe[0];
    status_ = Status::Running;
    KSLog("bot started for %@ (%u games, process %i)", level, games, static_cast<int>(child));
    return true;
}

void BotRunner::poll() {
    if (!running()) {
        return;
    }
    readPipes();
    int wait_status = 0;
    const pid_t ended = ::waitpid(pid, &wait_status, WNOHANG);
    if (ended == pid) {
        readPipes(); // what it wrote just before it ended
        finish(wait_status);
    } else if (ended < 0 && errno != EINTR) {
        // The child is not ours to wait for any more (it was reaped elsewhere).
        pid = -1;
        closePipes();
        error_ = "the bot's process was lost";
        status_ = Status::Failed;
    }
}

void BotRunner::readPipes() {
    if (out_fd >= 0 && !drain(out_fd, out_text)) {
        ::close(out_fd);
        out_fd = -1;
    }
    if (err_fd >= 0 && !drain(err_fd, err_text)) {
        ::close(err_fd);
        err_fd = -1;
    }
    takeProgressLines();
}

void BotRunner::takeProgressLines() {
    std::size_t end;
    while ((end = err_text.find('\n')) != std::string::npos) {
        const std::string line = err_text.substr(0, end);
        err_text.erase(0, end + 1);
        std::uint32_t k = 0, n = 0;
        if (parseProgress(line, k, n)) {
            done = k;
            total = n;
        } else if (!line.empty()) {
            err_lines = line; // the last message counts
        }
    }
}

void BotRunner::finish(int wait_status) {
    pid = -1;
    closePipes();
    if (!err_text.empty()) {
        err_lines = err_text;
        err_text.clear();
    }
    const std::size_t end = out_text.find('\n');
    const std::string line = out_text.substr(0, end);
    if (BotReport::parse(line)) {
        report_ = line;
    }
    const bool exited = WIFEXITED(wait_status);
    const int code = exited ? WEXITSTATUS(wait_status) : -1;
    if (exited && code == 0 && !report_.empty()) {
        status_ = Status::Finished;
        KSLog("bot finished for %@", level_file);
        return;
    }
    status_ = Status::Failed;
    if (!err_lines.empty()) {
        error_ = err_lines;
    } else if (exited && code == 127) {
        error_ = "the bot program could not be started";
    } else if (exited) {
        error_ = KSFormat("the bot ended with status %i", code);
    } else {
        error_ = "the bot was stopped";
    }
    KSLog("bot failed for %@: %@", level_file, error_);
}

void BotRunner::stop() {
    if (pid > 0) {
        // Killed outright: the bot's engine turns SIGTERM into a quit event that a bot run never reads.
        // The report is written by renaming a finished file, so a killed run leaves none half-written.
        ::kill(pid, SIGKILL);
        int ignored = 0;
        while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
        }
        KSLog("bot stopped for %@", level_file);
    }
    pid = -1;
    closePipes();
    if (status_ == Status::Running) {
        status_ = Status::Idle;
    }
}

void BotRunner::closePipes() {
    for (int* fd : {&out_fd, &err_fd}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
}
