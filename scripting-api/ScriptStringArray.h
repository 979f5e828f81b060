#pragma once
// A script string array of UTF-8 texts for an internal call's result.
#include <string>
#include <vector>

struct MonoArray;

namespace OrvaneEngine
{
// A new array left to the script's collector; a text that is no UTF-8 becomes a null element.
MonoArray* NewScriptStringArray(const std::vector<std::string>& texts);
} // namespace OrvaneEngine
