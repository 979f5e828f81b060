// A list of the hero's items of one kind (backpack, packages, warehouse, creature storages,
// brood), at most one item per id, with the capacity the server opened; and the worn
// equipment, 26 slots.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace GameLogic
{
class Item;

class ItemContainer
{
public:
    enum Type : int
    {
        Package = 0,
        PetPackage = 1,
        EggPackage = 2,
        TaskPackage = 5,
        MaterialPackage = 6,
        Storage = 10,
        TvrStorage = 11,
        TvrBrood = 12,
    };

    ItemContainer(int32_t size, int type) : ContainerSize(size), m_Type(type) {}

    int GetType() const { return m_Type; }
    // Empties the list; the capacity goes back to the one the type starts a session with (a
    // creature storage, opened at 10, is 20 from then on).
    void Reset();
    int32_t GetItemAmount() const { return static_cast<int32_t>(m_Items.size()); }
    std::shared_ptr<Item> GetItemByIndex(int32_t index) const;
    // The first item of the id; null for id 0 or when absent.
    std::shared_ptr<Item> GetItemById(uint32_t id) const;
    // False (nothing added) for a null item or a second item with the same id.
    bool AddItem(const std::shared_ptr<Item>& item);
    bool DelItemById(uint32_t id);
    bool DelItemByIndex(int32_t index);
    bool IsFull() const { return GetItemAmount() >= ContainerSize; }
    const std::vector<std::shared_ptr<Item>>& Items() const { return m_Items; }

    // The pet package's order (soul main pets, then children, then by quality and type, best
    // first); also picks the three top-quality pets, shared by every container.
    void Sort();
    // The item package's order: experience crystals, balls, flowers, sort-13 items, then the
    // rest, each by type id.
    void SortItem();
    // Among the three best pets, or better than one of them that this container holds.
    bool IsTopQualityPet(const Item* item) const;

    static std::array<uint32_t, 3> topQualityPetIds;

    int32_t ContainerSize;

private:
    int m_Type;
    std::vector<std::shared_ptr<Item>> m_Items;
};

class EquipItems
{
public:
    static constexpr uint32_t kSlotCount = 26;

    // Slots 1 to 26; a null item clears the slot. Other slots are refused.
    bool SetEquipment(uint32_t slot, const std::shared_ptr<Item>& item);
    std::shared_ptr<Item> GetEquipment(uint32_t slot) const;
    int32_t GetItemAmount() const { return static_cast<int32_t>(kSlotCount); }
    // Index 0 is slot 1.
    std::shared_ptr<Item> GetItemByIndex(int32_t index) const;
    void Reset();

private:
    std::array<std::shared_ptr<Item>, kSlotCount> m_Slots;
};
} // namespace GameLogic
