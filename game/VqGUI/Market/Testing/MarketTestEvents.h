#pragma once
// The game server's booth records as the message handlers broadcast them, for tests whose unit
// cannot hold the event bus's header beside the engine's.
#include <cstdint>
#include <string>

namespace MarketTesting
{
// The booth-name record: booth number (0: none) and the owner's name (sent in GB).
void BroadcastBoothName(uint32_t number, const std::string& owner);
// One item record of a booth: its money price, or its emoney price when inEmoney.
void BroadcastBoothItem(uint32_t booth, uint32_t itemId, uint32_t price, bool inEmoney);
} // namespace MarketTesting
