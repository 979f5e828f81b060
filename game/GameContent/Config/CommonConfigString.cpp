/*
 * Answers string settings by key from the loaded table or the test values, and replaces a leading
 * service name in braces by the base registered for it. The table pointer, test values and
 * services are process-wide statics changed without a lock, and the table must be forgotten before
 * its owner destroys it.
 */
#include "game/GameContent/Config/CommonConfigString.h"

#include "game/GameContent/Config/CommonConfig.h"

#include <cctype>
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

std::map<std::string, std::string>& Services()
{
    static std::map<std::string, std::string> services;
    return services;
}

// With "pay" registered, "{pay}/list" becomes its base followed by "/list"; an unknown name leaves
// the value whole, and later braces are not replaced.
std::string WithService(std::string value)
{
    if (value.size() < 3 || value[0] != '{')
        return value;
    const size_t close = value.find('}');
    if (close == std::string::npos)
        return value;
    const auto found = Services().find(value.substr(1, close - 1));
    if (found == Services().end())
        return value;
    return found->second + value.substr(close + 1);
}

const CommonConfig*& LoadedTable()
{
    static const CommonConfig* table = nullptr;
    return table;
}
} // namespace

std::string GetCommonConfigString(const std::string& key)
{
    // A key the table has answers even when its text is empty; test values are not asked then.
    if (LoadedTable() != nullptr && LoadedTable()->Has(key))
        return WithService(LoadedTable()->GetStrValue(key));
    const auto found = TestValues().find(key);
    return found == TestValues().end() ? std::string() : WithService(found->second);
}

std::string WithCommonConfigService(const std::string& value)
{
    return WithService(value);
}

bool IsPlainWebAddress(const std::string& text)
{
    const bool scheme =
        (text.rfind("http://", 0) == 0 && text.size() > 7) || (text.rfind("https://", 0) == 0 && text.size() > 8);
    if (!scheme)
        return false;
    // Read as unsigned so that bytes of non-ASCII text count as 127 or more and are refused.
    for (const unsigned char c : text)
        if (c <= ' ' || c >= 127 || c == '"' || c == '\\')
            return false;
    return true;
}

bool SetCommonConfigService(const std::string& name, const std::string& base)
{
    if (name.empty() || name.size() > 64 || !IsPlainWebAddress(base))
        return false;
    for (const unsigned char c : name)
        if (!std::isalnum(c) && c != '-' && c != '_')
            return false;
    Services()[name] = base;
    return true;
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
    Services().clear();
    LoadedTable() = nullptr;
}
} // namespace GameContent::Config
