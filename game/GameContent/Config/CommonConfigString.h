// The string values of the common configuration table by key: the loaded table's, else values
// set for tests; the empty text for any other key.
#pragma once

#include <string>

namespace GameContent::Config
{
class CommonConfig;

std::string GetCommonConfigString(const std::string& key);
// The loaded table (owned by the caller, null to forget it).
void SetCommonConfigTable(const CommonConfig* table);

// Values tests give keys while no table is loaded; cleared by the reset.
void SetCommonConfigStringForTests(const std::string& key, const std::string& value);
void ResetCommonConfigStringsForTests();
} // namespace GameContent::Config
