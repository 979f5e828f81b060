/*
 * Implements the two connection ends that join a host's client and server without the transport.
 * The directions differ: the server's end has messages serialised and queued on the LocalClient
 * until its Update, while the client's end calls straight into NetworkServer and returns its
 * answer. In both, the sends by message meet in a call that takes a channel number, and SendWriter
 * passes through SendBytes.
 */
#include "scripting-api/networking/transport/LocalConnections.h"

#include "scripting-api/Debug.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/NetworkMessage.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/LocalClient.h"

namespace OrvaneEngine::Networking
{
namespace
{
// Shared by both ends, which keep no counters of their own; the outputs are still set, so callers
// never read stale values.
void NoStats(int& a, int& b, int& c, int& d)
{
    a = b = c = d = 0;
}
} // namespace

// ---- the server's end -------------------------------------------------------------------------

ZLocalConnectionToClient::ZLocalConnectionToClient(LocalClient* localClient) : m_LocalClient(localClient)
{
    address = "localClient";
}

bool ZLocalConnectionToClient::Send(int16_t msgType, const MessageBase& message)
{
    // The channel number only travels with the queued record. Reliable and unreliable messages
    // share one queue and keep their order.
    return SendByChannel(msgType, message, Channels::DefaultReliable);
}

bool ZLocalConnectionToClient::SendUnreliable(int16_t msgType, const MessageBase& message)
{
    return SendByChannel(msgType, message, Channels::DefaultUnreliable);
}

bool ZLocalConnectionToClient::SendByChannel(int16_t msgType, const MessageBase& message, int channelId)
{
    // The pointer is null once the client has gone, since an observer list can keep this end
    // longer. The message is then dropped and the result is still true, so true does not prove
    // that anything was queued.
    if (m_LocalClient != nullptr)
        m_LocalClient->InvokeHandlerOnClient(msgType, message, channelId);
    return true;
}

bool ZLocalConnectionToClient::SendBytes(const uint8_t* bytes, int numBytes, int channelId)
{
    // Null or empty input is ignored without a log line and still gives true, whereas the client's
    // end logs it and returns false.
    if (m_LocalClient != nullptr && bytes != nullptr && numBytes > 0)
        m_LocalClient->InvokeBytesOnClient(bytes, numBytes, channelId);
    return true;
}

bool ZLocalConnectionToClient::SendWriter(const NetworkWriter& writer, int channelId)
{
    // The writer must already hold finished frames: the bytes are queued as they are, and delivery
    // reads a header at their start. The writer may be reused afterwards, because the post copies
    // them.
    const ByteArraySegment segment = writer.AsArraySegment();
    return SendBytes(segment.array->data() + segment.offset, static_cast<int>(segment.count), channelId);
}

void ZLocalConnectionToClient::GetStatsOut(int& numMsgs, int& numBufferedMsgs, int& numBytes,
                                           int& lastBufferedPerSecond)
{
    NoStats(numMsgs, numBufferedMsgs, numBytes, lastBufferedPerSecond);
}

void ZLocalConnectionToClient::GetStatsIn(int& numMsgs, int& numBytes)
{
    numMsgs = numBytes = 0;
}

// ---- the client's end ---------------------------------------------------------------------------

ZLocalConnectionToServer::ZLocalConnectionToServer(NetworkServer* localServer) : m_LocalServer(localServer)
{
    address = "localServer";
}

bool ZLocalConnectionToServer::Send(int16_t msgType, const MessageBase& message)
{
    // Passing this connection tells the server which one the message came from. The message object
    // itself is handed over, with no serialising at this end.
    return NetworkServer::InvokeHandlerOnServer(*this, msgType, message, Channels::DefaultReliable);
}

bool ZLocalConnectionToServer::SendUnreliable(int16_t msgType, const MessageBase& message)
{
    return NetworkServer::InvokeHandlerOnServer(*this, msgType, message, Channels::DefaultUnreliable);
}

bool ZLocalConnectionToServer::SendByChannel(int16_t msgType, const MessageBase& message, int channelId)
{
    return NetworkServer::InvokeHandlerOnServer(*this, msgType, message, channelId);
}

bool ZLocalConnectionToServer::SendBytes(const uint8_t* bytes, int numBytes, int channelId)
{
    // Tested before the server is called, so InvokeBytes receives a non-null pointer and a count
    // of at least 1. An empty writer sent through SendWriter ends here too, with false.
    if (numBytes <= 0 || bytes == nullptr)
    {
        if (LogFilter::get_logError())
            Debug::LogError("Local connection to the server: nothing to send");
        return false;
    }
    return NetworkServer::InvokeBytes(*this, bytes, numBytes, channelId);
}

bool ZLocalConnectionToServer::SendWriter(const NetworkWriter& writer, int channelId)
{
    // The written count, not the array's length (which would turn negative past 32 KiB).
    const ByteArraySegment segment = writer.AsArraySegment();
    return SendBytes(segment.array->data() + segment.offset, static_cast<int>(segment.count), channelId);
}

void ZLocalConnectionToServer::GetStatsOut(int& numMsgs, int& numBufferedMsgs, int& numBytes,
                                           int& lastBufferedPerSecond)
{
    NoStats(numMsgs, numBufferedMsgs, numBytes, lastBufferedPerSecond);
}

void ZLocalConnectionToServer::GetStatsIn(int& numMsgs, int& numBytes)
{
    // Zero for the same reason as the outgoing figures: this end counts nothing.
    numMsgs = numBytes = 0;
}
} // namespace OrvaneEngine::Networking
