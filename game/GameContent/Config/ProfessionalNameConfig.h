// The profession names.
#pragma once

#include "GameMessages.h"
#include "game/GameContent/Config/BaseConfig.h"

namespace GameContent::Config
{
// Serves the profession names through StringTableConfig; this class supplies only the message
// types and the table's name.
class ProfessionalNameConfig : public StringTableConfig<DataConfig::ProfessionalNameArray, DataConfig::ProfessionalName>
{
public:
    std::string name() const override { return "ProfessionalName"; }
};
} // namespace GameContent::Config
