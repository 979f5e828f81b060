#include "game/AppLogic/MainScene/Integral/IntegralData.h"

#include "GameMessages.h"
#include "game/Global/LogModule.h"

#include <algorithm>
#include <limits>

namespace AppLogic::MainScene::Integral
{
void IntegralData::ApplyChange(int64_t change, int64_t total)
{
    // The smallest value has no magnitude of its own type; it stays the largest one.
    m_LastChange = change == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max()
                   : change < 0                                  ? -change
                                                                 : change;
    m_TotalPoints = total;
}

void IntegralData::UpdateScoreMallShopItem(const NetMsg::IntegralShopItem& item)
{
    const ScoreMallShopItemData record{item.idItem, item.type, item.integral, item.remainCount};
    const auto held = std::find_if(m_ShopItems.begin(), m_ShopItems.end(),
                                   [&](const ScoreMallShopItemData& r) { return r.itemId == record.itemId; });
    if (held != m_ShopItems.end())
        *held = record;
    else
        m_ShopItems.push_back(record);
}

void IntegralData::UpdateConsigneeRealItem(const NetMsg::IntegralConsigneeReal& consignee)
{
    m_RealConsignees[consignee.id] =
        ConsigneeRealData{consignee.name.value_or(std::string()), consignee.phone.value_or(std::string()),
                          consignee.addr.value_or(std::string()), consignee.id};
}

void IntegralData::UpdateConsigneeVirtualItem(const NetMsg::IntegralConsigneeVirtual& consignee)
{
    m_VirtualConsignees[consignee.id] =
        ConsigneeVirtualData{consignee.passport_account.value_or(std::string()), consignee.id, consignee.game_type,
                             consignee.region_id, consignee.server_id};
}

void IntegralData::ClearAll()
{
    m_TotalPoints = 0;
    m_LastChange = 0;
    m_ShopItems.clear();
    m_RealConsignees.clear();
    m_VirtualConsignees.clear();
    LogModule::LogDebug("IntegralData: cleared");
}
} // namespace AppLogic::MainScene::Integral
