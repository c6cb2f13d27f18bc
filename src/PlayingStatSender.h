#pragma once
// Reports finished levels to the statistics web service, for level designers in development mode.
//
// One sender per report: make it with KSMake and call one of the two operations once.
//
// `initWithLevelName` records one finished level:
//   1. appends one line to "roundtallies.csv" in the working directory (created when missing):
//      filename;revision;username;playtime;score;win, ended by "\r\n", written as the UTF-8 text it
//      is (a ";" inside a value simply adds a field); the file is opened for this line and closed
//      again. When the file cannot be written (read-only folder, full disk) that is logged and the
//      request is still sent.
//   2. sends GET http://<stat_host>/collect/complete_level with the query keys key, secret, filename,
//      revision, username, playtime, score, win in this order, every value percent-encoded as a URL
//      query component. The play time is sent as the smallest whole number of seconds not below it
//      (61.2 -> 62, 61.0 -> 61).
//   The request is synchronous: the call returns when the service has answered or the time-out
//   (60 seconds unless a test shortened it) has passed. Whatever the outcome (refused connection,
//   unknown host, error answer, time-out), play goes on; the outcome is logged in one line and
//   otherwise ignored. The local line is always written before the request starts.
//
// Settings are the installation settings of config.h: `stat_host` ("name" or "name:port"),
// `stat_key`, `stat_secret`. Without a host nothing is sent (the reason is logged once per run) and
// the local line is still written. A host setting that is not a plain host name (it holds "/", "@",
// "?", "#", spaces, ...) is refused the same way, so the secret cannot be carried to another address.
// The secret never reaches the log: the logged request shows it masked.
//
// Who calls it: the board decides when a level has ended and whether to report it (only when
// `SEND_PLAYING_STAT` is on, never for a level won with the plate cheat). The game screen installs
// the sender as the board's hook:
//
//     Board::setPlayingStatHook([](const Board::PlayingStat& s) {
//         KSMake<PlayingStatSender>()->initWithLevelName(s.filename, s.revision, s.username, s.playtime,
//                                                        s.score, s.win ? 1u : 0u);
//     });
//
// `initTest` is a connection test: it sends a report with fixed values (filename "14", revision 0,
// play time 1234, score 1234, win 1, user "quillmoor-test") without writing a local line, and returns
// at once. The request then runs while `pollTestRequests` is called, which whoever starts tests
// must do once per main-loop iteration (it returns at once when no test runs, and never blocks in
// the game's form). Its events are logged: "didReceiveResponse", "didReceiveData" (per chunk),
// "Succeeded! Received %d bytes of data" (for any answer, an HTTP error status too) or
// "Connection failed! Error - %@". The sender stays alive until its test request has ended.
//
// Every call and every event runs on the calling (main) thread; the HTTP client may resolve host
// names on a helper thread of its own, which never touches game state.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/KSObject.h"

class PlayingStatSender : public KSObject {
public:
    // Path of the service's report on the host.
    static constexpr const char* REPORT_PATH = "/collect/complete_level";
    // The local tally, relative to the working directory.
    static constexpr const char* LOCAL_FILE = "roundtallies.csv";
    // Time-out of one request.
    static constexpr std::chrono::milliseconds DEFAULT_TIMEOUT{60000};

    PlayingStatSender();
    ~PlayingStatSender() override;

    // Records and sends one report (above). `playtime` in seconds; `win` is 1 for a won level, 0 for
    // a lost one.
    void initWithLevelName(const std::string& filename, std::uint32_t revision, const std::string& username,
                           float playtime, std::uint32_t score, std::uint32_t win);

    // Starts the asynchronous connection test (above). The sender must be owned by a Ref.
    void initTest();

    // Advances every running test request and delivers its events. `wait` > 0 first waits up to that
    // long for network activity (for tools and tests; the main loop passes nothing and never waits).
    static void pollTestRequests(std::chrono::milliseconds wait = std::chrono::milliseconds{0});
    // How many test requests are still running.
    static std::size_t runningTestRequests();

    // The answer of the running test request, gathered from its data events; present only while the
    // test request runs.
    const std::optional<std::string>& received() const { return receivedData; }

    // Time-out of every request from now on (the game keeps DEFAULT_TIMEOUT; tests shorten it).
    static void setTimeout(std::chrono::milliseconds timeout);
    // Forgets that the missing host was already logged, so the next report logs it again (tests).
    static void resetNotices();

private:
    // The running test request and its client handle (defined with the HTTP client).
    struct Connection;

    void didReceiveResponse();
    void didReceiveData(const char* bytes, std::size_t length);
    void didFailWithError(const std::string& description);
    void connectionDidFinishLoading();
    void releaseConnection();

    std::optional<std::string> receivedData;
    std::unique_ptr<Connection> connection;
};
