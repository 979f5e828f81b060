// Bytes from a game or application server as the connection's frame reader takes them: through
// a local socket into the input ring, in pieces whose sizes the input chooses.
#include "game/Network/NetFrameReader.h"
#include "game/Network/NetLog.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 8192)
        return 0;
    Network::SetNetLogSink([](Network::NetLogLevel, const std::string&) {});
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
        return 0;
    ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL, 0) | O_NONBLOCK);
    SPacket::SocketInstance socket;
    socket.Attach(ends[0]);
    SPacket::SocketInstance::SocketInputStream in(&socket, 16, 2048);
    Network::NetFrameReader reader;
    uint8_t state = data[0];
    const auto decipher = [&state](uint8_t* bytes, int length)
    {
        for (int i = 0; i < length; ++i)
            bytes[i] ^= state++;
    };
    size_t piece = 1 + data[0] % 37;
    size_t at = 1;
    bool lost = false;
    while (!lost && at < size)
    {
        const size_t count = std::min(piece, size - at);
        if (::send(ends[1], data + at, count, MSG_NOSIGNAL) != static_cast<ssize_t>(count))
            break;
        at += count;
        if (in.Fill() < 0)
            break;
        for (int pass = 0; pass < 3; ++pass)
        {
            const auto result = reader.ReadFrames(
                in, decipher,
                [](int16_t, uint8_t* body, int capacity, int length)
                {
                    if (length > 0 && length <= capacity)
                        body[length - 1] ^= 1;
                },
                nullptr);
            if (result == Network::NetFrameReader::Result::LostConnection)
                lost = true;
            if (result != Network::NetFrameReader::Result::BudgetSpent)
                break;
        }
    }
    ::close(ends[1]);
    return 0;
}
