// String-table texts for the game data's messages and tips.
#pragma once

#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "scripting-api/OrvaneString.h"

#include <string>

namespace GameLogic
{
inline std::string Str(int id)
{
    return ZQ::GET_STR(id);
}

// Formats a string-table text; a text whose format is broken is shown raw rather than lost.
template<class... Args>
std::string StrFormat(int id, const Args&... args)
{
    const std::string format = Str(id);
    try
    {
        return OrvaneEngine::OrvaneString::Format(format, args...);
    }
    catch (...)
    {
        return format;
    }
}
} // namespace GameLogic
