#pragma once
// OrvaneString.Format: the composite formatting the script-facing value types and assertion
// messages use. Exceptions of the formatting pass to the caller.
#include "scripting-api/CompositeFormat.h"

#include <span>
#include <string>
#include <string_view>

namespace OrvaneEngine
{
struct OrvaneString
{
    static std::string Format(std::string_view format, std::span<const FormatArgument> args)
    {
        return FormatComposite(format, args.data(), args.size());
    }
    template<class... Args>
    static std::string Format(std::string_view format, const Args&... args)
    {
        if constexpr (sizeof...(Args) == 0)
            return FormatComposite(format, nullptr, 0);
        else
        {
            const FormatArgument list[] = {FormatArgument(args)...};
            return FormatComposite(format, list, sizeof...(Args));
        }
    }
};
} // namespace OrvaneEngine
