#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"

#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/WireSettings.h"

#include <cstring>
#include <google/protobuf/message_lite.h>

namespace LogicCpp
{

CSharpMsgSender::CSharpMsgSender() : m_Queue(new unsigned char[1024]), m_Serialization(new unsigned char[1024]) {}

bool CSharpMsgSender::Send(short id, const google::protobuf::MessageLite* msg)
{
    if (msg == nullptr)
        return false;
    size_t size = msg->ByteSizeLong();
    if (size > static_cast<size_t>(kMaxPayload))
    {
        // The 16-bit length would wrap and the behaviours would read the queue out of step.
        Singleton<LogModule>::Instance()->Error("CSharpMsgSender::Send, message too large, Id:%d, Length:%u", id,
                                                static_cast<unsigned>(size));
        return false;
    }
    int n = static_cast<int>(size);
    // Behaviours that stop polling must not let the queue grow without end.
    if (m_QueuedLength + n + 4 > GetWireSettings().maxQueuedBytes)
    {
        Singleton<LogModule>::Instance()->Error("CSharpMsgSender::Send, queue full, Id:%d, Queued:%d", id,
                                                m_QueuedLength);
        return false;
    }
    if (n > m_SerializationCapacity)
    {
        m_Serialization.reset(new unsigned char[static_cast<size_t>(n)]);
        m_SerializationCapacity = n;
    }
    if (n > 0)
        msg->SerializeWithCachedSizesToArray(m_Serialization.get());

    int recordLength = n + 4;
    if (m_QueuedLength + recordLength > m_QueueCapacity)
    {
        int capacity = m_QueueCapacity + recordLength;
        std::unique_ptr<unsigned char[]> grown(new unsigned char[static_cast<size_t>(capacity)]);
        memcpy(grown.get(), m_Queue.get(), static_cast<size_t>(m_QueuedLength));
        m_Queue = std::move(grown);
        m_QueueCapacity = capacity;
    }
    unsigned char* record = m_Queue.get() + m_QueuedLength;
    unsigned short id16 = static_cast<unsigned short>(id);
    record[0] = static_cast<unsigned char>(recordLength & 0xFF);
    record[1] = static_cast<unsigned char>((recordLength >> 8) & 0xFF);
    record[2] = static_cast<unsigned char>(id16 & 0xFF);
    record[3] = static_cast<unsigned char>(id16 >> 8);
    if (n > 0)
        memcpy(record + 4, m_Serialization.get(), static_cast<size_t>(n));
    m_QueuedLength += recordLength;
    return true;
}

void CSharpMsgSender::GetReqFromCpp(unsigned char* buffer)
{
    if (buffer == nullptr)
        return;
    if (m_QueuedLength > 0)
        memcpy(buffer, m_Queue.get(), static_cast<size_t>(m_QueuedLength));
    m_QueuedLength = 0;
}

} // namespace LogicCpp
