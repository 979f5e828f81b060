// The points of the companion application's login: the balance and the size of its last
// change, the points mall's goods in arrival order (one record per item id) with the number
// of mall pages, and the consignees (delivery addresses and game accounts) by id. Filled by
// the points messages, emptied at sign-out.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace NetMsg
{
inline namespace Behaviours
{
class IntegralShopItem;
class IntegralConsigneeReal;
class IntegralConsigneeVirtual;
} // namespace Behaviours
} // namespace NetMsg

namespace AppLogic::MainScene::Integral
{
struct ScoreMallShopItemData
{
    int64_t itemId = 0;
    int32_t itemType = 0;
    int32_t price = 0;
    int32_t stock = 0;
};

struct ConsigneeRealData
{
    std::string name;
    std::string phone;
    std::string address;
    int64_t consigneeId = 0;
};

struct ConsigneeVirtualData
{
    std::string account;
    int64_t consigneeId = 0;
    int32_t gameType = 0;
    int32_t regionId = 0;
    int32_t serverId = 0;
};

class IntegralData
{
public:
    IntegralData() = default;

    int64_t TotalPoints() const { return m_TotalPoints; }
    int64_t LastChange() const { return m_LastChange; }
    void SetTotal(int64_t total) { m_TotalPoints = total; }
    // A change as the server reports it: its size (kept as a magnitude) and the new balance.
    void ApplyChange(int64_t change, int64_t total);

    int32_t TotalPage() const { return m_TotalPage; }
    void SetTotalPage(int32_t pages) { m_TotalPage = pages; }
    const std::vector<ScoreMallShopItemData>& ShopItems() const { return m_ShopItems; }
    const std::map<int64_t, ConsigneeRealData>& RealConsignees() const { return m_RealConsignees; }
    const std::map<int64_t, ConsigneeVirtualData>& VirtualConsignees() const { return m_VirtualConsignees; }

    // Replaces the record of the same item id where it stands, else appends it.
    void UpdateScoreMallShopItem(const NetMsg::IntegralShopItem& item);
    // Stored under its id, replacing an earlier record of that id.
    void UpdateConsigneeRealItem(const NetMsg::IntegralConsigneeReal& consignee);
    void UpdateConsigneeVirtualItem(const NetMsg::IntegralConsigneeVirtual& consignee);

    // A sign-out: goods, consignees, balance and last change go; the page count stays.
    void ClearAll();

private:
    int64_t m_TotalPoints = 0;
    int64_t m_LastChange = 0;
    int32_t m_TotalPage = 0;
    std::vector<ScoreMallShopItemData> m_ShopItems;
    std::map<int64_t, ConsigneeRealData> m_RealConsignees;
    std::map<int64_t, ConsigneeVirtualData> m_VirtualConsignees;
};
} // namespace AppLogic::MainScene::Integral
