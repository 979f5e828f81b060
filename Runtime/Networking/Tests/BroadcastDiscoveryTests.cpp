/*
 * Checks discovery through NetLibraryManager: a host advertises itself by broadcast, another finds
 * it, and bad parameters are refused. Both tests use the main-thread reactor model and a test
 * clock, so passes happen where the test calls Update and time moves where it says. The discovery
 * run works inside a private network namespace, because it needs a network interface with
 * broadcast and a fixed port.
 */
#include "Runtime/Network/Testing/NetNamespace.h"
#include "Runtime/Networking/NetLibraryManager.h"
#include "Runtime/Networking/Tests/TransportTestClock.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace BroadcastDiscoveryTests
{
namespace
{
using namespace Zarnet;

constexpr uint16_t kBroadcastPort = 47777;

ZarnetHostTopology OneConnection()
{
    ZarnetHostTopology t;
    t.MaxDefaultConnections = 1;
    t.DefaultConfig.AddChannel(kQosReliable);
    return t;
}

// In the private namespace: a host advertises itself; another on the broadcast port finds it.
std::string FindEachOther()
{
    TransportTestClock::Scope clock;
    ZarnetGlobalProfile profile;
    // This model starts no thread, so the reactor's passes run inside manager.Update.
    profile.ReactorModel = kReactorMainThread;
    NetLibraryManager manager(profile);
    // Port 0 lets the system choose; the port is read back below to compare with the one found.
    // The finder must sit on the broadcast port itself, or the packets would not reach it.
    const int advertiser = manager.AddHost(OneConnection(), "0.0.0.0", 0);
    const int finder = manager.AddHost(OneConnection(), "0.0.0.0", kBroadcastPort);
    if (advertiser < 0 || finder < 0)
        return "hosts not made";
    // The key, version and subversion must equal those given to StartBroadcastDiscovery, or the
    // finder would refuse the packet.
    manager.GetHostForTests(finder)->SetBroadcastCredentials(5, 1, 2);
    const std::string payload = "find me";
    uint8_t error = 0;
    if (!manager.StartBroadcastDiscovery(advertiser, kBroadcastPort, 5, 1, 2,
                                         reinterpret_cast<const uint8_t*>(payload.data()),
                                         static_cast<uint32_t>(payload.size()), 100, error))
        return "discovery refused: " + std::to_string(error);
    // Discovery already runs, so this start must fail and leave the first one going; the loop
    // below depends on it.
    if (manager.StartBroadcastDiscovery(advertiser, kBroadcastPort, 5, 1, 2, nullptr, 0, 100, error) ||
        error != kErrorWrongOperation)
        return "a second start was not refused";
    const uint16_t advertisedPort = manager.GetHostForTests(advertiser)->GetHost()->GetPort();
    // The wait ends when the broadcast arrives; the frame count is only a hang guard (a minute of
    // half-millisecond naps), far above the few frames loopback takes even on a loaded machine.
    for (int frame = 0; frame < 120000; ++frame)
    {
        // The resend interval is measured on the test clock, which moves 10 ms a frame, while the
        // nap below gives the datagram real time to arrive.
        TransportTestClock::s_NowMs += 10;
        manager.Update();
        uint16_t connection = 0, received = 0;
        uint8_t channel = 0;
        std::vector<uint8_t> buffer(100);
        if (manager.PopDataFromHost(finder, connection, channel, buffer.data(), 100, received, error) != kEventBroadcast)
        {
            usleep(500);
            continue;
        }
        std::string address;
        int port = 0;
        VirtualUserHost& host = *manager.GetHostForTests(finder);
        if (!host.GetBroadcastConnectionInfo(address, port, error) || port != advertisedPort)
            return "found at port " + std::to_string(port) + ", advertised " + std::to_string(advertisedPort);
        uint16_t got = 0;
        if (!host.GetBroadcastConnectionMessage(buffer.data(), 100, got, error) ||
            std::string(buffer.begin(), buffer.begin() + got) != payload)
            return "wrong payload";
        manager.StopBroadcastDiscovery();
        // A stop is only a request until a reactor pass confirms it, so this Update must come
        // before the check that discovery has ended.
        manager.Update();
        if (manager.IsBroadcastDiscoveryRunning())
            return "still running after a stop and a pass";
        return "";
    }
    return "no broadcast arrived";
}
} // namespace

TEST(ZarnetBroadcastDiscovery, HostsFindEachOtherInAPrivateNetwork)
{
    // The veth pair gives the namespace an interface other than loopback. One end has a carrier
    // only while its peer is up, so both are brought up.
    const NetNamespace::Outcome outcome =
        NetNamespace::Run({"link add v1 type veth peer name v1p", "addr add 10.1.0.1/24 dev v1", "link set v1 up",
                           "link set v1p up"},
                          &FindEachOther);
    if (outcome.skipped)
        GTEST_SKIP() << outcome.reason;
    EXPECT_EQ(outcome.failure, "");
}

TEST(ZarnetBroadcastDiscovery, ParameterChecks)
{
    TransportTestClock::Scope clock;
    ZarnetGlobalProfile profile;
    profile.ReactorModel = kReactorMainThread;
    NetLibraryManager manager(profile);
    const int host = manager.AddHost(OneConnection(), "127.0.0.1", 0);
    ASSERT_EQ(host, 0);
    // 1952 bytes: with a 49-byte head that makes 2001, one more than 2000.
    std::vector<uint8_t> large(2000 - 49 + 1, 0);
    struct Case
    {
        int port;
        int64_t key;
        uint32_t size;
        uint8_t error;
        const char* log;
    };
    // One thing is wrong in each row: the port at either end of its range, a negative key, then
    // the size. The expected log text shows which check refused.
    const Case cases[] = {
        {0, 1, 0, kErrorWrongOperation, "check parameters"},
        {65535, 1, 0, kErrorWrongOperation, "check parameters"},
        {4000, -1, 0, kErrorWrongOperation, "check parameters"},
        {4000, 1, static_cast<uint32_t>(large.size()), kErrorMessageToLong, "Broadcast message is too long"},
    };
    for (const Case& c : cases)
    {
        CapturedLog log;
        uint8_t error = 0;
        EXPECT_FALSE(manager.StartBroadcastDiscovery(host, c.port, c.key, 1, 1, large.data(), c.size, 100, error));
        // Without broadcast addresses (a machine with loopback only) the size is never reached.
        if (c.error == kErrorMessageToLong && log.Contains("doesn't have broadcast addreses"))
            continue;
        EXPECT_EQ(error, c.error) << c.log;
        EXPECT_TRUE(log.Contains(c.log)) << log.Text();
    }
    CapturedLog log;
    // Nothing was started, since the starts above were refused; a stop must then log and leave
    // discovery not running.
    manager.StopBroadcastDiscovery();
    EXPECT_TRUE(log.Contains("Broadcasting socket doesn't exist"));
    EXPECT_FALSE(manager.IsBroadcastDiscoveryRunning());
}
} // namespace BroadcastDiscoveryTests
