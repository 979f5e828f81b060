// A list of the hero's items of one kind (backpack, packages, warehouse, creature storages,
// brood), at most one item per id.
#pragma once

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

    explicit ItemContainer(int type = Package) : m_Type(type) {}

    int GetType() const { return m_Type; }
    // False (nothing added) for a null item or a second item with the same id.
    bool AddItem(const std::shared_ptr<Item>& item);
    bool DelItemById(uint32_t id);
    std::shared_ptr<Item> GetItem(uint32_t id) const;
    void Reset() { m_Items.clear(); }
    const std::vector<std::shared_ptr<Item>>& Items() const { return m_Items; }

private:
    int m_Type;
    std::vector<std::shared_ptr<Item>> m_Items;
};
} // namespace GameLogic
