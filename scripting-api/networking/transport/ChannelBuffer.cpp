#include "scripting-api/networking/transport/ChannelBuffer.h"

#include "Runtime/Utilities/Format.h"
#include "scripting-api/Debug.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/MessageBase.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "scripting-api/networking/transport/NetworkTime.h"

#include <memory>

namespace OrvaneEngine::Networking
{
namespace
{
// Shared by every channel of every connection, main thread only.
std::unique_ptr<NetworkWriter> s_SendWriter;
std::unique_ptr<std::vector<ChannelPacket>> s_FreePackets;

NetworkWriter& SharedSendWriter()
{
    if (s_SendWriter == nullptr)
        s_SendWriter = std::make_unique<NetworkWriter>();
    return *s_SendWriter;
}
} // namespace

ChannelBuffer::ChannelBuffer(NetworkConnection& connection, int bufferSize, uint8_t channelId, bool isReliable)
    : m_Connection(connection), m_ChannelId(channelId), m_MaxPacketSize(bufferSize - kPacketHeaderReserveSize),
      m_IsReliable(isReliable), m_LastBufferedCheckTime(NetworkRealTime())
{
    m_CurrentPacket = ChannelPacket(m_MaxPacketSize, isReliable);
    if (isReliable && s_FreePackets == nullptr)
        s_FreePackets = std::make_unique<std::vector<ChannelPacket>>();
}

ChannelBuffer::~ChannelBuffer()
{
    Dispose();
}

bool ChannelBuffer::Send(int16_t msgType, const MessageBase& message)
{
    NetworkWriter& writer = SharedSendWriter();
    writer.StartMessage(msgType);
    message.Serialize(writer);
    writer.FinishMessage();
    ++numMsgsOut;
    return SendWriter(writer);
}

bool ChannelBuffer::SendWriter(const NetworkWriter& writer)
{
    if (writer.IsUnsendable())
    {
        if (LogFilter::get_logError())
            Debug::LogError("Channel refused a message body longer than 65535 bytes");
        return false;
    }
    const ByteArraySegment bytes = writer.AsArraySegment();
    return SendBytes(bytes.array->data(), static_cast<int>(bytes.count));
}

bool ChannelBuffer::SendBytes(const uint8_t* bytes, int count)
{
    if (count <= 0)
    {
        if (LogFilter::get_logError())
            Debug::LogError("Channel refused a send of no bytes");
        return false;
    }
    if (count > m_MaxPacketSize)
    {
        // A frame larger than a packet is never split.
        if (LogFilter::get_logError())
            Debug::LogError(
                Format("Channel refused a frame of %d bytes; a packet holds at most %d", count, m_MaxPacketSize));
        return false;
    }
    if (m_CurrentPacket.HasSpace(count))
    {
        m_CurrentPacket.Write(bytes, count);
        if (m_MaxDelay == 0.0f)
            return SendInternalBuffer();
        return true;
    }
    if (m_IsReliable)
    {
        if (m_PendingPackets.empty())
        {
            // A packet the transport emptied (an error other than 4) is not queued: its retry
            // would be a send of zero bytes.
            if (!m_CurrentPacket.SendToTransport(m_Connection, m_ChannelId) && !m_CurrentPacket.IsEmpty())
                QueuePacket();
            m_CurrentPacket.Write(bytes, count);
            return true;
        }
        if (static_cast<int>(m_PendingPackets.size()) >= m_MaxPendingPacketCount)
        {
            if (!m_IsBroken)
            {
                if (LogFilter::get_logError())
                    Debug::LogError(Format("Channel is full: %d packets wait for the transport; sends are refused",
                                           static_cast<int>(m_PendingPackets.size())));
            }
            m_IsBroken = true;
            return false;
        }
        // Older pending packets go first.
        QueuePacket();
        m_CurrentPacket.Write(bytes, count);
        return true;
    }
    if (!m_CurrentPacket.SendToTransport(m_Connection, m_ChannelId))
    {
        if (LogFilter::get_logError())
            Debug::Log(Format("Unreliable channel %d: the transport refused the packet; frame dropped", m_ChannelId));
        return false;
    }
    m_CurrentPacket.Write(bytes, count);
    return true;
}

bool ChannelBuffer::SendInternalBuffer()
{
    if (m_IsReliable && !m_PendingPackets.empty())
    {
        while (!m_PendingPackets.empty())
        {
            ChannelPacket packet = m_PendingPackets.front();
            m_PendingPackets.pop_front();
            if (!packet.SendToTransport(m_Connection, m_ChannelId))
            {
                // Refused for now (code 4): it waits at the end. Emptied by another error: dropped.
                if (!packet.IsEmpty())
                    m_PendingPackets.push_back(packet);
                else
                    FreePacket(packet);
                break;
            }
            FreePacket(packet);
            if (m_IsBroken && static_cast<int>(m_PendingPackets.size()) < m_MaxPendingPacketCount / 2)
            {
                if (LogFilter::get_logWarn())
                    Debug::LogWarning("Channel sends again after its queue overflowed; refused frames are lost");
                m_IsBroken = false;
            }
        }
        return true;
    }
    return m_CurrentPacket.SendToTransport(m_Connection, m_ChannelId);
}

void ChannelBuffer::CheckInternalBuffer()
{
    const float now = NetworkRealTime();
    // Pending packets are retried at every timed check, also when nothing new was written:
    // otherwise a backlog would wait for the next send.
    if (now - m_LastFlushTime > m_MaxDelay && (!m_CurrentPacket.IsEmpty() || !m_PendingPackets.empty()))
    {
        SendInternalBuffer();
        m_LastFlushTime = now;
    }
    if (now - m_LastBufferedCheckTime > kStatisticsInterval)
    {
        lastBufferedPerSecond = numBufferedPerSecond;
        numBufferedPerSecond = 0;
        m_LastBufferedCheckTime = now;
    }
}

bool ChannelBuffer::SetOption(ChannelOption option, int value)
{
    if (option != ChannelOption::MaxPendingPackets)
        return false;
    if (!m_IsReliable)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("Channel %d is unreliable: it keeps no pending packets", m_ChannelId));
        return false;
    }
    if (value < 0 || value >= kMaxPendingPacketCount)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("Channel %d: the pending-packet limit must be from 0 to below %d", m_ChannelId,
                                   kMaxPendingPacketCount));
        return false;
    }
    m_MaxPendingPacketCount = value;
    return true;
}

void ChannelBuffer::Dispose()
{
    if (m_Disposed)
        return;
    m_Disposed = true;
    if (m_IsReliable)
    {
        for (const ChannelPacket& packet : m_PendingPackets)
            FreePacket(packet);
        m_PendingPackets.clear();
    }
}

void ChannelBuffer::QueuePacket()
{
    m_PendingPackets.push_back(m_CurrentPacket);
    m_CurrentPacket = AllocPacket();
}

ChannelPacket ChannelBuffer::AllocPacket()
{
    // A packet recycled from a channel with smaller packets could not take this channel's
    // largest frame: the frame would run past its array.
    if (s_FreePackets == nullptr || s_FreePackets->empty() || s_FreePackets->back().Capacity() < m_MaxPacketSize)
        return ChannelPacket(m_MaxPacketSize, m_IsReliable);
    ChannelPacket packet = s_FreePackets->back();
    s_FreePackets->pop_back();
    packet.Reset();
    return packet;
}

void ChannelBuffer::FreePacket(const ChannelPacket& packet)
{
    if (s_FreePackets == nullptr)
        s_FreePackets = std::make_unique<std::vector<ChannelPacket>>();
    if (s_FreePackets->size() < kMaxFreePacketCount)
        s_FreePackets->push_back(packet);
}

size_t ChannelBuffer::FreePacketCountForTests()
{
    return s_FreePackets != nullptr ? s_FreePackets->size() : 0;
}

void ChannelBuffer::ResetForTests()
{
    s_SendWriter.reset();
    s_FreePackets.reset();
}
} // namespace OrvaneEngine::Networking
