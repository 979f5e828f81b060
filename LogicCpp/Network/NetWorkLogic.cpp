#include "LogicCpp/Network/NetWorkLogic.h"

#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"

#include <cstring>
#include <google/protobuf/message_lite.h>
#include <memory>

namespace LogicCpp
{

namespace
{
constexpr size_t kHeaderSize = 4;
constexpr size_t kSignatureSize = 16;
constexpr size_t kMaxFrame = 0xFFFF;

std::vector<std::unique_ptr<NetWorkLogic>>& Networks()
{
    static std::vector<std::unique_ptr<NetWorkLogic>> s_Networks;
    return s_Networks;
}

void DrainInto(std::vector<unsigned char>& source, unsigned char* buffer)
{
    if (buffer == nullptr)
        return;
    if (!source.empty())
        memcpy(buffer, source.data(), source.size());
    source.clear();
}
} // namespace

NetWorkLogic::NetWorkLogic(bool sign, bool keep) : m_Sign(sign), m_Keep(keep)
{
    m_SendBuf.reserve(1024);
    m_BackupBuf.reserve(1024);
    m_Scratch.reserve(1024);
    m_ConnMsgBuf.reserve(256);
}

int NetWorkLogic::CreateNetwork(bool, bool sign, bool keep)
{
    Networks().push_back(std::unique_ptr<NetWorkLogic>(new NetWorkLogic(sign, keep)));
    return static_cast<int>(Networks().size() - 1);
}

NetWorkLogic* NetWorkLogic::GetNetwork(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= Networks().size())
    {
        Singleton<LogModule>::Instance()->Error("GetNetwork Error, Index:%d, ListSize:%u", index,
                                                static_cast<unsigned>(Networks().size()));
        return nullptr;
    }
    return Networks()[static_cast<size_t>(index)].get();
}

size_t NetWorkLogic::NetworkCount()
{
    return Networks().size();
}

void NetWorkLogic::ResetForTests()
{
    Networks().clear();
}

bool NetWorkLogic::AppendFrame(std::vector<unsigned char>& target, short id, const unsigned char* payload,
                               size_t length)
{
    size_t total = kHeaderSize + (m_Sign ? kSignatureSize : 0) + length;
    if (total > kMaxFrame)
    {
        Singleton<LogModule>::Instance()->Error("SendPacket, message too large, Id:%d, Length:%u", id,
                                                static_cast<unsigned>(length));
        return false;
    }
    size_t at = target.size();
    target.resize(at + total);
    unsigned char* frame = target.data() + at;
    frame[0] = static_cast<unsigned char>(total & 0xFF);
    frame[1] = static_cast<unsigned char>(total >> 8);
    frame[2] = static_cast<unsigned char>(static_cast<unsigned short>(id) & 0xFF);
    frame[3] = static_cast<unsigned char>(static_cast<unsigned short>(id) >> 8);
    size_t body = kHeaderSize;
    if (m_Sign)
    {
        const unsigned char* signature =
            Singleton<AppLoginMgr>::Instance()->GenMd5(payload, static_cast<int>(length), id);
        memcpy(frame + body, signature, kSignatureSize);
        body += kSignatureSize;
    }
    if (length > 0)
        memcpy(frame + body, payload, length);
    return true;
}

void NetWorkLogic::SendPacket(short id, const google::protobuf::MessageLite* message, bool connectionMessage)
{
    if (message == nullptr)
        return;
    Singleton<LogModule>::Instance()->LogDebug("Send Msg:%d", id);
    size_t size = message->ByteSizeLong();
    if (size > kMaxFrame)
    {
        Singleton<LogModule>::Instance()->Error("SendPacket, message too large, Id:%d, Length:%u", id,
                                                static_cast<unsigned>(size));
        return;
    }
    m_Scratch.resize(size);
    if (size > 0)
        message->SerializeWithCachedSizesToArray(m_Scratch.data());
    AppendFrame(connectionMessage ? m_ConnMsgBuf : m_SendBuf, id, m_Scratch.data(), size);
}

void NetWorkLogic::SendArrayData(short id, const unsigned char* data, short length)
{
    if (data == nullptr || length < 0)
        return;
    AppendFrame(m_SendBuf, id, data, static_cast<size_t>(length));
}

void NetWorkLogic::HandleNetMsg(short id, unsigned char* data, short bufferLength, short payloadLength)
{
    // The payload is never longer than the buffer that holds it.
    short length = payloadLength < bufferLength ? payloadLength : bufferLength;
    m_Handlers.HandleMsg(id, data, length, true);
}

void NetWorkLogic::GetSendBuf(unsigned char* buffer)
{
    DrainInto(m_SendBuf, buffer);
}

void NetWorkLogic::GetSendBuf_ConnMsg(unsigned char* buffer)
{
    DrainInto(m_ConnMsgBuf, buffer);
}

int NetWorkLogic::BackupNetMsg()
{
    m_BackupBuf.insert(m_BackupBuf.end(), m_SendBuf.begin(), m_SendBuf.end());
    m_SendBuf.clear();
    return 0;
}

void NetWorkLogic::SendBackupNetMsg()
{
    if (m_Sign)
    {
        // The signature covers the session and the time stamps of the key exchange, which a
        // reconnect renews; each frame is signed again with the current ones.
        size_t at = 0;
        while (at + kHeaderSize + kSignatureSize <= m_BackupBuf.size())
        {
            unsigned char* frame = m_BackupBuf.data() + at;
            size_t total = frame[0] | (static_cast<size_t>(frame[1]) << 8);
            if (total < kHeaderSize + kSignatureSize || at + total > m_BackupBuf.size())
                break;
            short id = static_cast<short>(frame[2] | (frame[3] << 8));
            size_t payloadLength = total - kHeaderSize - kSignatureSize;
            const unsigned char* signature = Singleton<AppLoginMgr>::Instance()->GenMd5(
                frame + kHeaderSize + kSignatureSize, static_cast<int>(payloadLength), id);
            memcpy(frame + kHeaderSize, signature, kSignatureSize);
            at += total;
        }
    }
    m_SendBuf.insert(m_SendBuf.end(), m_BackupBuf.begin(), m_BackupBuf.end());
    m_BackupBuf.clear();
}

void NetWorkLogic::Clear()
{
    m_SendBuf.clear();
    m_BackupBuf.clear();
    m_Handlers.Clear();
}

} // namespace LogicCpp
