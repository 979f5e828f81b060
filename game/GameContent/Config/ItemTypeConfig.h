// The item-type lookup the game data reads: the first item table, then the second, then rows
// set by their holder (tests).
#pragma once

#include <cstdint>

namespace GameContent::Config
{
class ItemConfig;

struct ItemTypeRow
{
    uint32_t id = 0;
    int packageType = 0; // 0 an ordinary item, 1 a companion creature, 2 an egg
    int equipType = 0;   // 0: worn where the server places it
    int sort = 0;
    int demon = 0; // 1 marks a demon creature
    bool trump = false;
};

class ItemTypeConfig
{
public:
    // The row of the type, or null when no table has it.
    static const ItemTypeRow* Get(uint32_t id);
    static void Add(const ItemTypeRow& row);
    // The loaded tables (owned by the caller, null to forget them).
    static void SetTables(const ItemConfig* first, const ItemConfig* second);
    static void ResetForTests();
};
} // namespace GameContent::Config
