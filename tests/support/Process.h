/*
 * Starts a child process with fork and execv, joined to the parent by two pipes, writes the whole
 * input, then reads the output to its end and waits for the exit status. outputLines splits the
 * collected text for checks on single lines.
 */
#pragma once
// Runs a program of the build with arguments, a working folder and extra environment, feeding it
// standard input and collecting its standard output (no shell involved).

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct ProcessResult {
    // Stays -1 when the pipes cannot be made, and is -1 too when a signal ended the program.
    int exit_code = -1;
    std::string out;
};

inline ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                                const std::string& folder, const std::vector<std::string>& environment,
                                const std::string& input = {}) {
    int to_child[2], from_child[2];
    if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) {
        return {};
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(to_child[0], 0);
        ::dup2(from_child[1], 1);
        ::close(to_child[1]);
        ::close(from_child[0]);
        // _exit leaves without running the exit handlers copied from the parent. 126 marks a
        // folder that could not be entered, 127 a program that could not be started.
        if (::chdir(folder.c_str()) != 0) {
            ::_exit(126);
        }
        // putenv keeps the pointer itself; the strings live in the child's copy of the vector
        // until execv replaces the process.
        for (const std::string& entry : environment) {
            ::putenv(const_cast<char*>(entry.c_str()));
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    std::size_t written = 0;
    while (written < input.size()) {
        // A write may take only part of the data, so the loop continues from what was accepted.
        ssize_t n = ::write(to_child[1], input.data() + written, input.size() - written);
        if (n <= 0) {
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    ::close(to_child[1]);
    ProcessResult result;
    char buffer[4096];
    ssize_t n;
    // Read returns 0 once no write end is open, which is why the parent closed its own copy above.
    while ((n = ::read(from_child[0], buffer, sizeof buffer)) > 0) {
        result.out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(from_child[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A final newline adds no empty line, but one in the middle does: "a\n\nb\n" gives "a", "" and
// "b".
inline std::vector<std::string> outputLines(const std::string& out) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < out.size()) {
        std::size_t end = out.find('\n', start);
        if (end == std::string::npos) {
            end = out.size();
        }
        lines.push_back(out.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}
