#pragma once
// The simulated application server's core: one client connection's two cipher streams, the
// framing (client frames carry a 16-byte signature that is checked; server frames carry none),
// the 64-bit key exchange and the re-key after it, the per-phone device serial and session,
// built-in answers to the login messages, scripted replies per request id, server pushes and
// injected faults. Bytes in and out are ciphertext, exactly as they travel on the socket; the
// in-process face of the tests and the TCP face both move bytes through FeedFromClient and
// TakeToClient.
//
// It is a strict peer, so that a client's signing faults show: each connection starts with the
// key exchange (id 1; any other frame before it is refused), and every frame is checked against
// the one session the connection's login state holds: none before a login, the phone's stored
// session when the key exchange names a phone and is signed with it, the granted session after
// a hand login. A key exchange that names a phone but is signed with a session this server does
// not hold is answered, and then told the stored login is gone (a login result with code 5).
#include "tools/appserver-sim/SimAccounts.h"
#include "tools/appserver-sim/SimAuthTokens.h"
#include "tools/appserver-sim/SimContent.h"
#include "tools/appserver-sim/SimGameEntry.h"
#include "tools/appserver-sim/SimLocks.h"
#include "tools/appserver-sim/SimPeer.h"
#include "tools/appserver-sim/SimQrLogin.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace AppServerSim
{

class SimCipher;

struct SimSettings
{
    // The inputs of a transcript, settable from the script and the command line.
    // The default cipher's seed in the client's creation order (a shared setting of the wire).
    uint8_t defaultSeed[8] = {};
    // Private value of every key exchange; 0 draws a new one for each from the random device.
    uint64_t fixedPrivateKey = 0;
    // Frames above this length are refused and the connection is dropped.
    int maxFrameLength = 0x7FFF;
    // The TCP face's output in writes of at most this many bytes (0: as it comes), with this
    // pause between them.
    size_t splitBytes = 0;
    int splitPauseMs = 0;
    // The device serial the client signs with.
    std::string deviceSn;
    // The server time stamp sent in every key-exchange reply.
    int64_t serverTime = 1700000000;
    // The moment a script's "now" names (Unix seconds); 0 for the clock's when the script is
    // read. The runs of one demo give every server the same moment, so the notices each
    // server sends are the same notices, not new ones seconds apart.
    int64_t scriptNow = 0;
};

struct PhoneRecord
{
    std::string phone;
    std::string smsCode;
    std::string session;  // the session granted last; empty when none
    std::string deviceSn; // the device the session was granted to; empty until a hand login
    // A hand login grants the scripted session again instead of a new one, so a client's stored
    // login still works after this server restarts.
    bool keepSession = false;
};

struct SimFrame
{
    uint16_t id = 0;
    std::string payload;
    bool signatureValid = false;
};

class AppServer : public SimPeer
{
public:
    explicit AppServer(const SimSettings& settings);
    ~AppServer() override;
    AppServer(const AppServer&) = delete;
    AppServer& operator=(const AppServer&) = delete;

    void AddPhone(const PhoneRecord& record);
    void SetDeviceSn(const std::string& sn) { m_Settings.deviceSn = sn; }
    void SetServerTime(int64_t seconds) { m_Settings.serverTime = seconds; }
    // The moment "now" in a script line names.
    int64_t ScriptNow() const;
    const PhoneRecord* FindPhone(const std::string& phone) const;

    // A new socket: both streams start over with the default cipher, and the connection's
    // login state with no session and no key exchange.
    void OnConnect() override;
    // The socket closes: unread input and unsent output are gone.
    void Disconnect() override;
    bool IsConnected() const override { return m_Connected; }

    // Ciphertext from the client, in pieces of any size.
    void FeedFromClient(const uint8_t* data, size_t length) override;
    // Ciphertext for the client; empties the outgoing queue.
    std::string TakeToClient() override;

    // Scripted replies: each request of requestId is answered with these frames instead of the
    // built-in answer; a once-reply is used for the next request only. An empty list of frames
    // answers nothing.
    void ScriptReply(uint16_t requestId, std::vector<SimFrame> replies, bool once = false);
    void ClearScripts() { m_Scripts.clear(); }
    // Server pushes and faults: a frame, or raw plain bytes (a truncated or oversized header),
    // enciphered on the outgoing stream.
    void Push(uint16_t id, const std::string& payload);
    void PushRaw(const std::string& plainBytes);
    void PushKick(int64_t timestamp, const std::string& deviceName);
    // A frame sent after each answer to a request of requestId, in the order added.
    void PushAfter(uint16_t requestId, const SimFrame& frame) { m_PushesAfter[requestId].push_back(frame); }
    // What is sent after each answer to requestId (an empty list when nothing is).
    const std::vector<SimFrame>& PushesAfter(uint16_t requestId) const
    {
        static const std::vector<SimFrame> kNone;
        const auto found = m_PushesAfter.find(requestId);
        return found == m_PushesAfter.end() ? kNone : found->second;
    }
    // Marks a known phone's session as kept across hand logins; false for an unknown phone.
    bool KeepSession(const std::string& phone);
    // Without a scripted serial, the first hand login's device serial becomes the known one;
    // until then frames are taken unchecked (a demo server that cannot know a fresh install's
    // serial beforehand).
    void SetLearnDeviceSn(bool learn) { m_LearnDeviceSn = learn; }

    // The error code of the next key-exchange replies (11 asks the client to update).
    void SetKeyExchangeErrcode(int code) { m_KeyExchangeErrcode = code; }
    // Replaces the public value of the next key-exchange replies (weak-value faults).
    void SetPublicOverride(bool on, uint64_t value = 0)
    {
        m_PublicOverride = on;
        m_PublicOverrideValue = value;
    }

    // The passports, safety checks and login histories the model answers with.
    SimAccounts& Accounts() { return m_Accounts; }
    SimContent& Content() { return m_Content; }
    SimLocks& Locks() { return m_Locks; }
    SimAuthTokens& AuthTokens() { return m_AuthTokens; }
    SimQrLogin& QrLogin() { return m_QrLogin; }
    SimGameEntries& GameEntries() { return m_GameEntries; }
    // The phone whose login the connection holds; empty before one.
    std::string LoggedInPhone() const;

    const std::vector<SimFrame>& Received() const { return m_Received; }
    void ClearReceived() { m_Received.clear(); }
    int SignatureFailures() const { return m_SignatureFailures; }
    int FramingErrors() const { return m_FramingErrors; }
    // Frames refused because they came before the connection's key exchange.
    int OrderErrors() const { return m_OrderErrors; }
    int KeyExchanges() const { return m_KeyExchanges; }
    // One line per notable event (refusals, drops), for tests and the TCP face's output.
    const std::vector<std::string>& Log() const override { return m_Log; }
    // The codes of the last agreement (high and low halves of the secret).
    uint32_t LastCode1() const { return m_Code1; }
    uint32_t LastCode2() const { return m_Code2; }

private:
    struct Script
    {
        std::vector<SimFrame> replies;
        bool once = false;
    };

    void HandleFrame(uint16_t id, const std::string& payload, const std::string& signature);
    void HandleKeyExchange(const std::string& payload, const std::string& signature);
    std::string Sign(uint16_t id, const std::string& payload, const std::string& session, int64_t serverStamp) const;
    void Answer(uint16_t id, const std::string& payload);
    void AnswerKeyExchange(const std::string& payload);
    void AnswerLogin(uint16_t id, const std::string& payload);
    void SendLoginResult(int code, const std::string& text, const std::string& session);
    void SendContent(const std::vector<SimFrame>& frames, const std::string& note);
    // The connection's login state follows every reply that changes what the client signs
    // with: a key-exchange time stamp, a granted or refused session, a kick, a logout.
    void FollowLoginState(uint16_t id, const std::string& payload);
    void Send(uint16_t id, const std::string& payload);
    void SendPlain(std::string bytes);
    void Note(const std::string& line);
    // Frames are taken unchecked while a learning server knows no serial yet.
    bool Unverifiable() const { return m_LearnDeviceSn && m_Settings.deviceSn.empty(); }

    SimSettings m_Settings;
    std::map<std::string, PhoneRecord> m_Phones;
    SimAccounts m_Accounts;
    SimContent m_Content;
    SimLocks m_Locks;
    SimAuthTokens m_AuthTokens;
    SimQrLogin m_QrLogin;
    SimGameEntries m_GameEntries;
    std::map<uint16_t, std::deque<Script>> m_Scripts;
    std::map<uint16_t, std::vector<SimFrame>> m_PushesAfter;
    bool m_LearnDeviceSn = false;
    std::unique_ptr<SimCipher> m_In;
    std::unique_ptr<SimCipher> m_Out;
    std::string m_InBuffer;
    std::string m_OutBuffer;
    bool m_Connected = false;

    // The connection's login state: whether its key exchange happened, and the session and
    // time stamps its frames must be signed with.
    bool m_KeyExchanged = false;
    std::string m_Session;
    int64_t m_ServerStamp = 0; // the last one sent; a reconnecting client signs with it
    int64_t m_ClientStamp = 0;

    int m_KeyExchangeErrcode = 0;
    bool m_PublicOverride = false;
    uint64_t m_PublicOverrideValue = 0;
    uint32_t m_Code1 = 0;
    uint32_t m_Code2 = 0;
    int m_SessionCounter = 0;

    std::vector<SimFrame> m_Received;
    int m_SignatureFailures = 0;
    int m_FramingErrors = 0;
    int m_OrderErrors = 0;
    int m_KeyExchanges = 0;
    std::vector<std::string> m_Log;
};

} // namespace AppServerSim
