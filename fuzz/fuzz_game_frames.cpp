// Bytes from a game or application server as the connection's frame reader takes them: through
// a local socket into the input ring, in pieces whose sizes the input chooses. With the first
// byte's top bit set, each frame then takes the game connection's patched receive path: patch
// rules (a length byte and the text after the first byte) and the game-record handlers.
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/BufAdjustMgr.h"
#include "fuzz/FuzzGameFolders.h"
#include "fuzz/LogicFuzzSandbox.h"
#include "game/Network/NetFrameReader.h"
#include "game/Network/NetLog.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace GameFramesFuzz
{
// The game records' bridge messages and the answers they queue are taken, as the client does.
void DrainFramesFuzzQueues(int game)
{
    std::vector<unsigned char> bridge(static_cast<size_t>(GetReqBufSize()));
    GetReqFromCpp(bridge.data());
    std::vector<unsigned char> sent(static_cast<size_t>(GetSendNetMsgSize(game)));
    GetSendNetBuf(game, sent.data());
}
} // namespace GameFramesFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace GameFramesFuzz;
    QuietGameFolders();
    if (size < 1 || size > 8192)
        return 0;
    const bool patched = (data[0] & 0x80) != 0;
    int game = -1;
    size_t start = 1;
    if (patched)
    {
        game = LogicFuzzGameConnection();
        const size_t ruleLength = size > 1 ? std::min<size_t>(data[1], size - 2) : 0;
        LogicCpp::Singleton<LogicCpp::BufAdjustMgr>::Instance()->ParseInfo(
            std::string(reinterpret_cast<const char*>(data + 2), size > 1 ? ruleLength : 0));
        start = size > 1 ? 2 + ruleLength : size;
    }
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
    size_t at = start;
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
                [game](int16_t id, uint8_t* body, int capacity, int length)
                {
                    if (game >= 0)
                    {
                        HandleNetMsg(game, id, body, static_cast<short>(std::min(capacity, 0x7FFF)),
                                     static_cast<short>(length));
                        DrainFramesFuzzQueues(game);
                        return;
                    }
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
