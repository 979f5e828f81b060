// The safety-check items: a text and an address each.
#pragma once

#include "GameMessages.h"
#include "game/GameContent/Config/BaseConfig.h"

namespace GameContent::Config
{
// Finds a safety-check row by id and returns its address, with the table handling left to the base
// template.
class SafetyCheckItemDefConfig
    : public StringTableConfig<DataConfig::SafetyCheckItemDefArray, DataConfig::SafetyCheckItemDef>
{
public:
    std::string name() const override { return "SafetyCheckItemDef"; }
    std::string GetUrlById(uint32_t id) const
    {
        // A row without an address gives an empty string; an absent row gives the missing-key
        // text.
        const DataConfig::SafetyCheckItemDef* row = Find(id);
        return row ? row->Url.value_or(std::string()) : BaseConfig::MissingText(id);
    }
};
} // namespace GameContent::Config
