// The texts of the application server's refusals to let a passport enter a game server.
#pragma once

#include <string>

namespace GameLogic::Login
{
class TranslateLoginGameErrorCode
{
public:
    // Around a code appended to a text.
    static constexpr const char* kCodeOpen = " (";
    static constexpr const char* kCodeClose = ")";

    // The text of a decimal code; a code without its own text (or no number at all) is the
    // unknown-error text followed by what was given, logged as a warning.
    static std::string TransLGErrorCode(const std::string& code);
};
} // namespace GameLogic::Login
