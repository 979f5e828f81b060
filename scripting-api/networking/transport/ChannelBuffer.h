#pragma once
// ChannelBuffer: packs one channel's outgoing frames into transport packets. Frames go into the
// current packet until it is full or maxDelay has passed (0: at once); a reliable channel keeps
// packets the transport cannot take now (code 4) in a queue of at most maxPendingPacketCount
// and retries them at every timed check; an unreliable one drops them.
#include "scripting-api/networking/transport/ChannelPacket.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace OrvaneEngine::Networking
{
class NetworkConnection;
class NetworkWriter;
class MessageBase;

enum class ChannelOption : int
{
    MaxPendingPackets = 1,
};

class ChannelBuffer
{
public:
    static constexpr int kPacketHeaderReserveSize = 100;
    static constexpr float kDefaultMaxDelay = 0.01f;
    static constexpr int kDefaultMaxPendingPackets = 16;
    static constexpr int kMaxPendingPacketCount = 512;
    static constexpr size_t kMaxFreePacketCount = 512;
    static constexpr float kStatisticsInterval = 1.0f;

    ChannelBuffer(NetworkConnection& connection, int bufferSize, uint8_t channelId, bool isReliable);
    ~ChannelBuffer();
    ChannelBuffer(const ChannelBuffer&) = delete;
    ChannelBuffer& operator=(const ChannelBuffer&) = delete;

    bool Send(int16_t msgType, const MessageBase& message);
    bool SendWriter(const NetworkWriter& writer);
    bool SendBytes(const uint8_t* bytes, int count);
    bool SendInternalBuffer();
    void CheckInternalBuffer();
    bool SetOption(ChannelOption option, int value);
    void Dispose();

    int get_maxPacketSize() const { return m_MaxPacketSize; }
    float get_maxDelay() const { return m_MaxDelay; }
    void set_maxDelay(float value) { m_MaxDelay = value; }
    int get_maxPendingPacketCount() const { return m_MaxPendingPacketCount; }
    bool IsReliable() const { return m_IsReliable; }
    bool IsBroken() const { return m_IsBroken; }
    size_t PendingCount() const { return m_PendingPackets.size(); }
    const ChannelPacket& CurrentPacket() const { return m_CurrentPacket; }

    int numMsgsOut = 0;
    int numBufferedMsgsOut = 0;
    int numBytesOut = 0;
    int numMsgsIn = 0;
    int numBytesIn = 0;
    int numBufferedPerSecond = 0;
    int lastBufferedPerSecond = 0;

    static size_t FreePacketCountForTests();
    static void ResetForTests();

private:
    void QueuePacket();
    ChannelPacket AllocPacket();
    static void FreePacket(const ChannelPacket& packet);

    NetworkConnection& m_Connection;
    ChannelPacket m_CurrentPacket;
    std::deque<ChannelPacket> m_PendingPackets;
    float m_LastFlushTime = 0.0f;
    uint8_t m_ChannelId;
    int m_MaxPacketSize;
    bool m_IsReliable;
    bool m_IsBroken = false;
    int m_MaxPendingPacketCount = kDefaultMaxPendingPackets;
    float m_MaxDelay = kDefaultMaxDelay;
    float m_LastBufferedCheckTime;
    bool m_Disposed = false;
};
} // namespace OrvaneEngine::Networking
