#pragma once
// Asynchronous HTTP(S) and file:// connections. One transport thread drives every connection
// and runs every callback of every client; callers on other threads only start, cancel and
// destroy. After CancelConnection returns no new callback of that connection starts; after
// DestroyConnection returns none runs or will run.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace URLLoading
{
struct HeaderField
{
    std::string name;
    std::string value;
};

struct ConnectionRequest
{
    std::string method = "GET";
    std::string url; // without user name and password
    std::vector<HeaderField> headers;
    std::string body;
    // Offered once, and only when the server asks (basic or digest), never to another host.
    std::string user;
    std::string password;
    bool followRedirects = true;
    long maxRedirects = 32;
    // 0 keeps the transport's own connect timeout.
    long connectTimeoutSeconds = 0;
    // No proxy for any host (by default only local hosts bypass one).
    bool noProxy = false;
    // The whole exchange, connect to last byte, within this many seconds; 0 for no bound (the
    // stall timeout still holds).
    double totalTimeoutSeconds = 0;
    // The certificate authorities this request's peer is checked against instead of the
    // process-wide file (a peer only this client trusts); empty for the process-wide one.
    std::string caFile;
};

struct ConnectionResponse
{
    bool isHTTP = true;
    int status = 0;
    int64_t expectedLength = -1; // -1 when unknown
    // In arrival order; a repeated name is one entry with the values joined by ", ".
    std::vector<HeaderField> headers;
    // Where a redirect that was not followed points, made absolute; empty otherwise.
    std::string redirectURL;
};

class ConnectionClient
{
public:
    virtual ~ConnectionClient() = default;
    // The final response, once, before its body.
    virtual void OnResponse(const ConnectionResponse& response) = 0;
    // False refuses the bytes (no room for them): the exchange fails with "Unable to write data".
    virtual bool OnData(const uint8_t* bytes, size_t length) = 0;
    virtual void OnSentData(int64_t totalSent, int64_t totalExpected) = 0;
    // The exchange failed: code is minus the transport's error number, message its FailureText.
    virtual void OnFailed(int code, const std::string& message) = 0;
    // Last callback of a connection that was not cancelled, after success or failure.
    virtual void OnFinished() = 0;
};

// Error numbers of our own, beside the transport's (reported negated like them).
constexpr int kErrorHeaderBlockTooLarge = 1000;
// A followed redirect would leave https for cleartext.
constexpr int kErrorRedirectRefused = 1001;
constexpr size_t kMaxHeaderBlockBytes = 256 * 1024;

using ConnectionID = uint64_t;

// Starts the exchange; the client is kept until the connection ends or is destroyed. While
// ShutdownTransport runs the request is refused: 0 comes back and the client is never called.
ConnectionID StartConnection(const ConnectionRequest& request, std::shared_ptr<ConnectionClient> client);
// Tests: called once, on the starting thread, right after the next connection has started
// and before StartConnection returns, while its exchange may already be running.
void SetConnectionStartedHookForTests(void (*hook)(ConnectionID id));
void CancelConnection(ConnectionID id);
// Cancels and forgets the connection. From the transport thread (inside a callback) it returns
// at once and nothing more is called once that callback returns.
void DestroyConnection(ConnectionID id);
bool IsTransportThread();
// Stops and joins the transport thread, so none is left running when main returns. Connections
// still running are dropped without another callback; the next StartConnection starts a new
// thread. False, doing nothing, when called from a callback (the transport thread itself).
bool ShutdownTransport();
// The transport thread's name, as the system lists it.
constexpr const char* kTransportThreadName = "url-transport";

// The certificate authorities TLS peers are checked against: empty for the system's.
void SetCertificateAuthorityFile(const std::string& path);
// How long a transfer may stay below 1 byte/s before it fails with a timeout (60 s unless
// changed; tests shorten it). Applies to connections started afterwards.
void SetStallTimeoutSeconds(long seconds);

// The reason phrase of an HTTP status ("Not Found"); "unknown" for codes we have no text for.
const char* HTTPReasonPhrase(int status);
// The engine's web-request text nearest to a transport error number ("Request timeout").
const char* FailureText(int errorNumber);
// The absolute, normalised form of a URL with a scheme; false when the text does not parse.
bool ParseAbsoluteURL(const std::string& text, std::string& absolute);
// The scheme (lower case) and host of a URL as the transport itself reads them: an IPv6
// literal in brackets, a trailing dot kept, user name and password left out. False when the
// text does not parse.
bool ParseURLSchemeAndHost(const std::string& text, std::string& scheme, std::string& host);
// %XX escapes decoded; malformed ones are kept as they are.
std::string PercentDecode(const std::string& text);
// The transport's own description of one of its error numbers, for logs.
std::string TransportErrorText(int errorNumber);

// A URL as logs may show it: without user name, password, query or fragment (tokens travel
// there), marked when something was left out.
std::string URLForLog(const std::string& url);

// Where the transport's diagnostics go, one line without its newline; the engine installs its
// log here. Null (the default) writes them to standard error. Called on the transport thread.
using LogHandler = void (*)(const char* line);
void SetLogHandler(LogHandler handler);
} // namespace URLLoading
