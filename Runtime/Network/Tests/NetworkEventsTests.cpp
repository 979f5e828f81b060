/*
 * Sends network events to a scene of game objects and reads from the shared journal who heard
 * them: each active object once, a deactivated one not at all.
 */
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Network/NetworkEvents.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace NetworkEventsTests
{
namespace
{
using namespace ObjectModelTesting;
using NetworkEventsTest = ObjectModelTest;

TEST_F(NetworkEventsTest, EveryActiveGameObjectHearsTheEventOnce)
{
    Orvane::GameObject& first = CreateGameObject("first", "CatchAllComponent", nullptr);
    Orvane::GameObject& second = CreateGameObject("second", "CatchAllComponent", nullptr);
    Orvane::GameObject& inactive = CreateGameObject("inactive", "CatchAllComponent", nullptr);
    inactive.Deactivate(Orvane::kNormalDeactivate);
    (void)first;
    (void)second;
    // Drops whatever creating and deactivating the objects may have journaled.
    Journal().clear();
    SendToAllNetworkViews(kPlayerConnected, 3);
    std::vector<std::string> seen = Journal();
    // Sorted because the order of delivery is not part of the rule.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen,
              (std::vector<std::string>{"catchall first OnPlayerConnected", "catchall second OnPlayerConnected"}));

    // Cleared again, so the 2 counts the second event alone.
    Journal().clear();
    SendToAllNetworkViews(kDisconnectedFromServer);
    EXPECT_EQ(Journal().size(), 2u);
}
} // namespace
} // namespace NetworkEventsTests
