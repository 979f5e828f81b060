// A string-table text formatted with its "{0}", "{1}" arguments. A text that is no valid
// format is shown as it stands, with one warning: a dialog never loses its message to a bad
// table row.
#pragma once

#include "scripting-api/FormatArgument.h"

#include <initializer_list>
#include <string>

namespace GameContent::Config
{
std::string FormatStr(int id, std::initializer_list<OrvaneEngine::FormatArgument> args);
} // namespace GameContent::Config
