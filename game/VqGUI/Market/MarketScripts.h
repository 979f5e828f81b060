// The script classes of the market dialog: the dialog and its panel, the booth pages, the item
// and favourites cells.
#pragma once

struct MonoImage;

namespace GameLogic::Market
{
inline constexpr const char* kMarketNamespace = "GameLogic.Market";

// Registers every class of the market, once.
void RegisterMarketGuiClasses(MonoImage* image);
} // namespace GameLogic::Market
