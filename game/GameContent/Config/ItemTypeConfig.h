// The item-type lookup the game data reads: the first item table, then the second, then rows
// set by their holder (tests, the simulated server's fixtures).
#pragma once

#include <cstdint>

namespace DataConfig
{
inline namespace Behaviours
{
class ItemType;
}
} // namespace DataConfig

namespace GameContent::Config
{
class ItemConfig;

class ItemTypeConfig
{
public:
    // The row of the type, or null when no table has it.
    static const DataConfig::ItemType* Get(uint32_t id);
    static void Add(const DataConfig::ItemType& row);
    // Every field of a row (the message type keeps its extension to itself and has no copy).
    static void CopyRow(DataConfig::ItemType& to, const DataConfig::ItemType& from);
    // A row of the given id with the package-relevant fields set and the rest zero (tests).
    static void Add(uint32_t id, uint32_t bagType = 0, uint32_t equipType = 0, uint32_t demon = 0);
    // The loaded tables (owned by the caller, null to forget them).
    static void SetTables(const ItemConfig* first, const ItemConfig* second);
    static void ResetForTests();
};
} // namespace GameContent::Config
