#include "game/GameContent/Config/ItemTypeConfig.h"

#include "game/GameContent/Config/ItemConfig.h"

#include <map>

namespace GameContent::Config
{
namespace
{
struct State
{
    std::map<uint32_t, ItemTypeRow> added;
    // Rows made from a table's row on first lookup; pointers into a map stay valid.
    std::map<uint32_t, ItemTypeRow> converted;
    const ItemConfig* first = nullptr;
    const ItemConfig* second = nullptr;
};

State& Items()
{
    static State state;
    return state;
}

ItemTypeRow FromTable(const DataConfig::ItemType& type)
{
    ItemTypeRow row;
    row.id = type.uID;
    row.packageType = static_cast<int>(type.ucBagType);
    row.equipType = static_cast<int>(type.ucEquipType);
    row.demon = static_cast<int>(type.usDemon);
    return row;
}
} // namespace

const ItemTypeRow* ItemTypeConfig::Get(uint32_t id)
{
    State& state = Items();
    for (const ItemConfig* table : {state.first, state.second})
    {
        const DataConfig::ItemType* type = table ? table->GetItemInfoByTypeId(id) : nullptr;
        if (type != nullptr)
            return &(state.converted[id] = FromTable(*type));
    }
    const auto found = state.added.find(id);
    return found == state.added.end() ? nullptr : &found->second;
}

void ItemTypeConfig::Add(const ItemTypeRow& row)
{
    Items().added[row.id] = row;
}

void ItemTypeConfig::SetTables(const ItemConfig* first, const ItemConfig* second)
{
    Items().first = first;
    Items().second = second;
    Items().converted.clear();
}

void ItemTypeConfig::ResetForTests()
{
    Items() = State();
}
} // namespace GameContent::Config
