#include "game/GameContent/Config/StrDefConfig.h"

#include <map>

namespace GameContent::Config
{
namespace
{
std::map<int, std::string>& StrDefRows()
{
    static std::map<int, std::string> rows;
    return rows;
}
} // namespace

std::string StrDefConfig::GetStrById(int id)
{
    const auto found = StrDefRows().find(id);
    return found == StrDefRows().end() ? std::string() : found->second;
}

void StrDefConfig::SetStr(int id, const std::string& text)
{
    StrDefRows()[id] = text;
}

void StrDefConfig::ResetForTests()
{
    StrDefRows().clear();
}
} // namespace GameContent::Config
