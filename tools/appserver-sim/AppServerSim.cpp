#include "tools/appserver-sim/AppServerSim.h"

#include "ErrorMsg.pb.h"
#include "Login.pb.h"
#include "tools/appserver-sim/SimCrypto.h"

#include <ctime>
#include <random>

namespace AppServerSim
{

namespace
{
// Client requests and server replies of the login exchange.
enum : uint16_t
{
    kKeyExchangeReq = 1,
    kKeyExchangeAns = 2,
    kVeriCodeReq = 3,
    kHandLoginReq = 4,
    kAutoLoginReq = 6,
    kKick = 8,
    kLoginResult = 9,
    kLogoutReq = 10,
    kLogoutAns = 11,
    kVeriCodeAns = 12,
};

constexpr size_t kClientHeader = 4 + 16;
// Login result codes: a wrong SMS code, and a session the server no longer holds.
constexpr int kWrongSmsCode = 11;

void PutU16(std::string& out, uint16_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

uint16_t GetU16(const std::string& in, size_t at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(in[at]) | (static_cast<uint8_t>(in[at + 1]) << 8));
}

void PutI64(std::string& out, int64_t value)
{
    const uint64_t bits = static_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>(bits >> (8 * i)));
}

uint64_t DrawPrivate()
{
    std::random_device device;
    uint64_t value = 0;
    while (value == 0)
        value = (static_cast<uint64_t>(device()) << 32) | device();
    return value;
}

std::string Serialize(const ::google::protobuf::MessageLite& message)
{
    std::string bytes;
    message.SerializePartialToString(&bytes);
    return bytes;
}
} // namespace

AppServer::AppServer(const SimSettings& settings) : m_Settings(settings)
{
    m_Locks.SetTime(static_cast<uint32_t>(m_Settings.serverTime));
    OnConnect();
    m_Connected = false;
}

int64_t AppServer::ScriptNow() const
{
    return m_Settings.scriptNow > 0 ? m_Settings.scriptNow : static_cast<int64_t>(std::time(nullptr));
}

AppServer::~AppServer() = default;

void AppServer::AddPhone(const PhoneRecord& record)
{
    m_Phones[record.phone] = record;
}

const PhoneRecord* AppServer::FindPhone(const std::string& phone) const
{
    auto found = m_Phones.find(phone);
    return found == m_Phones.end() ? nullptr : &found->second;
}

void AppServer::OnConnect()
{
    m_In = std::make_unique<SimCipher>(SimCipher::FromSeed(m_Settings.defaultSeed));
    m_Out = std::make_unique<SimCipher>(SimCipher::FromSeed(m_Settings.defaultSeed));
    m_InBuffer.clear();
    m_OutBuffer.clear();
    m_Connected = true;
    m_KeyExchanged = false;
    m_Session.clear();
}

void AppServer::Disconnect()
{
    m_InBuffer.clear();
    m_OutBuffer.clear();
    m_Connected = false;
}

void AppServer::Note(const std::string& line)
{
    m_Log.push_back(line);
}

// ---- incoming stream ----

void AppServer::FeedFromClient(const uint8_t* data, size_t length)
{
    if (!m_Connected || data == nullptr || length == 0)
        return;
    std::string plain(reinterpret_cast<const char*>(data), length);
    m_In->Decrypt(reinterpret_cast<uint8_t*>(plain.data()), plain.size());
    m_InBuffer += plain;
    size_t at = 0;
    while (m_Connected && m_InBuffer.size() - at >= 4)
    {
        const uint16_t frameLength = GetU16(m_InBuffer, at);
        const uint16_t id = GetU16(m_InBuffer, at + 2);
        if (frameLength < kClientHeader || frameLength > m_Settings.maxFrameLength)
        {
            // A peer that sends a length it cannot mean has lost the frame boundaries.
            ++m_FramingErrors;
            Note("refused frame length " + std::to_string(frameLength) + " id " + std::to_string(id) +
                 "; connection dropped");
            Disconnect();
            return;
        }
        if (m_InBuffer.size() - at < frameLength)
            break;
        const std::string signature = m_InBuffer.substr(at + 4, 16);
        const std::string payload = m_InBuffer.substr(at + kClientHeader, frameLength - kClientHeader);
        at += frameLength;
        HandleFrame(id, payload, signature);
    }
    if (m_Connected)
        m_InBuffer.erase(0, at);
}

std::string AppServer::Sign(uint16_t id, const std::string& payload, const std::string& session,
                            int64_t serverStamp) const
{
    std::string input = payload;
    PutU16(input, id);
    input += session;
    input += m_Settings.deviceSn;
    PutI64(input, serverStamp);
    PutI64(input, m_ClientStamp);
    return SimMd5(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

void AppServer::HandleFrame(uint16_t id, const std::string& payload, const std::string& signature)
{
    if (id == kKeyExchangeReq)
    {
        HandleKeyExchange(payload, signature);
        return;
    }
    SimFrame frame;
    frame.id = id;
    frame.payload = payload;
    if (!m_KeyExchanged)
    {
        m_Received.push_back(frame);
        ++m_OrderErrors;
        Note("frame id " + std::to_string(id) + " before the key exchange; refused");
        return;
    }
    frame.signatureValid = Unverifiable() || Sign(id, payload, m_Session, m_ServerStamp) == signature;
    m_Received.push_back(frame);
    if (!frame.signatureValid)
    {
        ++m_SignatureFailures;
        Note("bad signature on frame id " + std::to_string(id) + "; refused");
        return;
    }
    // Ids only: payloads carry codes and tickets.
    Note("received id " + std::to_string(id));
    Answer(id, payload);
    const auto pushes = m_PushesAfter.find(id);
    if (pushes != m_PushesAfter.end())
        for (const SimFrame& push : pushes->second)
            Send(push.id, push.payload);
}

void AppServer::HandleKeyExchange(const std::string& payload, const std::string& signature)
{
    // The request is signed with the client time stamp it carries, and with the session of the
    // stored login whose phone it names (none without one).
    MsgKeyExchangeC2S request;
    request.ParsePartialFromString(payload);
    m_ClientStamp = request.clienttimestamp();
    const PhoneRecord* phone = request.has_phoneno() ? FindPhone(request.phoneno()) : nullptr;
    const std::string expected = phone != nullptr ? phone->session : std::string();

    SimFrame frame;
    frame.id = kKeyExchangeReq;
    frame.payload = payload;
    // The client stamps every exchange with its clock: a request signed with no time stamp is
    // not one of its own.
    if (m_ClientStamp == 0)
    {
        m_Received.push_back(frame);
        ++m_SignatureFailures;
        Note("key exchange signed with client time stamp 0; refused");
        return;
    }
    // A reconnecting client signs with the time stamp of the previous exchange; a client that
    // started afresh has none yet.
    if (Unverifiable())
        frame.signatureValid = true;
    for (int64_t stamp : {m_ServerStamp, int64_t{0}})
    {
        if (frame.signatureValid)
            break;
        if (Sign(kKeyExchangeReq, payload, expected, stamp) == signature)
        {
            frame.signatureValid = true;
            break;
        }
    }
    m_Received.push_back(frame);
    if (!frame.signatureValid)
    {
        ++m_SignatureFailures;
        if (!request.has_phoneno())
        {
            Note("bad signature on frame id 1; refused");
            return;
        }
        Note("key exchange signed with a session this server does not hold; stored login refused");
    }
    m_Session = frame.signatureValid ? expected : std::string();
    Answer(kKeyExchangeReq, payload);
    m_KeyExchanged = true;
    // The client's stored login is not one this server holds: the login it is about to try
    // ends here, as an expired automatic login would.
    if (!frame.signatureValid)
        SendLoginResult(5, "session expired", std::string());
}

// ---- answers ----

void AppServer::Answer(uint16_t id, const std::string& payload)
{
    auto scripted = m_Scripts.find(id);
    if (scripted != m_Scripts.end() && !scripted->second.empty())
    {
        Script script = scripted->second.front();
        if (script.once)
            scripted->second.pop_front();
        for (const SimFrame& reply : script.replies)
            Send(reply.id, reply.payload);
        if (id == kKeyExchangeReq)
            Note("key exchange answered by script; ciphers not re-keyed");
        return;
    }
    switch (id)
    {
    case kKeyExchangeReq:
        AnswerKeyExchange(payload);
        break;
    case kVeriCodeReq:
    case kHandLoginReq:
    case kAutoLoginReq:
    case kLogoutReq:
        AnswerLogin(id, payload);
        break;
    default:
    {
        // The account model's requests; others are taken silently.
        std::vector<SimFrame> replies;
        const std::string phone = LoggedInPhone();
        const PhoneRecord* record = FindPhone(phone);
        if (m_Accounts.AnswerBinding(id, payload, phone, record != nullptr ? record->smsCode : std::string(), replies))
            for (const SimFrame& reply : replies)
                Send(reply.id, reply.payload);
        else if (m_Accounts.Answer(id, payload, phone, replies) ||
                 (!phone.empty() && m_Locks.Answer(id, payload, replies)))
            for (const SimFrame& reply : replies)
                Send(reply.id, reply.payload);
        else if (std::string note; m_Content.Answer(id, payload, replies, note))
            SendContent(replies, note);
        else if (std::string tokenNote; m_AuthTokens.Answer(id, payload, replies, tokenNote))
            SendContent(replies, tokenNote);
        else if (m_QrLogin.Answer(id, payload, replies))
            for (const SimFrame& reply : replies)
                Send(reply.id, reply.payload);
        else if (std::string entryNote; m_GameEntries.Answer(id, payload, replies, entryNote))
            SendContent(replies, entryNote);
        break;
    }
    }
}

std::string AppServer::LoggedInPhone() const
{
    if (m_Session.empty())
        return std::string();
    for (const auto& [phone, record] : m_Phones)
        if (record.session == m_Session)
            return phone;
    return std::string();
}

void AppServer::AnswerKeyExchange(const std::string& payload)
{
    MsgKeyExchangeC2S request;
    request.ParsePartialFromString(payload);
    const uint64_t privateKey = m_Settings.fixedPrivateKey != 0 ? m_Settings.fixedPrivateKey : DrawPrivate();
    uint64_t publicKey = SimPowMod(5, privateKey);
    if (m_PublicOverride)
        publicKey = m_PublicOverrideValue;
    const uint64_t secret = SimDhSecret(privateKey, static_cast<uint64_t>(request.publickey()));

    MsgKeyExchangeS2C reply;
    reply.set_servertimestamp(m_Settings.serverTime);
    reply.set_publickey(static_cast<int64_t>(publicKey));
    reply.mutable_returnvalue()->set_errcode(m_KeyExchangeErrcode);
    Send(kKeyExchangeAns, Serialize(reply));
    ++m_KeyExchanges;
    if (m_PublicOverride)
    {
        Note("key exchange with an overridden public value; ciphers not re-keyed");
        return;
    }
    // The reply itself still travels under the old cipher; everything after it under the new.
    m_Code1 = static_cast<uint32_t>(secret >> 32);
    m_Code2 = static_cast<uint32_t>(secret);
    if (m_Code1 == 0)
    {
        m_In = std::make_unique<SimCipher>(SimCipher::FromSeed(m_Settings.defaultSeed));
        m_Out = std::make_unique<SimCipher>(SimCipher::FromSeed(m_Settings.defaultSeed));
    }
    else
    {
        m_In = std::make_unique<SimCipher>(SimCipher::FromCodes(m_Code1, m_Code2));
        m_Out = std::make_unique<SimCipher>(SimCipher::FromCodes(m_Code1, m_Code2));
    }
}

void AppServer::SendContent(const std::vector<SimFrame>& frames, const std::string& note)
{
    if (!note.empty())
        Note(note);
    for (const SimFrame& frame : frames)
        Send(frame.id, frame.payload);
}

void AppServer::SendLoginResult(int code, const std::string& text, const std::string& session)
{
    MsgLoginResultS2C reply;
    reply.mutable_returnvalue()->set_errcode(code);
    if (!text.empty())
        reply.mutable_returnvalue()->set_desc(text);
    if (code == 0)
        reply.set_session(session);
    Send(kLoginResult, Serialize(reply));
    if (code == 0)
    {
        std::vector<SimFrame> pushes;
        m_Content.AfterLogin(pushes);
        SendContent(pushes, std::string());
    }
}

void AppServer::FollowLoginState(uint16_t id, const std::string& payload)
{
    // The client reads these replies the same way, built-in, scripted or pushed; one it cannot
    // parse it drops, and its state stays.
    switch (id)
    {
    case kKeyExchangeAns:
    {
        MsgKeyExchangeS2C reply;
        if (reply.ParsePartialFromString(payload))
            m_ServerStamp = reply.servertimestamp();
        return;
    }
    case kLoginResult:
    {
        // A success without a session grants nothing.
        MsgLoginResultS2C reply;
        if (reply.ParsePartialFromString(payload))
            m_Session = reply.returnvalue().errcode() == 0 ? reply.session() : std::string();
        return;
    }
    case kKick:
    case kLogoutAns:
        m_Session.clear(); // whatever the reply says, the login ends
        return;
    default:
        return;
    }
}

void AppServer::AnswerLogin(uint16_t id, const std::string& payload)
{
    switch (id)
    {
    case kVeriCodeReq:
    {
        MsgReqHandLoginVeriCodeC2S request;
        request.ParsePartialFromString(payload);
        MsgReqHandLoginVeriCodeS2C reply;
        reply.mutable_returnvalue()->set_errcode(FindPhone(request.phoneno()) != nullptr ? 0 : 3);
        Send(kVeriCodeAns, Serialize(reply));
        return;
    }
    case kHandLoginReq:
    {
        MsgHandLoginC2S request;
        request.ParsePartialFromString(payload);
        auto found = m_Phones.find(request.phoneno());
        if (Unverifiable() && !request.deviceinfo().sn().empty())
        {
            m_Settings.deviceSn = request.deviceinfo().sn();
            Note("device serial learned from the hand login");
        }
        if (found == m_Phones.end() || found->second.smsCode != request.vericode() ||
            request.deviceinfo().sn() != m_Settings.deviceSn)
        {
            // The code the app has a text for; 5 is an expired session, which the login screens
            // leave unsaid.
            SendLoginResult(kWrongSmsCode, std::string(), std::string());
            return;
        }
        if (!found->second.keepSession || found->second.session.empty())
            found->second.session = "S" + std::to_string(++m_SessionCounter) + "-" + found->first;
        found->second.deviceSn = request.deviceinfo().sn();
        SendLoginResult(0, std::string(), found->second.session);
        return;
    }
    case kAutoLoginReq:
    {
        MsgAutoLoginC2S request;
        request.ParsePartialFromString(payload);
        const PhoneRecord* found = FindPhone(request.phoneno());
        // The stored session must be the one this frame was signed with.
        const bool otherDevice = found != nullptr && !found->deviceSn.empty() && found->deviceSn != m_Settings.deviceSn;
        if (found == nullptr || found->session.empty() || found->session != m_Session || otherDevice)
        {
            SendLoginResult(5, "session expired", std::string());
            return;
        }
        SendLoginResult(0, std::string(), found->session);
        return;
    }
    case kLogoutReq:
    {
        MsgLogoutC2S request;
        request.ParsePartialFromString(payload);
        auto found = m_Phones.find(request.phoneno());
        if (found != m_Phones.end())
            found->second.session.clear();
        MsgLogoutS2C reply;
        reply.mutable_returnvalue()->set_errcode(0);
        Send(kLogoutAns, Serialize(reply));
        return;
    }
    default:
        return;
    }
}

// ---- outgoing stream ----

void AppServer::ScriptReply(uint16_t requestId, std::vector<SimFrame> replies, bool once)
{
    Script script;
    script.replies = std::move(replies);
    script.once = once;
    std::deque<Script>& queue = m_Scripts[requestId];
    if (once)
    {
        // Once-replies are used before a standing one.
        auto standing = queue.begin();
        while (standing != queue.end() && standing->once)
            ++standing;
        queue.insert(standing, std::move(script));
    }
    else
    {
        queue.push_back(std::move(script));
    }
}

void AppServer::Push(uint16_t id, const std::string& payload)
{
    Send(id, payload);
}

void AppServer::PushKick(int64_t timestamp, const std::string& deviceName)
{
    MsgKickS2C kick;
    kick.set_timestamp(timestamp);
    kick.set_devicename(deviceName);
    Send(kKick, Serialize(kick));
}

bool AppServer::KeepSession(const std::string& phone)
{
    auto found = m_Phones.find(phone);
    if (found == m_Phones.end())
        return false;
    found->second.keepSession = true;
    return true;
}

void AppServer::PushRaw(const std::string& plainBytes)
{
    SendPlain(plainBytes);
}

void AppServer::Send(uint16_t id, const std::string& payload)
{
    if (payload.size() + 4 > static_cast<size_t>(m_Settings.maxFrameLength))
    {
        Note("reply id " + std::to_string(id) + " too long for a frame; not sent");
        return;
    }
    std::string frame;
    PutU16(frame, static_cast<uint16_t>(payload.size() + 4));
    PutU16(frame, id);
    frame += payload;
    SendPlain(std::move(frame));
    FollowLoginState(id, payload);
}

void AppServer::SendPlain(std::string bytes)
{
    if (!m_Connected)
        return;
    m_Out->Encrypt(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    m_OutBuffer += bytes;
}

std::string AppServer::TakeToClient()
{
    std::string out;
    out.swap(m_OutBuffer);
    return out;
}

} // namespace AppServerSim
