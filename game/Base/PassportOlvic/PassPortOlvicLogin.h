// The account-site session and its three operations (login initialisation, passport login,
// check-code refresh), each run on a worker thread of its own. A Start call raises the
// operation's running flag; the worker writes the results, the message and the image, then
// drops the flag last (release). The main thread polls the flag (acquire) and reads the
// results only after it dropped. One operation at a time. Reached through
// Singleton<PassPortOlvicLogin>.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Base::PassportOlvic
{
enum class ValidityType : int32_t
{
    Normal = 0,
    Validity = 1
};

class PassPortOlvicLogin
{
public:
    PassPortOlvicLogin();
    ~PassPortOlvicLogin();
    PassPortOlvicLogin(const PassPortOlvicLogin&) = delete;
    PassPortOlvicLogin& operator=(const PassPortOlvicLogin&) = delete;

    void StartInitLoginThread();
    void StartPassportLoginThread(const std::string& account, const std::string& password, const std::string& checkCode,
                                  ValidityType validity);
    void StartGetCheckCodeThread();

    // The operations themselves, on the calling thread.
    void LoginInit();
    void LoginSite(const std::string& account, const std::string& password, const std::string& checkCode,
                   ValidityType validity);
    void GetCheckCode();

    std::vector<uint8_t> Request(const std::vector<uint8_t>& body) const;
    // The common-configuration address of the site, debug or release by the application manager.
    std::string ServerUrl() const;

    // ---- Reply handling, the part of each operation after the exchange ----
    // Each throws std::out_of_range when a field lies beyond the reply and std::runtime_error
    // when a text does not decrypt. They return the operation's result.
    bool HandleInitReply(const std::vector<uint8_t>& reply);
    bool HandleLoginReply(const std::vector<uint8_t>& reply);
    bool HandleCheckCodeReply(const std::vector<uint8_t>& reply);

    // ---- Requests ----
    std::vector<uint8_t> BuildInitRequest(uint32_t timeStamp) const;
    std::vector<uint8_t> BuildLoginRequest(uint32_t timeStamp, uint16_t command, const std::string& account,
                                           const std::string& password, const std::string& checkCode) const;
    std::vector<uint8_t> BuildCheckCodeRequest(uint32_t timeStamp) const;

    // ---- Results ----
    bool IsException() const { return m_IsException; }
    const std::optional<std::vector<uint8_t>>& checkCodeImageBytes() const { return m_CheckCodeImageBytes; }
    bool LoginInitResult() const { return m_LoginInitResult; }
    bool IsLoginInitThreadRunning() const { return m_IsLoginInitThreadRunning.load(std::memory_order_acquire); }
    bool PassportLoginResult() const { return m_PassportLoginResult; }
    bool IsPassportLoginThreadRunning() const { return m_IsPassportLoginThreadRunning.load(std::memory_order_acquire); }
    bool GetCheckCodeResult() const { return m_GetCheckCodeResult; }
    bool IsGetCheckCodeThreadRunning() const { return m_IsGetCheckCodeThreadRunning.load(std::memory_order_acquire); }
    const std::string& ResultMsg() const { return m_ResultMsg; }

    // The session as the site gave it (tests and the reply fuzzer).
    const std::optional<std::string>& SessionId() const { return m_SessionId; }
    const std::string& SessionKey() const { return m_SessionKey; }
    void SetSessionForTests(const std::string& sessionId, const std::string& sessionKey);
    // Whether the pending login still holds a password.
    bool HoldsPassword() const { return !m_Password.empty(); }
    // The clock of the requests' time stamps (seconds); nullopt is the system clock.
    static void SetTimeStampForTests(std::optional<uint32_t> seconds);

private:
    static uint32_t TimeStamp();
    std::string Signature(const std::string& format, const std::vector<std::string>& values) const;
    void ExceptionEnd(const std::exception& error, bool setMessage);
    // Before a new worker starts, the one before is over: joins it.
    void JoinWorker();

    std::string m_Account;
    std::string m_Password;
    std::string m_CheckCode;
    std::optional<std::vector<uint8_t>> m_CheckCodeImageBytes;
    std::string m_SessionKey;
    std::optional<std::string> m_SessionId;
    std::string m_EncodingName;
    std::string m_ResultMsg;
    bool m_IsException = false;
    std::atomic<bool> m_IsLoginInitThreadRunning{false};
    bool m_LoginInitResult = false;
    std::atomic<bool> m_IsPassportLoginThreadRunning{false};
    bool m_PassportLoginResult = false;
    ValidityType m_ValidityType = ValidityType::Normal;
    std::atomic<bool> m_IsGetCheckCodeThreadRunning{false};
    bool m_GetCheckCodeResult = false;
    uint16_t m_ClientCode = kClientCodeValue;
    uint16_t m_LoginCode = kClientCodeValue;
    std::thread m_Worker;

    static constexpr uint16_t kClientCodeValue = 1616;
};
} // namespace Base::PassportOlvic
