// Where the main character stands, by profession.
#pragma once

#include "GameMessages.h"
#include "game/GameContent/Config/BaseConfig.h"

#include <array>
#include <optional>

namespace GameContent::Config
{
inline uint32_t ProfessionKeyOf(const DataConfig::GameMainCharacterPositionConfig& row)
{
    return row.ProfessionKey;
}

class GameMainCharacterPositionConfig
    : public KeyedConfig<DataConfig::GameMainCharacterPositionConfigArray, DataConfig::GameMainCharacterPositionConfig,
                         uint32_t, &ProfessionKeyOf>
{
public:
    std::string name() const override { return "GameMainCharacterPosition"; }
    // {x, y}, or nothing for a profession the table lacks.
    std::optional<std::array<float, 2>> GetPositionByProfessionKey(uint32_t key) const
    {
        const DataConfig::GameMainCharacterPositionConfig* row = Find(key);
        if (row == nullptr)
            return std::nullopt;
        return std::array<float, 2>{row->xPos, row->yPos};
    }
};
} // namespace GameContent::Config
