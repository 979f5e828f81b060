#pragma once
// A local HTTP or HTTPS peer for the transport's tests: 127.0.0.1 only, an ephemeral port,
// scripted routes. TLS uses a self-signed certificate made when the server starts.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace HttpTest
{
struct Header
{
    std::string name;
    std::string value;
};

// What a route saw, for the echo and for the tests' checks.
struct SeenRequest
{
    std::string method;
    std::string path;
    std::vector<Header> headers{};
    std::string body{};
    // The query's parameters, decoded, in order.
    std::vector<Header> params{};
};

// A scripted route's answer.
struct Reply
{
    int status = 200;
    std::string body{};
    std::vector<Header> headers{};
    // Announces the whole body, sends this many bytes of it and drops the connection.
    long closeAfter = -1;
    // Sent chunked, without a length (the server then leaves Range requests unanswered).
    bool chunked = false;
    // Scripted endpoints: waits this long first (ends early when the server stops), or closes
    // the connection without a response.
    int stallMs = 0;
    bool drop = false;
    // Announces the whole body and sends it in pieces of pieceBytes, asking pace before each
    // with the bytes sent so far: pace may block (a slow or held answer) and false drops the
    // connection there.
    std::function<bool(size_t sent)> pace{};
    size_t pieceBytes = 0;
};

class TestServer
{
public:
    // port 0 takes an ephemeral port; Port() is 0 when a given one cannot be bound.
    explicit TestServer(bool tls = false, int port = 0);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    int Port() const;
    // "http://127.0.0.1:PORT" (or https).
    std::string BaseURL() const;
    // The certificate a client must trust to reach a TLS server; empty without TLS.
    std::string CertificateFile() const;

    // Routes answer every method.
    void Fixed(const std::string& path, int status, const std::string& body, const std::vector<Header>& headers = {});
    void Chunked(const std::string& path, const std::vector<std::string>& chunks);
    // total bytes of 'x' in pieces of chunk bytes, delayMs apart.
    void Slow(const std::string& path, size_t total, size_t chunk, int delayMs);
    // Announces announced bytes, sends sent of them and closes the connection.
    void CloseMidBody(const std::string& path, size_t announced, size_t sent);
    void Redirect(const std::string& path, int status, const std::string& location);
    // Answers with the request as text: "METHOD PATH\n", "name: value\n" per header, "\n", body.
    void Echo(const std::string& path);
    // 401 with a basic challenge unless the request carries the credentials; then the body.
    void BasicAuth(const std::string& path, const std::string& user, const std::string& password,
                   const std::string& body);
    // A collection endpoint: answers the replies in order, then repeats the last one (200 with
    // no body without any).
    void Scripted(const std::string& path, const std::vector<Reply>& replies);
    // A file server with revalidation: 304 when "If-None-Match" names the current ETag,
    // otherwise 200 with the body and its "ETag". SetFile changes both.
    void ETagFile(const std::string& path, const std::string& body, const std::string& etag);
    void SetFile(const std::string& path, const std::string& body, const std::string& etag);
    // The value of a request's header (case-insensitive name), empty when absent.
    static std::string HeaderValue(const SeenRequest& request, const std::string& name);

    // Answers from a function of the request, which may block (a held answer); pattern is a
    // regular expression over the path, as the server library matches routes. An answer with
    // a length is cut to what a Range header asks for (the status stays the reply's).
    void Custom(const std::string& pattern, std::function<Reply(const SeenRequest&)> handler);

    // Requests seen on a path so far.
    std::vector<SeenRequest> Seen(const std::string& path) const;

private:
    struct State;
    std::unique_ptr<State> m_State;
};

// A port of 127.0.0.1 that refuses every connection for as long as this object lives: bound,
// never listening. Holding it keeps any other program from taking it, as the programs running
// beside a test may take a port a closed server has just freed, and then answer on it.
class RefusingPort
{
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    // 0 when no port could be bound.
    int Port() const { return m_Port; }
    // "http://127.0.0.1:PORT".
    std::string BaseURL() const;

private:
    int m_Descriptor = -1;
    int m_Port = 0;
};
} // namespace HttpTest
