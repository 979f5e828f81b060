// The string values of the common configuration table by key. The table itself arrives with
// the configuration tables; until they are loaded every key answers the empty text.
#pragma once

#include <string>

namespace GameContent::Config
{
std::string GetCommonConfigString(const std::string& key);

// Values tests give keys while no table is loaded; cleared by the reset.
void SetCommonConfigStringForTests(const std::string& key, const std::string& value);
void ResetCommonConfigStringsForTests();
} // namespace GameContent::Config
