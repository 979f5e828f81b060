#include "Platform/URLLoading/URLConnection.h"

#include "Platform/CrashReports/CrashCapture.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace URLLoading
{
namespace
{
constexpr long kConnectTimeoutSeconds = 30;
constexpr long kLowSpeedLimitBytes = 1;
constexpr long kLowSpeedTimeSeconds = 60;
constexpr size_t kFileChunkBytes = 64 * 1024;

std::mutex s_SettingsLock;
std::string s_CAFile;
long s_LowSpeedTimeSeconds = kLowSpeedTimeSeconds;
std::atomic<LogHandler> s_LogHandler{nullptr};
// Ids are unique for the process, not per transport: an owner that outlived a shutdown and
// ends its connection late must not cancel, or wait for, a connection of the next transport.
std::atomic<ConnectionID> s_LastConnectionID{0};

void Log(const std::string& line)
{
    if (LogHandler handler = s_LogHandler.load(std::memory_order_acquire))
        handler(line.c_str());
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

bool EqualsIgnoringCase(const std::string& a, const char* b)
{
    size_t length = std::strlen(b);
    if (a.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] - 'A' + 'a') : b[i];
        if (x != y)
            return false;
    }
    return true;
}

bool HasLineBreakOrNul(const std::string& text)
{
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

// What a request may carry: a header that could end the header block or start another is
// never sent.
bool IsSendableHeader(const HeaderField& field)
{
    if (field.name.empty() || HasLineBreakOrNul(field.name) || HasLineBreakOrNul(field.value) ||
        field.name.find(':') != std::string::npos)
    {
        Log("URL loading: request header refused (line break, NUL or colon in its name or value)");
        return false;
    }
    return true;
}

std::string Trim(const char* begin, const char* end)
{
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r' || end[-1] == '\n'))
        --end;
    return std::string(begin, end);
}

struct Connection
{
    ConnectionID id = 0;
    ConnectionRequest request;
    std::shared_ptr<ConnectionClient> client;
    std::atomic<bool> cancelled{false};
    bool removed = false; // under the transport's lock

    // Owned by the transport thread.
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    ConnectionResponse pending;
    bool sawStatus = false;
    bool delivered = false;
    bool headerTooLarge = false;
    size_t headerBytes = 0;
    int64_t lastSent = -1;
    bool isFile = false;
    int fd = -1;
    bool fileStarted = false;
    // Redirects are followed here, not by the transport, so that each hop is checked.
    std::string followTarget;
    int redirectsFollowed = 0;
    int refusal = 0; // an error number that ended the exchange from a callback

    bool Live() const { return !cancelled.load(std::memory_order_acquire); }
};

// One header line as the transport hands it over: a status line starts a new response (each
// redirect hop and interim answer has its own), a folded line continues the last value.
void ParseHeaderLine(Connection& connection, const char* line, size_t length)
{
    if (std::memchr(line, 0, length) != nullptr)
        return; // the header text is zero-terminated; a NUL would cut it
    if (length >= 5 && std::memcmp(line, "HTTP/", 5) == 0)
    {
        connection.pending = ConnectionResponse();
        connection.sawStatus = true;
        const char* space = static_cast<const char*>(std::memchr(line, ' ', length));
        connection.pending.status = space != nullptr ? std::atoi(std::string(space + 1, line + length).c_str()) : 0;
        return;
    }
    if (!connection.sawStatus)
        return;
    const char* end = line + length;
    if ((line[0] == ' ' || line[0] == '\t') && !connection.pending.headers.empty())
    {
        std::string more = Trim(line, end);
        if (!more.empty())
            connection.pending.headers.back().value += " " + more;
        return;
    }
    const char* colon = static_cast<const char*>(std::memchr(line, ':', length));
    if (colon == nullptr)
        return;
    std::string name(line, colon);
    std::string value = Trim(colon + 1, end);
    for (HeaderField& field : connection.pending.headers)
    {
        if (EqualsIgnoringCase(field.name, name.c_str()))
        {
            field.value += ", " + value;
            return;
        }
    }
    connection.pending.headers.push_back({std::move(name), std::move(value)});
}

// The target of a redirect that is not followed, made absolute against the URL that answered.
std::string ResolveLocation(Connection& connection)
{
    const HeaderField* location = nullptr;
    for (const HeaderField& field : connection.pending.headers)
        if (EqualsIgnoringCase(field.name, "Location"))
            location = &field;
    char* base = nullptr;
    if (location == nullptr || location->value.empty() ||
        curl_easy_getinfo(connection.easy, CURLINFO_EFFECTIVE_URL, &base) != CURLE_OK || base == nullptr)
        return std::string();
    std::string resolved;
    CURLU* url = curl_url();
    char* text = nullptr;
    if (curl_url_set(url, CURLUPART_URL, base, 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_URL, location->value.c_str(), 0) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK)
        resolved = text;
    curl_free(text);
    curl_url_cleanup(url);
    return resolved;
}

bool IsFollowedStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool HasScheme(const std::string& url, const char* scheme)
{
    size_t length = std::strlen(scheme);
    return url.size() > length + 3 && EqualsIgnoringCase(url.substr(0, length), scheme) &&
           url.compare(length, 3, "://") == 0;
}

// Scheme, host and port of an absolute URL ("https://example.com:443"), lower case; empty when
// it does not parse.
std::string OriginOf(const std::string& url)
{
    CURLU* handle = curl_url();
    std::string origin;
    char* scheme = nullptr;
    char* host = nullptr;
    char* port = nullptr;
    if (curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
        curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(handle, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
    {
        origin = std::string(scheme) + "://" + host + ":" + port;
        for (char& c : origin)
            c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
    curl_free(scheme);
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(handle);
    return origin;
}

// At the end of a followed hop's header block: where to go next, or the error number that ends
// the exchange (too many hops, a scheme we do not speak, a step down from https).
int ChooseRedirect(Connection& connection)
{
    connection.followTarget.clear();
    if (!IsFollowedStatus(connection.pending.status))
        return 0;
    std::string target = ResolveLocation(connection);
    if (target.empty())
        return 0; // nowhere to go: the answer itself is the response
    if (connection.request.maxRedirects >= 0 && connection.redirectsFollowed >= connection.request.maxRedirects)
        return CURLE_TOO_MANY_REDIRECTS;
    if (!HasScheme(target, "http") && !HasScheme(target, "https"))
        return CURLE_UNSUPPORTED_PROTOCOL;
    if (HasScheme(connection.request.url, "https") && !HasScheme(target, "https"))
        return kErrorRedirectRefused;
    connection.followTarget = target;
    return 0;
}

void DeliverResponse(Connection& connection)
{
    if (connection.delivered || !connection.Live())
        return;
    connection.delivered = true;
    if (!connection.isFile)
    {
        curl_off_t length = -1;
        curl_easy_getinfo(connection.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        connection.pending.expectedLength = length;
        if (!connection.request.followRedirects && connection.pending.status >= 300 && connection.pending.status <= 399)
            connection.pending.redirectURL = ResolveLocation(connection);
    }
    connection.client->OnResponse(connection.pending);
}

size_t HeaderCallback(char* bytes, size_t size, size_t count, void* user)
{
    Connection& connection = *static_cast<Connection*>(user);
    size_t length = size * count;
    if (!connection.Live())
        return 0;
    connection.headerBytes += length;
    if (connection.headerBytes > kMaxHeaderBlockBytes)
    {
        connection.headerTooLarge = true;
        return 0;
    }
    ParseHeaderLine(connection, bytes, length);
    bool endOfBlock = (length == 2 && bytes[0] == '\r' && bytes[1] == '\n') || (length == 1 && bytes[0] == '\n');
    if (endOfBlock && connection.sawStatus && connection.request.followRedirects && !connection.isFile)
    {
        connection.refusal = ChooseRedirect(connection);
        if (connection.refusal != 0)
            return 0;
    }
    return length;
}

// The transport passes on only the body of the answer it does not follow or retry, so the
// first body bytes mark the final response.
size_t WriteCallback(char* bytes, size_t size, size_t count, void* user)
{
    Connection& connection = *static_cast<Connection*>(user);
    size_t length = size * count;
    if (!connection.followTarget.empty())
        return length; // a followed hop's body is nobody's
    DeliverResponse(connection);
    if (!connection.Live())
        return 0;
    if (!connection.client->OnData(reinterpret_cast<const uint8_t*>(bytes), length))
    {
        connection.refusal = CURLE_WRITE_ERROR;
        return 0;
    }
    return length;
}

int ProgressCallback(void* user, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded)
{
    Connection& connection = *static_cast<Connection*>(user);
    if (!connection.Live())
        return 1;
    if (uploadTotal > 0 && uploaded != connection.lastSent)
    {
        connection.lastSent = uploaded;
        connection.client->OnSentData(uploaded, uploadTotal);
    }
    return connection.Live() ? 0 : 1;
}

bool IsFileURL(const std::string& url)
{
    return url.size() >= 7 && EqualsIgnoringCase(url.substr(0, 7), "file://");
}

class Transport
{
public:
    Transport()
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        m_Multi = curl_multi_init();
        m_Thread = std::thread([this] { Run(); });
        // Set here, not by the thread, so no caller reads it while it is written: the thread
        // only looks at it once a connection, handed over under the lock, calls back.
        m_ThreadID = m_Thread.get_id();
    }

    ~Transport()
    {
        Stop();
        curl_multi_cleanup(m_Multi);
    }

    // Joins the thread, then drops what was still running without calling its clients again;
    // a caller waiting to destroy one of those connections is let go. Not from the thread itself.
    void Stop()
    {
        if (!m_Thread.joinable())
            return;
        {
            // From here on Start refuses: a callback finishing meanwhile cannot add work.
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Stopping = true;
        }
        m_Stop.store(true);
        curl_multi_wakeup(m_Multi);
        m_Thread.join();
        std::vector<std::shared_ptr<Connection>> dropped;
        for (auto& connection : m_Active)
            Release(*connection);
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            for (auto& [id, connection] : m_All)
            {
                connection->removed = true;
                dropped.push_back(connection);
            }
            m_All.clear();
            m_Incoming.clear();
        }
        m_Active.clear();
        m_Removed.notify_all();
        // The clients go outside the lock, as when a connection ends normally.
        dropped.clear();
    }

    ConnectionID Start(const ConnectionRequest& request, std::shared_ptr<ConnectionClient> client)
    {
        auto connection = std::make_shared<Connection>();
        connection->request = request;
        connection->client = std::move(client);
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            if (m_Stopping)
                return 0;
            connection->id = s_LastConnectionID.fetch_add(1, std::memory_order_relaxed) + 1;
            m_All[connection->id] = connection;
            m_Incoming.push_back(connection);
        }
        curl_multi_wakeup(m_Multi);
        return connection->id;
    }

    void Cancel(ConnectionID id, bool wait)
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        auto found = m_All.find(id);
        if (found == m_All.end())
            return;
        std::shared_ptr<Connection> connection = found->second;
        connection->cancelled.store(true, std::memory_order_release);
        curl_multi_wakeup(m_Multi);
        if (!wait || std::this_thread::get_id() == m_ThreadID)
            return;
        m_Removed.wait(lock, [&] { return connection->removed; });
    }

    bool OnTransportThread() const { return std::this_thread::get_id() == m_ThreadID; }

private:
    void Run()
    {
        CrashCapture::PrepareThread();
        // Named so a test program can tell the thread is gone after ShutdownTransport.
        pthread_setname_np(pthread_self(), kTransportThreadName);
        while (!m_Stop.load())
        {
            TakeIncoming();
            RemoveEnded();
            int running = 0;
            curl_multi_perform(m_Multi, &running);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(m_Multi, &left))
            {
                if (message->msg != CURLMSG_DONE)
                    continue;
                Connection* connection = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &connection);
                if (connection != nullptr)
                    Completed(*connection, message->data.result);
            }
            bool fileWork = StepFiles();
            RemoveEnded();
            int timeout = fileWork || HasIncoming() ? 0 : 1000;
            curl_multi_poll(m_Multi, nullptr, 0, timeout, nullptr);
        }
    }

    bool HasIncoming()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return !m_Incoming.empty();
    }

    void TakeIncoming()
    {
        std::vector<std::shared_ptr<Connection>> incoming;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            incoming.swap(m_Incoming);
        }
        for (auto& connection : incoming)
        {
            m_Active.push_back(connection);
            if (connection->Live())
                Begin(*connection);
        }
    }

    void Begin(Connection& connection)
    {
        if (IsFileURL(connection.request.url))
        {
            connection.isFile = true;
            OpenFile(connection);
            return;
        }
        CURL* easy = curl_easy_init();
        connection.easy = easy;
        const ConnectionRequest& request = connection.request;
        curl_easy_setopt(easy, CURLOPT_PRIVATE, &connection);
        curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT,
                         request.connectTimeoutSeconds > 0 ? request.connectTimeoutSeconds : kConnectTimeoutSeconds);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedLimitBytes);
        if (request.totalTimeoutSeconds > 0)
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.totalTimeoutSeconds * 1000.0 + 0.5));
        {
            std::lock_guard<std::mutex> lock(s_SettingsLock);
            curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, s_LowSpeedTimeSeconds);
        }
        curl_easy_setopt(easy, CURLOPT_NOPROXY, request.noProxy ? "*" : "localhost,127.0.0.1,::1");
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        {
            std::lock_guard<std::mutex> lock(s_SettingsLock);
            if (!request.caFile.empty())
                curl_easy_setopt(easy, CURLOPT_CAINFO, request.caFile.c_str());
            else if (!s_CAFile.empty())
                curl_easy_setopt(easy, CURLOPT_CAINFO, s_CAFile.c_str());
        }
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        // Each exchange has a connection of its own, closed after it: a kept-alive connection
        // is the one thing that would outlive it, and bytes a server sends after its answer
        // would then be read as the next exchange's answer ("Unsupported Protocol").
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
        if (!request.user.empty() && !request.password.empty())
        {
            // More than one method: the transport waits for the server's challenge before it
            // sends anything, answers it once, and keeps the credentials to this host.
            curl_easy_setopt(easy, CURLOPT_USERNAME, request.user.c_str());
            curl_easy_setopt(easy, CURLOPT_PASSWORD, request.password.c_str());
            curl_easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_BASIC | CURLAUTH_DIGEST);
            curl_easy_setopt(easy, CURLOPT_UNRESTRICTED_AUTH, 0L);
        }

        // POST and PUT always carry a length, 0 for no body: HTTP/1.1 peers may refuse them
        // without one.
        bool hasBody = !request.body.empty() || request.method == "POST" || request.method == "PUT";
        if (request.method == "HEAD")
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        else if (request.method == "POST")
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
        else if (request.method != "GET")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        if (hasBody)
        {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.c_str());
        }

        bool hasContentType = false;
        for (const HeaderField& field : request.headers)
        {
            // The transport writes the length of the body it sends.
            if (EqualsIgnoringCase(field.name, "Content-Length") || !IsSendableHeader(field))
                continue;
            hasContentType = hasContentType || EqualsIgnoringCase(field.name, "Content-Type");
            std::string line = field.value.empty() ? field.name + ";" : field.name + ": " + field.value;
            connection.headerList = curl_slist_append(connection.headerList, line.c_str());
        }
        connection.headerList = curl_slist_append(connection.headerList, "Expect:");
        if (hasBody && !hasContentType)
            connection.headerList = curl_slist_append(connection.headerList, "Content-Type:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, connection.headerList);

        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, HeaderCallback);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &connection);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteCallback);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &connection);
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, ProgressCallback);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &connection);
        curl_multi_add_handle(m_Multi, easy);
    }

    void Fail(Connection& connection, int errorNumber)
    {
        // A connection its client ended (an engine-handled redirect, a cancel) has not failed.
        if (connection.Live())
            Log("URL loading: " + URLForLog(connection.request.url) + " failed: " + TransportErrorText(errorNumber));
        if (connection.Live())
            connection.client->OnFailed(-errorNumber, FailureText(errorNumber));
        if (connection.Live())
            connection.client->OnFinished();
        connection.cancelled.store(true);
    }

    void Completed(Connection& connection, CURLcode result)
    {
        if (connection.headerTooLarge)
            Fail(connection, kErrorHeaderBlockTooLarge);
        else if (connection.refusal != 0)
            Fail(connection, connection.refusal);
        else if (result == CURLE_OK && !connection.followTarget.empty() && connection.Live())
        {
            Follow(connection);
            return;
        }
        else if (result != CURLE_OK)
            Fail(connection, result);
        else
        {
            if (connection.sawStatus)
                DeliverResponse(connection);
            if (connection.Live())
                connection.client->OnFinished();
        }
        connection.cancelled.store(true);
    }

    // The next hop of a followed redirect, on a fresh handle. The method changes as browsers
    // change it (303, and 301/302 after a POST, become GET without the body); on another host
    // the caller's headers and credentials stay behind, since they were meant for the first.
    void Follow(Connection& connection)
    {
        ConnectionRequest& request = connection.request;
        int status = connection.pending.status;
        std::string target = connection.followTarget;
        bool toGet = (status == 303 && request.method != "HEAD") ||
                     ((status == 301 || status == 302) && request.method == "POST");
        bool otherOrigin = OriginOf(target) != OriginOf(request.url);
        std::vector<HeaderField> kept;
        for (HeaderField& field : request.headers)
        {
            bool describesBody = EqualsIgnoringCase(field.name, "Content-Type");
            if ((toGet && describesBody) || (otherOrigin && !describesBody))
                continue;
            kept.push_back(std::move(field));
        }
        request.headers = std::move(kept);
        if (otherOrigin)
        {
            request.user.clear();
            request.password.clear();
        }
        if (toGet)
        {
            request.method = "GET";
            request.body.clear();
        }
        request.url = target;
        ++connection.redirectsFollowed;
        Release(connection);
        connection.pending = ConnectionResponse();
        connection.sawStatus = false;
        connection.headerBytes = 0;
        connection.lastSent = -1;
        connection.followTarget.clear();
        Begin(connection);
    }

    // file:// is read here, not by the transport: only a regular file, through the same
    // callbacks as a download.
    void OpenFile(Connection& connection)
    {
        std::string rest = connection.request.url.substr(7);
        if (rest.compare(0, 9, "localhost") == 0)
            rest = rest.substr(9);
        size_t cut = rest.find_first_of("?#");
        if (cut != std::string::npos)
            rest = rest.substr(0, cut);
        std::string path = PercentDecode(rest);
        struct stat info = {};
        if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos ||
            (connection.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC)) < 0 || fstat(connection.fd, &info) != 0 ||
            !S_ISREG(info.st_mode))
        {
            Fail(connection, CURLE_FILE_COULDNT_READ_FILE);
            return;
        }
        connection.pending.isHTTP = false;
        connection.pending.status = 200;
        connection.pending.expectedLength = info.st_size;
    }

    bool StepFiles()
    {
        bool any = false;
        std::vector<uint8_t> chunk;
        for (auto& pointer : m_Active)
        {
            Connection& connection = *pointer;
            if (!connection.isFile || connection.fd < 0 || !connection.Live())
                continue;
            any = true;
            if (!connection.fileStarted)
            {
                connection.fileStarted = true;
                DeliverResponse(connection);
                continue;
            }
            chunk.resize(kFileChunkBytes);
            ssize_t got = read(connection.fd, chunk.data(), chunk.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                Fail(connection, CURLE_READ_ERROR);
            else if (got == 0)
            {
                if (connection.Live())
                    connection.client->OnFinished();
                connection.cancelled.store(true);
            }
            else if (connection.Live() && !connection.client->OnData(chunk.data(), static_cast<size_t>(got)))
                Fail(connection, CURLE_WRITE_ERROR);
        }
        return any;
    }

    void Release(Connection& connection)
    {
        if (connection.easy != nullptr)
        {
            curl_multi_remove_handle(m_Multi, connection.easy);
            curl_easy_cleanup(connection.easy);
            connection.easy = nullptr;
        }
        curl_slist_free_all(connection.headerList);
        connection.headerList = nullptr;
        if (connection.fd >= 0)
            close(connection.fd);
        connection.fd = -1;
    }

    // Cancelled and ended connections leave between callbacks, never inside one, so a waiting
    // destroy knows that nothing of theirs runs any more.
    void RemoveEnded()
    {
        std::vector<std::shared_ptr<Connection>> ended;
        for (size_t i = 0; i < m_Active.size();)
        {
            if (m_Active[i]->Live())
            {
                ++i;
                continue;
            }
            Release(*m_Active[i]);
            ended.push_back(std::move(m_Active[i]));
            m_Active[i] = std::move(m_Active.back());
            m_Active.pop_back();
        }
        if (ended.empty())
            return;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            for (auto& connection : ended)
            {
                connection->removed = true;
                m_All.erase(connection->id);
            }
        }
        m_Removed.notify_all();
        // The clients go here, outside the lock: their destructors may start or destroy others.
        ended.clear();
    }

    CURLM* m_Multi = nullptr;
    std::thread m_Thread;
    std::thread::id m_ThreadID;
    std::atomic<bool> m_Stop{false};
    bool m_Stopping = false; // under m_Lock
    std::mutex m_Lock;
    std::condition_variable m_Removed;
    std::map<ConnectionID, std::shared_ptr<Connection>> m_All;
    std::vector<std::shared_ptr<Connection>> m_Incoming;
    std::vector<std::shared_ptr<Connection>> m_Active; // transport thread only
};

// The transport in use, started by the first connection after start-up or a shutdown. A
// caller keeps its own reference for the length of its call, so a shutdown on another thread
// never frees the transport under it.
class TransportHolder
{
public:
    ~TransportHolder() { Shutdown(); }

    std::shared_ptr<Transport> Get(bool start)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Transport == nullptr && start)
            m_Transport = std::make_shared<Transport>();
        return m_Transport;
    }

    bool Shutdown()
    {
        // Checked before waiting for another shutdown, which may be joining this very thread.
        if (std::shared_ptr<Transport> current = Get(false); current != nullptr && current->OnTransportThread())
            return false; // a callback cannot join the thread it runs on
        std::lock_guard<std::mutex> serial(m_ShutdownLock);
        std::shared_ptr<Transport> transport = Get(false);
        if (transport == nullptr)
            return true;
        // Still the one in use while it stops, so a callback's own request is refused by it
        // rather than starting a thread nobody joins.
        transport->Stop();
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Transport == transport)
            m_Transport.reset();
        return true;
    }

private:
    std::mutex m_ShutdownLock;
    std::mutex m_Lock;
    std::shared_ptr<Transport> m_Transport;
};

TransportHolder& GetTransportHolder()
{
    static TransportHolder s_Holder;
    return s_Holder;
}
} // namespace

namespace
{
std::atomic<void (*)(ConnectionID)> s_ConnectionStartedHook{nullptr};
}

void SetConnectionStartedHookForTests(void (*hook)(ConnectionID id))
{
    s_ConnectionStartedHook.store(hook);
}

ConnectionID StartConnection(const ConnectionRequest& request, std::shared_ptr<ConnectionClient> client)
{
    const ConnectionID id = GetTransportHolder().Get(true)->Start(request, std::move(client));
    if (void (*hook)(ConnectionID) = s_ConnectionStartedHook.exchange(nullptr))
        hook(id);
    return id;
}

void CancelConnection(ConnectionID id)
{
    if (std::shared_ptr<Transport> transport = GetTransportHolder().Get(false))
        transport->Cancel(id, false);
}

void DestroyConnection(ConnectionID id)
{
    if (std::shared_ptr<Transport> transport = GetTransportHolder().Get(false))
        transport->Cancel(id, true);
}

bool IsTransportThread()
{
    std::shared_ptr<Transport> transport = GetTransportHolder().Get(false);
    return transport != nullptr && transport->OnTransportThread();
}

bool ShutdownTransport()
{
    return GetTransportHolder().Shutdown();
}

void SetCertificateAuthorityFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(s_SettingsLock);
    s_CAFile = path;
}

void SetStallTimeoutSeconds(long seconds)
{
    std::lock_guard<std::mutex> lock(s_SettingsLock);
    s_LowSpeedTimeSeconds = seconds > 0 ? seconds : kLowSpeedTimeSeconds;
}

const char* HTTPReasonPhrase(int status)
{
    switch (status)
    {
    case 100:
        return "continue";
    case 101:
        return "switching protocols";
    case 200:
        return "no error";
    case 201:
        return "created";
    case 202:
        return "accepted";
    case 203:
        return "non-authoritative information";
    case 204:
        return "no content";
    case 205:
        return "reset content";
    case 206:
        return "partial content";
    case 300:
        return "multiple choices";
    case 301:
        return "moved permanently";
    case 302:
        return "found";
    case 303:
        return "see other";
    case 304:
        return "not modified";
    case 305:
        return "needs proxy";
    case 307:
        return "temporarily redirected";
    case 308:
        return "permanently redirected";
    case 400:
        return "bad request";
    case 401:
        return "unauthorized";
    case 402:
        return "payment required";
    case 403:
        return "forbidden";
    case 404:
        return "not found";
    case 405:
        return "method not allowed";
    case 406:
        return "unacceptable";
    case 407:
        return "proxy authentication required";
    case 408:
        return "request timed out";
    case 409:
        return "conflict";
    case 410:
        return "no longer exists";
    case 411:
        return "length required";
    case 412:
        return "precondition failed";
    case 413:
        return "request too large";
    case 414:
        return "requested URL too long";
    case 415:
        return "unsupported media type";
    case 416:
        return "requested range not satisfiable";
    case 417:
        return "expectation failed";
    case 429:
        return "too many requests";
    case 500:
        return "internal server error";
    case 501:
        return "unimplemented";
    case 502:
        return "bad gateway";
    case 503:
        return "service unavailable";
    case 504:
        return "gateway timed out";
    case 505:
        return "unsupported version";
    default:
        break;
    }
    if (status >= 100 && status < 200)
        return "informational";
    if (status >= 200 && status < 300)
        return "success";
    if (status >= 300 && status < 400)
        return "redirected";
    if (status >= 400 && status < 500)
        return "client error";
    if (status >= 500 && status < 600)
        return "server error";
    return "unknown";
}

const char* FailureText(int errorNumber)
{
    switch (errorNumber)
    {
    case CURLE_UNSUPPORTED_PROTOCOL:
        return "Unsupported Protocol";
    case CURLE_FAILED_INIT:
        return "Backend Initialization Error";
    case CURLE_URL_MALFORMAT:
        return "Malformed URL";
    case CURLE_COULDNT_RESOLVE_PROXY:
        return "Cannot resolve proxy";
    case CURLE_COULDNT_RESOLVE_HOST:
        return "Cannot resolve destination host";
    case CURLE_COULDNT_CONNECT:
        return "Cannot connect to destination host";
    case CURLE_REMOTE_ACCESS_DENIED:
        return "Access denied";
    case CURLE_HTTP_RETURNED_ERROR:
        return "Generic/unknown HTTP error";
    case CURLE_WRITE_ERROR:
        return "Unable to write data";
    case CURLE_READ_ERROR:
    case CURLE_FILE_COULDNT_READ_FILE:
        return "Unable to read data";
    case CURLE_OUT_OF_MEMORY:
        return "Out of memory";
    case CURLE_OPERATION_TIMEDOUT:
        return "Request timeout";
    case CURLE_HTTP_POST_ERROR:
        return "Error during HTTP POST transmission";
    case CURLE_SSL_CONNECT_ERROR:
        return "Unable to complete SSL connection";
    case CURLE_ABORTED_BY_CALLBACK:
        return "Request aborted";
    case CURLE_TOO_MANY_REDIRECTS:
        return "Redirect limit exceeded";
    case kErrorRedirectRefused:
        return "Encountered invalid redirect (missing Location header?)";
    case CURLE_GOT_NOTHING:
        return "Received no data in response";
    case CURLE_SEND_ERROR:
        return "Failed to transmit data";
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case kErrorHeaderBlockTooLarge:
        return "Failed to receive data";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
        return "Destination host has an erroneous SSL certificate";
    case CURLE_SSL_CIPHER:
        return "Unable to load SSL Cipher for verification";
    case CURLE_SSL_CACERT_BADFILE:
        return "SSL CA certificate error";
    case CURLE_BAD_CONTENT_ENCODING:
        return "Unrecognized content-encoding";
    case CURLE_LOGIN_DENIED:
        return "Login failed";
    case CURLE_SSL_SHUTDOWN_FAILED:
        return "SSL shutdown failed";
    default:
        return "Unknown Error";
    }
}

bool ParseAbsoluteURL(const std::string& text, std::string& absolute)
{
    if (text.find('\0') != std::string::npos)
        return false;
    CURLU* url = curl_url();
    char* normalised = nullptr;
    bool parsed = curl_url_set(url, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
                  curl_url_get(url, CURLUPART_URL, &normalised, 0) == CURLUE_OK;
    if (parsed)
        absolute = normalised;
    curl_free(normalised);
    curl_url_cleanup(url);
    return parsed;
}

bool ParseURLSchemeAndHost(const std::string& text, std::string& scheme, std::string& host)
{
    if (text.find('\0') != std::string::npos)
        return false;
    CURLU* url = curl_url();
    char* schemePart = nullptr;
    char* hostPart = nullptr;
    const bool parsed = curl_url_set(url, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
                        curl_url_get(url, CURLUPART_SCHEME, &schemePart, 0) == CURLUE_OK &&
                        curl_url_get(url, CURLUPART_HOST, &hostPart, 0) == CURLUE_OK;
    if (parsed)
    {
        scheme = schemePart;
        std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        host = hostPart;
    }
    curl_free(schemePart);
    curl_free(hostPart);
    curl_url_cleanup(url);
    return parsed;
}

std::string PercentDecode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
        else
            out += text[i];
    }
    return out;
}

std::string URLForLog(const std::string& url)
{
    size_t cut = url.find_first_of("?#");
    std::string shown = url.substr(0, cut);
    bool hidden = cut != std::string::npos;
    size_t scheme = shown.find("://");
    size_t authority = scheme == std::string::npos ? 0 : scheme + 3;
    size_t at = shown.find('@', authority);
    if (at != std::string::npos && at < shown.find('/', authority))
        shown.erase(authority, at + 1 - authority);
    return hidden ? shown + " (query not shown)" : shown;
}

void SetLogHandler(LogHandler handler)
{
    s_LogHandler.store(handler, std::memory_order_release);
}

std::string TransportErrorText(int errorNumber)
{
    if (errorNumber == kErrorHeaderBlockTooLarge)
        return "response header block larger than 262144 bytes";
    if (errorNumber == kErrorRedirectRefused)
        return "redirect from https to cleartext refused";
    return curl_easy_strerror(static_cast<CURLcode>(errorNumber));
}
} // namespace URLLoading
