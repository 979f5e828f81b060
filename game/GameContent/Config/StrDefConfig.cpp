/*
 * Keeps the string table in one process-wide map that every StrDefConfig object and the static
 * calls share. Load replaces its contents.
 */
#include "game/GameContent/Config/StrDefConfig.h"

#include "GameMessages.h"

#include <map>

namespace GameContent::Config
{
namespace
{
std::map<uint32_t, std::string>& StrDefRows()
{
    static std::map<uint32_t, std::string> rows;
    return rows;
}
} // namespace

StrDefConfig::StrDefConfig()
{
    StrDefRows().clear();
}

std::type_index StrDefConfig::type() const
{
    return typeid(DataConfig::StrDefArray);
}

void StrDefConfig::Load(const std::shared_ptr<IExtensible>& message)
{
    // Cleared before the type check, so a message of another type leaves the table empty.
    StrDefRows().clear();
    const auto* array = dynamic_cast<const DataConfig::StrDefArray*>(message.get());
    if (array == nullptr)
        return;
    for (const auto& row : array->items)
    {
        // emplace keeps the first row of a repeated id.
        if (row)
            StrDefRows().emplace(row->stringID, row->Content.value_or(std::string()));
    }
}

std::string StrDefConfig::GetStrById(int id)
{
    // Ids are stored unsigned: -1 is looked up, and reported missing, as 4294967295.
    const auto found = StrDefRows().find(static_cast<uint32_t>(id));
    return found == StrDefRows().end() ? MissingText(static_cast<uint32_t>(id)) : found->second;
}

void StrDefConfig::SetStr(int id, const std::string& text)
{
    StrDefRows()[static_cast<uint32_t>(id)] = text;
}

void StrDefConfig::ResetForTests()
{
    StrDefRows().clear();
}
} // namespace GameContent::Config
