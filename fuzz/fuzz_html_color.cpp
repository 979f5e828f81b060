// HTML colour strings arrive from rich text and from scripts: any bytes, any length.
#include "Runtime/Math/Color.h"
#include "Runtime/Math/ColorUtility.h"
#include "scripting-api/Color.h"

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
    // The script form: the engine's answer, its colour converted to floats, white on failure.
    OrvaneEngine::Color scriptColor(0.1f, 0.2f, 0.3f, 0.4f);
    const bool scriptOk = OrvaneEngine::ColorUtility::TryParseHtmlString(text, scriptColor);
    if (scriptOk != ok)
        __builtin_trap();
    const OrvaneEngine::Color32 bytes(scriptColor);
    if (bytes.r != color.r || bytes.g != color.g || bytes.b != color.b || bytes.a != color.a)
        __builtin_trap();
    if (!scriptOk && !scriptColor.Equals(OrvaneEngine::Color(1, 1, 1, 1)))
        __builtin_trap();
    return 0;
}
