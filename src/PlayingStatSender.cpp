/*
 * Writes each finished level as one line to a local tally and sends the same values to the
 * statistics service as an HTTP GET through libcurl. A report runs blocking from start to end,
 * while a connection test joins one process-wide multi handle and advances only when it is polled.
 * Both build their address, options and error text with the same helpers. A list of owning
 * references keeps each running test's sender alive, because libcurl's callbacks reach it through
 * a raw pointer. The shared state has no lock, so the calls must stay on one thread.
 */
#include "PlayingStatSender.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <curl/curl.h>

#include "config.h"
#include "core/KSLog.h"

namespace {
// Read when a request's options are set, so a new value does not touch a test that is already
// running.
std::chrono::milliseconds request_timeout = PlayingStatSender::DEFAULT_TIMEOUT;
bool told_no_host = false;

const char* const TEST_FILENAME = "14";
const char* const TEST_USERNAME = "quillmoor-test";
constexpr std::uint32_t TEST_VALUE = 1234;

// The static local makes curl_global_init run once, on the first call. A failure is remembered
// too: later calls return false without another try.
bool curlReady() {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

// Works byte by byte, so a UTF-8 character gives one escape per byte: "a é" becomes "a%20%C3%A9".
// The cast to unsigned keeps `byte >> 4` within 0 to 15; a negative char would index outside the
// digit table.
std::string encodeQueryComponent(const std::string& text) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        }
    }
    return out;
}

// The whole seconds reported for a play time: its ceiling, 0 for a negative or invalid time.
std::string formatPlayTime(float seconds) {
    if (!std::isfinite(seconds) || seconds <= 0.0f) {
        return "0";
    }
    const double whole = std::ceil(static_cast<double>(seconds));
    // The cap is applied while the value is still a double, because converting a huge one such as
    // 1e30 to long long would be undefined. 61.2 gives "62".
    return std::to_string(static_cast<long long>(std::min(whole, 2147483647.0)));
}

// A host setting is used only when it names a host (and maybe a port) and nothing else: anything
// that could turn the address into another one (user information, a path, a query) is refused.
bool isPlainHost(const std::string& host) {
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // The colon and the brackets admit a port and an IPv6 literal.
        return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
               byte == '.' || byte == '-' || byte == '_' || byte == ':' || byte == '[' || byte == ']';
    });
}

// Whether a request can be made; logs why not (a missing host only once per run).
bool hostUsable() {
    if (stat_host.empty()) {
        if (!told_no_host) {
            told_no_host = true;
            KSLog("playing statistics: no statistics host is set (stat_host), reports are only written to %s",
                  PlayingStatSender::LOCAL_FILE);
        }
        return false;
    }
    // Unlike the missing host, this is logged at every attempt, since no flag guards it.
    if (!isPlainHost(stat_host)) {
        KSLog("playing statistics: the statistics host setting \"%@\" is not a host name, nothing is sent",
              stat_host);
        return false;
    }
    return true;
}

// One report with its numbers already turned into text, so the local line and the query carry
// identical values.
struct Report {
    std::string filename;
    std::string revision;
    std::string username;
    std::string playtime;
    std::string score;
    std::string win;
};

// The request's address; the secret is replaced by "********" when `masked`.
std::string reportUrl(const Report& r, bool masked) {
    // An empty secret is not masked, so the log shows that none is set. The stars skip the
    // encoder, which would turn each into "%2A".
    const std::string secret =
        masked && !stat_secret.empty() ? std::string("********") : encodeQueryComponent(stat_secret);
    // The host goes in unencoded, so hostUsable must have accepted it first.
    return "http://" + stat_host + PlayingStatSender::REPORT_PATH + "?key=" + encodeQueryComponent(stat_key) +
           "&secret=" + secret + "&filename=" + encodeQueryComponent(r.filename) +
           "&revision=" + encodeQueryComponent(r.revision) + "&username=" + encodeQueryComponent(r.username) +
           "&playtime=" + encodeQueryComponent(r.playtime) + "&score=" + encodeQueryComponent(r.score) +
           "&win=" + encodeQueryComponent(r.win);
}

void appendLocalLine(const Report& r) {
    const std::string line = r.filename + ";" + r.revision + ";" + r.username + ";" + r.playtime + ";" +
                             r.score + ";" + r.win + "\r\n";
    // Append mode creates a missing file and keeps earlier lines. Binary mode keeps "\r\n" as it
    // is; text mode on Windows would write "\r\r\n".
    std::FILE* file = std::fopen(PlayingStatSender::LOCAL_FILE, "ab");
    if (file == nullptr) {
        KSLog("playing statistics: cannot open %s (%s), the local line is skipped",
              PlayingStatSender::LOCAL_FILE, std::strerror(errno));
        return;
    }
    const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    // Saved now because fclose may overwrite errno. The write is buffered, so a full disk may show
    // up only in fclose; the log then uses the errno of whichever step failed first.
    const int write_error = errno;
    if (std::fclose(file) != 0 || !written) {
        KSLog("playing statistics: writing %s failed (%s)", PlayingStatSender::LOCAL_FILE,
              std::strerror(written ? errno : write_error));
    }
}

// Claims every byte as taken, since a smaller count would make libcurl abort the transfer. Without
// this callback libcurl would write the answer to standard output.
std::size_t discardData(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

// Options common to the report and the test request: plain HTTP GET only, no redirects, the
// time-out, and no signals (the game has one thread and no signal handlers for the client).
void setCommonOptions(CURL* easy, const std::string& url, char* error_buffer) {
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request_timeout.count()));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Quillmoor");
    // libcurl keeps this pointer, unlike the address, which it copies. The buffer must therefore
    // outlive the transfer and hold CURL_ERROR_SIZE bytes.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer);
    error_buffer[0] = '\0';
}

// Prefers libcurl's detailed message and falls back to the general text for the code when the
// buffer is still empty.
std::string errorText(CURLcode code, const char* error_buffer) {
    return error_buffer[0] != '\0' ? std::string(error_buffer) : std::string(curl_easy_strerror(code));
}
} // namespace

// The running test request: the client's handle in the process-wide multi handle, and the sender
// kept alive until the request has ended.
struct PlayingStatSender::Connection {
    CURL* easy = nullptr;
    std::string url;
    // libcurl writes here during later polls, so the buffer belongs to the connection and not to
    // the stack of initTest.
    char error[CURL_ERROR_SIZE] = {};

    // Shared by all tests: the multi handle, made by the first test, and one owning reference for
    // each sender whose transfer is in it.
    struct Running {
        CURLM* multi = nullptr;
        std::vector<Ref<PlayingStatSender>> senders;
        // At exit: end the requests still running without events.
        ~Running() {
            // Each connection is reset before the list is cleared. A sender destroyed by the
            // clearing then finds nothing to release and does not reach back into this object
            // while it is being destroyed. Easy handles leave the multi handle before either is
            // cleaned up.
            for (const Ref<PlayingStatSender>& sender : senders) {
                if (sender->connection) {
                    curl_multi_remove_handle(multi, sender->connection->easy);
                    curl_easy_cleanup(sender->connection->easy);
                    sender->connection.reset();
                }
            }
            senders.clear();
            if (multi != nullptr) {
                curl_multi_cleanup(multi);
            }
        }
    };
    static Running& running() {
        static Running r;
        return r;
    }

    // libcurl calls this once per header line, with `user` as set by CURLOPT_HEADERDATA. Returning
    // anything but the full length would abort the transfer.
    static std::size_t headerArrived(char* bytes, std::size_t size, std::size_t count, void* user) {
        auto* sender = static_cast<PlayingStatSender*>(user);
        const std::size_t length = size * count;
        // The blank line ends a header block; only a final answer (not "100 Continue") is the response.
        const bool blank =
            (length == 2 && bytes[0] == '\r' && bytes[1] == '\n') || (length == 1 && bytes[0] == '\n');
        if (blank && sender->connection) {
            long status = 0;
            // This is the status of the block that just ended: a 100 block followed by a 200 block
            // raises one event, not two.
            curl_easy_getinfo(sender->connection->easy, CURLINFO_RESPONSE_CODE, &status);
            if (status >= 200) {
                sender->didReceiveResponse();
            }
        }
        return length;
    }

    // Runs inside curl_multi_perform, where libcurl forbids cleaning up the handle, so the event
    // called here must not release the connection.
    static std::size_t dataArrived(char* bytes, std::size_t size, std::size_t count, void* user) {
        static_cast<PlayingStatSender*>(user)->didReceiveData(bytes, size * count);
        return size * count;
    }
};

PlayingStatSender::PlayingStatSender() = default;

// Defined after Connection is complete, which the unique_ptr member needs to delete it.
PlayingStatSender::~PlayingStatSender() {
    releaseConnection();
}

void PlayingStatSender::initWithLevelName(const std::string& filename, std::uint32_t revision,
                                          const std::string& username, float playtime, std::uint32_t score,
                                          std::uint32_t win) {
    const Report report{filename,
                        std::to_string(revision),
                        username,
                        formatPlayTime(playtime),
                        std::to_string(score),
                        std::to_string(win)};
    // The local line first, so that it survives whatever happens to the request.
    appendLocalLine(report);

    if (!hostUsable() || !curlReady()) {
        return;
    }
    CURL* easy = curl_easy_init();
    if (easy == nullptr) {
        KSLog("playing statistics: the HTTP client could not start, nothing is sent");
        return;
    }
    const std::string url = reportUrl(report, false);
    // May live on the stack, because the handle is cleaned up before the function returns.
    char error[CURL_ERROR_SIZE] = {};
    setCommonOptions(easy, url, error);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discardData);
    KSLog("playing statistics: GET %@", reportUrl(report, true));
    const CURLcode result = curl_easy_perform(easy);
    // CURLE_OK means that an answer arrived, whatever its status, so a 404 is logged as answered
    // too.
    if (result == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        KSLog("playing statistics: answered %i", status);
    } else {
        KSLog("playing statistics: not delivered (%@)", errorText(result, error));
    }
    curl_easy_cleanup(easy);
}

// Sets up the transfer and returns; pollTestRequests does the network work. A second call while a
// test runs is ignored.
void PlayingStatSender::initTest() {
    if (connection) {
        return;
    }
    // Yields null when no Ref owns the sender. Shared ownership is required because the running
    // list must keep the object alive for the callbacks.
    Ref<PlayingStatSender> self = std::dynamic_pointer_cast<PlayingStatSender>(weak_from_this().lock());
    if (!self) {
        KSLog("playing statistics: a test sender must be made with KSMake");
        return;
    }
    if (!hostUsable() || !curlReady()) {
        return;
    }
    Connection::Running& running = Connection::running();
    if (running.multi == nullptr) {
        running.multi = curl_multi_init();
    }
    CURL* easy = running.multi != nullptr ? curl_easy_init() : nullptr;
    if (easy == nullptr) {
        KSLog("playing statistics: the HTTP client could not start, nothing is sent");
        return;
    }
    const Report report{
        TEST_FILENAME, "0", TEST_USERNAME, std::to_string(TEST_VALUE), std::to_string(TEST_VALUE), "1"};
    connection = std::make_unique<Connection>();
    connection->easy = easy;
    connection->url = reportUrl(report, false);
    setCommonOptions(easy, connection->url, connection->error);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, Connection::headerArrived);
    // The raw pointer stays valid because the running list holds a reference until the transfer
    // has ended.
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Connection::dataArrived);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    // Lets pollTestRequests find the sender from a finished handle.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    // On failure the handle never joined the multi handle, so it is cleaned up directly. Neither
    // the received data nor the list has been touched yet.
    if (curl_multi_add_handle(running.multi, easy) != CURLM_OK) {
        KSLog("playing statistics: the HTTP client could not start, nothing is sent");
        curl_easy_cleanup(easy);
        connection.reset();
        return;
    }
    KSLog("playing statistics: test GET %@", reportUrl(report, true));
    // Created only once the transfer is registered, so received() stays empty after a failed
    // start.
    receivedData.emplace();
    running.senders.push_back(std::move(self));
}

void PlayingStatSender::pollTestRequests(std::chrono::milliseconds wait) {
    Connection::Running& running = Connection::running();
    if (running.senders.empty()) {
        return;
    }
    if (wait.count() > 0) {
        // Returns early on network activity; `wait` is only the upper limit.
        curl_multi_poll(running.multi, nullptr, 0, static_cast<int>(wait.count()), nullptr);
    }
    int still_running = 0;
    // The header and data callbacks run inside this call, so those events come before the
    // completion messages read below.
    curl_multi_perform(running.multi, &still_running);

    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(running.multi, &queued)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        void* owner = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
        auto it = std::find_if(running.senders.begin(), running.senders.end(),
                               [owner](const Ref<PlayingStatSender>& s) { return s.get() == owner; });
        if (it == running.senders.end()) {
            continue;
        }
        // Keep the sender alive through its last event, then let it go.
        Ref<PlayingStatSender> sender = *it;
        // Erased before the final event, so runningTestRequests no longer counts this sender while
        // the event runs.
        running.senders.erase(it);
        if (message->data.result == CURLE_OK) {
            sender->connectionDidFinishLoading();
        } else {
            // errorText returns a copy, made before the call. That matters because the event frees
            // the connection and the buffer the text came from. The message is not read afterwards
            // either, as removing its handle invalidates it.
            sender->didFailWithError(errorText(message->data.result, sender->connection->error));
        }
    }
}

std::size_t PlayingStatSender::runningTestRequests() {
    return Connection::running().senders.size();
}

void PlayingStatSender::setTimeout(std::chrono::milliseconds timeout) {
    request_timeout = timeout;
}

void PlayingStatSender::resetNotices() {
    told_no_host = false;
}

void PlayingStatSender::didReceiveResponse() {
    KSLog("didReceiveResponse");
    if (receivedData) {
        // The body is gathered afresh from the final answer's headers on.
        receivedData->clear();
    }
}

void PlayingStatSender::didReceiveData(const char* bytes, std::size_t length) {
    KSLog("didReceiveData");
    if (receivedData) {
        receivedData->append(bytes, length);
    }
}

// The connection is gone before the description is logged, so the description must not refer to
// memory inside it.
void PlayingStatSender::didFailWithError(const std::string& description) {
    releaseConnection();
    receivedData.reset();
    KSLog("Connection failed! Error - %@", description);
}

void PlayingStatSender::connectionDidFinishLoading() {
    // The size is logged first because the data is dropped below.
    KSLog("Succeeded! Received %d bytes of data", receivedData ? receivedData->size() : 0u);
    releaseConnection();
    receivedData.reset();
}

// Does nothing without a connection, so the destructor may call it after a final event has already
// done so. libcurl wants the handle taken out of the multi handle before it is cleaned up.
void PlayingStatSender::releaseConnection() {
    if (!connection) {
        return;
    }
    if (CURLM* multi = Connection::running().multi) {
        curl_multi_remove_handle(multi, connection->easy);
    }
    curl_easy_cleanup(connection->easy);
    connection.reset();
}
