// HTML colour strings arrive from rich text and from scripts: any bytes, any length.
#include "Runtime/Math/Color.h"
#include "Runtime/Math/ColorUtility.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    ColorRGBA32 color(1, 2, 3, 4);
    bool ok = TryParseHtmlColor(text, color);
    // A failed parse leaves opaque white; a hexadecimal success has one of the four lengths.
    if (!ok && color != ColorRGBA32(255, 255, 255, 255))
        __builtin_trap();
    if (ok && !text.empty() && text[0] == '#' && size != 4 && size != 5 && size != 7 && size != 9)
        __builtin_trap();
    return 0;
}
