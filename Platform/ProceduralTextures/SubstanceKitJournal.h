#pragma once
// The kit's call journal, shared by the engine and the linker halves.
#include <string>

namespace SubstanceKit
{
void Journal(const std::string& line);
}
