// The string values of the common configuration table by key. The table itself arrives with
// the configuration tables; until they are loaded every key answers the empty text.
#pragma once

#include <string>

namespace GameContent::Config
{
std::string GetCommonConfigString(const std::string& key);
} // namespace GameContent::Config
