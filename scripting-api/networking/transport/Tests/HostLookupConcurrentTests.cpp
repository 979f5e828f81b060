// The client's name lookup completing on its own thread while the client updates and shuts
// down: the address is read only after the state says it is there, and a client that shuts
// down first leaves the thread a record nobody reads. Run under the thread sanitizer too.
#include "Runtime/Testing/HangGuard.h"
#include "scripting-api/networking/NetworkingRegistration.h"
#include "scripting-api/networking/transport/HostLookup.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/Testing/FakeTransport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace HostLookupConcurrentTests
{
namespace
{
using OrvaneEngine::Networking::HostLookup;
using OrvaneEngine::Networking::HostLookupRecord;
using OrvaneEngine::Networking::NetworkClient;
using OrvaneEngine::Networking::Testing::FakeTransportScope;

std::vector<std::thread> s_Threads;
std::atomic<bool> s_Go{false};

// A lookup that answers from a thread of its own as soon as the test lets it go.
void ThreadedLookup(const std::shared_ptr<HostLookupRecord>& record)
{
    s_Threads.emplace_back(
        [record]
        {
            while (!s_Go.load(std::memory_order_acquire))
                std::this_thread::yield();
            record->Resolve("10.0.0." + std::to_string(record->requestedHost.size()));
        });
}

TEST(HostLookupConcurrent, ALookupCompletesWhileTheClientUpdatesOrShutsDown)
{
    ResetNetworkingForTests();
    FakeTransportScope fake;
    HostLookup::SetLookupForTests(&ThreadedLookup);
    int resolved = 0;
    for (int round = 0; round < 200; ++round)
    {
        s_Go.store(false);
        auto client = std::make_unique<NetworkClient>();
        client->Connect("host.example", 7777);
        ASSERT_EQ(client->get_connectState(), NetworkClient::Resolving);
        s_Go.store(true, std::memory_order_release);
        if (round % 2 == 0)
        {
            // Update until the answer is in: the address it reads is whole.
            while (client->get_connectState() == NetworkClient::Resolving)
                client->Update();
            EXPECT_EQ(client->get_serverIp(), "10.0.0.12");
            ++resolved;
        }
        else
            client->Update();
        client->Shutdown();
        client.reset();
        for (std::thread& t : s_Threads)
            t.join();
        s_Threads.clear();
    }
    EXPECT_EQ(resolved, 100);
    ResetNetworkingForTests();
}
TEST(HostLookupConcurrent, TheSystemLookupResolvesLocalhostOnItsOwnThread)
{
    ResetNetworkingForTests();
    const std::shared_ptr<HostLookupRecord> record = HostLookup::Start("localhost");
    ASSERT_TRUE(HangGuard::StepUntil([&] { return record->state.load(std::memory_order_acquire) != 0; },
                                     [] { std::this_thread::yield(); }));
    ASSERT_EQ(record->state.load(std::memory_order_acquire), HostLookupRecord::kResolved);
    EXPECT_EQ(record->address, "127.0.0.1");
}
} // namespace
} // namespace HostLookupConcurrentTests
