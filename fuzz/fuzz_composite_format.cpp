// Composite format patterns may come from data (tables, server texts): any pattern with fixed
// arguments gives a text or a FormatException, never a crash or a runaway allocation.
#include "Platform/ManagedRuntime/Corlib.h"
#include "scripting-api/CompositeFormat.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view pattern(reinterpret_cast<const char*>(data), size);
    const OrvaneEngine::FormatArgument args[] = {
        42,
        -1234567,
        3.14159265358979,
        -0.1f,
        "text",
        nullptr,
        true,
        std::numeric_limits<int64_t>::min(),
        std::numeric_limits<double>::infinity(),
        1e300,
    };
    try
    {
        const std::string text = OrvaneEngine::FormatComposite(pattern, args, sizeof(args) / sizeof(args[0]));
        // Each item is at most its alignment or its value's digits and pattern long.
        if (text.size() > size * (OrvaneEngine::kMaxFormatAlignment + 400) + 1024)
            std::abort();
    }
    catch (const System::FormatException&)
    {
    }
    return 0;
}
