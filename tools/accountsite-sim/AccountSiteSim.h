// A simulated account site on 127.0.0.1 over TLS (a certificate made at start). It opens
// sessions (13001), signs passports in (13002, 13009), refreshes check codes (13003), checks
// every signature, and on request answers the next exchange with a fault. Its ciphers and
// framing are written here, as a peer would write them, so a fault in the client's code cannot
// cancel out against the same fault here; only the fixed texts are shared.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace HttpTest
{
class TestServer;
}

namespace AccountSiteSim
{
enum class Fault
{
    None,
    Cut,            // the reply ends after `cut` bytes (declared as that length)
    CountedTooLong, // the first counted text claims more bytes than the reply holds
    Undeclared,     // the reply is sent without a declared length
    ShortBody,      // the full length is declared, `cut` bytes are sent, the connection closes
    WrongStatus,    // the reply's status is not the success one (init and refresh: 20999)
    Slow,           // the reply waits `slowMs` first
    ServerError,    // HTTP 500
    ErrorText,      // a 12001 reply with `errorText`
    UnknownCode     // reply code 15555
};

struct SiteAccount
{
    std::string account;
    std::string password;
    bool locked = false;
};

class AccountSite
{
public:
    explicit AccountSite(int port = 0);
    ~AccountSite();

    int Port() const;
    std::string Url() const;
    std::string CertificateFile() const;

    // The next reply gets the fault, then replies are sound again.
    void SetFault(Fault fault, size_t cut = 0, int slowMs = 0, const std::string& errorText = "");
    void AddAccount(const SiteAccount& account);
    // Initialisation replies without an image.
    void SetSendImage(bool send);
    // Initialisation replies carry a picture larger than any texture (20000 x 16), which the
    // engine refuses to decode.
    void SetSendOversizedImage(bool oversized);
    // The check code the current image shows.
    std::string CheckCode() const;
    // The image bytes of the last reply that carried one.
    std::vector<uint8_t> LastImage() const;
    // Every request body received, in order.
    std::vector<std::string> Requests() const;
    // The session key the site handed out last.
    std::string LastSessionKey() const;

    // Replies to one request body (what the HTTP face sends back, before faults).
    std::string Answer(const std::string& body);

private:
    struct State;
    std::unique_ptr<State> m_State;
    std::unique_ptr<HttpTest::TestServer> m_Server;
};

// DES-CBC/PKCS#7 with key = IV, hex upper-case; MD5 as lower-case hex.
std::string SiteEncrypt(const std::string& text, const std::string& key);
std::string SiteDecrypt(const std::string& hex, const std::string& key);
std::string SiteMd5(const std::string& text);
// A small valid PNG of the given width (grey bars).
std::vector<uint8_t> CheckCodePng(int width, int height, uint32_t seed);
} // namespace AccountSiteSim
