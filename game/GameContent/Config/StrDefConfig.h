// The string table's lookup. The table's loading belongs to the configuration tables; until
// then its rows are set by whoever holds them (tests).
#pragma once

#include <string>

namespace GameContent::Config
{
class StrDefConfig
{
public:
    // The text of the id, or the empty text when the table has no such row.
    static std::string GetStrById(int id);
    static void SetStr(int id, const std::string& text);
    static void ResetForTests();
};
} // namespace GameContent::Config
