#include "Runtime/Network/Ping.h"
#include "Runtime/Network/Testing/NetNamespace.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace PingTests
{
namespace
{
struct Measured
{
    int time;
    bool done;
};

// Runs one ping on a thread of its own as the manager's ping thread would, and reads the
// result the script would read once the thread has finished.
Measured PingOnce(const std::string& ip)
{
    Ping* ping = new Ping(ip);
    ping->Retain(); // the thread's reference
    Thread thread;
    thread.Run(&PingImpl, ping);
    thread.WaitForExit(false);
    const Measured result{ping->GetTime(), ping->GetIsDone()};
    ping->Release(); // the script's reference
    return result;
}

bool IcmpSocketsAllowed()
{
    const int descriptor = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (descriptor < 0)
        return false;
    close(descriptor);
    return true;
}

TEST(Ping, WithoutAnIPEndsWithNoTime)
{
    CapturedLog log;
    const Measured result = PingOnce("");
    EXPECT_EQ(result.time, -1);
    EXPECT_TRUE(result.done);
    EXPECT_TRUE(log.Contains("No IP present in PingTime structure.")) << log.Text();
}

TEST(Ping, RefusedIcmpSocketEndsWithNoTime)
{
    if (IcmpSocketsAllowed())
        GTEST_SKIP() << "this namespace allows ICMP datagram sockets; the refusal is shown elsewhere";
    CapturedLog log;
    const Measured result = PingOnce("127.0.0.1");
    EXPECT_EQ(result.time, -1);
    EXPECT_TRUE(result.done);
    EXPECT_TRUE(log.Contains("Ping: Error creating socket")) << log.Text();
}

// The script lets go of its ping at once; the thread, which had not run yet, still holds it
// and frees it when it has finished (the address sanitizer sees a use after free otherwise).
TEST(Ping, ReleasedBeforeItsThreadRanIsFreedByTheThread)
{
    Ping* ping = new Ping("");
    ping->Retain();
    ping->Release(); // the script's reference goes first
    CapturedLog log;
    Thread thread;
    thread.Run(&PingImpl, ping);
    thread.WaitForExit(false);
    EXPECT_TRUE(log.Contains("No IP present in PingTime structure."));
}

void ExpectPrivateRun(const NetNamespace::Outcome& outcome)
{
    if (outcome.skipped)
        GTEST_SKIP() << outcome.reason;
    EXPECT_EQ(outcome.failure, "");
}

TEST(PingNamespace, LoopbackAnswersAndADeadNeighbourTimesOut)
{
    ExpectPrivateRun(NetNamespace::Run(
        {"link add vd type veth peer name vdp", "addr add 10.9.0.1/24 dev vd", "link set vd up", "link set vdp up"},
        []
        {
            const Measured loopback = PingOnce("127.0.0.1");
            if (!loopback.done || loopback.time < 0)
                return "loopback ping: time " + std::to_string(loopback.time);
            // Nobody on the veth's far end answers the neighbour
            // query: the echo never leaves, the receive times out.
            const Measured dead = PingOnce("10.9.0.5");
            if (!dead.done || dead.time != -1)
                return "dead neighbour: time " + std::to_string(dead.time);
            return std::string();
        }));
}
} // namespace
} // namespace PingTests
