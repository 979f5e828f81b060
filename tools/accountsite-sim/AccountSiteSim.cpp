#include "tools/accountsite-sim/AccountSiteSim.h"

#include "game/Base/PassportOlvic/AccountSiteProtocol.h"
#include "tools/httptest/TestServer.h"

#include <openssl/evp.h>
#include <openssl/provider.h>
#include <zlib.h>

#include <map>
#include <stdexcept>

namespace AccountSiteSim
{
namespace P = Base::PassportOlvic;

namespace
{
// ---- Ciphers ----
struct Des
{
    OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
    OSSL_PROVIDER* provider = OSSL_PROVIDER_load(context, "legacy");
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(context, "DES-CBC", nullptr);
    ~Des()
    {
        EVP_CIPHER_free(cipher);
        OSSL_PROVIDER_unload(provider);
        OSSL_LIB_CTX_free(context);
    }
};

std::string RunDes(bool encrypt, const std::string& data, const std::string& key)
{
    static Des des;
    if (des.cipher == nullptr || key.size() != 8)
        throw std::runtime_error("site: DES unavailable or bad key");
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    std::string out(data.size() + 16, '\0');
    int a = 0;
    int b = 0;
    bool ok =
        EVP_CipherInit_ex2(context, des.cipher, k, k, encrypt ? 1 : 0, nullptr) == 1 &&
        EVP_CipherUpdate(context, reinterpret_cast<unsigned char*>(out.data()), &a,
                         reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size())) == 1 &&
        EVP_CipherFinal_ex(context, reinterpret_cast<unsigned char*>(out.data()) + a, &b) == 1;
    EVP_CIPHER_CTX_free(context);
    if (!ok)
        throw std::runtime_error("site: DES failed");
    out.resize(static_cast<size_t>(a + b));
    return out;
}

// ---- Framing ----
void Put16(std::string& out, unsigned value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}
void PutCounted(std::string& out, const std::string& text)
{
    Put16(out, static_cast<unsigned>(text.size()));
    out += text;
}

struct Cursor
{
    const std::string& body;
    size_t at = 0;
    bool ok = true;
    unsigned U16()
    {
        if (at + 2 > body.size())
            return ok = false, 0u;
        unsigned v = static_cast<unsigned char>(body[at]) | (static_cast<unsigned char>(body[at + 1]) << 8);
        at += 2;
        return v;
    }
    uint32_t U32()
    {
        uint32_t low = U16();
        return low | (static_cast<uint32_t>(U16()) << 16);
    }
    std::string Take(size_t n)
    {
        if (at + n > body.size())
            return ok = false, std::string();
        std::string s = body.substr(at, n);
        at += n;
        return s;
    }
    std::string Counted() { return Take(U16()); }
};

void Chunk(std::string& png, const char* type, const std::string& data)
{
    uint32_t length = static_cast<uint32_t>(data.size());
    std::string head = std::string(type, 4) + data;
    png += static_cast<char>(length >> 24);
    png += static_cast<char>(length >> 16);
    png += static_cast<char>(length >> 8);
    png += static_cast<char>(length);
    png += head;
    uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(head.data()), head.size()));
    png += static_cast<char>(crc >> 24);
    png += static_cast<char>(crc >> 16);
    png += static_cast<char>(crc >> 8);
    png += static_cast<char>(crc);
}
} // namespace

std::string SiteEncrypt(const std::string& text, const std::string& key)
{
    static const char* digits = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : RunDes(true, text, key))
    {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

std::string SiteDecrypt(const std::string& hex, const std::string& key)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return RunDes(false, bytes, key);
}

std::string SiteMd5(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i)
    {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 15];
    }
    return hex;
}

std::vector<uint8_t> CheckCodePng(int width, int height, uint32_t seed)
{
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    for (uint32_t v : {static_cast<uint32_t>(width), static_cast<uint32_t>(height)})
        for (int shift = 24; shift >= 0; shift -= 8)
            header += static_cast<char>(v >> shift);
    header += std::string("\x08\x00\x00\x00\x00", 5); // 8-bit greyscale
    Chunk(png, "IHDR", header);
    std::string raw;
    for (int y = 0; y < height; ++y)
    {
        raw += '\0';
        for (int x = 0; x < width; ++x)
            raw += static_cast<char>(((x / 4 + seed) % 3) * 100 + (y % 7));
    }
    uLongf size = compressBound(raw.size());
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
    packed.resize(size);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", "");
    return std::vector<uint8_t>(png.begin(), png.end());
}

struct AccountSite::State
{
    mutable std::mutex lock;
    std::map<std::string, std::string> sessions; // id: key
    std::map<std::string, SiteAccount> accounts;
    std::vector<std::string> requests;
    std::vector<uint8_t> lastImage;
    std::string checkCode = "4729";
    std::string lastKey;
    uint32_t counter = 0;
    bool sendImage = true;
    bool oversizedImage = false;
    Fault fault = Fault::None;
    size_t cut = 0;
    int slowMs = 0;
    std::string errorText;

    std::string NewId()
    {
        ++counter;
        std::string id = "S" + std::to_string(1000000 + counter);
        return id.substr(0, P::kSessionIdLength);
    }
    std::string Image()
    {
        ++counter;
        checkCode = std::to_string(1000 + counter * 37 % 9000);
        std::vector<uint8_t> png = CheckCodePng(48, 16, counter);
        if (oversizedImage)
        {
            // The header says 20000 pixels wide, more than any texture may be: refused before
            // any pixel is read. The picture's own chunks follow.
            std::string wide = "\x89PNG\r\n\x1a\n";
            Chunk(wide, "IHDR", std::string("\x00\x00\x4e\x20\x00\x00\x00\x10\x08\x00\x00\x00\x00", 13));
            wide.append(png.begin() + 33, png.end()); // past the signature and the IHDR chunk
            png.assign(wide.begin(), wide.end());
        }
        lastImage = png;
        return std::string(png.begin(), png.end());
    }
    static std::string Refusal(const std::string& why)
    {
        std::string out;
        Put16(out, P::kReplyError);
        return out + why;
    }
    std::string Head(unsigned code, unsigned status, const std::string& id) const
    {
        std::string out;
        Put16(out, code);
        Put32(out, 0);
        Put16(out, fault == Fault::WrongStatus ? 20999 : status);
        return out + id;
    }

    std::string Init(Cursor& in, unsigned command, uint32_t stamp)
    {
        const std::string zeros = in.Take(8);
        const unsigned client = in.U16();
        const unsigned flag = in.Take(1).empty() ? 0 : 1;
        const std::string signature = in.Take(32);
        if (!in.ok || in.at != in.body.size() || zeros != std::string(8, '\0') || flag != 1)
            return Refusal("malformed initialisation");
        const std::string expected =
            SiteMd5(P::FillTemplate(P::kSignatureTemplate, {std::to_string(command), std::to_string(stamp), "",
                                                            std::to_string(client), "1", P::kSiteDesKey}));
        if (signature != expected)
            return Refusal("signature mismatch");
        const std::string id = NewId();
        lastKey = "k" + std::to_string(10000000 + counter).substr(1);
        sessions[id] = lastKey;
        std::string out = Head(P::kReplyLoginInit, P::kStatusInitOk, id);
        PutCounted(out, SiteEncrypt(lastKey, P::kSiteDesKey));
        const std::string image = sendImage ? Image() : std::string();
        // A session that shows no picture asks for no code.
        if (!sendImage)
        {
            lastImage.clear();
            checkCode.clear();
        }
        PutCounted(out, image);
        return out;
    }

    std::string Login(Cursor& in, unsigned command, uint32_t stamp)
    {
        const std::string id = in.Take(8);
        const unsigned client = in.U16();
        in.Take(1);
        const unsigned loginCode = in.U16();
        const std::string account = in.Counted();
        const std::string password = in.Counted();
        const std::string code = in.Counted();
        const std::string signature = in.Take(32);
        const unsigned trailer = in.U16();
        if (!in.ok || in.at != in.body.size() || trailer != 0 || loginCode != P::kLoginCode)
            return Refusal("malformed login");
        auto session = sessions.find(id);
        if (session == sessions.end())
            return Refusal("no such session");
        const std::string key = session->second;
        const std::string expected = SiteMd5(
            P::FillTemplate(P::kLoginSignatureTemplate, {std::to_string(command), std::to_string(stamp), id,
                                                         std::to_string(client), "1", account, password, code, key}));
        if (signature != expected)
            return Refusal("signature mismatch");
        const std::string name = account.empty() ? "" : SiteDecrypt(account, key);
        const std::string digest = password.empty() ? "" : SiteDecrypt(password, key);
        const std::string typed = code.empty() ? "" : SiteDecrypt(code, key);
        sessions.erase(session);
        const std::string next = NewId();
        sessions[next] = key;
        auto known = accounts.find(name);
        unsigned status = P::kStatusLoginOk;
        std::string message = "Welcome, " + name + (command == P::kCmdPassportLoginValidity ? " (validity)" : "");
        if (typed != checkCode)
            status = P::kStatusWrongCheckCode, message = "wrong check code";
        else if (known == accounts.end() || SiteMd5(known->second.password + P::kPasswordSuffix) != digest)
            status = P::kStatusWrongPassword, message = "wrong account or password";
        else if (known->second.locked)
            status = P::kStatusAccountLocked, message = "locked";
        std::string out = Head(P::kReplyPassportLogin, status, next);
        PutCounted(out, SiteEncrypt(message, key));
        PutCounted(out, status == P::kStatusLoginOk || status == P::kStatusAccountLocked ? std::string() : Image());
        return out;
    }

    std::string Refresh(Cursor& in, unsigned command, uint32_t stamp)
    {
        const std::string id = in.Take(8);
        const unsigned client = in.U16();
        in.Take(1);
        const std::string signature = in.Take(32);
        if (!in.ok || in.at != in.body.size())
            return Refusal("malformed refresh");
        auto session = sessions.find(id);
        if (session == sessions.end())
            return Refusal("no such session");
        const std::string expected =
            SiteMd5(P::FillTemplate(P::kSignatureTemplate, {std::to_string(command), std::to_string(stamp), id,
                                                            std::to_string(client), "1", session->second}));
        if (signature != expected)
            return Refusal("signature mismatch");
        const std::string key = session->second;
        sessions.erase(session);
        const std::string next = NewId();
        sessions[next] = key;
        std::string out = Head(P::kReplyCheckCode, P::kStatusCheckCodeOk, next);
        PutCounted(out, Image());
        return out;
    }
};

AccountSite::AccountSite(int port)
    : m_State(std::make_unique<State>()), m_Server(std::make_unique<HttpTest::TestServer>(true, port))
{
    State* state = m_State.get();
    m_Server->Custom(P::kSitePath,
                     [this, state](const HttpTest::SeenRequest& request)
                     {
                         HttpTest::Reply reply;
                         std::string body = Answer(request.body);
                         std::lock_guard<std::mutex> guard(state->lock);
                         const Fault fault = state->fault;
                         state->fault = Fault::None;
                         switch (fault)
                         {
                         case Fault::Cut:
                             body.resize(std::min(body.size(), state->cut));
                             break;
                         case Fault::CountedTooLong:
                             if (body.size() >= 18)
                             {
                                 const size_t claimed = body.size() - 18 + 1;
                                 body[16] = static_cast<char>(claimed & 0xFF);
                                 body[17] = static_cast<char>((claimed >> 8) & 0xFF);
                             }
                             break;
                         case Fault::Undeclared:
                             reply.chunked = true;
                             break;
                         case Fault::ShortBody:
                             reply.closeAfter = static_cast<long>(std::min(body.size(), state->cut));
                             break;
                         case Fault::Slow:
                             reply.stallMs = state->slowMs;
                             break;
                         case Fault::ServerError:
                             reply.status = 500;
                             body = "internal error";
                             break;
                         default:
                             break;
                         }
                         reply.body = body;
                         reply.headers.push_back({"Content-Type", P::kContentType});
                         return reply;
                     });
}

AccountSite::~AccountSite() = default;

std::string AccountSite::Answer(const std::string& body)
{
    std::lock_guard<std::mutex> guard(m_State->lock);
    State& s = *m_State;
    s.requests.push_back(body);
    if (s.fault == Fault::ErrorText)
        return State::Refusal(s.errorText);
    if (s.fault == Fault::UnknownCode)
    {
        std::string out;
        Put16(out, 15555);
        return out + "??";
    }
    Cursor in{body};
    const unsigned command = in.U16();
    const uint32_t stamp = in.U32();
    if (!in.ok)
        return State::Refusal("malformed request");
    try
    {
        switch (command)
        {
        case P::kCmdLoginInit:
            return s.Init(in, command, stamp);
        case P::kCmdPassportLogin:
        case P::kCmdPassportLoginValidity:
            return s.Login(in, command, stamp);
        case P::kCmdCheckCode:
            return s.Refresh(in, command, stamp);
        default:
            return State::Refusal("unknown command " + std::to_string(command));
        }
    }
    catch (const std::exception& error)
    {
        return State::Refusal(std::string("cannot read the request: ") + error.what());
    }
}

int AccountSite::Port() const
{
    return m_Server->Port();
}

std::string AccountSite::Url() const
{
    return m_Server->BaseURL() + P::kSitePath;
}

std::string AccountSite::CertificateFile() const
{
    return m_Server->CertificateFile();
}

void AccountSite::SetFault(Fault fault, size_t cut, int slowMs, const std::string& errorText)
{
    std::lock_guard<std::mutex> guard(m_State->lock);
    m_State->fault = fault;
    m_State->cut = cut;
    m_State->slowMs = slowMs;
    m_State->errorText = errorText;
}

void AccountSite::AddAccount(const SiteAccount& account)
{
    std::lock_guard<std::mutex> guard(m_State->lock);
    m_State->accounts[account.account] = account;
}

void AccountSite::SetSendImage(bool send)
{
    std::lock_guard<std::mutex> guard(m_State->lock);
    m_State->sendImage = send;
}

void AccountSite::SetSendOversizedImage(bool oversized)
{
    std::lock_guard<std::mutex> guard(m_State->lock);
    m_State->oversizedImage = oversized;
}

std::string AccountSite::CheckCode() const
{
    std::lock_guard<std::mutex> guard(m_State->lock);
    return m_State->checkCode;
}

std::vector<uint8_t> AccountSite::LastImage() const
{
    std::lock_guard<std::mutex> guard(m_State->lock);
    return m_State->lastImage;
}

std::vector<std::string> AccountSite::Requests() const
{
    std::lock_guard<std::mutex> guard(m_State->lock);
    return m_State->requests;
}

std::string AccountSite::LastSessionKey() const
{
    std::lock_guard<std::mutex> guard(m_State->lock);
    return m_State->lastKey;
}
} // namespace AccountSiteSim
