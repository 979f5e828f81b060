#pragma once
// The simulated novel service on 127.0.0.1 (TLS with a self-signed certificate by default):
// POST requests to /novel with the signed query, the client header and the request-name
// header; the four kinds served from a catalogue text; covers under /covers/. Each kind can be
// given a fault (a knob) to see the reader's failure paths.
//
// Catalogue text, one record a line ("#" comments, fields split at '|'):
//   title|<id>|<type>|<update stamp>|<serial state>|<badge>|<info number>|<cover file>|<name>|<subtitle>
//   volume|<content id>|<name>           (of the last title; may have no chapters)
//   chapter|<chapter id>|<badge>|<name>  (of the last volume)
//   text|<paragraph>                     (of the last chapter; without any, a text is made up)
#include "tools/httptest/TestServer.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace NovelServiceSim
{
enum class Kind
{
    Titles,
    Contents,
    Changes,
    Chapter,
};

enum class Knob
{
    None,
    ErrorCode, // {"code": 7, "msg": ...}
    Malformed, // JSON cut short
    NonObject, // a JSON array
    Http500,
    Slow,  // the reply in pieces: each after Step() (stepped) or after a delay
    Stall, // a first piece, then held until the server ends; then the connection drops
    Close, // half the announced body, then the connection drops
};

struct Chapter
{
    uint32_t id = 0;
    uint16_t badge = 0;
    std::string name;
    std::vector<std::string> paragraphs;
};

struct Volume
{
    uint32_t contentId = 0;
    std::string name;
    std::vector<Chapter> chapters;
};

struct Novel
{
    uint32_t id = 0;
    uint16_t type = 0;
    uint32_t updateStamp = 0;
    uint16_t serialState = 0;
    uint16_t badge = 0;
    uint32_t infoNumber = 0;
    std::string cover;
    std::string name;
    std::string subtitle;
    std::vector<Volume> volumes;
};

// False with a reason naming the line for a catalogue that does not read.
bool ParseCatalogue(const std::string& text, std::vector<Novel>& novels, std::string& error);
// A knob by name ("error", "malformed", "nonobject", "500", "slow", "stall", "close", "none").
bool KnobNamed(const std::string& name, Knob& knob);
// A kind by name ("titles", "contents", "changes", "chapter").
bool KindNamed(const std::string& name, Kind& kind);

class Server
{
public:
    Server(std::vector<Novel> novels, std::string signingKey, bool tls = true, int port = 0);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    std::string BaseURL() const { return m_Http.BaseURL(); }
    int Port() const { return m_Http.Port(); }
    std::string CertificateFile() const { return m_Http.CertificateFile(); }

    void SetKnob(Kind kind, Knob knob);
    // Slow replies: with stepped set each piece waits for a Step(); otherwise delayMs passes.
    void SetSlowPacing(bool stepped, int delayMs);
    void Step(int pieces = 1);
    // Lets held and stepped replies go (held ones drop, stepped ones finish).
    void ReleaseAll();
    void SetCatalogue(std::vector<Novel> novels);

    // Requests of a kind that passed the checks, and every request to /novel.
    int Answered(Kind kind) const;
    std::vector<HttpTest::SeenRequest> Requests() const { return m_Http.Seen("/novel"); }
    // Serves the portal's pages, DIR/NAME.html as /NAME.html (NAME of letters, digits, '_' and
    // '-'; nothing else of the folder is reachable). A page's "{signed}" reads "signed in" when
    // the request carried the sign-in cookie and "signed out" otherwise; the cookie's value is
    // never echoed. note hears one line per page served (its name and whether the cookie came).
    void ServePages(const std::string& dir, std::function<void(const std::string&)> note);
    static constexpr const char* kSignInCookie = "orvane_token";

    static constexpr size_t kPieceBytes = 16;
    static constexpr int kErrorCode = 7;
    static constexpr int kBadSignatureCode = 401;
    static constexpr int kUnknownRequestCode = 404;

private:
    HttpTest::Reply Answer(const HttpTest::SeenRequest& request);
    std::string ReplyBody(Kind kind, uint32_t novelId, const std::map<std::string, std::string>& body);
    HttpTest::Reply Apply(Knob knob, std::string body);
    bool WaitForPiece();
    void HoldUntilReleased();

    std::string m_SigningKey;
    mutable std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::vector<Novel> m_Novels;
    std::map<Kind, Knob> m_Knobs;
    std::map<Kind, int> m_Answered;
    bool m_Open = true;
    bool m_Released = false;
    bool m_Stepped = false;
    int m_DelayMs = 200;
    int m_Steps = 0;
    HttpTest::TestServer m_Http; // last: stopped first, before the state it reads
};
} // namespace NovelServiceSim
