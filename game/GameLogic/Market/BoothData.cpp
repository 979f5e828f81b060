#include "game/GameLogic/Market/BoothData.h"

#include "game/GameLogic/Item.h"

namespace GameLogic::Market
{
std::shared_ptr<Item> Booth::GetItemByID(uint32_t id) const
{
    for (const auto& item : m_Items)
        if (item && item->Id() == id)
            return item;
    return nullptr;
}

void BoothData::Reset()
{
    for (auto& booth : m_Booths)
        booth.reset();
}
} // namespace GameLogic::Market
