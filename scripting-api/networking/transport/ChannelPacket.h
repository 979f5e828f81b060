#pragma once
// ChannelPacket: one transport packet being assembled: a fixed-size array, the bytes filled so
// far and whether its channel is reliable. A value record: copies share the array.
#include "scripting-api/networking/messages/NetBuffer.h"

#include <cstdint>
#include <cstring>

namespace OrvaneEngine::Networking
{
class NetworkConnection;

class ChannelPacket
{
public:
    ChannelPacket() = default;
    ChannelPacket(int packetSize, bool isReliable);

    void Reset() { m_Position = 0; }
    bool IsEmpty() const { return m_Position == 0; }
    bool HasSpace(int count) const { return static_cast<int64_t>(m_Position) + count <= Capacity(); }
    // Appends count bytes; the caller has tested HasSpace. Inline: it runs once per frame sent.
    void Write(const uint8_t* bytes, int count)
    {
        std::memcpy(m_Buffer->data() + m_Position, bytes, static_cast<size_t>(count));
        m_Position += count;
    }
    // Hands the filled bytes to the connection's transport send. False when the transport
    // refused; a reliable packet refused with code 4 keeps its bytes for a retry, any other
    // outcome empties it.
    bool SendToTransport(NetworkConnection& connection, int channelId);

    int get_Position() const { return m_Position; }
    int Capacity() const { return m_Buffer != nullptr ? static_cast<int>(m_Buffer->size()) : 0; }
    bool IsReliable() const { return m_IsReliable; }
    const ByteArray& Buffer() const { return m_Buffer; }

private:
    int m_Position = 0;
    ByteArray m_Buffer;
    bool m_IsReliable = false;
};
} // namespace OrvaneEngine::Networking
