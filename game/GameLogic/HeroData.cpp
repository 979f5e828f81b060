/*
 * Keeps the hero's items in typed containers, a position map of worn equipment and creature
 * storages keyed by id, and queries the server when a container being opened is empty. Lookup and
 * deletion by id cover the typed containers and the equipment, while creature storages have their
 * own calls. The combat getters add up the worn items on every call, so no cached total has to
 * follow an equipment change. The clock offset takes two steps: a refresh that notes the request
 * time, then a call with the server's answer. Reset empties the containers but keeps them in
 * place.
 */
#include "game/GameLogic/HeroData.h"

#include "GameMessages.h"
#include "game/Base/TimeStamp.h"
#include "game/CppInterface/CppMsgSender.h"
#include "game/GameLogic/Item.h"
#include "game/Global/GameLog.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/ItemMsgs.h"
#include "game/Network/StructMsg/LoginMsgs.h"
#include "game/Network/StructMsg/TavrelMsgs.h"

#include <algorithm>
#include <climits>
#include <string>
#include <utility>

namespace GameLogic
{
namespace
{
// The hero's containers and the capacity each opens with. The task and material packages are
// sized like the main package.
constexpr std::pair<int, int32_t> kHeroContainers[] = {
    {ItemContainer::Package, 40},     {ItemContainer::PetPackage, 12},      {ItemContainer::EggPackage, 6},
    {ItemContainer::TaskPackage, 40}, {ItemContainer::MaterialPackage, 40}, {ItemContainer::Storage, 100},
    {ItemContainer::TvrBrood, 6}};
// The capacity a creature storage gets when GetTvrItemContainer first creates it.
constexpr int32_t kTvrStorageOpenSize = 10;
// The list kind that asks for the brood.
constexpr uint32_t kBroodListKind = 40;
constexpr int kBroodPackageType = 70;
// The package windows build one cell per place of the capacity, so a size is bounded far above
// what a game server opens (it reports the sizes at login in one byte each).
constexpr uint32_t kMaxOpenPackageSize = 1000;
} // namespace

HeroData::HeroData()
{
    // Nothing here erases from this map later, and BackPack, OpenStorage and others dereference
    // GetContainer's result unchecked, so a type they use must stay in the table.
    for (const auto& [type, size] : kHeroContainers)
        m_Containers.emplace(type, ItemContainer(size, type));
}

void HeroData::SetHeroUserId(uint64_t id)
{
    m_HeroUserId = id;
    CppMsg::CppMsgKeyValuePair pair;
    pair.strKey = "GameUserId";
    pair.strValue = std::to_string(id);
    VqSingleton<CppInterface::CppMsgSender>::GetInstance()->Send(&pair, CppInterface::CppMsgId::PushInfoToCpp);
}

void HeroData::SetOpenPackageSize(uint32_t size, int containerType)
{
    if (size == 0)
        return;
    // The bound is checked before anything is stored, so a refused size leaves the earlier size
    // and capacity as they were; 1000 itself is accepted.
    if (size > kMaxOpenPackageSize)
    {
        GameLog(GameLogLevel::Warning, "HeroData: the game server opened container type " +
                                           std::to_string(containerType) + " to " + std::to_string(size) +
                                           " places, more than " + std::to_string(kMaxOpenPackageSize) +
                                           "; the size is ignored");
        return;
    }
    // Recorded for every type, including those whose capacity the switch leaves alone, so
    // GetOpenPackageSize can still report it.
    m_OpenSizes[containerType] = size;
    const auto capacity = static_cast<int32_t>(size);
    switch (containerType)
    {
    case ItemContainer::Package:
    case ItemContainer::PetPackage:
    case ItemContainer::Storage:
        GetContainer(containerType)->ContainerSize = capacity;
        break;
    case ItemContainer::TvrStorage:
        for (auto& [id, storage] : m_TvrStorages)
            storage.ContainerSize = capacity;
        break;
    default:
        break;
    }
}

uint32_t HeroData::GetOpenPackageSize(int containerType) const
{
    const auto found = m_OpenSizes.find(containerType);
    return found == m_OpenSizes.end() ? 0 : found->second;
}

int64_t HeroData::GetSystemTimeOff(bool refresh)
{
    if (!refresh)
        return m_SystemTimeOff;
    // Noted before the request goes out, because SetSystemTimeOff measures the round trip from
    // this moment. The 0 returned here means the question was asked, not that the clocks agree.
    m_TimeRequestedAt = Base::TimeStamp::GetUtcNowTimeStampLong();
    Network::StructMsg::MsgServerInfo::SendMsg();
    return 0;
}

// Takes the server's time as read halfway between request and answer, so the offset is that local
// midpoint minus the server time, positive when the local clock is ahead. Requested at 1000,
// answered at 1004 with server time 990: (1000 - 990) + 4 / 2 = 12, which is 1002 - 990. It needs
// a preceding GetSystemTimeOff(true), which sets the request time.
void HeroData::SetSystemTimeOff(int32_t serverTime)
{
    const int64_t now = Base::TimeStamp::GetUtcNowTimeStampLong();
    const int64_t server = serverTime;
    m_SystemTimeOff = (m_TimeRequestedAt - server) + (now - m_TimeRequestedAt) / 2;
}

// The pointer leads into a map node, which does not move when other entries are added, so it stays
// good while the entry exists. A type outside the opening table, such as a creature storage, gives
// null.
ItemContainer* HeroData::GetContainer(int type)
{
    const auto found = m_Containers.find(type);
    return found == m_Containers.end() ? nullptr : &found->second;
}

ItemContainer* HeroData::GetItemContainer(int type)
{
    switch (type)
    {
    case ItemContainer::Package:
    case ItemContainer::PetPackage:
    case ItemContainer::EggPackage:
    case ItemContainer::Storage:
    case ItemContainer::TvrBrood:
        return GetContainer(type);
    default:
        return nullptr;
    }
}

// Searches the containers in ascending type order, then the equipment, then the blood-soul item,
// and returns the first match. Creature storages are not searched; GetTvrStorageItem covers those.
std::shared_ptr<Item> HeroData::GetItem(uint32_t id) const
{
    for (const auto& [type, container] : m_Containers)
        if (auto item = container.GetItemById(id))
            return item;
    for (const auto& [position, item] : m_Equipment)
        if (item && item->Id() == id)
            return item;
    if (m_BloodSoul && m_BloodSoul->Id() == id)
        return m_BloodSoul;
    return nullptr;
}

bool HeroData::DelItemById(uint32_t id)
{
    bool removed = false;
    // The call stands left of the || so that it runs for every container; with removed first,
    // short-circuiting would skip the rest after the first hit.
    for (auto& [type, container] : m_Containers)
        removed = container.DelItemById(id) || removed;
    for (auto it = m_Equipment.begin(); it != m_Equipment.end();)
    {
        if (it->second && it->second->Id() == id)
        {
            // Erasing invalidates the iterator, so the loop goes on from the one erase returns and
            // advances by itself only when nothing was erased.
            it = m_Equipment.erase(it);
            removed = true;
        }
        else
            ++it;
    }
    return removed;
}

// Null covers both a position never filled and one that was set to an empty item.
std::shared_ptr<Item> HeroData::GetEquipment(int position) const
{
    const auto found = m_Equipment.find(position);
    return found == m_Equipment.end() ? nullptr : found->second;
}

// Never null: an unknown id creates an empty storage, while try_emplace leaves an existing one and
// its items untouched. Code that must not create a storage uses find, as RemoveTvrItemFromStorage
// does.
ItemContainer* HeroData::GetTvrItemContainer(uint32_t storageId)
{
    return &m_TvrStorages.try_emplace(storageId, ItemContainer(kTvrStorageOpenSize, ItemContainer::TvrStorage))
                .first->second;
}

void HeroData::AddTvrItemToStorage(const std::shared_ptr<Item>& item, uint32_t storageId)
{
    GetTvrItemContainer(storageId)->AddItem(item);
}

void HeroData::RemoveTvrItemFromStorage(uint32_t itemId, uint32_t storageId)
{
    if (const auto found = m_TvrStorages.find(storageId); found != m_TvrStorages.end())
        found->second.DelItemById(itemId);
}

std::shared_ptr<Item> HeroData::GetTvrStorageItem(uint32_t id) const
{
    for (const auto& [storageId, storage] : m_TvrStorages)
        if (auto item = storage.GetItemById(id))
            return item;
    return nullptr;
}

// Stops at the first storage that held the item, unlike DelItemById, which goes through all its
// containers.
bool HeroData::DelTvrStorageItemById(uint32_t id)
{
    for (auto& [storageId, storage] : m_TvrStorages)
        if (storage.DelItemById(id))
            return true;
    return false;
}

// An empty storage counts as not loaded, so one that really holds nothing is asked for again on
// each opening.
void HeroData::OpenTvrPackage(uint32_t storageId, uint32_t kind)
{
    const auto found = m_TvrStorages.find(storageId);
    if (found == m_TvrStorages.end() || found->second.GetItemAmount() == 0)
        Network::StructMsg::MsgTvrPackage::SendQueryList(storageId, kind);
}

void HeroData::OpenTvrBroodPackage()
{
    if (GetContainer(ItemContainer::TvrBrood)->GetItemAmount() == 0)
        Network::StructMsg::MsgTvrPackage::SendQueryList(HeroIdLow(), kBroodListKind);
}

void HeroData::ClearnBudBrood()
{
    GetContainer(ItemContainer::TvrBrood)->Reset();
}

void HeroData::OpenTvrBrood(bool)
{
    // Cleared before the query, so nothing of the old list is left when the answer comes.
    ClearnBudBrood();
    Network::StructMsg::MsgTvrPackage::QueryTvrBrood(kBroodPackageType, HeroIdLow());
}

void HeroData::OpenStorage()
{
    if (GetContainer(ItemContainer::Storage)->Items().empty())
        Network::StructMsg::MsgPackage::QueryStoragePackage();
}

bool HeroData::SetTalenAddattr(uint32_t index, uint32_t value)
{
    // Valid indices run from 0 to 56; anything above leaves the table unchanged.
    if (index >= kTalentAddAttrCount)
        return false;
    m_TalentAddAttr[index] = value;
    return true;
}

uint32_t HeroData::GetTalenAddattr(uint32_t index) const
{
    return index < kTalentAddAttrCount ? m_TalentAddAttr[index] : 0;
}

Dummy& HeroData::GetDummy()
{
    if (!m_Dummy)
        m_Dummy = std::make_unique<Dummy>();
    return *m_Dummy;
}

void HeroData::SetBloodSoulItemID(uint32_t id)
{
    if (m_BloodSoul && m_BloodSoul->Id() != id)
        m_BloodSoul = nullptr;
    m_BloodSoulItemId = id;
}

namespace
{
// Sums a value over the worn items of the counting slots.
template<class Sum, class Value>
Sum SumWorn(const HeroData& hero, Sum sum, Value value)
{
    // Empty slots add nothing, and items worn at positions outside kEquipmentSlots do not count.
    // The type of the starting sum is the type of the running total, so callers choose integer or
    // float arithmetic through it.
    for (int slot : HeroData::kEquipmentSlots)
        if (const auto item = hero.GetEquipment(slot))
            sum += value(*item);
    return sum;
}

// Clamps before the cast, since converting a float outside the int32_t range is undefined. The
// limit is the largest float below 2^31; INT32_MAX itself would round up to 2147483648 and fall
// outside. The cast drops the fraction toward zero: 41.9 gives 41.
int32_t Truncated(float value)
{
    return static_cast<int32_t>(std::clamp(value, -2147483520.0f, 2147483520.0f));
}
} // namespace

int32_t HeroData::GetMaxAtk() const
{
    // The base is unsigned 32-bit and can exceed INT32_MAX by itself, so the total is kept in 64
    // bits and clamped only at the end.
    const int64_t sum =
        SumWorn(*this, int64_t{m_Force},
                [](const Item& item) { return int64_t{item.Row().dwMaxAttack} + item.GetAdditionPhyAttackMax(); });
    return static_cast<int32_t>(std::clamp<int64_t>(sum, 0, INT32_MAX));
}

int32_t HeroData::GetDef() const
{
    return Truncated(SumWorn(*this, 0.0f,
                             [](const Item& item)
                             { return static_cast<float>(item.Row().dwDefense) + item.GetAdditionPhyDef(); }));
}

int32_t HeroData::GetMaxMagicAtk() const
{
    return Truncated(SumWorn(*this, static_cast<float>(m_Soul),
                             [](const Item& item) {
                                 return static_cast<float>(item.Row().dwMagicAttack) + item.GetAdditionMgcAttackMax();
                             }));
}

int32_t HeroData::GetMagicDef() const
{
    // The added 0.5 turns truncation into rounding for sums that are not negative: 10.6 becomes
    // 11.1 and gives 11, where GetDef would give 10 for the same sum.
    return Truncated(0.5f + SumWorn(*this, 0.0f,
                                    [](const Item& item) {
                                        return static_cast<float>(item.Row().dwMagicDefence) + item.GetAdditionMgcDef();
                                    }));
}

// Adds the worn items' life to the base; MaxLife() answers the base alone.
int32_t HeroData::GetMaxLife() const
{
    const int64_t sum = SumWorn(*this, int64_t{m_MaxLife}, [](const Item& item) { return int64_t{item.Row().sLife}; });
    return static_cast<int32_t>(std::clamp<int64_t>(sum, 1, INT32_MAX));
}

void HeroData::GetMaxElement(int64_t& value, int& kind) const
{
    // Each kind starts from its talent addition. The position in this array is the kind that is
    // reported, so the order of the talent indices matters.
    int64_t elements[4] = {GetTalenAddattr(26), GetTalenAddattr(31), GetTalenAddattr(25), GetTalenAddattr(41)};
    for (int slot : kEquipmentSlots)
    {
        const auto item = GetEquipment(slot);
        if (!item)
            continue;
        elements[0] += item->ItemTavrelAttack1;
        elements[1] += item->ItemTavrelAttack2;
        elements[2] += item->ItemTavrelAttack3;
        elements[3] += item->ItemTavrelAttack4;
    }
    kind = 0;
    // The strict comparison keeps the lower kind on a tie: {5, 9, 9, 2} gives kind 1 and value 9,
    // and all zeros give kind 0 and value 0.
    for (int k = 1; k < 4; ++k)
        if (elements[k] > elements[kind])
            kind = k;
    value = elements[kind];
}

void HeroData::Reset()
{
    // Every container goes back to the capacity it opens with, and the sizes the server opened
    // are forgotten with them; the warehouse opens at 100.
    for (auto& [type, container] : m_Containers)
        container.Reset();
    m_OpenSizes.clear();
    // Comes after the clear, which would otherwise drop it; GetOpenPackageSize then answers 100
    // for the warehouse and 0 for the other types.
    SetOpenPackageSize(100, ItemContainer::Storage);
    // This destroys the storages, so pointers obtained earlier from GetTvrItemContainer must not
    // be used afterwards.
    ResetTvrItemStorages();
    DetoryTime = 0;
    m_Equipment.clear();
    // Checked directly rather than through GetDummy, which would create a record only to clear it.
    if (m_Dummy)
        m_Dummy->Reset();
    m_FamilyName.clear();
    m_SyndicateName.clear();
    m_TitleId = 0;
    m_BestBattleLev = 0;
    m_FamilyId = 0;
    RestTalen();
    // The next hero's composer opens on an empty input, not on this hero's text.
    m_PigeonSend.clearInputOnOpen = true;
    m_BloodSoul = nullptr;
    m_BloodSoulItemId = 0;
    m_BoothData.Reset();
    m_TavrelData.Reset();
}
} // namespace GameLogic
