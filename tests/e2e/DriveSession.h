#pragma once
// The real game under quillmoor-drive, driven one command at a time: the commands go to its standard
// input ("quillmoor-drive -") and each answer is read back, so a test can choose its next move from
// what the game says. Runs in the staged game root (or in `game_root`, a copy of it that a test may
// change) with a per-user folder of the test's own. The game speaks English whatever language the machine
// running the tests is set to, unless `environment` ("NAME=VALUE" entries) asks for another.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The value of a key in one of the driver's JSON lines, as it stands there ("\"map\"", "true", "[1, 2]").
inline std::string field(const std::string& json, const std::string& key) {
    std::size_t at = json.find("\"" + key + "\": ");
    if (at == std::string::npos) {
        return {};
    }
    at += key.size() + 4;
    const std::size_t end = json[at] == '"'   ? json.find('"', at + 1) + 1
                            : json[at] == '[' ? json.find(']', at) + 1
                                              : json.find_first_of(",}", at);
    return json.substr(at, end - at);
}

// A text as the driver's JSON writes it.
inline std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

class DriveSession {
public:
    // Answers that do not come within this long mean the game hangs (a safety net, not a timing).
    static constexpr int kAnswerTimeoutMs = 300000;

    DriveSession(const std::string& stage_dir, const std::string& user_dir, const std::string& game_root = {},
                 const std::vector<std::string>& environment = {}) {
        const std::string folder = game_root.empty() ? stage_dir : game_root;
        int to_child[2], from_child[2];
        if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) {
            return;
        }
        const std::string program = stage_dir + "/quillmoor-drive";
        const std::string home = "XDG_DATA_HOME=" + user_dir;
        // The game takes its data from this folder, not from the one beside the driver's file.
        const std::string root = "QUILLMOOR_GAME_ROOT=" + folder;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(to_child[0], 0);
            ::dup2(from_child[1], 1);
            ::close(to_child[1]);
            ::close(from_child[0]);
            if (::chdir(folder.c_str()) != 0) {
                ::_exit(126);
            }
            ::putenv(const_cast<char*>(home.c_str()));
            ::putenv(const_cast<char*>(root.c_str()));
            for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
                ::unsetenv(variable);
            }
            for (const std::string& entry : environment) {
                ::putenv(const_cast<char*>(entry.c_str()));
            }
            char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("-"), nullptr};
            ::execv(program.c_str(), argv);
            ::_exit(127);
        }
        ::close(to_child[0]);
        ::close(from_child[1]);
        in = to_child[1];
        out = from_child[0];
    }
    ~DriveSession() {
        if (pid > 0) {
            finish();
        }
    }
    DriveSession(const DriveSession&) = delete;
    DriveSession& operator=(const DriveSession&) = delete;

    bool running() const { return pid > 0; }

    void send(const std::string& command) {
        const std::string line = command + "\n";
        std::size_t written = 0;
        while (written < line.size()) {
            const ssize_t n = ::write(in, line.data() + written, line.size() - written);
            if (n <= 0) {
                ADD_FAILURE() << "the driver stopped reading at: " << command;
                return;
            }
            written += static_cast<std::size_t>(n);
        }
    }

    // The next line the game prints; empty when it has ended or does not answer.
    std::string receive() {
        for (;;) {
            const std::size_t end = buffer.find('\n');
            if (end != std::string::npos) {
                std::string line = buffer.substr(0, end);
                buffer.erase(0, end + 1);
                return line;
            }
            pollfd p{out, POLLIN, 0};
            if (::poll(&p, 1, kAnswerTimeoutMs) <= 0) {
                ADD_FAILURE() << "no answer from the driver";
                return {};
            }
            char chunk[4096];
            const ssize_t n = ::read(out, chunk, sizeof chunk);
            if (n <= 0) {
                return {};
            }
            buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }

    std::string ask(const std::string& command) {
        send(command);
        return receive();
    }

    // Ends the game at once with SIGKILL, as a crash or a power cut would, wherever it is; what it has not
    // carried out or answered is dropped.
    void kill() {
        if (pid <= 0) {
            return;
        }
        ::kill(pid, SIGKILL);
        ::close(in);
        ::close(out);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
    }

    // Ends the script and returns the driver's exit status.
    int finish() {
        if (pid <= 0) {
            return -1;
        }
        ::close(in);
        std::string rest;
        while (!(rest = receive()).empty()) {
            ADD_FAILURE() << "unexpected answer: " << rest;
        }
        ::close(out);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid = -1;
    int in = -1;
    int out = -1;
    std::string buffer;
};
