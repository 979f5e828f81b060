#include "Runtime/Shaders/GlslDefineBlock.h"

namespace glsl
{
namespace
{
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool StartsAt(const std::string& source, size_t position, const char* text, size_t length)
{
    return source.size() - position >= length && source.compare(position, length, text) == 0;
}
} // namespace

// One pass over the '#' characters: every directive is looked at once, so a program text of
// deeply nested blocks costs its length, not its length times its nesting.
std::string ExtractDefineBlock(const std::string& name, const std::string& source, std::string* rest)
{
    const std::string marker = "#ifdef " + name;
    std::string result;
    if (rest)
        rest->clear();

    bool found = false;
    size_t restFrom = 0; // where the text not yet given to `rest` starts
    size_t start = 0;    // the opening marker of the block being read
    size_t bodyStart = 0;
    int depth = 0; // 0: outside a block; else the nesting inside it
    // A match that is only the prefix of a longer define is passed over whole.
    size_t searchFrom = 0;
    for (size_t position = source.find('#'); position != std::string::npos; position = source.find('#', position + 1))
    {
        if (depth == 0)
        {
            if (position < searchFrom || !StartsAt(source, position, marker.data(), marker.size()))
                continue;
            const size_t after = position + marker.size();
            if (after >= source.size() || !IsSpace(source[after]))
            {
                searchFrom = after;
                continue;
            }
            start = position;
            bodyStart = after;
            depth = 1;
            // The marker's own text holds no other '#' that could open or close a block.
            position = after - 1;
            continue;
        }
        if (StartsAt(source, position, "#endif", 6))
        {
            if (--depth > 0)
                continue;
            result.append(source, bodyStart, position - bodyStart);
            if (rest && start > restFrom)
                rest->append(source, restFrom, start - restFrom);
            found = true;
            // The character right after "#endif" (its line end) goes with the block.
            restFrom = position + 7;
            searchFrom = position + 1;
        }
        else if (StartsAt(source, position, "#if", 3))
            ++depth;
    }
    // A block without its "#endif" is not taken, and nothing after it is looked at.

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
