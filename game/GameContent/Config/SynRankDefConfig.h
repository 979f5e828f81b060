// The rank names of the legions.
#pragma once

#include "GameMessages.h"
#include "game/GameContent/Config/BaseConfig.h"

namespace GameContent::Config
{
class SynRankDefConfig : public StringTableConfig<DataConfig::SynRankDefArray, DataConfig::SynRankDef>
{
public:
    std::string name() const override { return "SynRankDef"; }
};
} // namespace GameContent::Config
