/*
 * Sends the bytes gathered in one packet and decides from the transport's answer and error code
 * whether they are dropped or kept. The fill position carries that decision: zero means empty, and
 * a held packet simply keeps its position.
 */
#include "scripting-api/networking/transport/ChannelPacket.h"

#include "Runtime/Utilities/Format.h"
#include "scripting-api/Debug.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "scripting-api/networking/transport/TransportErrors.h"

#include <cstring>

namespace OrvaneEngine::Networking
{
// A zero or negative size gives an empty array; cast directly, -1 would become the largest size_t.
// Capacity is then 0, so HasSpace refuses any positive count.
ChannelPacket::ChannelPacket(int packetSize, bool isReliable)
    : m_Buffer(MakeByteArray(static_cast<size_t>(packetSize > 0 ? packetSize : 0))), m_IsReliable(isReliable)
{
}

bool ChannelPacket::SendToTransport(NetworkConnection& connection, int channelId)
{
    bool result = true;
    uint8_t error = 0;
    // The lambda's value answers only whether the bytes are held; the outcome of the send travels
    // in result.
    const bool heldForRetry = [&]
    {
        if (!connection.TransportSend(m_Buffer->data(), m_Position, channelId, error))
        {
            if (m_IsReliable && error == TransportError::kNoResources)
                return true;
            if (LogFilter::get_logError())
                Debug::LogError(
                    Format("Channel %d: the transport refused a packet of %d bytes", channelId, m_Position));
            result = false;
        }
        // Tested apart from the return value, so a code set by an accepted send is reported too.
        if (error != 0)
        {
            if (m_IsReliable && error == TransportError::kNoResources)
                return true;
            if (LogFilter::get_logError())
                Debug::LogError(Format("Transport error %d on channel %d, packet of %d bytes given up", error,
                                       channelId, m_Position));
            result = false;
        }
        return false;
    }();
    if (heldForRetry)
        return false;
    m_Position = 0;
    return result;
}
} // namespace OrvaneEngine::Networking
