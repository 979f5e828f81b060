/*
 * Throws the indexers' range exception and writes a float tuple as text, formatting one component
 * at a time.
 */
#include "scripting-api/ScriptFloat.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "scripting-api/CompositeFormat.h"

namespace OrvaneEngine
{
void ThrowScriptIndexOutOfRange(const char* message)
{
    throw System::IndexOutOfRangeException(message);
}

std::string FormatFloatTuple(const float* values, int count, std::string_view format, bool hasFormat)
{
    std::string out = "(";
    for (int i = 0; i < count; ++i)
    {
        if (i > 0)
            out += ", ";
        // The format text counts only when hasFormat is set; otherwise 1 and 2.5 give "(1.0,
        // 2.5)".
        AppendFormattedValue(out, FormatArgument(values[i]), hasFormat ? format : std::string_view("F1"));
    }
    out += ')';
    return out;
}
} // namespace OrvaneEngine
