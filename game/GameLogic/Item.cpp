#include "game/GameLogic/Item.h"

#include "game/GameContent/Config/ItemTypeConfig.h"

namespace GameLogic
{
namespace
{
constexpr int kItemSortNewMount = 20;
}

bool Item::Create(uint32_t id, uint32_t type)
{
    const GameContent::Config::ItemTypeRow* row = GameContent::Config::ItemTypeConfig::Get(type);
    if (row == nullptr)
        return false;
    m_Id = id;
    m_Type = type;
    m_Row = *row;
    return true;
}

int Item::GetPackageType() const
{
    return m_Row.packageType;
}

int Item::GetEquipType() const
{
    return m_Row.equipType;
}

bool Item::IsNewMount() const
{
    return m_Row.sort == kItemSortNewMount;
}

bool Item::IsTrump() const
{
    return m_Row.trump;
}

int Item::IsDemonItem() const
{
    return m_Row.demon;
}
} // namespace GameLogic
