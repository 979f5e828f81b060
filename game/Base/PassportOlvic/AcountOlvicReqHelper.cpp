#include "game/Base/PassportOlvic/AcountOlvicReqHelper.h"

#include "game/Base/PassportOlvic/AccountSiteProtocol.h"
#include "game/Base/PassportOlvic/ConvertHelper.h"
#include "game/Base/PassportOlvic/PDesc.h"

#include "Platform/URLLoading/URLConnection.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace Base::PassportOlvic
{
namespace
{
constexpr long kConnectTimeoutSeconds = 15;
constexpr double kTransferTimeoutSeconds = 30.0;
std::atomic<long> s_ConnectSeconds{kConnectTimeoutSeconds};
std::atomic<double> s_TransferSeconds{kTransferTimeoutSeconds};
std::mutex s_OverrideLock;
std::string s_SiteUrl;
std::string s_SiteCaFile;

// Collects one reply into a buffer of its declared length; anything else marks a failure and
// stops taking bytes.
class ReplyCollector : public URLLoading::ConnectionClient
{
public:
    void OnResponse(const URLLoading::ConnectionResponse& response) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (response.status < 200 || response.status > 299)
            Fail("the account site answered HTTP " + std::to_string(response.status));
        else if (response.expectedLength < 0)
            Fail("the account site's reply has no declared length");
        else if (response.expectedLength > kMaxReplyBytes)
            Fail("the account site's reply of " + std::to_string(response.expectedLength) + " bytes is too long");
        else
        {
            m_Declared = response.expectedLength;
            m_Body.reserve(static_cast<size_t>(m_Declared));
        }
    }
    bool OnData(const uint8_t* bytes, size_t length) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (!m_Error.empty() || m_Declared < 0)
            return false;
        if (length > static_cast<size_t>(m_Declared) - m_Body.size())
        {
            Fail("the account site sent more than it declared");
            return false;
        }
        m_Body.insert(m_Body.end(), bytes, bytes + length);
        return true;
    }
    void OnSentData(int64_t, int64_t) override {}
    void OnFailed(int, const std::string& message) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        Fail(message);
    }
    void OnFinished() override
    {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Done = true;
        }
        m_Changed.notify_all();
    }

    // The body, or throws; false from the wait means the exchange is still running.
    bool Wait(double seconds)
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        return m_Changed.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_Done; });
    }
    std::vector<uint8_t> Take()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (!m_Error.empty())
            throw std::runtime_error(m_Error);
        if (m_Declared < 0)
            throw std::runtime_error("the account site sent no reply");
        if (m_Body.size() != static_cast<size_t>(m_Declared))
            throw std::runtime_error("the account site's reply ended after " + std::to_string(m_Body.size()) + " of " +
                                     std::to_string(m_Declared) + " bytes");
        return std::move(m_Body);
    }

private:
    void Fail(const std::string& error)
    {
        if (m_Error.empty())
            m_Error = error;
    }

    std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::vector<uint8_t> m_Body;
    int64_t m_Declared = -1;
    std::string m_Error;
    bool m_Done = false;
};
} // namespace

std::vector<uint8_t> AcountOlvicReqHelper::Request(const std::string& url, const std::vector<uint8_t>& body)
{
    // The request carries the password's digest and the check code: only over TLS, except to
    // this machine, where the tests' plain peers listen. The scheme and host are those the
    // transport reads, so no user name, case or look-alike host makes a cleartext request
    // leave the machine.
    std::string scheme, host;
    const bool parsed = URLLoading::ParseURLSchemeAndHost(url, scheme, host);
    const bool local = parsed && scheme == "http" && (host == "127.0.0.1" || host == "[::1]");
    if (!(parsed && scheme == "https") && !local)
        throw std::runtime_error("the account site's address is not an https address: \"" + URLLoading::URLForLog(url) +
                                 "\"");
    URLLoading::ConnectionRequest request;
    request.method = kHttpMethod;
    request.url = url;
    request.headers.push_back({"Content-Type", kContentType});
    request.body.assign(body.begin(), body.end());
    request.followRedirects = false;
    request.connectTimeoutSeconds = s_ConnectSeconds.load();
    request.totalTimeoutSeconds = s_TransferSeconds.load();
    request.noProxy = true;
    {
        std::lock_guard<std::mutex> lock(s_OverrideLock);
        request.caFile = s_SiteCaFile;
    }
    auto collector = std::make_shared<ReplyCollector>();
    URLLoading::ConnectionID id = URLLoading::StartConnection(request, collector);
    bool done = collector->Wait(s_TransferSeconds.load());
    URLLoading::DestroyConnection(id);
    if (!done)
        throw std::runtime_error("the account site did not answer in time");
    return collector->Take();
}

void AcountOlvicReqHelper::SetSiteOverride(const std::string& url, const std::string& caFile)
{
    std::lock_guard<std::mutex> lock(s_OverrideLock);
    s_SiteUrl = url;
    s_SiteCaFile = caFile;
}

std::string AcountOlvicReqHelper::SiteUrlOverride()
{
    std::lock_guard<std::mutex> lock(s_OverrideLock);
    return s_SiteUrl;
}

std::vector<uint8_t> AcountOlvicReqHelper::GetRequestData(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const std::vector<uint8_t>& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

std::string AcountOlvicReqHelper::MD5ForPassword(const std::string& password)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t byte : PDesc::Md5(password + kPasswordSuffix))
    {
        std::string piece;
        if (byte >= 16)
            piece += digits[byte >> 4];
        piece += digits[byte & 15];
        out += piece.size() == 1 ? kPasswordDigitPadding + piece : piece;
    }
    return out;
}

void AcountOlvicReqHelper::Write(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::app);
    file << text;
}

void AcountOlvicReqHelper::SetTimeoutsForTests(long connectSeconds, double transferSeconds)
{
    s_ConnectSeconds = connectSeconds > 0 ? connectSeconds : kConnectTimeoutSeconds;
    s_TransferSeconds = transferSeconds > 0 ? transferSeconds : kTransferTimeoutSeconds;
}
} // namespace Base::PassportOlvic
