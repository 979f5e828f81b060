// The string table behind every text of the user interface. One table serves the process: the
// loaded one fills it, tests may set rows of their own. A missing id answers the missing-key
// marker followed by the id.
#pragma once

#include "game/GameContent/Config/BaseConfig.h"

#include <string>

namespace GameContent::Config
{
class StrDefConfig : public BaseConfig
{
public:
    // A new table object empties the string table.
    StrDefConfig();
    void Load(const std::shared_ptr<IExtensible>& message) override;
    std::string name() const override { return "StrDef"; }
    std::type_index type() const override;

    static std::string GetStrById(int id);
    static void SetStr(int id, const std::string& text);
    static void ResetForTests();
};
} // namespace GameContent::Config
