#include "Runtime/Shaders/GlslDefineBlock.h"

namespace glsl
{
namespace
{
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Position of the "#endif" that closes a block whose body starts at `from`, or npos.
size_t FindMatchingEndif(const std::string& source, size_t from)
{
    int depth = 1;
    size_t position = from;
    for (;;)
    {
        const size_t endif = source.find("#endif", position);
        if (endif == std::string::npos)
            return std::string::npos;
        const size_t opening = source.find("#if", position);
        if (opening != std::string::npos && opening < endif)
        {
            ++depth;
            position = opening + 1;
            continue;
        }
        if (--depth == 0)
            return endif;
        position = endif + 1;
    }
}
} // namespace

std::string ExtractDefineBlock(const std::string& name, const std::string& source, std::string* rest)
{
    const std::string marker = "#ifdef " + name;
    std::string result;
    if (rest)
        rest->clear();

    bool found = false;
    size_t restFrom = 0; // where the text not yet given to `rest` starts
    size_t position = 0;
    for (;;)
    {
        const size_t start = source.find(marker, position);
        if (start == std::string::npos)
            break;
        const size_t bodyStart = start + marker.size();
        // A longer define that merely begins with the name is a different block.
        if (bodyStart >= source.size() || !IsSpace(source[bodyStart]))
        {
            position = bodyStart;
            continue;
        }
        const size_t endif = FindMatchingEndif(source, bodyStart);
        if (endif == std::string::npos)
            break;
        result.append(source, bodyStart, endif - bodyStart);
        if (rest && start > restFrom)
            rest->append(source, restFrom, start - restFrom);
        found = true;
        // The character right after "#endif" (its line end) goes with the block.
        restFrom = endif + 7;
        position = endif + 1;
    }

    if (rest)
    {
        if (!found)
            *rest = source;
        else if (restFrom < source.size())
            rest->append(source, restFrom, std::string::npos);
    }
    return result;
}
} // namespace glsl
