/*
 * Drives PlayingStatSender against real loopback sockets and checks three traces it leaves: the
 * requests a local server received, the lines in roundtallies.csv and the captured log. The
 * fixture moves into a temporary folder and fills the global key and secret; each test then points
 * stat_host at a socket, or clears it, before it reports. A level report is over when its call
 * returns, so its results are read at once, while a connection test runs on and must be polled to
 * its end. The server thread shares its records with the test under one mutex.
 */
#include "PlayingStatSender.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <array>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "config.h"
#include "core/KSFile.h"
#include "support/TestSupport.h"

using namespace std::chrono_literals;

namespace {
const char* const KEY = "0badf00d";
const char* const SECRET = "5ec7e75ec7e75ec7e75ec7e75ec7e7aa";

// A TCP socket on 127.0.0.1 at a port the system chose. Bound but not listening, it refuses every
// connection; listening without accepting, it lets a client connect and then never answers.
class LoopbackSocket {
public:
    // Failure is recorded with ADD_FAILURE instead of thrown, so the object still exists
    // afterwards with port 0, and the destructor closes the descriptor if one was opened.
    explicit LoopbackSocket(bool listening) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            (listening && ::listen(fd_, 8) != 0)) {
            ADD_FAILURE() << "cannot open a loopback socket";
            return;
        }
        // Port 0 in the bind let the system choose, so the real port has to be read back; it comes
        // in network byte order.
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackSocket() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // A copy would close the same descriptor a second time.
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    int fd() const { return fd_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A small HTTP server on its own thread: it records the target of every request and the local tally
// file as it was when the request arrived, and answers each with a fixed status and body, one
// connection at a time. `hold` makes it keep its answers back until `release`.
class TestHttpServer {
public:
    explicit TestHttpServer(std::string status = "200 OK", std::string body = "ok!")
        : status_(std::move(status)), body_(std::move(body)) {
        if (::pipe2(wake_, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "cannot make a pipe";
            return;
        }
        // Started in the constructor body, when every member is already initialised, because
        // serve() uses the socket, the strings and the mutex at once.
        thread_ = std::thread([this] { serve(); });
    }
    // Stops the thread in two steps: lifting the hold frees it if it waits at the gate, and the
    // byte in the pipe then ends its next poll. The pipe may be closed only after the join, since
    // the thread polls it until then.
    ~TestHttpServer() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        gate_.notify_all();
        if (thread_.joinable()) {
            const char wake = 'x';
            [[maybe_unused]] ssize_t ignored = ::write(wake_[1], &wake, 1);
            thread_.join();
        }
        ::close(wake_[0]);
        ::close(wake_[1]);
    }
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    std::string host() const { return socket_.host(); }

    std::vector<std::string> targets() {
        std::lock_guard lock(mutex_);
        return targets_;
    }
    std::vector<std::string> tallies() {
        std::lock_guard lock(mutex_);
        return tallies_;
    }
    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        gate_.notify_all();
    }

private:
    // Waits until `fd` is readable; false when the server is told to stop.
    bool waitReadable(int fd) {
        // Watching the pipe beside the socket lets the destructor interrupt a wait that has no
        // time limit. The wake byte is never read, so after a stop every later call returns false
        // as well.
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // A negative result, such as a poll interrupted by a signal, simply starts the wait again.
        while (::poll(fds, 2, -1) < 0) {
        }
        // The stop wins even when `fd` is readable at the same moment.
        return (fds[1].revents & POLLIN) == 0;
    }

    void serve() {
        while (waitReadable(socket_.fd())) {
            const int client = ::accept4(socket_.fd(), nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                continue;
            }
            std::string request;
            char buffer[4096];
            // One recv may bring only part of the request, so pieces are gathered until the blank
            // line that ends the headers. A client that closes early, or a stop, ends the loop
            // with what has arrived.
            while (request.find("\r\n\r\n") == std::string::npos && waitReadable(client)) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    break;
                }
                request.append(buffer, static_cast<std::size_t>(n));
            }
            // The target lies between the first two spaces of "GET /collect/... HTTP/1.1". With no
            // space at all, start + 1 wraps round to 0 and the second search fails too, so the
            // check below drops the request.
            const std::size_t start = request.find(' ');
            const std::size_t end = request.find(' ', start + 1);
            {
                // Recording comes before the wait and the answer, so a client that has its answer
                // can rely on finding its request in targets(). The wait gives up the mutex, which
                // leaves the records readable while an answer is held.
                std::unique_lock lock(mutex_);
                if (start != std::string::npos && end != std::string::npos) {
                    targets_.push_back(request.substr(start + 1, end - start - 1));
                    tallies_.push_back(KSReadFile(tally_path_).value_or("(missing)"));
                }
                gate_.wait(lock, [this] { return !held_; });
            }
            // Content-Length and "Connection: close" tell the client where the answer ends and
            // that the next request needs a new connection. MSG_NOSIGNAL keeps a client that has
            // already gone from ending the test program with SIGPIPE.
            const std::string answer =
                "HTTP/1.1 " + status_ +
                "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body_.size()) +
                "\r\nConnection: close\r\n\r\n" + body_;
            ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
            ::close(client);
        }
    }

    // Listens from construction on, so a client that connects before the thread reaches accept4
    // waits in the backlog and is not refused.
    LoopbackSocket socket_{true};
    std::string status_;
    std::string body_;
    // The tally in the working directory of the test that started the server.
    const std::string tally_path_ = (std::filesystem::current_path() / "roundtallies.csv").string();
    int wake_[2] = {-1, -1};
    std::mutex mutex_;
    std::condition_variable gate_;
    bool held_ = false;
    std::vector<std::string> targets_;
    std::vector<std::string> tallies_;
    std::thread thread_;
};

// Each test runs in a fresh working directory with its own settings and a captured log.
class PlayingStatSenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old folder must be noted before the change, and the settings before they are
        // overwritten; TearDown puts both back by the same positions. stat_host is saved but not
        // set, as each test chooses its own.
        previous_dir_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
        saved_ = {stat_host, stat_key, stat_secret};
        stat_key = KEY;
        stat_secret = SECRET;
        // A proxy from the environment must not stand between the client and the local server.
        ::setenv("no_proxy", "*", 1);
        // Longer than the 15 seconds the time-out test allows, so that test fails if its own
        // shorter limit has no effect.
        PlayingStatSender::setTimeout(20s);
        PlayingStatSender::resetNotices();
    }
    void TearDown() override {
        PlayingStatSender::setTimeout(PlayingStatSender::DEFAULT_TIMEOUT);
        stat_host = saved_[0];
        stat_key = saved_[1];
        stat_secret = saved_[2];
        // The fixture's members outlive TearDown, so this leaves the temporary folder before dir_
        // removes it. Otherwise the process would stand in a deleted folder and the next SetUp
        // could not ask for its current one.
        std::filesystem::current_path(previous_dir_);
    }

    // Level, revision 7 and score 1500 are fixed, so tests differ only in name, play time and win.
    // The sender is a temporary that is given up when the statement ends.
    static void report(const std::string& username, float playtime, std::uint32_t win) {
        KSMake<PlayingStatSender>()->initWithLevelName("data/levels/02.plist.xml", 7, username, playtime,
                                                       1500, win);
    }

    std::string localFile() const { return KSReadFile(dir_.file("roundtallies.csv")).value_or("(missing)"); }

    // Counts lines, not occurrences: a line that holds the text twice adds one.
    int linesContaining(const std::string& text) const {
        int count = 0;
        for (const std::string& line : log_.lines) {
            count += line.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    // Every test checks that the secret never reached the log.
    void expectNoSecretInLog() const {
        EXPECT_EQ(linesContaining(SECRET), 0) << "the secret must never be logged";
    }

    // Polls the running test requests until none is left (false when they never end).
    static bool finishTestRequests() {
        // Three times the 20 seconds of SetUp, so a request that hangs meets its own time-out
        // before this loop gives up.
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (PlayingStatSender::runningTestRequests() > 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            PlayingStatSender::pollTestRequests(100ms);
        }
        return true;
    }

    TempDir dir_;
    LogCapture log_;

private:
    std::filesystem::path previous_dir_;
    std::array<std::string, 3> saved_;
};

// Mixes two-byte UTF-8 letters with the CSV separator and characters that have a meaning in a
// query. A hex escape runs on through every hex digit, so it matters that "n" follows \x9C; a
// letter from a to f would be taken into the escape.
const char* const NAME = "Zo\xC3\xAB;\xC3\x9Cnal & co+=";
// Each byte is encoded by itself: the letter C3 AB becomes %C3%AB, and the space becomes %20, not
// "+".
const char* const ENCODED_NAME = "Zo%C3%AB%3B%C3%9Cnal%20%26%20co%2B%3D";
} // namespace

TEST_F(PlayingStatSenderTest, SendsTheKeysInOrderEncodedAndAppendsOneLocalLinePerReport) {
    TestHttpServer server;
    stat_host = server.host();

    report(NAME, 61.2f, 1);
    report(NAME, 61.0f, 0);

    const std::string query =
        std::string("&filename=data%2Flevels%2F02.plist.xml&revision=7&username=") + ENCODED_NAME;
    const std::vector<std::string> expected = {
        std::string("/collect/complete_level?key=") + KEY + "&secret=" + SECRET + query +
            "&playtime=62&score=1500&win=1",
        std::string("/collect/complete_level?key=") + KEY + "&secret=" + SECRET + query +
            "&playtime=61&score=1500&win=0",
    };
    EXPECT_EQ(server.targets(), expected);
    // The name's ";" gives the line a seventh field; the text is written as it is, in UTF-8.
    const std::string line = std::string("data/levels/02.plist.xml;7;") + NAME;
    EXPECT_EQ(localFile(), line + ";62;1500;1\r\n" + line + ";61;1500;0\r\n");
    // The server read the file as each request arrived: one line at the first, both at the second.
    // Sending before writing would leave each snapshot one line short.
    EXPECT_EQ(server.tallies(), (std::vector<std::string>{line + ";62;1500;1\r\n",
                                                          line + ";62;1500;1\r\n" + line + ";61;1500;0\r\n"}))
        << "each line is written before its request goes out";

    EXPECT_EQ(linesContaining("secret=********"), 2) << "the request is logged with the secret masked";
    EXPECT_EQ(linesContaining("answered 200"), 2);
    expectNoSecretInLog();
}

TEST_F(PlayingStatSenderTest, OnlyLettersDigitsAndFourMarksGoUnencoded) {
    // The characters next to the unreserved ranges are the ones a widened range would let through.
    const struct {
        const char* name;
        const char* sent;
    } cases[] = {
        {"AZaz09", "AZaz09"}, {"-._~", "-._~"}, {"@", "%40"}, {"[", "%5B"},
        {"\\", "%5C"},        {"]", "%5D"},     {"^", "%5E"}, {"`", "%60"},
        {"{", "%7B"},         {"/", "%2F"},     {":", "%3A"}, {"!*'()", "%21%2A%27%28%29"},
        {"\x7F", "%7F"},      {"\t", "%09"},
    };
    TestHttpServer server;
    stat_host = server.host();
    for (const auto& c : cases) {
        report(c.name, 1.0f, 1);
    }
    const std::vector<std::string> targets = server.targets();
    // An ASSERT, because the loop uses the position in targets as an index into cases.
    ASSERT_EQ(targets.size(), std::size(cases));
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // Including the neighbouring keys makes the whole value match, so extra characters before
        // or after the expected text are noticed.
        EXPECT_NE(targets[i].find(std::string("&username=") + cases[i].sent + "&playtime="),
                  std::string::npos)
            << "name " << cases[i].name << " in " << targets[i];
    }
}

TEST_F(PlayingStatSenderTest, PlayTimeIsRoundedUpToWholeSeconds) {
    stat_host.clear(); // only the local line
    const struct {
        // 61.2 gives 62 while 61.0 stays 61, so a whole number must not gain a second; 0.01 gives
        // 1, yet 0 stays 0.
        float seconds;
        const char* sent;
    } cases[] = {{61.2f, "62"}, {61.0f, "61"}, {0.01f, "1"}, {0.0f, "0"}, {3599.5f, "3600"}};
    std::string expected;
    for (const auto& c : cases) {
        report("ann", c.seconds, 1);
        expected += std::string("data/levels/02.plist.xml;7;ann;") + c.sent + ";1500;1\r\n";
    }
    EXPECT_EQ(localFile(), expected);
}

TEST_F(PlayingStatSenderTest, WithoutAHostNothingIsSentAndTheReasonIsLoggedOnce) {
    stat_host.clear();
    report("ann", 10.0f, 1);
    report("ann", 12.0f, 0);
    EXPECT_EQ(localFile(),
              "data/levels/02.plist.xml;7;ann;10;1500;1\r\ndata/levels/02.plist.xml;7;ann;12;1500;0\r\n");
    // Two reports, one notice: the second report still adds its local line but does not repeat the
    // reason.
    EXPECT_EQ(linesContaining("no statistics host is set"), 1);
    EXPECT_EQ(linesContaining("GET"), 0);
}

TEST_F(PlayingStatSenderTest, AHostSettingThatIsNoPlainHostIsRefused) {
    TestHttpServer server;
    // With user information the address would still lead to the server: it must not be used.
    stat_host = "user@" + server.host();
    report("ann", 10.0f, 1);
    EXPECT_TRUE(server.targets().empty());
    EXPECT_EQ(linesContaining("is not a host name"), 1);
    EXPECT_EQ(localFile(), "data/levels/02.plist.xml;7;ann;10;1500;1\r\n");
}

TEST_F(PlayingStatSenderTest, FailedRequestsKeepTheLocalLineAndEndPlay) {
    // An error answer, a refused connection and a service that never answers (with the time-out
    // shortened: the game waits 60 seconds).
    {
        // Each case has its own block, so its socket is closed before the next begins. The play
        // times 1.5, 2.5 and 3.5 round up to 2, 3 and 4, which ties each local line to its case.
        TestHttpServer server("500 Internal Server Error", "broken");
        stat_host = server.host();
        report("ann", 1.5f, 1);
        EXPECT_EQ(server.targets().size(), 1u);
        EXPECT_EQ(linesContaining("answered 500"), 1);
    }
    {
        // Staying bound without listening keeps the port taken, so no other program can start
        // answering on it during the test.
        LoopbackSocket refusing(false);
        stat_host = refusing.host();
        report("ann", 2.5f, 1);
    }
    {
        // The system completes the connection from the backlog although nobody accepts it, so the
        // client waits for an answer, not for a connection.
        LoopbackSocket silent(true);
        stat_host = silent.host();
        PlayingStatSender::setTimeout(200ms);
        const auto start = std::chrono::steady_clock::now();
        report("ann", 3.5f, 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 15s) << "the time-out ends the wait";
    }
    // The 500 answer is not counted here: it did reach a server and is logged as answered.
    EXPECT_EQ(linesContaining("not delivered"), 2) << "refused and timed out";
    EXPECT_EQ(linesContaining("timed out"), 1);
    EXPECT_EQ(localFile(), "data/levels/02.plist.xml;7;ann;2;1500;1\r\n"
                           "data/levels/02.plist.xml;7;ann;3;1500;1\r\n"
                           "data/levels/02.plist.xml;7;ann;4;1500;0\r\n");
    expectNoSecretInLog();
}

TEST_F(PlayingStatSenderTest, AnUnwritableLocalFileOnlySkipsTheLine) {
    TestHttpServer server;
    stat_host = server.host();
    // A folder in the file's place cannot be opened for appending, whoever runs the test.
    std::filesystem::create_directory(dir_.file("roundtallies.csv"));
    report("ann", 10.0f, 1);
    EXPECT_EQ(linesContaining("cannot open roundtallies.csv"), 1);
    EXPECT_EQ(server.targets().size(), 1u) << "the report is still sent";
}

TEST_F(PlayingStatSenderTest, TheConnectionTestRunsWhileTheMainLoopPolls) {
    TestHttpServer server("200 OK", "thanks");
    stat_host = server.host();
    // Held before the test starts, so the answer cannot arrive before the checks on the running
    // request are made.
    server.hold();

    auto sender = KSMake<PlayingStatSender>();
    sender->initTest();
    // The call returned although the server has not answered yet.
    EXPECT_EQ(PlayingStatSender::runningTestRequests(), 1u);
    ASSERT_TRUE(sender->received().has_value()) << "the buffer exists once the connection started";
    // A weak pointer observes the sender without keeping it alive. Once the local reference is
    // dropped, only the running request can hold it, and it must let go when it ends.
    const std::weak_ptr<PlayingStatSender> watched = sender;
    sender.reset();
    EXPECT_FALSE(watched.expired()) << "a running test keeps its sender";

    server.release();
    ASSERT_TRUE(finishTestRequests());
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(server.targets(), std::vector<std::string>{std::string("/collect/complete_level?key=") + KEY +
                                                         "&secret=" + SECRET +
                                                         "&filename=14&revision=0&username=quillmoor-test"
                                                         "&playtime=1234&score=1234&win=1"});
    EXPECT_EQ(linesContaining("didReceiveResponse"), 1);
    // At least one, because the six bytes of "thanks" may arrive in several pieces.
    EXPECT_GE(linesContaining("didReceiveData"), 1);
    EXPECT_TRUE(log_.contains("Succeeded! Received 6 bytes of data"));
    EXPECT_FALSE(KSFileExists(dir_.file("roundtallies.csv"))) << "a connection test is not a played level";
    expectNoSecretInLog();
}

TEST_F(PlayingStatSenderTest, AConnectionTestThatCannotConnectReportsTheFailure) {
    LoopbackSocket refusing(false);
    stat_host = refusing.host();
    auto sender = KSMake<PlayingStatSender>();
    sender->initTest();
    ASSERT_TRUE(finishTestRequests());
    EXPECT_EQ(linesContaining("Connection failed! Error - "), 1);
    EXPECT_EQ(linesContaining("Succeeded!"), 0);
    // The local reference keeps the sender alive past the end of the request, so its state can
    // still be read here.
    EXPECT_FALSE(sender->received().has_value());

    stat_host.clear();
    KSMake<PlayingStatSender>()->initTest();
    EXPECT_EQ(PlayingStatSender::runningTestRequests(), 0u) << "no host, no test";
    expectNoSecretInLog();
}
