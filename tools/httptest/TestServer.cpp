/*
 * Runs an HTTP or HTTPS server on the loopback address inside the test's process and records what
 * clients ask of it. The constructor warms the library up, installs one dispatcher, binds and
 * starts the listening thread; the route methods then wrap an answer in a handler and pass it to
 * State::Route, also while the server runs. A request goes from the dispatcher to the first
 * matching route, is recorded there and then answered, for scripted and custom routes through
 * State::Answer. One mutex guards the state that changes meanwhile, and handlers run outside it.
 * RefusingPort stands apart and needs no server.
 */
#include "tools/httptest/TestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <regex>
#include <string_view>
#include <thread>

namespace HttpTest
{
namespace
{
// A self-signed certificate for 127.0.0.1 that is its own authority, so a client given this
// file as its only authority accepts the server and a client without it refuses it.
bool WriteCertificate(const std::string& certPath, const std::string& keyPath)
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (key == nullptr)
        return false;
    X509* cert = X509_new();
    // The field holds the version minus one, so 2 means X.509 v3, which the extensions below need.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), static_cast<long>(std::time(nullptr)));
    // Offsets in seconds from now: valid from an hour ago, so a slightly slow clock still accepts
    // it, until a day ahead.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    // This points into the certificate, so the entry added below changes the certificate itself,
    // and the name must not be freed separately.
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is passed as both issuer and subject, because it signs itself.
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    // The alternative name is what a client checks when it connects by IP address; the common name
    // alone is not enough for that. CA:TRUE and keyCertSign let the certificate act as its own
    // authority.
    for (auto [nid, value] :
         {std::pair{NID_basic_constraints, "critical,CA:TRUE"}, std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
          std::pair{NID_key_usage, "critical,digitalSignature,keyCertSign"}})
    {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        // The certificate takes a copy, so the extension is still ours to free. -1 appends it
        // after those already there.
        X509_add_ext(cert, extension, -1);
        X509_EXTENSION_free(extension);
    }
    // Signing comes last because the signature covers the names, the dates, the key and the
    // extensions; a change after this point would make it invalid.
    bool ok = X509_sign(cert, key, EVP_sha256()) > 0;
    FILE* certFile = std::fopen(certPath.c_str(), "w");
    FILE* keyFile = std::fopen(keyPath.c_str(), "w");
    // The PEM writers run only when the signature and both opens succeeded. The closes below test
    // each file separately, since one may have opened without the other.
    ok = ok && certFile != nullptr && keyFile != nullptr && PEM_write_X509(certFile, cert) == 1 &&
         PEM_write_PrivateKey(keyFile, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    if (certFile != nullptr)
        std::fclose(certFile);
    if (keyFile != nullptr)
        std::fclose(keyFile);
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

// Requests answered from memory, as a connection would carry them.
class MemoryStream : public httplib::Stream
{
public:
    explicit MemoryStream(std::string request) : m_Request(std::move(request)) {}

    bool is_readable() const override { return m_Read < m_Request.size(); }
    bool is_writable() const override { return true; }
    ssize_t read(char* ptr, size_t size) override
    {
        // Hands out what is left, at most size bytes: a request of 40 bytes read through a buffer
        // of 16 gives 16, 16, 8 and then 0, which reads as the end of the connection.
        const size_t count = std::min(size, m_Request.size() - m_Read);
        m_Request.copy(ptr, count, m_Read);
        m_Read += count;
        return static_cast<ssize_t>(count);
    }
    ssize_t write(const char* ptr, size_t size) override
    {
        m_Response.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        ip = "127.0.0.1";
        port = 0;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        ip = "127.0.0.1";
        port = 0;
    }
    // No socket lies behind the stream, so the library has to get by with read and write alone.
    socket_t socket() const override { return INVALID_SOCKET; }

    const std::string& Response() const { return m_Response; }

private:
    std::string m_Request;
    size_t m_Read = 0;
    std::string m_Response;
};

// The server library makes some of its tables lazily, as function statics, while it answers its
// first request; its compiled code then reads each static's "made" flag with a plain load, which
// the thread sanitizer does not see as an acquire. So a fresh process whose first requests reach
// two workers at once looked, to the sanitizer, like a race on such a table (one worker making it,
// another reading it). Answering requests of the kinds the routes below answer once, on the thread
// that makes the first server and before any worker exists, makes them there: every worker starts
// after this, and the sanitizer sees that order.
class FirstRequests : public httplib::Server
{
    static constexpr char kProvided[] = "provided";

    // Without a '\r', find gives npos and substr returns the whole text, so an empty or broken
    // answer can still be printed.
    static std::string_view FirstLine(std::string_view text) { return text.substr(0, text.find('\r')); }

public:
    FirstRequests()
    {
        Get("/length", [](const httplib::Request&, httplib::Response& response)
            { response.set_content(std::string(64, 'w'), "text/plain"); });
        Get("/provider",
            [](const httplib::Request&, httplib::Response& response)
            {
                // sizeof counts the terminating zero, so 8 bytes are announced for "provided". The
                // array is static, so the provider can read it without a capture.
                response.set_content_provider(sizeof(kProvided) - 1, "application/octet-stream",
                                              [](size_t offset, size_t length, httplib::DataSink& sink)
                                              { return sink.write(kProvided + offset, length); });
            });
        Get("/chunked",
            [](const httplib::Request&, httplib::Response& response)
            {
                response.set_chunked_content_provider("text/plain",
                                                      [](size_t, httplib::DataSink& sink)
                                                      {
                                                          sink.write("chunk", 5);
                                                          sink.done();
                                                          return true;
                                                      });
            });
        Post("/length", [](const httplib::Request& request, httplib::Response& response)
             { response.set_content(request.body, "text/plain"); });
    }

    // Answers each request once. A status line other than the one a connection would get means
    // these requests no longer walk the paths the tests' requests take: said on standard error.
    void Answer()
    {
        // Each request is paired with the start of its expected answer. The ranges expect 206, and
        // the DELETE expects 404 because the constructor sets no route for it.
        static const std::pair<const char*, const char*> requests[] = {
            {"GET /length HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "HTTP/1.1 200 OK\r\n"},
            {"GET /length HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: bytes=2-5\r\nAccept-Encoding: gzip, deflate, "
             "br\r\n\r\n",
             "HTTP/1.1 206 Partial Content\r\n"},
            {"GET /length HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept-Encoding: gzip, deflate, br\r\n\r\n",
             "HTTP/1.1 200 OK\r\n"},
            {"GET /provider HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: bytes=0-3\r\n\r\n",
             "HTTP/1.1 206 Partial Content\r\n"},
            {"GET /chunked HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "HTTP/1.1 200 OK\r\n"},
            {"POST /length?a=1&b=%20 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
             "Content-Length: 2\r\n\r\n{}",
             "HTTP/1.1 200 OK\r\n"},
            {"DELETE /missing HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "HTTP/1.1 404 Not Found\r\n"},
        };
        for (const auto& [request, status] : requests)
        {
            MemoryStream stream(request);
            bool closed = false;
            // process_request is protected in the library's server, which is why this class
            // derives from it: the request is parsed, routed and answered on this thread, with no
            // port or worker.
            process_request(stream, true, closed, [](httplib::Request&) {});
            // rfind from position 0 can match only at the start, so this tests for a prefix
            // without searching the whole answer.
            if (stream.Response().rfind(status, 0) != 0)
            {
                const std::string_view asked = FirstLine(request);
                const std::string_view answered = FirstLine(stream.Response());
                // The views are not zero-terminated, so their lengths are passed as the precision.
                std::fprintf(stderr, "httptest: the library answered \"%.*s\" with \"%.*s\"\n",
                             static_cast<int>(asked.size()), asked.data(), static_cast<int>(answered.size()),
                             answered.data());
            }
        }
    }
};
} // namespace

// What the test's thread and the server's threads share. The handlers and the listening thread
// hold plain pointers to it, so it must outlive them; the destructor joins the thread before it
// goes. lock guards routes, seen, replyIndex and files, while the server, port, tls and folder are
// set up in the constructor.
struct TestServer::State
{
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    bool tls = false;
    std::string folder;
    mutable std::mutex lock;
    // The key is the pattern the route was added with, not the path requested, so a route that
    // matches several paths gathers their requests in one list.
    std::map<std::string, std::vector<SeenRequest>> seen;
    // Requests answered so far per scripted path. It keeps counting past the last reply, and two
    // scripted routes on the same path would share it.
    std::map<std::string, size_t> replyIndex;
    std::map<std::string, std::pair<std::string, std::string>> files; // path: body, ETag
    // Atomic because a stalled reply polls it without taking the lock.
    std::atomic<bool> stopping{false};

    // The scripted routes, in the order they were added; the first whose pattern matches the
    // whole path answers. Kept here under the lock rather than in the server's own route list:
    // tests add routes while the server runs, and the server reads its list without a lock.
    struct RouteEntry
    {
        std::regex pattern;
        httplib::Server::Handler handler;
    };
    std::vector<RouteEntry> routes;

    // Installed once, before the server's thread starts.
    void InstallDispatch()
    {
        auto dispatch = [this](const httplib::Request& request, httplib::Response& response)
        {
            // The handler is copied out under the lock and called after it is released. Route's
            // wrapper takes the same mutex, which is not recursive, so calling it while holding
            // the lock would deadlock; a slow answer would also hold up the other requests.
            httplib::Server::Handler handler;
            {
                std::lock_guard<std::mutex> guard(lock);
                // The order of adding decides: a second route with the same pattern is never
                // reached, and a broad pattern hides narrower ones added after it.
                for (const RouteEntry& route : routes)
                    if (std::regex_match(request.path, route.pattern))
                    {
                        handler = route.handler;
                        break;
                    }
            }
            if (handler)
                handler(request, response);
            else
                response.status = 404;
        };
        server->Get(".*", dispatch);
        server->Post(".*", dispatch);
        server->Put(".*", dispatch);
        server->Delete(".*", dispatch);
        server->Patch(".*", dispatch);
        server->Options(".*", dispatch);
    }

    void Route(const std::string& path, httplib::Server::Handler handler)
    {
        // The wrapper captures the path and the handler by value, since it runs long after Route
        // has returned.
        auto recorded = [this, path, handler](const httplib::Request& request, httplib::Response& response)
        {
            SeenRequest entry{request.method, request.path, {}, request.body};
            for (const auto& [name, value] : request.headers)
                entry.headers.push_back({name, value});
            for (const auto& [name, value] : request.params)
                entry.params.push_back({name, value});
            {
                // Recorded before the handler runs, so once a client has its answer, Seen already
                // includes the request, and a request whose connection gets dropped is listed too.
                std::lock_guard<std::mutex> guard(lock);
                seen[path].push_back(entry);
            }
            handler(request, response);
        };
        std::lock_guard<std::mutex> guard(lock);
        // The path is compiled as a regular expression, so "/a.b" also matches "/axb" unless the
        // dot is escaped. A malformed pattern throws here, on the test's thread.
        routes.push_back({std::regex(path), std::move(recorded)});
    }

    // A reply's own "Content-Type" header wins over the route's type.
    void Answer(Reply reply, httplib::Response& response, std::string type)
    {
        // Sleeps in steps of 5 ms so that a server being destroyed need not sit out a long stall.
        // The wait rounds up to whole steps: a stallMs of 12 sleeps three times, about 15 ms.
        for (int waited = 0; waited < reply.stallMs && !stopping.load(); waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (reply.drop)
        {
            // Announces 16 bytes and provides none, so the client sees the connection end with the
            // body missing. The reply's status, headers and body are not used.
            response.set_content_provider(16, "application/octet-stream",
                                          [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        response.status = reply.status;
        for (const Header& header : reply.headers)
        {
            // The type is kept out of the header list because the library takes it together with
            // the body in the calls below.
            if (strcasecmp(header.name.c_str(), "Content-Type") == 0)
                type = header.value;
            else
                response.headers.emplace(header.name, header.value);
        }
        // The providers run after this function has returned, and the library may copy them, so
        // they share ownership of one body instead of referring to a local.
        auto body = std::make_shared<std::string>(std::move(reply.body));
        // The first mode that is set wins: chunked, then closeAfter, then pace, then a plain body.
        // A reply with both chunked and pace set is therefore not paced.
        if (reply.chunked)
        {
            response.set_chunked_content_provider(type,
                                                  [body](size_t offset, httplib::DataSink& sink)
                                                  {
                                                      // The first call sends the whole body as one chunk;
                                                      // the next finds offset at the end and finishes. An
                                                      // empty body finishes on the first call.
                                                      if (offset < body->size())
                                                          sink.write(body->data() + offset, body->size() - offset);
                                                      else
                                                          sink.done();
                                                      return true;
                                                  });
            return;
        }
        if (reply.closeAfter >= 0)
        {
            // The full size is announced but only the first closeAfter bytes go out: with a body
            // of 100 and closeAfter 30, the call at offset 0 sends 30 and the call at offset 30
            // returns false. A closeAfter of 0 sends no body bytes, and one at or beyond the size
            // sends a complete answer. A negative value never gets here.
            const size_t sent = std::min(static_cast<size_t>(reply.closeAfter), body->size());
            response.set_content_provider(body->size(), type,
                                          [body, sent](size_t offset, size_t, httplib::DataSink& sink)
                                          {
                                              if (offset >= sent)
                                                  return false; // drops the connection
                                              return sink.write(body->data() + offset, sent - offset);
                                          });
            return;
        }
        if (reply.pace)
        {
            // Without a piece size the whole body is one piece. With pieceBytes 4 and a body of
            // 10, the pieces start at offsets 0, 4 and 8 and hold 4, 4 and 2 bytes.
            const size_t piece = reply.pieceBytes > 0 ? reply.pieceBytes : body->size();
            response.set_content_provider(
                body->size(), type,
                [body, piece, pace = reply.pace](size_t offset, size_t, httplib::DataSink& sink)
                {
                    // pace gets the byte offset, not the number of the piece, and may block this
                    // worker until the test lets the piece go.
                    if (!pace(offset))
                        return false; // drops the connection
                    return sink.write(body->data() + offset, std::min(piece, body->size() - offset));
                });
            return;
        }
        // With an empty body no type is passed on either, so a Content-Type given in the reply is
        // then not sent.
        if (!body->empty())
            response.set_content(*body, type);
    }
};

TestServer::TestServer(bool tls, int port) : m_State(std::make_unique<State>())
{
    // Once a process, before this server's thread (and so any worker) starts.
    [[maybe_unused]] static const bool answeredFirstRequests = []
    {
        FirstRequests().Answer();
        return true;
    }();
    m_State->tls = tls;
    if (tls)
    {
        // mkdtemp replaces the X's in place, so this must be a writable array and not a literal.
        // Each TLS server gets a folder of its own, so servers running side by side do not
        // overwrite each other's key.
        char pattern[] = "/tmp/httptest-XXXXXX";
        m_State->folder = mkdtemp(pattern);
        std::string cert = m_State->folder + "/cert.pem";
        std::string key = m_State->folder + "/key.pem";
        if (!WriteCertificate(cert, key))
            std::fprintf(stderr, "httptest: cannot make a certificate\n");
        // The server loads both files while it is constructed, so they must be written before
        // this.
        m_State->server = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
    }
    else
        m_State->server = std::make_unique<httplib::Server>();
    // One request per connection: a client has to connect anew for the next one, and an idle
    // connection does not keep a worker busy.
    m_State->server->set_keep_alive_max_count(1);
    m_State->InstallDispatch();
    // A failed bind does not throw. It leaves a port of 0 or below, which Port reports and which
    // skips the wait below, since a server that is not bound never starts running.
    if (port > 0)
        m_State->port = m_State->server->bind_to_port("127.0.0.1", port) ? port : 0;
    else
        m_State->port = m_State->server->bind_to_any_port("127.0.0.1");
    m_State->thread = std::thread([state = m_State.get()] { state->server->listen_after_bind(); });
    // A stop before the accept loop runs would be lost and the join would never return.
    while (m_State->port > 0 && !m_State->server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestServer::~TestServer()
{
    // The order matters: the flag first, so stalled replies give up, then the accept loop is
    // stopped, then the join waits for the thread. The certificate's folder goes only when nothing
    // serves from it any more. A pace callback that still blocks holds up the join, so the test
    // must release it first.
    m_State->stopping.store(true);
    m_State->server->stop();
    m_State->thread.join();
    if (!m_State->folder.empty())
        std::filesystem::remove_all(m_State->folder);
}

int TestServer::Port() const
{
    return m_State->port;
}

std::string TestServer::BaseURL() const
{
    // There is no slash at the end, so a route's path can be appended as it is.
    return std::string(m_State->tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_State->port);
}

std::string TestServer::CertificateFile() const
{
    // Empty for a plain server. For a TLS server the file exists only as long as this object.
    return m_State->tls ? m_State->folder + "/cert.pem" : std::string();
}

void TestServer::Fixed(const std::string& path, int status, const std::string& body, const std::vector<Header>& headers)
{
    // The arguments are captured by value, here and in the other route methods, because requests
    // arrive after the call has returned.
    m_State->Route(path,
                   [status, body, headers](const httplib::Request&, httplib::Response& response)
                   {
                       response.status = status;
                       // A Content-Type of the route's own replaces the default one.
                       std::string type = "text/plain";
                       for (const Header& header : headers)
                       {
                           if (strcasecmp(header.name.c_str(), "Content-Type") == 0)
                               type = header.value;
                           else
                               response.headers.emplace(header.name, header.value);
                       }
                       if (!body.empty())
                           response.set_content(body, type);
                   });
}

void TestServer::Chunked(const std::string& path, const std::vector<std::string>& chunks)
{
    m_State->Route(path,
                   [chunks](const httplib::Request&, httplib::Response& response)
                   {
                       response.set_chunked_content_provider("application/octet-stream",
                                                             [chunks](size_t, httplib::DataSink& sink)
                                                             {
                                                                 // All chunks go out in a single call, each write as
                                                                 // its own chunk: {"ab", "cde"} arrives as chunks of
                                                                 // 2 and 3 bytes. done sends the end marker; without
                                                                 // it the library would call again and repeat them.
                                                                 for (const std::string& chunk : chunks)
                                                                     sink.write(chunk.data(), chunk.size());
                                                                 sink.done();
                                                                 return true;
                                                             });
                   });
}

void TestServer::Slow(const std::string& path, size_t total, size_t chunk, int delayMs)
{
    m_State->Route(path,
                   [total, chunk, delayMs](const httplib::Request&, httplib::Response& response)
                   {
                       response.set_content_provider(
                           total, "application/octet-stream",
                           [total, chunk, delayMs](size_t offset, size_t, httplib::DataSink& sink)
                           {
                               // With a total of 10 and a chunk of 4 the pieces are 4, 4 and 2
                               // bytes. chunk has to be above 0, because an empty piece never
                               // moves offset forward.
                               std::string piece(std::min(chunk, total - offset), 'x');
                               // The first piece goes at once and each later one waits, so those
                               // three pieces take two delays.
                               if (offset > 0)
                                   std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                               return sink.is_writable() && sink.write(piece.data(), piece.size());
                           });
                   });
}

void TestServer::CloseMidBody(const std::string& path, size_t announced, size_t sent)
{
    m_State->Route(path,
                   [announced, sent](const httplib::Request&, httplib::Response& response)
                   {
                       // sent has to be below announced for the body to be cut: with 100 and 30
                       // the client gets 30 bytes, then the end of the connection.
                       response.set_content_provider(announced, "application/octet-stream",
                                                     [sent](size_t offset, size_t, httplib::DataSink& sink)
                                                     {
                                                         if (offset >= sent)
                                                             return false; // drops the connection
                                                         std::string piece(sent - offset, 'y');
                                                         return sink.write(piece.data(), piece.size());
                                                     });
                   });
}

void TestServer::Redirect(const std::string& path, int status, const std::string& location)
{
    m_State->Route(path,
                   [status, location](const httplib::Request&, httplib::Response& response)
                   {
                       response.status = status;
                       // The location is sent exactly as given, so a test can pass a relative one
                       // or one on another server.
                       response.set_header("Location", location);
                       response.set_content("redirect body", "text/plain");
                   });
}

void TestServer::Echo(const std::string& path)
{
    m_State->Route(path,
                   [](const httplib::Request& request, httplib::Response& response)
                   {
                       // The answer is the method and path on one line, a line per header, an
                       // empty line and then the body, so a test can search the text for what the
                       // client really sent.
                       std::string text = request.method + " " + request.path + "\n";
                       for (const auto& [name, value] : request.headers)
                           text += name + ": " + value + "\n";
                       text += "\n" + request.body;
                       response.set_content(text, "text/plain");
                   });
}

void TestServer::BasicAuth(const std::string& path, const std::string& user, const std::string& password,
                           const std::string& body)
{
    std::string pair = user + ":" + password;
    // Base64 turns each 3 bytes, rounded up, into 4 characters, and EVP_EncodeBlock adds a
    // terminating zero. A pair of 9 bytes needs 12 + 1; the call returns 12, and the resize drops
    // the zero, which would otherwise break the comparison.
    std::string encoded(4 * ((pair.size() + 2) / 3) + 1, '\0');
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                                  reinterpret_cast<const unsigned char*>(pair.data()), static_cast<int>(pair.size()));
    encoded.resize(static_cast<size_t>(written));
    std::string expected = "Basic " + encoded;
    m_State->Route(path,
                   [expected, body](const httplib::Request& request, httplib::Response& response)
                   {
                       // The whole header is compared as text, so a missing one, another scheme or
                       // different capitals in "Basic" all lead to the 401.
                       if (request.get_header_value("Authorization") == expected)
                       {
                           response.set_content(body, "text/plain");
                           return;
                       }
                       // The challenge header lets a client that sends credentials only when asked
                       // try again; Seen then lists both requests.
                       response.status = 401;
                       response.set_header("WWW-Authenticate", "Basic realm=\"test\"");
                       response.set_content("denied", "text/plain");
                   });
}

void TestServer::Scripted(const std::string& path, const std::vector<Reply>& replies)
{
    State* state = m_State.get();
    m_State->Route(path,
                   [state, path, replies](const httplib::Request&, httplib::Response& response)
                   {
                       Reply reply;
                       {
                           // Choosing and counting happen under one lock, so two requests at once
                           // take different steps of the script. The lock is gone before Answer,
                           // which may stall.
                           std::lock_guard<std::mutex> guard(state->lock);
                           size_t& index = state->replyIndex[path];
                           // The last reply repeats: with two replies, requests 0, 1, 2 and 3 get
                           // replies 0, 1, 1 and 1. An empty list answers with a default Reply.
                           if (!replies.empty())
                               reply = replies[std::min(index, replies.size() - 1)];
                           ++index;
                       }
                       state->Answer(reply, response, "application/json");
                   });
}

void TestServer::ETagFile(const std::string& path, const std::string& body, const std::string& etag)
{
    // Stored before the route exists, so the first request already finds the file.
    SetFile(path, body, etag);
    State* state = m_State.get();
    m_State->Route(path,
                   [state, path](const httplib::Request& request, httplib::Response& response)
                   {
                       std::pair<std::string, std::string> file;
                       {
                           std::lock_guard<std::mutex> guard(state->lock);
                           // Looked up anew for each request, so a later SetFile changes the
                           // answer without another route. The copy keeps body and tag together
                           // after the lock is released.
                           file = state->files[path];
                       }
                       // Set before the comparison, so the 304 carries the tag as well as the 200.
                       response.set_header("ETag", file.second);
                       // An exact text comparison: a list of tags or "*" gets the full body. The
                       // tag must not be empty, because a request without the header reads as an
                       // empty value and would match it.
                       if (request.get_header_value("If-None-Match") == file.second)
                       {
                           response.status = 304;
                           return;
                       }
                       response.status = 200;
                       response.set_content(file.first, "application/octet-stream");
                   });
}

void TestServer::SetFile(const std::string& path, const std::string& body, const std::string& etag)
{
    // Body and tag change together under the lock, so a request never gets the old body with the
    // new tag.
    std::lock_guard<std::mutex> guard(m_State->lock);
    m_State->files[path] = {body, etag};
}

std::string TestServer::HeaderValue(const SeenRequest& request, const std::string& name)
{
    // The first match wins, ignoring case as HTTP header names do. A missing header and one with
    // an empty value both give an empty string.
    for (const Header& header : request.headers)
        if (strcasecmp(header.name.c_str(), name.c_str()) == 0)
            return header.value;
    return std::string();
}

void TestServer::Custom(const std::string& pattern, std::function<Reply(const SeenRequest&)> handler)
{
    State* state = m_State.get();
    m_State->Route(pattern,
                   [state, handler](const httplib::Request& request, httplib::Response& response)
                   {
                       // Route's wrapper keeps its own record and passes only the library's
                       // request on, so the same view is built again for the test's handler.
                       SeenRequest seen{request.method, request.path, {}, request.body};
                       for (const auto& [name, value] : request.headers)
                           seen.headers.push_back({name, value});
                       for (const auto& [name, value] : request.params)
                           seen.params.push_back({name, value});
                       // The handler runs on a server thread without the lock, so it may call Seen
                       // or SetFile, but whatever it shares with the test needs its own guarding.
                       state->Answer(handler(seen), response, "application/octet-stream");
                   });
}

std::vector<SeenRequest> TestServer::Seen(const std::string& path) const
{
    // Returns a copy, since workers may append to the list while the test reads it. The path must
    // be the text the route was added with: requests to a route "/files/.*" are found under that
    // pattern, not under "/files/a".
    std::lock_guard<std::mutex> guard(m_State->lock);
    auto found = m_State->seen.find(path);
    return found == m_State->seen.end() ? std::vector<SeenRequest>() : found->second;
}

RefusingPort::RefusingPort()
{
    // Close-on-exec keeps a program started by the test from inheriting the descriptor and holding
    // the port after this object is gone.
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return;
    // The port stays 0, which asks the system for a free one; getsockname then tells which it
    // chose.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        ::close(descriptor);
        return;
    }
    // The socket is bound but never listens, so connections to the port are refused, and holding
    // it keeps other programs from taking the port meanwhile. Both members are set only after bind
    // and getsockname have succeeded.
    m_Descriptor = descriptor;
    m_Port = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort()
{
    if (m_Descriptor >= 0)
        ::close(m_Descriptor);
}

std::string RefusingPort::BaseURL() const
{
    return "http://127.0.0.1:" + std::to_string(m_Port);
}
} // namespace HttpTest
