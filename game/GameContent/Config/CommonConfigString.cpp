#include "game/GameContent/Config/CommonConfigString.h"

#include "game/GameContent/Config/CommonConfig.h"

#include <map>

namespace GameContent::Config
{
namespace
{
std::map<std::string, std::string>& TestValues()
{
    static std::map<std::string, std::string> values;
    return values;
}

const CommonConfig*& LoadedTable()
{
    static const CommonConfig* table = nullptr;
    return table;
}
} // namespace

std::string GetCommonConfigString(const std::string& key)
{
    if (LoadedTable() != nullptr && LoadedTable()->Has(key))
        return LoadedTable()->GetStrValue(key);
    const auto found = TestValues().find(key);
    return found == TestValues().end() ? std::string() : found->second;
}

void SetCommonConfigTable(const CommonConfig* table)
{
    LoadedTable() = table;
}

void SetCommonConfigStringForTests(const std::string& key, const std::string& value)
{
    TestValues()[key] = value;
}

void ResetCommonConfigStringsForTests()
{
    TestValues().clear();
    LoadedTable() = nullptr;
}
} // namespace GameContent::Config
