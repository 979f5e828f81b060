// The market's session data holder. The market windows keep their state themselves, so it holds
// nothing yet; the session creates and resets it with the other game data.
#pragma once

namespace GameLogic::Market
{
class MarketData
{
};
} // namespace GameLogic::Market
