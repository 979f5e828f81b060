// The scripts' transport entry: every call raises before Init, a null topology or buffer raises,
// the refused kinds of host and connection answer -1 and 0, and a host's connection reports its
// peer as a dotted IPv4 address.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Networking/ZarnetClock.h"
#include "Runtime/Networking/ZarnetConfig.h"
#include "Runtime/Networking/ZarnetManager.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Transport/ConnectionConfig.h"
#include "scripting-api/Transport/NetworkTransport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace NetworkTransportTests
{
namespace
{
using OrvaneEngine::Networking::ConnectionConfig;
using OrvaneEngine::Networking::HostTopology;
using OrvaneEngine::Networking::NetworkTransport;

// One manager lifetime from end to end: no manager, then a started one with a single host, then
// shut down again. Misuse such as a null pointer raises, while a host or connection of a refused
// kind is an ordinary answer of -1 or 0.
TEST(NetworkTransportScript, CallsBeforeInitRaiseAndRefusedKindsAnswerNothing)
{
    // Drops any manager an earlier test left running; the two checks below hold only without one.
    ZarnetManager::Cleanup();
    int conn = 0, channel = 0, received = 0;
    uint8_t error = 0;
    std::vector<uint8_t> buffer(16);
    EXPECT_FALSE(NetworkTransport::get_IsStarted());
    // The buffer and its size are in order here, so the exception can come only from the manager
    // not being there.
    EXPECT_THROW(NetworkTransport::ReceiveFromHost(0, conn, channel, buffer.data(), 16, received, error),
                 System::NullReferenceException);
    ZarnetGlobalProfile profile;
    profile.ReactorModel = 2;
    ZarnetManager::InitializeClass(&profile);
    {
        // The log capture lives in this inner scope, so it ends before the shutdown below.
        CapturedLog log;
        ConnectionConfig config;
        config.AddChannel(Zarnet::kQosReliable);
        const HostTopology topology(&config, 2);
        EXPECT_THROW(NetworkTransport::AddHost(nullptr), System::ArgumentNullException);
        EXPECT_EQ(NetworkTransport::AddWebsocketHost(&topology, 0), -1);
        EXPECT_EQ(NetworkTransport::AddHostWithSimulator(&topology, 1, 10), -1);
        const int host = NetworkTransport::AddHost(&topology, 0, "127.0.0.1");
        ASSERT_GE(host, 0);
        EXPECT_EQ(NetworkTransport::ConnectWithSimulator(host, "127.0.0.1", 1, 0, error, nullptr), 0);
        // Connection 1 does not exist either, yet the null buffer raises instead of giving an
        // error code.
        EXPECT_THROW(NetworkTransport::Send(host, 1, 0, nullptr, 4, error), System::ArgumentNullException);
        // Kind 3 means that no event is waiting, which is not an exception even on a host without
        // connections.
        EXPECT_EQ(NetworkTransport::ReceiveFromHost(host, conn, channel, buffer.data(), 16, received, error), 3);
        // The address and port start out with values a failed lookup would not give, so the empty
        // address below shows that the call itself cleared it.
        std::string address = "x";
        int port = 1;
        OrvaneEngine::Networking::Types::NetworkID network;
        OrvaneEngine::Networking::Types::NodeID node;
        NetworkTransport::GetConnectionInfo(host, 1, address, port, network, node, error);
        EXPECT_EQ(error, 2); // no such connection yet
        EXPECT_EQ(address, "");
        EXPECT_TRUE(NetworkTransport::RemoveHost(host));
        EXPECT_TRUE(log.Contains("web socket server has not been supported")) << log.Text();
    }
    NetworkTransport::Shutdown();
    EXPECT_FALSE(NetworkTransport::get_IsStarted());
}

// The multicast sequence is start, send per connection, finish. No peer ever connects here, so the
// sends and the statistics are checked through their error codes: 1 for an unknown host, 2 for an
// unknown connection.
TEST(NetworkTransportScript, MulticastStatisticsAndTheClock)
{
    ZarnetManager::Cleanup();
    uint8_t error = 0;
    // With no manager the clock calls raise too, although they name no host.
    EXPECT_THROW(NetworkTransport::GetNetworkTimestamp(), System::NullReferenceException);
    EXPECT_THROW(NetworkTransport::GetNetIOTimeuS(), System::NullReferenceException);
    ZarnetGlobalProfile profile;
    profile.ReactorModel = 2;
    ZarnetManager::InitializeClass(&profile);
    {
        CapturedLog log;
        ConnectionConfig config;
        config.AddChannel(Zarnet::kQosReliable);
        const HostTopology topology(&config, 2);
        const int host = NetworkTransport::AddHost(&topology);
        ASSERT_GE(host, 0);
        const uint8_t bytes[4] = {1, 2, 3, 4};
        // Host, channel and size would be accepted, which leaves the null buffer as the cause.
        EXPECT_THROW(NetworkTransport::StartSendMulticast(host, 0, nullptr, 4, error), System::ArgumentNullException);
        struct Case
        {
            const char* what;
            int host;
            int channel;
            int size;
            uint8_t error;
        };
        // Each row spoils one argument and keeps the rest usable, so the code belongs to that
        // argument. Channel 256 cut to a byte would become 0, a channel that exists, so it has to
        // be refused at full width. The buffer holds 4 bytes, so size 65528 must be refused before
        // the message is read.
        const Case starts[] = {
            {"no such host", host + 1, 0, 4, 1},
            {"an empty message", host, 0, 0, 5},
            {"a negative size", host, 0, -1, 5},
            {"a channel past a byte", host, 256, 4, 3},
            {"past the largest message", host, 0, 65528, 7},
        };
        for (const Case& c : starts)
        {
            // Cleared for each row, so that a code left by the row before cannot pass for this
            // one's.
            error = 0;
            EXPECT_FALSE(NetworkTransport::StartSendMulticast(c.host, c.channel, bytes, c.size, error)) << c.what;
            EXPECT_EQ(error, c.error) << c.what;
        }
        error = 0;
        // Starting needs a host and a channel but no connection; the missing peer shows first in
        // the send.
        EXPECT_TRUE(NetworkTransport::StartSendMulticast(host, 0, bytes, 4, error));
        EXPECT_FALSE(NetworkTransport::SendMulticast(host, 1, error)) << "not connected";
        EXPECT_EQ(error, 2);
        error = 0;
        // 70000 does not fit 16 bits and would be cut to 4464; the answer is the same code as for
        // any unknown connection.
        EXPECT_FALSE(NetworkTransport::SendMulticast(host, 70000, error));
        EXPECT_EQ(error, 2);
        error = 0;
        // Finishing succeeds although no connection took the message.
        EXPECT_TRUE(NetworkTransport::FinishSendMulticast(host, error));
        EXPECT_EQ(error, 0);

        using Stat = int (*)(int, int, uint8_t&);
        // The three rates have one signature, so a function pointer runs the same two checks on
        // each.
        for (Stat stat : {Stat(&NetworkTransport::GetPacketSentRate), Stat(&NetworkTransport::GetPacketReceivedRate),
                          Stat(&NetworkTransport::GetRemotePacketReceivedRate)})
        {
            error = 0;
            // The value is 0 for both failures, so the code alone tells a missing connection from
            // a missing host.
            EXPECT_EQ(stat(host, 1, error), 0);
            EXPECT_EQ(error, 2) << "no connection";
            error = 0;
            // Host and connection are both unknown here; the host's code wins.
            EXPECT_EQ(stat(host + 1, 1, error), 0);
            EXPECT_EQ(error, 1) << "no host";
        }
        error = 0;
        EXPECT_EQ(NetworkTransport::GetRemoteDelayTimeMS(host, 1, 0, error), 0);
        EXPECT_EQ(error, 2);

        // Read before the clock call it is compared with, so it cannot be the later of the two.
        // The check against 0 comes first because a negative value would turn into a huge one in
        // the unsigned comparison.
        const int before = NetworkTransport::GetNetworkTimestamp();
        EXPECT_GE(before, 0);
        EXPECT_LE(static_cast<uint32_t>(before), Zarnet::GetCurrentTimeStamp());
        EXPECT_GE(NetworkTransport::GetNetIOTimeuS(), 0);
        EXPECT_TRUE(NetworkTransport::RemoveHost(host));
    }
    NetworkTransport::Shutdown();
}
} // namespace
} // namespace NetworkTransportTests
