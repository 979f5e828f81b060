#pragma once
// CountingConnection: a connection that counts what it is handed to send and sends nothing,
// for the benchmarks that measure the senders without a transport under them.
#include "scripting-api/networking/transport/NetworkConnection.h"

#include <cstddef>
#include <cstdint>

namespace OrvaneEngine::Networking::Testing
{
class CountingConnection : public NetworkConnection
{
public:
    bool SendBytes(const uint8_t*, int numBytes, int) override
    {
        bytes += static_cast<size_t>(numBytes);
        ++messages;
        return true;
    }
    // The framed messages (spawns, destroys) come this way: counted too, not refused for want
    // of channels.
    bool SendWriter(const NetworkWriter& writer, int) override
    {
        bytes += writer.AsArraySegment().count;
        ++messages;
        return true;
    }
    size_t bytes = 0;
    size_t messages = 0;
};
} // namespace OrvaneEngine::Networking::Testing
