#pragma once
// Runs the difficulty bot on a level file in the background for the level editor: the program
// `quillmoor-sim --bot N --write-report --progress LEVEL_FILE` as a child process (fork and exec, no
// shell), its standard input from /dev/null and its output read through pipes that never block. The
// editor calls `poll` once a frame; the child writes the report beside the level itself.
//
// One run at a time. The runner stops a child that is still running when it is destroyed (the signal
// goes to that child's process id only) and reaps it, so no process is left behind.

#include <sys/types.h>

#include <cstdint>
#include <string>

class BotRunner {
public:
    enum class Status { Idle, Running, Finished, Failed };

    BotRunner() = default;
    ~BotRunner();
    BotRunner(const BotRunner&) = delete;
    BotRunner& operator=(const BotRunner&) = delete;

    // The bot program: `quillmoor-sim` in the folder of the running program, unless set.
    static std::string program();
    static void setProgram(const std::string& path);

    // Starts the bot on `level_file` for `games` games, in `folder` (the game root; empty: the current
    // folder). False when it could not start (a run is going on, the program is missing, no process),
    // with the reason in `error()`.
    bool start(const std::string& level_file, std::uint32_t games, const std::string& folder = {});
    // Reads what the child has written and reaps it once it has ended. Never waits.
    void poll();
    // Stops a running child and forgets the run.
    void stop();

    Status status() const { return status_; }
    bool running() const { return status_ == Status::Running; }
    // The child's process id while it runs; −1 otherwise.
    pid_t processId() const { return pid; }
    const std::string& levelFile() const { return level_file; }
    std::uint32_t gamesDone() const { return done; }
    std::uint32_t games() const { return total; }
    // After a finished run: the report line.
    const std::string& report() const { return report_; }
    // After a failed run: why (the bot's own message when it gave one).
    const std::string& error() const { return error_; }

private:
    void readPipes();
    void takeProgressLines();
    void finish(int wait_status);
    void closePipes();

    pid_t pid = -1;
    int out_fd = -1;
    int err_fd = -1;
    std::string out_text;
    std::string err_text;
    std::string err_lines; // the bot's messages other than progress
    std::string level_file;
    std::uint32_t done = 0;
    std::uint32_t total = 0;
    Status status_ = Status::Idle;
    std::string report_;
    std::string error_;
};
