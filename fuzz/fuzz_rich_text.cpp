// Rich text arrives from other players: any UTF-8 bytes are parsed into format changes, and
// the changes are applied to a format stack the way the layout applies them. Changes must lie
// inside the text, validated lists must balance the stack, and nesting stays bounded.
#include "Runtime/TextRendering/TextFormat.h"
#include "Runtime/Utilities/UTF16String.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace TextRenderingPrivate;
    const std::string utf8(reinterpret_cast<const char*>(data), size);
    const UTF16String text(utf8.c_str());
    std::vector<TextFormatChange> changes;
    GetFormatString(text, changes);
    FormatStack stack(0, ColorRGBA32(255, 255, 255, 255), 14, 0);
    size_t deepest = 0;
    for (const TextFormatChange& change : changes)
    {
        if (change.startPosition < 0 || change.length < 0 || change.startPosition + change.length > text.length)
            __builtin_trap();
        if (!(change.imageRect.x == change.imageRect.x) || !(change.imageRect.width == change.imageRect.width))
            __builtin_trap();
        stack.PushFormat(change);
        deepest = stack.size() > deepest ? stack.size() : deepest;
    }
    if (stack.size() != 1 || deepest > static_cast<size_t>(kMaxFormatNesting) + 1)
        __builtin_trap();
    return 0;
}
