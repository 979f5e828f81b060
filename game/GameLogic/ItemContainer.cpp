#include "game/GameLogic/ItemContainer.h"

#include "game/GameLogic/Item.h"

namespace GameLogic
{
bool ItemContainer::AddItem(const std::shared_ptr<Item>& item)
{
    if (!item || GetItem(item->Id()))
        return false;
    m_Items.push_back(item);
    return true;
}

bool ItemContainer::DelItemById(uint32_t id)
{
    for (auto it = m_Items.begin(); it != m_Items.end(); ++it)
    {
        if ((*it)->Id() == id)
        {
            m_Items.erase(it);
            return true;
        }
    }
    return false;
}

std::shared_ptr<Item> ItemContainer::GetItem(uint32_t id) const
{
    for (const auto& item : m_Items)
        if (item->Id() == id)
            return item;
    return nullptr;
}
} // namespace GameLogic
