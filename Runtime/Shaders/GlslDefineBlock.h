#pragma once
// Cuts the blocks of one stage ("#ifdef VERTEX" ... matching "#endif") out of a GLSL text
// that holds every stage; the rest is what all stages share.
#include <string>

namespace glsl
{
// The concatenated bodies of every "#ifdef <name>" block (nested "#if" blocks kept whole).
// When `rest` is given it receives the source without those blocks. An unterminated block is
// not taken.
std::string ExtractDefineBlock(const std::string& name, const std::string& source, std::string* rest = nullptr);
} // namespace glsl
