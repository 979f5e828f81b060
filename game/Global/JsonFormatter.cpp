/*
 * Lays the text out in one pass, character by character, without parsing it: quotes decide what is
 * copied untouched, and a stack of open brackets gives the indentation depth. Malformed text is
 * laid out as well, never rejected.
 */
#include "game/Global/JsonFormatter.h"

#include <vector>

namespace
{
void Indent(std::string& out, size_t depth)
{
    for (size_t i = 0; i < depth; ++i)
        out += JsonFormatter::kIndent;
}
} // namespace

std::string JsonFormatter::PrettyPrint(const std::string& json)
{
    std::string out;
    out.reserve(json.size() * 2);
    bool inDoubleQuotes = false;
    bool inSingleQuotes = false;
    bool assigning = false;
    char previous = 0;
    std::vector<char> open;
    for (const char c : json)
    {
        // One kind of quote inside the other is plain text, so the apostrophe in "it's" opens
        // nothing.
        if (c == '"' && !inSingleQuotes && previous != '\\')
            inDoubleQuotes = !inDoubleQuotes;
        else if (c == '\'' && !inDoubleQuotes && previous != '\\')
            inSingleQuotes = !inSingleQuotes;

        // Brackets, commas, colons and spaces inside a string are copied here and never reach the
        // layout branches.
        if (c == '"' || c == '\'' || inDoubleQuotes || inSingleQuotes)
        {
            out += c;
        }
        else if (c == '{' || c == '[')
        {
            // Only an outermost bracket that follows no colon stays on its line; a nested
            // container starts a new one.
            if (assigning || !open.empty())
            {
                out += kLineBreak;
                Indent(out, open.size());
            }
            out += c;
            open.push_back(c);
            out += kLineBreak;
            Indent(out, open.size());
        }
        else if (c == '}' || c == ']')
        {
            out += kLineBreak;
            // A stray closing bracket has nothing to close.
            if (!open.empty())
                open.pop_back();
            // The depth is read after the pop, which aligns the closing bracket with its opening
            // one.
            Indent(out, open.size());
            out += c;
        }
        else if (c == ',')
        {
            out += c;
            Indent(out, open.size());
            out += kLineBreak;
            Indent(out, open.size());
            assigning = false;
        }
        else if (c == ':')
        {
            assigning = true;
            out += kSpacer;
            out += c;
            out += kSpacer;
        }
        else if (c != ' ')
        {
            out += c;
        }
        previous = c;
    }
    return out;
}
