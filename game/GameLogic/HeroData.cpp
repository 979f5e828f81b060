#include "game/GameLogic/HeroData.h"

#include "GameMessages.h"
#include "game/Base/TimeStamp.h"
#include "game/CppInterface/CppMsgSender.h"
#include "game/GameLogic/Item.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/ItemMsgs.h"
#include "game/Network/StructMsg/LoginMsgs.h"
#include "game/Network/StructMsg/TavrelMsgs.h"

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
constexpr int32_t kTvrStorageOpenSize = 10;
constexpr int kBroodPackageType = 70;
} // namespace

std::shared_ptr<Item> DummyPlayer::GetEquipment(int position) const
{
    const auto found = m_Equipment.find(position);
    return found == m_Equipment.end() ? nullptr : found->second;
}

HeroData::HeroData()
{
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

uint32_t HeroData::GetOpenPackageSize(int containerType) const
{
    const auto found = m_OpenSizes.find(containerType);
    return found == m_OpenSizes.end() ? 0 : found->second;
}

void HeroData::GetSystemTimeOff(bool ask)
{
    m_TimeRequestedAt = Base::TimeStamp::GetUtcNowTimeStampLong();
    if (ask)
        Network::StructMsg::MsgServerInfo::SendMsg();
}

void HeroData::SetSystemTimeOff(int32_t serverTime)
{
    const int64_t now = Base::TimeStamp::GetUtcNowTimeStampLong();
    const int64_t server = serverTime;
    m_SystemTimeOff = (m_TimeRequestedAt - server) + (now - m_TimeRequestedAt) / 2;
}

ItemContainer* HeroData::GetContainer(int type)
{
    const auto found = m_Containers.find(type);
    return found == m_Containers.end() ? nullptr : &found->second;
}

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
    for (auto& [type, container] : m_Containers)
        removed = container.DelItemById(id) || removed;
    for (auto it = m_Equipment.begin(); it != m_Equipment.end();)
    {
        if (it->second && it->second->Id() == id)
        {
            it = m_Equipment.erase(it);
            removed = true;
        }
        else
            ++it;
    }
    return removed;
}

std::shared_ptr<Item> HeroData::GetEquipment(int position) const
{
    const auto found = m_Equipment.find(position);
    return found == m_Equipment.end() ? nullptr : found->second;
}

ItemContainer* HeroData::GetTvrItemContainer(uint32_t storageId)
{
    const auto found = m_TvrStorages.find(storageId);
    return found == m_TvrStorages.end() ? nullptr : &found->second;
}

void HeroData::AddTvrItemToStorage(const std::shared_ptr<Item>& item, uint32_t storageId)
{
    auto found =
        m_TvrStorages.try_emplace(storageId, ItemContainer(kTvrStorageOpenSize, ItemContainer::TvrStorage)).first;
    found->second.AddItem(item);
}

void HeroData::RemoveTvrItemFromStorage(uint32_t itemId, uint32_t storageId)
{
    if (ItemContainer* storage = GetTvrItemContainer(storageId))
        storage->DelItemById(itemId);
}

void HeroData::ClearnBudBrood()
{
    GetContainer(ItemContainer::TvrBrood)->Reset();
}

void HeroData::OpenTvrBrood(bool)
{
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
    if (index >= kTalentAddAttrCount)
        return false;
    m_TalentAddAttr[index] = value;
    return true;
}

uint32_t HeroData::GetTalenAddattr(uint32_t index) const
{
    return index < kTalentAddAttrCount ? m_TalentAddAttr[index] : 0;
}

DummyPlayer& HeroData::GetDummy()
{
    if (!Dummy)
        Dummy = std::make_unique<DummyPlayer>();
    return *Dummy;
}

void HeroData::Reset()
{
    *this = HeroData();
}
} // namespace GameLogic
