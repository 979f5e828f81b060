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

// A service base the app was started with ("--service NAME=URL"): a value starting with
// "{NAME}" answers with the base in its place. False (nothing kept) for a name that is not
// letters, digits, '-' and '_', or a base that is not a plain http(s) address.
bool SetCommonConfigService(const std::string& name, const std::string& base);
// The value with a known "{NAME}" at its start replaced by the service's base (screens that
// read the table themselves use it); any other value as it is.
std::string WithCommonConfigService(const std::string& value);
// Whether the text is a plain http(s) address (no spaces, quotes, backslashes or control
// characters), as the app's address options take.
bool IsPlainWebAddress(const std::string& text);

// Values tests give keys while no table is loaded; cleared by the reset.
void SetCommonConfigStringForTests(const std::string& key, const std::string& value);
void ResetCommonConfigStringsForTests();
} // namespace GameContent::Config
