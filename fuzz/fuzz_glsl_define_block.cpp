// Program texts come from shader assets: any bytes, any length. Cutting out a stage never
// invents text: every block and the rest are no longer than the source. On short texts the cut
// is the one a plain search from every "#if" to its "#endif" finds.
#include "Runtime/Shaders/GlslDefineBlock.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace GlslDefineBlockFuzz
{
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The cut by repeated searches: quadratic in the nesting, so only for short texts.
std::string Reference(const std::string& name, const std::string& source, std::string& rest)
{
    const std::string marker = "#ifdef " + name;
    std::string result;
    rest.clear();
    bool found = false;
    size_t restFrom = 0, position = 0;
    for (;;)
    {
        const size_t start = source.find(marker, position);
        if (start == std::string::npos)
            break;
        const size_t bodyStart = start + marker.size();
        if (bodyStart >= source.size() || !IsSpace(source[bodyStart]))
        {
            position = bodyStart;
            continue;
        }
        int depth = 1;
        size_t at = bodyStart, endif = std::string::npos;
        for (;;)
        {
            const size_t close = source.find("#endif", at);
            if (close == std::string::npos)
                break;
            const size_t open = source.find("#if", at);
            if (open != std::string::npos && open < close)
            {
                ++depth;
                at = open + 1;
                continue;
            }
            if (--depth == 0)
            {
                endif = close;
                break;
            }
            at = close + 1;
        }
        if (endif == std::string::npos)
            break;
        result.append(source, bodyStart, endif - bodyStart);
        if (start > restFrom)
            rest.append(source, restFrom, start - restFrom);
        found = true;
        restFrom = endif + 7;
        position = endif + 1;
    }
    if (!found)
        rest = source;
    else if (restFrom < source.size())
        rest.append(source, restFrom, std::string::npos);
    return result;
}
} // namespace GlslDefineBlockFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace GlslDefineBlockFuzz;
    const std::string source(reinterpret_cast<const char*>(data), size);
    for (const char* name : {"VERTEX", "FRAGMENT", "GEOMETRY", "", "A#B"})
    {
        std::string rest;
        const std::string block = glsl::ExtractDefineBlock(name, source, &rest);
        if (block.size() > source.size() || rest.size() > source.size())
            __builtin_trap();
        if (block.empty() && rest != source && source.find("#ifdef") == std::string::npos)
            __builtin_trap();
        if (glsl::ExtractDefineBlock(name, source) != block)
            __builtin_trap();
        if (size <= 4096)
        {
            std::string expectedRest;
            if (Reference(name, source, expectedRest) != block || expectedRest != rest)
                __builtin_trap();
        }
    }
    return 0;
}
