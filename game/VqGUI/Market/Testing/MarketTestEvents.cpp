// The booth records of the market tests, broadcast as the game-server message handlers do.
#include "game/VqGUI/Market/Testing/MarketTestEvents.h"

#include "GameMessages.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/MessageName.h"
#include "game/Network/StringEncodingConvert.h"

#include <memory>
#include <string>

namespace MarketTesting
{
// Fills a booth record by hand and broadcasts it on the event bus, so the handlers under test
// receive it as they would a reply from the game server.
void BroadcastBoothName(uint32_t number, const std::string& owner)
{
    auto record = std::make_shared<CppMsg::CppMsgName>();
    record->dwData = number;
    record->usType = 125;
    if (!owner.empty())
    {
        // The name goes out as GB bytes in the first buffer; an empty owner leaves szBufs with no
        // entry at all.
        const std::vector<uint8_t> gb = Network::StringEncodingConvert::ConvertToGb(owner);
        record->szBufs.emplace_back(gb.begin(), gb.end());
    }
    MessageHelper::Broadcast<std::shared_ptr<CppMsg::CppMsgName>>(MessageName::BoothName, record);
}

void BroadcastBoothItem(uint32_t booth, uint32_t itemId, uint32_t price, bool inEmoney)
{
    auto record = std::make_shared<CppMsg::CppMsgItemInfoEx>();
    record->id = itemId;
    record->idOwner = booth;
    record->dwType = 1000;
    record->dwPrice = price;
    // The action tells the currency of dwPrice: 5 for emoney, 4 for money.
    record->ucAction = inEmoney ? 5 : 4;
    MessageHelper::Broadcast<std::shared_ptr<CppMsg::CppMsgItemInfoEx>>(MessageName::ItemInfoExReceived, record);
}
} // namespace MarketTesting
