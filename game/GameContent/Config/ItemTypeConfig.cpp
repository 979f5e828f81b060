#include "game/GameContent/Config/ItemTypeConfig.h"

#include <map>

namespace GameContent::Config
{
namespace
{
std::map<uint32_t, ItemTypeRow>& ItemTypeRows()
{
    static std::map<uint32_t, ItemTypeRow> rows;
    return rows;
}
} // namespace

const ItemTypeRow* ItemTypeConfig::Get(uint32_t id)
{
    const auto found = ItemTypeRows().find(id);
    return found == ItemTypeRows().end() ? nullptr : &found->second;
}

void ItemTypeConfig::Add(const ItemTypeRow& row)
{
    ItemTypeRows()[row.id] = row;
}

void ItemTypeConfig::ResetForTests()
{
    ItemTypeRows().clear();
}
} // namespace GameContent::Config
