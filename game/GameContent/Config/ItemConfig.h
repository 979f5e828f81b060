// An item-type table (the game has two of one schema).
#pragma once

#include "GameMessages.h"
#include "game/GameContent/Config/BaseConfig.h"

namespace GameContent::Config
{
inline uint32_t ItemTypeIdOf(const DataConfig::ItemType& row)
{
    return row.uID;
}

class ItemConfig : public KeyedConfig<DataConfig::ItemTypeArray, DataConfig::ItemType, uint32_t, &ItemTypeIdOf>
{
public:
    ItemConfig() = default;
    // The second item table is the same schema under another asset name.
    explicit ItemConfig(std::string tableName) : m_Name(std::move(tableName)) {}
    std::string name() const override { return m_Name; }
    const DataConfig::ItemType* GetItemInfoByTypeId(uint32_t id) const { return Find(id); }

    static constexpr const char* kFirstName = "ItemType";
    static constexpr const char* kSecondName = "ItemType2";

private:
    std::string m_Name = kFirstName;
};
} // namespace GameContent::Config
