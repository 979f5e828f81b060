#include "game/GameLogic/ItemContainer.h"

#include "game/GameLogic/Item.h"

#include <algorithm>

namespace GameLogic
{
std::array<uint32_t, 3> ItemContainer::topQualityPetIds = {};

namespace
{
// The capacity each type has after a reset; types not listed keep theirs.
int32_t ResetCapacity(int type, int32_t current)
{
    switch (type)
    {
    case ItemContainer::Package:
        return 40;
    case ItemContainer::PetPackage:
        return 12;
    case ItemContainer::EggPackage:
    case ItemContainer::TvrBrood:
        return 6;
    case ItemContainer::Storage:
        return 100;
    case ItemContainer::TvrStorage:
        return 20;
    default:
        return current;
    }
}

bool IsAnyCommonMonster(const Item& item)
{
    return item.IsMonsterCommonType() || item.IsGodMonsterCommonType();
}

// Higher quality first, then the higher type id.
bool BetterPet(const Item& a, const Item& b)
{
    if (a.QualityLev != b.QualityLev)
        return a.QualityLev > b.QualityLev;
    return a.TypeId() > b.TypeId();
}
} // namespace

void ItemContainer::Reset()
{
    m_Items.clear();
    ContainerSize = ResetCapacity(m_Type, ContainerSize);
}

std::shared_ptr<Item> ItemContainer::GetItemByIndex(int32_t index) const
{
    if (index < 0 || index >= GetItemAmount())
        return nullptr;
    return m_Items[static_cast<size_t>(index)];
}

std::shared_ptr<Item> ItemContainer::GetItemById(uint32_t id) const
{
    if (id == 0)
        return nullptr;
    for (const auto& item : m_Items)
        if (item->Id() == id)
            return item;
    return nullptr;
}

bool ItemContainer::AddItem(const std::shared_ptr<Item>& item)
{
    if (!item || GetItemById(item->Id()))
        return false;
    m_Items.push_back(item);
    return true;
}

bool ItemContainer::DelItemById(uint32_t id)
{
    if (id == 0)
        return false;
    const auto found =
        std::find_if(m_Items.begin(), m_Items.end(), [id](const auto& item) { return item->Id() == id; });
    if (found == m_Items.end())
        return false;
    m_Items.erase(found);
    return true;
}

bool ItemContainer::DelItemByIndex(int32_t index)
{
    if (index < 0 || index >= GetItemAmount())
        return false;
    m_Items.erase(m_Items.begin() + index);
    return true;
}

void ItemContainer::Sort()
{
    topQualityPetIds = {};
    if (m_Type != PetPackage || m_Items.size() < 2)
        return;
    std::stable_sort(m_Items.begin(), m_Items.end(), [](const auto& a, const auto& b) { return BetterPet(*a, *b); });
    size_t taken = 0;
    for (const auto& item : m_Items)
    {
        if (item->IsSystemPresent())
            continue;
        if (!IsAnyCommonMonster(*item) && item->QualityLev / 100 > 0)
            topQualityPetIds[taken++] = item->Id();
        if (taken == topQualityPetIds.size())
            break;
    }
    std::stable_sort(m_Items.begin(), m_Items.end(),
                     [](const auto& a, const auto& b)
                     {
                         if (a->GetIsSouldMainPet() != b->GetIsSouldMainPet())
                             return a->GetIsSouldMainPet();
                         if (a->IsChildren() != b->IsChildren())
                             return a->IsChildren();
                         return BetterPet(*a, *b);
                     });
}

void ItemContainer::SortItem()
{
    if (m_Items.size() < 2)
        return;
    const auto byType = [](const auto& a, const auto& b) { return a->TypeId() < b->TypeId(); };
    std::stable_sort(m_Items.begin(), m_Items.end(), byType);
    // The group of each item, in the order the groups are shown; 4 is the rest.
    const auto group = [](const Item& item)
    {
        if (item.IsExpCrystal())
            return 0;
        if (item.IsExpBall())
            return 1;
        if (item.IsFlower())
            return 2;
        if (item.GetSort() == 13)
            return 3;
        return 4;
    };
    std::stable_sort(m_Items.begin(), m_Items.end(),
                     [&group](const auto& a, const auto& b) { return group(*a) < group(*b); });
}

bool ItemContainer::IsTopQualityPet(const Item* item) const
{
    if (item == nullptr || IsAnyCommonMonster(*item))
        return false;
    for (uint32_t id : topQualityPetIds)
        if (id != 0 && id == item->Id())
            return true;
    for (uint32_t id : topQualityPetIds)
    {
        if (id == 0)
            continue;
        if (const auto top = GetItemById(id); top && top->QualityLev < item->QualityLev)
            return true;
    }
    return false;
}

bool EquipItems::SetEquipment(uint32_t slot, const std::shared_ptr<Item>& item)
{
    if (slot < 1 || slot > kSlotCount)
        return false;
    m_Slots[slot - 1] = item;
    return true;
}

std::shared_ptr<Item> EquipItems::GetEquipment(uint32_t slot) const
{
    if (slot < 1 || slot > kSlotCount)
        return nullptr;
    return m_Slots[slot - 1];
}

std::shared_ptr<Item> EquipItems::GetItemByIndex(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(kSlotCount))
        return nullptr;
    return m_Slots[static_cast<size_t>(index)];
}

void EquipItems::Reset()
{
    m_Slots = {};
}
} // namespace GameLogic
