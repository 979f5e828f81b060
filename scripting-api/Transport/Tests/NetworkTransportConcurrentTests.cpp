// The scripts' statistics calls from a thread of the script's own while the reactor runs on its
// thread and traffic flows both ways: the reactor keeps writing the round-trip, loss, rate and
// clock-offset figures the calls read, so each read must be a shared one (the sanitizer pass
// runs this test).
#include "Runtime/Networking/NetLibraryManager.h"
#include "Runtime/Networking/QosType.h"
#include "Runtime/Networking/ZarnetConfig.h"
#include "Runtime/Networking/ZarnetManager.h"
#include "Runtime/Testing/HangGuard.h"
#include "scripting-api/Transport/ConnectionConfig.h"
#include "scripting-api/Transport/NetworkTransport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace NetworkTransportConcurrentTests
{
using OrvaneEngine::Networking::ConnectionConfig;
using OrvaneEngine::Networking::HostTopology;
using OrvaneEngine::Networking::NetworkTransport;

struct Side
{
    int host = -1;
    int connection = 0;
};

// Every per-connection statistic once; true when the connection has a round-trip sample (the
// remote delay answers without error) and a ping interval with packets sent and received.
bool ReadEveryStatistic(const Side& side)
{
    uint8_t error = 0;
    NetworkTransport::GetCurrentRtt(side.host, side.connection, error);
    NetworkTransport::GetNetworkLostPacketNum(side.host, side.connection, error);
    const int sent = NetworkTransport::GetPacketSentRate(side.host, side.connection, error);
    const int received = NetworkTransport::GetPacketReceivedRate(side.host, side.connection, error);
    NetworkTransport::GetRemotePacketReceivedRate(side.host, side.connection, error);
    error = 0;
    NetworkTransport::GetRemoteDelayTimeMS(side.host, side.connection, NetworkTransport::GetNetworkTimestamp(),
                                           error);
    return error == 0 && sent > 0 && received > 0;
}

TEST(NetworkTransportConcurrent, EveryStatisticReadsFromAScriptThreadWhileTheReactorThreadWritesIt)
{
    ZarnetManager::Cleanup();
    ZarnetGlobalProfile profile;
    profile.ReactorModel = Zarnet::kReactorSelect; // the reactor on its own thread
    ZarnetManager::InitializeClass(&profile);
    ConnectionConfig config;
    config.AddChannel(Zarnet::kQosUnreliable);
    // Pings, which carry the round-trip sample and end each rate interval, come often; a loaded
    // sanitizer machine must not time the connection out.
    config.PingTimeout = 20;
    config.DisconnectTimeout = 60000;
    const HostTopology topology(&config, 2);
    Side a{NetworkTransport::AddHost(&topology, 0, "127.0.0.1"), 0};
    Side b{NetworkTransport::AddHost(&topology, 0, "127.0.0.1"), 0};
    ASSERT_GE(a.host, 0);
    ASSERT_GE(b.host, 0);
    const int portB = ZarnetManager::GetIfExists()->GetHostForTests(b.host)->GetHost()->GetPort();
    uint8_t error = 0;
    a.connection = NetworkTransport::Connect(a.host, "127.0.0.1", portB, 0, error);
    ASSERT_EQ(error, 0);
    ASSERT_GT(a.connection, 0);

    // The script's frame: the manager's update, then every event of both hosts.
    std::vector<uint8_t> buffer(256);
    const auto frame = [&]
    {
        ZarnetManager::GetIfExists()->Update();
        for (;;)
        {
            int host = -1, connection = 0, channel = 0, received = 0;
            uint8_t got = 0;
            const int kind =
                NetworkTransport::Receive(host, connection, channel, buffer.data(), 256, received, got);
            if (kind == 3)
                break;
            if (kind == 1 && host == b.host)
                b.connection = connection;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    ASSERT_TRUE(HangGuard::StepUntil([&] { return b.connection > 0; }, frame));

    std::atomic<bool> readerDone{false};
    std::atomic<bool> giveUp{false};
    // The reader takes copies of both sides: the frames write the script's own.
    std::thread reader(
        [a, b, &readerDone, &giveUp]
        {
            // Until both connections have figures the reactor wrote after this thread began,
            // then one more round, so that every call has read over the reactor's writes.
            bool sampled = false;
            while (!sampled && !giveUp.load())
            {
                const bool sampledA = ReadEveryStatistic(a);
                const bool sampledB = ReadEveryStatistic(b);
                NetworkTransport::GetNetIOTimeuS();
                NetworkTransport::GetCurrentIncomingMessageAmount();
                NetworkTransport::GetCurrentOutgoingMessageAmount();
                sampled = sampledA && sampledB;
                std::this_thread::yield();
            }
            ReadEveryStatistic(a);
            ReadEveryStatistic(b);
            readerDone.store(true);
        });
    const std::string message = "traffic";
    const bool finished = HangGuard::StepUntil(
        [&] { return readerDone.load(); },
        [&]
        {
            uint8_t sendError = 0;
            // A full send queue (error 4) under load only skips this frame's message.
            NetworkTransport::Send(a.host, a.connection, 0, reinterpret_cast<const uint8_t*>(message.data()),
                                   static_cast<int>(message.size()), sendError);
            NetworkTransport::Send(b.host, b.connection, 0, reinterpret_cast<const uint8_t*>(message.data()),
                                   static_cast<int>(message.size()), sendError);
            frame();
        });
    giveUp.store(true);
    reader.join();
    EXPECT_TRUE(finished) << "no round-trip sample and rates on both connections within the hang guard";
    NetworkTransport::Shutdown();
}
} // namespace NetworkTransportConcurrentTests
