#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"

#include "LogicCpp/AppLogic/AppManager/AppManager.h"
#include "LogicCpp/AppLogic/AppManager/LoginInfoFile.h"
#include "LogicCpp/Base/FileOperator.h"
#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"
#include "LogicCpp/OrvaneInterface/EnumCppMsgId.h"
#include "LogicCpp/Platform/Ios/PlatFormDiff.h"
#include "LogicCpp/Platform/Ios/PlatFormFunc.h"
#include "MsgCommon.pb.h"

#include <cstring>

namespace LogicCpp
{

namespace
{
const char* const kKeyPieceName = "deskey";

// Little-endian bytes of value at out.
void PutLittleEndian(unsigned char* out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

unsigned char* PutBytes(unsigned char* out, const void* bytes, size_t count)
{
    if (count > 0)
        memcpy(out, bytes, count);
    return out + count;
}
} // namespace

AppLoginMgr::AppLoginMgr() = default;

void AppLoginMgr::Init()
{
    m_Sn = Singleton<PlatFormFunc>::Instance()->GetDeviceSn();
    LoadInfoFromFile();
    m_ServerTimeStamp = 0;
    m_ClientTimeStamp = 0;
}

std::string AppLoginMgr::LoginInfoPath() const
{
    return std::string(Singleton<PlatFormFunc>::Instance()->GetSecurityPath()) + "/LoginInfo.cfg";
}

std::string AppLoginMgr::BuildKey(const std::string& keyPiece) const
{
    return m_Sn + keyPiece + m_KeySuffix;
}

void AppLoginMgr::LoadInfoFromFile()
{
    CppMsgStrInfo request;
    request.add_infos(kKeyPieceName);
    Singleton<CSharpMsgSender>::Instance()->Send(CppMsgId_ReadPreference, &request);
}

void AppLoginMgr::ReceiveDestKey(std::string keyPiece)
{
    unsigned char file[kLoginInfoFileSize];
    int read = Singleton<FileOperator>::Instance()->ReadFileByte(LoginInfoPath(), file, sizeof(file));
    if (read <= 0)
    {
        WipeString(keyPiece);
        return; // no stored login yet
    }
    std::string key = BuildKey(keyPiece);
    WipeString(keyPiece);
    LoginInfoResult result = DecodeLoginInfo(file, static_cast<size_t>(read), key, &m_Session, &m_PhoneNo);
    WipeString(key);
    memset(file, 0, sizeof(file));
    LogModule* log = Singleton<LogModule>::Instance();
    switch (result)
    {
    case LoginInfoResult::Loaded:
        break;
    case LoginInfoResult::NoLogin:
        if (read != static_cast<int>(kLoginInfoFileSize))
            log->Error("LoginInfo.cfg refused, size %d instead of %u", read, static_cast<unsigned>(kLoginInfoFileSize));
        break;
    case LoginInfoResult::NoSeparator:
        log->Error("LoginInfo.cfg refused, no separator in the stored login");
        break;
    case LoginInfoResult::Cleared:
        log->Error("LoginInfo.cfg refused, the stored phone number is not a run of 11 or more digits");
        break;
    }
}

bool AppLoginMgr::SaveInfoToFile()
{
    std::string plain = m_Session + "|" + m_PhoneNo;

    // A fresh key piece for every save: the reading of the millisecond clock.
    char piece[sizeof(m_KeyPiece)] = {};
    long long reading = PlatFormDiff::TimeGet();
    PlatFormDiff::diff_sprintf(piece, sizeof(piece), "%lld", reading < 0 ? -reading : reading);
    std::string keyPiece(piece);

    std::string key = BuildKey(keyPiece);
    unsigned char area[kLoginInfoFileSize] = {};
    // The encoder refuses what the file cannot hold; its area is then not a file to write.
    const bool encoded = EncodeLoginInfo(plain, key, keyPiece.size(), area);
    WipeString(key);
    if (!encoded)
    {
        Singleton<LogModule>::Instance()->Error("SaveInfoToFile, login text too long for the file, Length:%u",
                                                static_cast<unsigned>(plain.size()));
        WipeString(plain);
        WipeString(keyPiece);
        return false;
    }
    WipeString(plain);

    // The behaviours keep the new piece only once the file that needs it is in place; a failed
    // write leaves the previous file readable with the previous piece.
    bool saved = Singleton<FileOperator>::Instance()->SaveFileByte(LoginInfoPath(), area, sizeof(area));
    memset(area, 0, sizeof(area));
    if (!saved)
    {
        WipeString(keyPiece);
        return false;
    }
    memcpy(m_KeyPiece, piece, sizeof(m_KeyPiece));
    CppMsgKeyBytesPair keep;
    keep.set_strkey(kKeyPieceName);
    keep.set_bytesvalue(keyPiece);
    Singleton<CSharpMsgSender>::Instance()->Send(CppMsgId_SavePreference, &keep);
    WipeString(*keep.mutable_bytesvalue());
    WipeString(keyPiece);
    return true;
}

void AppLoginMgr::WipeSignBuffer()
{
    m_SignBuffer.Wipe(0, m_SignBuffer.Capacity());
}

bool AppLoginMgr::SetSession(const std::string& session)
{
    WipeSignBuffer();
    m_Session = session;
    return SaveInfoToFile();
}

bool AppLoginMgr::Clear()
{
    WipeSignBuffer();
    WipeString(m_Session);
    return SaveInfoToFile();
}

const unsigned char* AppLoginMgr::GenMd5(const unsigned char* payload, int length, short id)
{
    const size_t payloadLength = payload != nullptr && length > 0 ? static_cast<size_t>(length) : 0;
    const size_t total = payloadLength + 2 + m_Session.size() + m_Sn.size() + 16;
    m_SignBuffer.EnsureScratch(static_cast<int>(total));
    unsigned char* at = PutBytes(m_SignBuffer.Data(), payload, payloadLength);
    PutLittleEndian(at, static_cast<uint16_t>(id), 2);
    at = PutBytes(at + 2, m_Session.data(), m_Session.size());
    at = PutBytes(at, m_Sn.data(), m_Sn.size());
    PutLittleEndian(at, static_cast<uint64_t>(m_ServerTimeStamp), 8);
    PutLittleEndian(at + 8, static_cast<uint64_t>(m_ClientTimeStamp), 8);
    const unsigned char* digest = m_Md5.GetMd5(m_SignBuffer.Data(), static_cast<unsigned int>(total));
    // The payload is signed in the clear; the session part goes when the session does.
    m_SignBuffer.Wipe(0, static_cast<int>(payloadLength));
    return digest;
}

} // namespace LogicCpp
