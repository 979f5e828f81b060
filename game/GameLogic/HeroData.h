// The hero's record as the game server reports it: identity, money, attributes, the server
// clock, and the hero's items in their containers. Only what the message handlers fill and
// read is here; the game session adds the rest.
#pragma once

#include "game/GameLogic/ItemContainer.h"
#include "game/GameLogic/Market/BoothData.h"
#include "game/GameLogic/PigeonSend.h"
#include "game/GameLogic/TavrelData.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgUserInfo;
}
} // namespace CppMsg

namespace GameLogic
{
class Item;

// The player whose equipment is being viewed: who it is and what it wears.
class Dummy
{
public:
    bool SetEquipment(uint32_t slot, const std::shared_ptr<Item>& item) { return m_Equipment.SetEquipment(slot, item); }
    std::shared_ptr<Item> GetEquipment(uint32_t slot) const { return m_Equipment.GetEquipment(slot); }
    // Clears the equipment only: the identity stays for the window that asked.
    void Reset() { m_Equipment.Reset(); }

    uint32_t Id = 0;
    std::string Name;
    std::string MateName;
    uint32_t LegionId = 0;
    std::string LegionName;
    std::string FamilyText;
    uint32_t Number = 0;
    uint32_t Profession = 0;
    uint32_t LookFace = 0;
    uint32_t Level = 0;
    uint32_t GodLevel = 0;
    uint32_t LegionRank = 0;
    uint32_t MemberTitle = 0;
    uint32_t NobilityRank = 0;
    uint32_t FamilyId = 0;
    int32_t BestBattleLev = 0;

private:
    EquipItems m_Equipment;
};

class HeroData
{
public:
    HeroData();

    std::shared_ptr<CppMsg::CppMsgUserInfo> HeroUserInfo;
    std::string HeroName;
    std::string HeroMate;

    uint64_t HeroUserId() const { return m_HeroUserId; }
    // Also hands the id to the native library, which stamps it on the game requests.
    void SetHeroUserId(uint64_t id);
    // A message's 32-bit user id names the hero only when the hero id has no high half.
    bool IsHero(uint32_t userId) const
    {
        return (m_HeroUserId >> 32) == 0 && static_cast<uint32_t>(m_HeroUserId) == userId;
    }
    uint32_t HeroIdLow() const { return static_cast<uint32_t>(m_HeroUserId); }

    uint32_t HeroAccountId = 0;
    uint32_t HeroIdSyndicate = 0;
    uint32_t m_idSoulTvr = 0;
    uint32_t m_Money = 0;
    uint32_t m_EMoney = 0;
    uint32_t m_TokenMoney = 0;

    // Derived from the look number.
    uint32_t m_Face = 0;
    uint32_t m_Sex = 0;
    uint32_t m_LookPrefix = 0;
    uint32_t m_DisableFlag = 0;
    bool m_IsDisabled = false;
    uint32_t m_Force = 0;
    int32_t m_BestBattleLev = 0;
    uint32_t m_TitleId = 0;
    std::string m_FamilyName;
    uint32_t m_FamilyId = 0;
    std::string m_SyndicateName;
    uint32_t DetoryTime = 0;

    void SetLife(uint32_t v) { m_Life = v; }
    void SetMaxLife(uint32_t v) { m_MaxLife = v; }
    void SetMana(uint32_t v) { m_Mana = v; }
    void SetMaxMana(uint32_t v) { m_MaxMana = v; }
    void SetSoul(uint32_t v) { m_Soul = v; }
    void SetSoulValue(uint32_t v) { m_SoulValue = v; }
    void SetMaxSoulValue(uint32_t v) { m_MaxSoulValue = v; }
    void SetTvrBroodPackSize(uint32_t v) { m_TvrBroodPackSize = v; }
    uint32_t Life() const { return m_Life; }
    uint32_t MaxLife() const { return m_MaxLife; }
    uint32_t Mana() const { return m_Mana; }
    uint32_t MaxMana() const { return m_MaxMana; }
    uint32_t Soul() const { return m_Soul; }
    uint32_t SoulValue() const { return m_SoulValue; }
    uint32_t MaxSoulValue() const { return m_MaxSoulValue; }
    uint32_t TvrBroodPackSize() const { return m_TvrBroodPackSize; }

    // The server opened a container to this size: the main package, the pet package and the
    // warehouse take it as their capacity, a creature-storage size applies to every storage.
    // A size of 0 changes nothing; one above 1000 is logged and ignored.
    void SetOpenPackageSize(uint32_t size, int containerType);
    // 0 when the size was never reported.
    uint32_t GetOpenPackageSize(int containerType) const;

    // The server clock: the zone, the last reported time (signed, widened), when it came, and
    // the offset of the local clock from it.
    int64_t ServerZone = 0;
    int64_t ServerTime = 0;
    int64_t LastCliTime = 0;
    // Without refresh the offset; with it, records the request time, asks the server for its
    // time and answers 0.
    int64_t GetSystemTimeOff(bool refresh);
    // The server's time in the middle of the round trip gives the offset.
    void SetSystemTimeOff(int32_t serverTime);
    int64_t SystemTimeOff() const { return m_SystemTimeOff; }

    // Items.
    // Every container the hero holds by type, the task and material packages included (the
    // handlers place server positions into them).
    ItemContainer* GetContainer(int type);
    // The five named containers: 0 main package, 1 pet package, 2 eggs, 10 warehouse, 12 brood;
    // null for any other type (creature storages, 11, go through GetTvrItemContainer).
    ItemContainer* GetItemContainer(int type);
    ItemContainer& BackPack() { return *GetContainer(ItemContainer::Package); }
    ItemContainer& BuyPetPack() { return *GetContainer(ItemContainer::PetPackage); }
    ItemContainer& EggPack() { return *GetContainer(ItemContainer::EggPackage); }
    ItemContainer& StoragePack() { return *GetContainer(ItemContainer::Storage); }
    ItemContainer& TvrBroodPack() { return *GetContainer(ItemContainer::TvrBrood); }
    // The item of the id in any container or on the hero; null when the hero has none.
    std::shared_ptr<Item> GetItem(uint32_t id) const;
    bool DelItemById(uint32_t id);
    void SetEquipment(int position, const std::shared_ptr<Item>& item) { m_Equipment[position] = item; }
    std::shared_ptr<Item> GetEquipment(int position) const;
    const std::map<int, std::shared_ptr<Item>>& Equipment() const { return m_Equipment; }
    void SetBloodSoul(const std::shared_ptr<Item>& item) { m_BloodSoul = item; }
    std::shared_ptr<Item> GetBloodSoul() const { return m_BloodSoul; }
    // A different id forgets the blood-soul item held.
    void SetBloodSoulItemID(uint32_t id);
    uint32_t BloodSoulItemID() const { return m_BloodSoulItemId; }
    // An empty item is ignored.
    void SetPigeonItem(const std::shared_ptr<Item>& item)
    {
        if (item)
            m_PigeonItem = item;
    }
    std::shared_ptr<Item> GetPigeonItem() const { return m_PigeonItem; }

    // Combat values: the hero's base and what the worn items of the counting slots add.
    static constexpr int kEquipmentSlots[] = {1, 2, 3, 4, 7, 8};
    uint32_t GetForce() const { return m_Force; }
    // At least 0.
    int32_t GetMaxAtk() const;
    // Summed as floats and truncated.
    int32_t GetDef() const;
    int32_t GetMaxMagicAtk() const;
    // Summed as floats and rounded.
    int32_t GetMagicDef() const;
    // At least 1.
    int32_t GetMaxLife() const;
    // The strongest of the four elements and its kind (0 to 3); a tie goes to the lower kind.
    void GetMaxElement(int64_t& value, int& kind) const;

    // Creature storages by their id.
    ItemContainer* GetTvrItemContainer(uint32_t storageId);
    // The item of the id in the first creature storage that holds it.
    std::shared_ptr<Item> GetTvrStorageItem(uint32_t id) const;
    bool DelTvrStorageItemById(uint32_t id);
    void ResetTvrItemStorages() { m_TvrStorages.clear(); }
    // Asks for a creature storage that is absent or empty, and for an empty brood.
    void OpenTvrPackage(uint32_t storageId, uint32_t kind);
    void OpenTvrBroodPackage();
    void AddTvrItemToStorage(const std::shared_ptr<Item>& item, uint32_t storageId);
    void RemoveTvrItemFromStorage(uint32_t itemId, uint32_t storageId);

    void ClearnBudBrood();
    // Empties the brood and asks for it again; the flag changes nothing.
    void OpenTvrBrood(bool flag);
    // Asks for the warehouse unless it is already held.
    void OpenStorage();

    // The talent additions by index; indices outside the table are refused.
    static constexpr uint32_t kTalentAddAttrCount = 57;
    bool SetTalenAddattr(uint32_t index, uint32_t value);
    uint32_t GetTalenAddattr(uint32_t index) const;
    void RestTalen() { m_TalentAddAttr = {}; }

    // The viewed-player record, made when first needed.
    Dummy& GetDummy();

    std::unique_ptr<Dummy> m_Dummy;
    Market::BoothData m_BoothData;
    PigeonSend m_PigeonSend;
    TavrelData m_TavrelData;

    // The session ended: items, equipment, the viewed player, names, talents, the blood-soul
    // item, the booth and the creatures go; identity, money, combat values, the user record and
    // the time offset stay until the next login fills them.
    void Reset();

private:
    uint64_t m_HeroUserId = 0;
    uint32_t m_Life = 0, m_MaxLife = 0, m_Mana = 0, m_MaxMana = 0, m_Soul = 0;
    uint32_t m_SoulValue = 0, m_MaxSoulValue = 0, m_TvrBroodPackSize = 0;
    std::map<int, uint32_t> m_OpenSizes;
    int64_t m_TimeRequestedAt = 0;
    int64_t m_SystemTimeOff = 0;
    std::map<int, ItemContainer> m_Containers;
    std::map<uint32_t, ItemContainer> m_TvrStorages;
    std::map<int, std::shared_ptr<Item>> m_Equipment;
    std::shared_ptr<Item> m_BloodSoul;
    uint32_t m_BloodSoulItemId = 0;
    std::shared_ptr<Item> m_PigeonItem;
    std::array<uint32_t, kTalentAddAttrCount> m_TalentAddAttr = {};
};
} // namespace GameLogic
