#include "LogicCpp/Network/NetWorkLogic.h"

#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/BufAdjustMgr.h"
#include "LogicCpp/Network/StructMsgBase.h"
#include "LogicCpp/Network/WireSettings.h"

#include <cstring>
#include <functional>
#include <google/protobuf/message_lite.h>
#include <vector>

namespace LogicCpp
{

namespace
{
std::vector<std::unique_ptr<NetWorkLogic>>& Networks()
{
    static std::vector<std::unique_ptr<NetWorkLogic>> s_Networks;
    return s_Networks;
}

LogModule* Log()
{
    return Singleton<LogModule>::Instance();
}

void DrainInto(NetByteBuffer& source, unsigned char* buffer)
{
    if (buffer == nullptr)
        return;
    if (source.Length() > 0)
        memcpy(buffer, source.Data(), static_cast<size_t>(source.Length()));
    source.Empty();
}

void PutU16(unsigned char* at, unsigned int value)
{
    at[0] = static_cast<unsigned char>(value & 0xFFu);
    at[1] = static_cast<unsigned char>((value >> 8) & 0xFFu);
}

// Appends all of source to target, growing target to exactly the combined size when needed.
void MoveAll(NetByteBuffer& source, NetByteBuffer& target)
{
    const int total = target.Length() + source.Length();
    target.Grow(source.Length(), total);
    if (source.Length() > 0)
        memcpy(target.Data() + target.Length(), source.Data(), static_cast<size_t>(source.Length()));
    target.SetLength(total);
    source.Empty();
}
} // namespace

NetWorkLogic::NetWorkLogic(bool sign, bool keep) : m_Sign(sign), m_Keep(keep)
{
    m_Handlers.SetDropMalformed(true);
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
        Log()->Error("GetNetwork Error, Index:%d, ListSize:%u", index, static_cast<unsigned>(Networks().size()));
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

bool NetWorkLogic::FitsUnderCap(const NetByteBuffer& buffer, int extra, const char* name, short id)
{
    const int cap = GetWireSettings().maxQueuedBytes;
    if (static_cast<long long>(buffer.Length()) + extra <= cap)
        return true;
    Log()->Error("%s buffer full, Id:%d, Queued:%d, Cap:%d", name, id, buffer.Length(), cap);
    return false;
}

void NetWorkLogic::SendTempData(short id, short length, bool connectionMessage)
{
    if (length > m_Scratch.Capacity())
        Log()->Error("Frame refused, Id:%d, Length:%d", id, length);
    else
        AppendFrame(id, length, connectionMessage,
                    [this](unsigned char* payload, int n)
                    {
                        if (n > 0)
                            memcpy(payload, m_Scratch.Data(), static_cast<size_t>(n));
                    });
    // The payload leaves the scratch area framed or refused; no copy of it stays there.
    m_Scratch.Wipe(0, length);
}

void NetWorkLogic::AppendFrame(short id, int length, bool connectionMessage,
                               const std::function<void(unsigned char*, int)>& writePayload)
{
    const int frameLength = length + (m_Sign ? kHeaderSize + kSignatureSize : kHeaderSize);
    if (length < 0 || frameLength > kMaxFrameLength)
    {
        Log()->Error("Frame refused, Id:%d, Length:%d", id, length);
        return;
    }
    NetByteBuffer& target = connectionMessage ? m_ConnMsgBuf : m_SendBuf;
    if (!FitsUnderCap(target, frameLength, connectionMessage ? "ConnMsg" : "Send", id))
        return;
    // Growth by the old capacity plus the frame keeps reallocations rare for small frames.
    target.Grow(frameLength, target.Capacity() + frameLength);
    unsigned char* frame = target.Data() + target.Length();
    PutU16(frame, static_cast<unsigned int>(frameLength));
    PutU16(frame + 2, static_cast<unsigned short>(id));
    const int at = m_Sign ? kHeaderSize + kSignatureSize : kHeaderSize;
    writePayload(frame + at, length);
    if (m_Sign)
    {
        const unsigned char* signature = Singleton<AppLoginMgr>::Instance()->GenMd5(frame + at, length, id);
        memcpy(frame + kHeaderSize, signature, kSignatureSize);
    }
    target.SetLength(target.Length() + frameLength);
}

void NetWorkLogic::SendPacket(short id, const google::protobuf::MessageLite* message, bool connectionMessage)
{
    if (message == nullptr)
        return;
    Log()->LogDebug("Send Msg:%d", id);
    const size_t size = message->ByteSizeLong();
    if (size > static_cast<size_t>(kMaxFrameLength))
    {
        Log()->Error("Frame refused, Id:%d, Length:%u", id, static_cast<unsigned>(size));
        return;
    }
    // Serialised straight into its frame: no other copy of the payload is made.
    AppendFrame(id, static_cast<int>(size), connectionMessage,
                [message](unsigned char* payload, int n)
                {
                    if (n > 0)
                        message->SerializeWithCachedSizesToArray(payload);
                });
}

void NetWorkLogic::SendStructMsg(short id, const StructMsgBase* message)
{
    if (message == nullptr)
        return;
    const short size = message->GetSize();
    if (size < 0)
    {
        Log()->Error("Frame refused, Id:%d, Length:%d", id, size);
        return;
    }
    m_Scratch.EnsureScratch(size);
    if (!message->GetBuf(m_Scratch.Data(), m_Scratch.Capacity()))
        return;
    // The patcher may insert up to the scratch area's real size.
    const int capacity = m_Scratch.Capacity() < kMaxFrameLength ? m_Scratch.Capacity() : kMaxFrameLength;
    short length = size;
    Singleton<BufAdjustMgr>::Instance()->AdjustBuf(id, BufAdjustMgr::Send, m_Scratch.Data(),
                                                   static_cast<short>(capacity), length);
    SendTempData(id, length, false);
    // A patch that shortened the record left its old tail behind the framed bytes.
    m_Scratch.Wipe(0, size);
}

void NetWorkLogic::SendArrayData(short id, const unsigned char* data, short length)
{
    if (data == nullptr)
        return;
    if (length < 0)
    {
        Log()->Error("Frame refused, Id:%d, Length:%d", id, length);
        return;
    }
    m_Scratch.EnsureScratch(length);
    if (length > 0)
        memcpy(m_Scratch.Data(), data, static_cast<size_t>(length));
    SendTempData(id, length, false);
}

void NetWorkLogic::HandleNetMsg(short id, unsigned char* data, short bufferCapacity, short payloadLength)
{
    if (data == nullptr || payloadLength < 0 || payloadLength > bufferCapacity)
    {
        Log()->Error("HandleNetMsg refused, Id:%d, Capacity:%d, Length:%d", id, bufferCapacity, payloadLength);
        return;
    }
    short length = payloadLength;
    Singleton<BufAdjustMgr>::Instance()->AdjustBuf(id, BufAdjustMgr::Receive, data, bufferCapacity, length);
    if (!m_Handlers.HadRegHandler(id))
    {
        Log()->Error("HandleNetMsg no handler, Id:%d", id);
        return;
    }
    m_Handlers.HandleMsg(id, data, length, id > 1000);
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
    // Over the cap the frames stay where they are: nothing is lost, and a later drain or
    // reconnect makes room.
    if (!FitsUnderCap(m_BackupBuf, m_SendBuf.Length(), "Backup", 0))
        return 0;
    MoveAll(m_SendBuf, m_BackupBuf);
    return 0;
}

void NetWorkLogic::SendBackupNetMsg()
{
    if (m_BackupBuf.Length() < 1)
        return;
    if (!FitsUnderCap(m_SendBuf, m_BackupBuf.Length(), "Send", 0))
        return;
    if (m_Sign)
    {
        // The signature covers the session and the time stamps of the key exchange, which a
        // reconnect renews; each frame is signed again with the current ones.
        int at = 0;
        const int end = m_BackupBuf.Length();
        while (at < end)
        {
            unsigned char* frame = m_BackupBuf.Data() + at;
            if (end - at < kHeaderSize + kSignatureSize)
                break;
            const int total = frame[0] | (frame[1] << 8);
            if (total < kHeaderSize + kSignatureSize || total > end - at)
            {
                Log()->Error("SendBackupNetMsg, bad frame at %d, Length:%d", at, total);
                break;
            }
            const short id = static_cast<short>(frame[2] | (frame[3] << 8));
            const int payloadLength = total - kHeaderSize - kSignatureSize;
            const unsigned char* signature =
                Singleton<AppLoginMgr>::Instance()->GenMd5(frame + kHeaderSize + kSignatureSize, payloadLength, id);
            memcpy(frame + kHeaderSize, signature, kSignatureSize);
            at += total;
        }
    }
    MoveAll(m_BackupBuf, m_SendBuf);
}

void NetWorkLogic::Clear()
{
    m_SendBuf.Empty();
    m_BackupBuf.Empty();
    m_Handlers.Clear();
}

bool NetWorkLogic::HoldsBytesForTests(const std::string& bytes) const
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (const NetByteBuffer* area : {&m_SendBuf, &m_Scratch, &m_ConnMsgBuf, &m_BackupBuf})
    {
        if (area->Holds(data, bytes.size()))
            return true;
    }
    return false;
}

} // namespace LogicCpp
