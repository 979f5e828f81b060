#pragma once
// The player's login to the application server across runs ("LoginInfo.cfg", encrypted with
// a key built at run time from the device serial, a key piece the behaviours keep and a fixed
// suffix), the device values of the login request, and the signature of signed frames.
#include "LogicCpp/Network/NetByteBuffer.h"
#include "LogicCpp/Plugin/NetCryptor/md5.h"

#include <cstdint>
#include <string>

namespace LogicCpp
{

class AppLoginMgr
{
public:
    static constexpr const char* kDefaultKeySuffix = "q7Vd";

    AppLoginMgr();

    void Init();
    // Asks the behaviours for the stored key piece (bridge id 120).
    void LoadInfoFromFile();
    // Decrypts the stored login with the key piece the behaviours answered.
    void ReceiveDestKey(std::string keyPiece);
    // Writes the stored login; false (logged) when it cannot be written, the previous file and
    // its key piece then stay valid.
    bool SaveInfoToFile();

    bool SetSession(const std::string& session);
    bool Clear();
    void SetPhoneNo(const std::string& phone) { m_PhoneNo = phone; }
    const std::string& GetPhoneNo() const { return m_PhoneNo; }
    const std::string& GetSession() const { return m_Session; }
    const std::string& GetSn() const { return m_Sn; }
    const std::string& GetDeviceName() const { return m_DeviceName; }
    void SetDeviceName(const char* name) { m_DeviceName = name != nullptr ? name : ""; }
    void SetDeviceModel(std::string model) { m_DeviceModel = std::move(model); }
    std::string GetDeviceModel() const { return m_DeviceModel; }
    void SetDeviceOS(std::string os) { m_DeviceOS = std::move(os); }
    std::string GetDeviceOS() const { return m_DeviceOS; }
    void SetClientTimeStamp(int64_t stamp) { m_ClientTimeStamp = stamp; }
    void SetServerTimeStamp(int64_t stamp) { m_ServerTimeStamp = stamp; }
    int64_t GetClientTimeStamp() const { return m_ClientTimeStamp; }
    int64_t GetServerTimeStamp() const { return m_ServerTimeStamp; }
    void SetAutoLogin(bool on) { m_AutoLogin = on; }
    bool IsAutoLogin() const { return m_AutoLogin; }
    bool IsHaveLocalLoginInfo() const { return !m_Session.empty() && !m_PhoneNo.empty(); }

    // MD5 over payload, id (2 bytes LE), session, serial, server and client time stamps
    // (8 bytes LE each). The 16 bytes stay valid until the next call.
    const unsigned char* GenMd5(const unsigned char* payload, int length, short id);
    // Whether the signing area, past the last text too, holds the bytes.
    bool SignAreaHoldsForTests(const std::string& bytes) const
    {
        return m_SignBuffer.Holds(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    }

    // The fixed part of the file key; the same value must be used for saving and loading.
    void SetKeySuffix(const std::string& suffix) { m_KeySuffix = suffix; }
    std::string LoginInfoPath() const;

private:
    std::string BuildKey(const std::string& keyPiece) const;
    // The signing text of the last frame holds the session it was signed with.
    void WipeSignBuffer();

    std::string m_Session;
    std::string m_PhoneNo;
    int64_t m_ServerTimeStamp = 0;
    int64_t m_ClientTimeStamp = 0;
    std::string m_Sn;
    std::string m_DeviceName;
    std::string m_DeviceModel;
    std::string m_DeviceOS;
    NetByteBuffer m_SignBuffer{2048};
    MD5 m_Md5;
    char m_KeyPiece[32] = {};
    bool m_AutoLogin = false;
    std::string m_KeySuffix = kDefaultKeySuffix;
};

} // namespace LogicCpp
