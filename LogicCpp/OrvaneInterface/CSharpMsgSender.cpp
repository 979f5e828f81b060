/*
 * Packs messages for the behaviours into one byte queue and hands the whole queue over on request.
 * Send checks the size, serialises into a scratch buffer, then appends header and payload to the
 * queue. The reader asks for the size, supplies a buffer and takes everything in one copy. A
 * refused message leaves the queue as it was.
 */
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"

#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/WireSettings.h"

#include <cstring>
#include <google/protobuf/message_lite.h>

namespace LogicCpp
{

CSharpMsgSender::CSharpMsgSender() = default;

bool CSharpMsgSender::Send(short id, const google::protobuf::MessageLite* msg)
{
    if (msg == nullptr)
        return false;
    size_t size = msg->ByteSizeLong();
    // Compared before the cast to int. A payload of 32763 bytes makes a record of 32767, the
    // largest positive 16-bit length.
    if (size > static_cast<size_t>(kMaxPayload))
    {
        // The 16-bit length would wrap and the behaviours would read the queue out of step.
        Singleton<LogModule>::Instance()->Error("CSharpMsgSender::Send, message too large, Id:%d, Length:%u", id,
                                                static_cast<unsigned>(size));
        return false;
    }
    int n = static_cast<int>(size);
    // Behaviours that stop polling must not let the queue grow without end.
    if (m_Queue.Length() + n + 4 > GetWireSettings().maxQueuedBytes)
    {
        Singleton<LogModule>::Instance()->Error("CSharpMsgSender::Send, queue full, Id:%d, Queued:%d", id,
                                                m_Queue.Length());
        return false;
    }
    m_Serialization.EnsureScratch(n);
    // Relies on the sizes cached by ByteSizeLong above, so the message must not change in between.
    if (n > 0)
        msg->SerializeWithCachedSizesToArray(m_Serialization.Data());

    int recordLength = n + 4;
    m_Queue.Grow(recordLength, m_Queue.Capacity() + recordLength);
    // Taken after Grow, which may have replaced the storage.
    unsigned char* record = m_Queue.Data() + m_Queue.Length();
    unsigned short id16 = static_cast<unsigned short>(id);
    record[0] = static_cast<unsigned char>(recordLength & 0xFF);
    record[1] = static_cast<unsigned char>((recordLength >> 8) & 0xFF);
    record[2] = static_cast<unsigned char>(id16 & 0xFF);
    record[3] = static_cast<unsigned char>(id16 >> 8);
    if (n > 0)
        memcpy(record + 4, m_Serialization.Data(), static_cast<size_t>(n));
    m_Serialization.Wipe(0, n);
    // Raised last, once header and payload are complete: until then the new bytes lie past the
    // queue's length.
    m_Queue.SetLength(m_Queue.Length() + recordLength);
    return true;
}

void CSharpMsgSender::GetReqFromCpp(unsigned char* buffer)
{
    if (buffer == nullptr)
        return;
    if (m_Queue.Length() > 0)
        memcpy(buffer, m_Queue.Data(), static_cast<size_t>(m_Queue.Length()));
    m_Queue.Empty();
}

bool CSharpMsgSender::HoldsBytesForTests(const std::string& bytes) const
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    return m_Queue.Holds(data, bytes.size()) || m_Serialization.Holds(data, bytes.size());
}

} // namespace LogicCpp
