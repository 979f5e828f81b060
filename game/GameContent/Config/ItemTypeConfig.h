// The item-type table's lookup: what the game data reads of an item type's row. The table's
// loading belongs to the configuration tables; until then its rows are set by their holder.
#pragma once

#include <cstdint>

namespace GameContent::Config
{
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
    // The row of the type, or null when the table has none.
    static const ItemTypeRow* Get(uint32_t id);
    static void Add(const ItemTypeRow& row);
    static void ResetForTests();
};
} // namespace GameContent::Config
