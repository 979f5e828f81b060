#include "game/Base/PassportOlvic/PassPortOlvicLogin.h"

#include "Platform/CrashReports/CrashCapture.h"

#include "game/AppLogic/AppManager.h"
#include "game/Base/PassportOlvic/AccountSiteProtocol.h"
#include "game/Base/PassportOlvic/AcountOlvicReqHelper.h"
#include "game/Base/PassportOlvic/ConvertHelper.h"
#include "game/Base/PassportOlvic/PDesc.h"
#include "game/GameContent/Config/CommonConfigString.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/LogModule.h"
#include "game/Global/Singleton.h"

#include <chrono>

namespace Base::PassportOlvic
{
namespace
{
std::atomic<int64_t> s_PinnedTimeStamp{-1};

std::string Trimmed(const std::string& text)
{
    const char* space = " \t\r\n\v\f";
    size_t begin = text.find_first_not_of(space);
    if (begin == std::string::npos)
        return std::string();
    return text.substr(begin, text.find_last_not_of(space) - begin + 1);
}

std::string CodeText(unsigned code)
{
    return FillTemplate(kCodeTemplate, {std::to_string(code)});
}

std::optional<std::vector<uint8_t>> ReadImage(WireReader& reader)
{
    uint16_t length = reader.U16();
    if (length == 0)
        return std::nullopt;
    return reader.Block(length);
}
} // namespace

PassPortOlvicLogin::PassPortOlvicLogin() : m_EncodingName(kSiteTextEncoding) {}

PassPortOlvicLogin::~PassPortOlvicLogin()
{
    JoinWorker();
}

void PassPortOlvicLogin::JoinWorker()
{
    if (m_Worker.joinable())
        m_Worker.join();
}

// ---- Starting the workers ----

void PassPortOlvicLogin::StartInitLoginThread()
{
    JoinWorker();
    m_IsLoginInitThreadRunning.store(true, std::memory_order_release);
    m_Worker = std::thread(
        [this]
        {
            CrashCapture::PrepareThread();
            LoginInit();
        });
}

void PassPortOlvicLogin::StartPassportLoginThread(const std::string& account, const std::string& password,
                                                  const std::string& checkCode, ValidityType validity)
{
    JoinWorker();
    m_Account = account;
    m_Password = password;
    m_CheckCode = checkCode;
    m_ValidityType = validity;
    m_IsPassportLoginThreadRunning.store(true, std::memory_order_release);
    m_Worker = std::thread(
        [this]
        {
            CrashCapture::PrepareThread();
            LoginSite(m_Account, m_Password, m_CheckCode, m_ValidityType);
        });
}

void PassPortOlvicLogin::StartGetCheckCodeThread()
{
    JoinWorker();
    m_IsGetCheckCodeThreadRunning.store(true, std::memory_order_release);
    m_Worker = std::thread(
        [this]
        {
            CrashCapture::PrepareThread();
            GetCheckCode();
        });
}

// ---- Requests ----

uint32_t PassPortOlvicLogin::TimeStamp()
{
    int64_t pinned = s_PinnedTimeStamp.load();
    if (pinned >= 0)
        return static_cast<uint32_t>(pinned);
    auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return static_cast<uint32_t>(seconds);
}

void PassPortOlvicLogin::SetTimeStampForTests(std::optional<uint32_t> seconds)
{
    s_PinnedTimeStamp = seconds ? static_cast<int64_t>(*seconds) : -1;
}

std::string PassPortOlvicLogin::Signature(const std::string& format, const std::vector<std::string>& values) const
{
    // The digest is lower-case already; the site compares it as it is.
    return PDesc::Std_Encrypt_MD5(FillTemplate(format, values), m_EncodingName);
}

std::vector<uint8_t> PassPortOlvicLogin::BuildInitRequest(uint32_t timeStamp) const
{
    const std::string signature =
        Signature(kSignatureTemplate, {std::to_string(kCmdLoginInit), std::to_string(timeStamp), "",
                                       std::to_string(m_ClientCode), "1", kSiteDesKey});
    WireWriter writer;
    writer.U16(kCmdLoginInit).U32(timeStamp).Raw(std::string(kSessionIdLength, '\0')).U16(m_ClientCode).U8(1);
    writer.Raw(signature);
    return writer.Bytes();
}

std::vector<uint8_t> PassPortOlvicLogin::BuildLoginRequest(uint32_t timeStamp, uint16_t command,
                                                           const std::string& account, const std::string& password,
                                                           const std::string& checkCode) const
{
    if (!m_SessionId || m_SessionKey.empty())
        throw std::runtime_error("no account-site session: the login was not initialised");
    const std::string signature = Signature(
        kLoginSignatureTemplate, {std::to_string(command), std::to_string(timeStamp), *m_SessionId,
                                  std::to_string(m_ClientCode), "1", account, password, checkCode, m_SessionKey});
    WireWriter writer;
    writer.U16(command).U32(timeStamp).Raw(*m_SessionId).U16(m_ClientCode).U8(1).U16(m_LoginCode);
    writer.Counted(account).Counted(password).Counted(checkCode).Raw(signature).U16(0);
    return writer.Bytes();
}

std::vector<uint8_t> PassPortOlvicLogin::BuildCheckCodeRequest(uint32_t timeStamp) const
{
    if (!m_SessionId || m_SessionKey.empty())
        throw std::runtime_error("no account-site session: the login was not initialised");
    const std::string signature =
        Signature(kSignatureTemplate, {std::to_string(kCmdCheckCode), std::to_string(timeStamp), *m_SessionId,
                                       std::to_string(m_ClientCode), "1", m_SessionKey});
    WireWriter writer;
    writer.U16(kCmdCheckCode).U32(timeStamp).Raw(*m_SessionId).U16(m_ClientCode).U8(1).Raw(signature);
    return writer.Bytes();
}

std::vector<uint8_t> PassPortOlvicLogin::Request(const std::vector<uint8_t>& body) const
{
    return AcountOlvicReqHelper::Request(ServerUrl(), body);
}

std::string PassPortOlvicLogin::ServerUrl() const
{
    if (std::string site = AcountOlvicReqHelper::SiteUrlOverride(); !site.empty())
        return site;
    AppLogic::AppManager* app = Singleton<AppLogic::AppManager>::Get();
    const bool debug = app == nullptr || app->IsDebug();
    return GameContent::Config::GetCommonConfigString(debug ? kSiteUrlDebugKey : kSiteUrlReleaseKey);
}

void PassPortOlvicLogin::SetSessionForTests(const std::string& sessionId, const std::string& sessionKey)
{
    m_SessionId = sessionId;
    m_SessionKey = sessionKey;
}

// ---- Replies ----

bool PassPortOlvicLogin::HandleInitReply(const std::vector<uint8_t>& reply)
{
    if (reply.size() <= 2)
        return false;
    WireReader reader(reply);
    const uint16_t code = reader.U16();
    if (code == kReplyLoginInit)
    {
        reader.U32();
        const uint16_t status = reader.U16();
        if (status != kStatusInitOk)
        {
            m_ResultMsg = CodeText(status);
            return false;
        }
        std::string sessionId = reader.Text(kSessionIdLength);
        std::string sessionKey = PDesc::Decrypt(reader.Counted(), kSiteDesKey);
        std::optional<std::vector<uint8_t>> image = ReadImage(reader);
        // Nothing of the session changes until the whole reply has been read.
        m_SessionId = std::move(sessionId);
        m_SessionKey = std::move(sessionKey);
        m_CheckCodeImageBytes = std::move(image);
        return true;
    }
    m_ResultMsg = code == kReplyError ? reader.Rest() : CodeText(code);
    return false;
}

bool PassPortOlvicLogin::HandleLoginReply(const std::vector<uint8_t>& reply)
{
    if (reply.size() <= 2)
        return false;
    WireReader reader(reply);
    const uint16_t code = reader.U16();
    if (code != kReplyPassportLogin)
    {
        m_ResultMsg = code == kReplyError ? reader.Rest() : CodeText(code);
        return false;
    }
    reader.U32();
    const uint16_t status = reader.U16();
    std::string sessionId = reader.Text(kSessionIdLength);
    std::string message = PDesc::Decrypt(reader.Counted(), m_SessionKey);
    // A refusal other than a lock carries a new check-code image.
    const bool carriesImage = status != kStatusLoginOk && status != kStatusAccountLocked;
    std::optional<std::vector<uint8_t>> image;
    if (carriesImage)
        image = ReadImage(reader);
    // Nothing of the session changes until the whole reply has been read.
    m_SessionId = std::move(sessionId);
    m_ResultMsg = std::move(message);
    switch (status)
    {
    case kStatusLoginOk:
        return true;
    case kStatusAccountLocked:
        m_ResultMsg = kAccountLockedText;
        return false;
    case kStatusWrongCheckCode:
        m_ResultMsg = GameContent::Config::StrDefConfig::GetStrById(kStrWrongCheckCode);
        break;
    case kStatusWrongPassword:
        m_ResultMsg = GameContent::Config::StrDefConfig::GetStrById(kStrWrongPassword);
        break;
    default:
        break;
    }
    m_CheckCodeImageBytes = std::move(image);
    return false;
}

bool PassPortOlvicLogin::HandleCheckCodeReply(const std::vector<uint8_t>& reply)
{
    if (reply.size() <= 2)
        return false;
    WireReader reader(reply);
    const uint16_t code = reader.U16();
    if (code == kReplyCheckCode)
    {
        reader.U32();
        const uint16_t status = reader.U16();
        if (status == kStatusCheckCodeOk)
        {
            std::string sessionId = reader.Text(kSessionIdLength);
            std::optional<std::vector<uint8_t>> image = ReadImage(reader);
            m_SessionId = std::move(sessionId);
            m_CheckCodeImageBytes = std::move(image);
            return true;
        }
        LogModule::LogDebug("check-code refresh refused, status {0}", status);
    }
    else if (code == kReplyError)
        LogModule::LogDebug("check-code refresh refused: {0}", reader.Rest());
    else
        LogModule::LogDebug("check-code refresh: unexpected reply {0}", code);
    m_ResultMsg = GameContent::Config::StrDefConfig::GetStrById(kStrCheckCodeFailed);
    return false;
}

// ---- Operations ----

void PassPortOlvicLogin::ExceptionEnd(const std::exception& error, bool setMessage)
{
    m_IsException = true;
    if (setMessage)
        m_ResultMsg = std::string(kExceptionPrefix) + error.what();
    LogModule::Warn("account site: {0}", error.what());
}

void PassPortOlvicLogin::LoginInit()
{
    bool result = false;
    try
    {
        m_CheckCodeImageBytes.reset();
        const uint32_t timeStamp = TimeStamp();
        m_SessionId = std::string();
        const std::vector<uint8_t> request = BuildInitRequest(timeStamp);
        m_ResultMsg.clear();
        m_IsException = false;
        result = HandleInitReply(Request(request));
    }
    catch (const std::exception& error)
    {
        ExceptionEnd(error, true);
    }
    m_LoginInitResult = result;
    m_IsLoginInitThreadRunning.store(false, std::memory_order_release);
}

void PassPortOlvicLogin::LoginSite(const std::string& account, const std::string& password,
                                   const std::string& checkCode, ValidityType validity)
{
    bool result = false;
    try
    {
        m_CheckCodeImageBytes.reset();
        const uint16_t command = validity == ValidityType::Validity ? kCmdPassportLoginValidity : kCmdPassportLogin;
        const uint32_t timeStamp = TimeStamp();
        const std::string encryptedAccount = PDesc::Encrypt(Trimmed(account), m_SessionKey);
        const std::string encryptedPassword =
            PDesc::Encrypt(AcountOlvicReqHelper::MD5ForPassword(password), m_SessionKey);
        const std::string encryptedCheckCode = PDesc::Encrypt(Trimmed(checkCode), m_SessionKey);
        const std::vector<uint8_t> request =
            BuildLoginRequest(timeStamp, command, encryptedAccount, encryptedPassword, encryptedCheckCode);
        m_IsException = false;
        m_ResultMsg.clear();
        result = HandleLoginReply(Request(request));
    }
    catch (const std::exception& error)
    {
        ExceptionEnd(error, true);
    }
    // The password is not kept once the site has seen it.
    std::fill(m_Password.begin(), m_Password.end(), '\0');
    m_Password.clear();
    m_PassportLoginResult = result;
    m_IsPassportLoginThreadRunning.store(false, std::memory_order_release);
}

void PassPortOlvicLogin::GetCheckCode()
{
    bool result = false;
    try
    {
        m_CheckCodeImageBytes.reset();
        const std::vector<uint8_t> request = BuildCheckCodeRequest(TimeStamp());
        m_IsException = false;
        result = HandleCheckCodeReply(Request(request));
    }
    catch (const std::exception& error)
    {
        ExceptionEnd(error, false);
    }
    m_GetCheckCodeResult = result;
    m_IsGetCheckCodeThreadRunning.store(false, std::memory_order_release);
}
} // namespace Base::PassportOlvic
