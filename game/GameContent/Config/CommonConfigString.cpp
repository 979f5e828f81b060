#include "game/GameContent/Config/CommonConfigString.h"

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
} // namespace

std::string GetCommonConfigString(const std::string& key)
{
    const auto found = TestValues().find(key);
    return found == TestValues().end() ? std::string() : found->second;
}

void SetCommonConfigStringForTests(const std::string& key, const std::string& value)
{
    TestValues()[key] = value;
}

void ResetCommonConfigStringsForTests()
{
    TestValues().clear();
}
} // namespace GameContent::Config
