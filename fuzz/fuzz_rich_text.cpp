// Rich text arrives from other players: any UTF-8 bytes are parsed into format changes, the
// changes are applied to a format stack, and the text is laid out by the generator in a small
// bitmap font with wrapping and a height limit taken from the first byte. Changes must lie
// inside the text, validated lists must balance the stack, nesting stays bounded, and no
// vertex may be NaN or lie outside the output.
#include "FuzzFonts.h"
#include "Runtime/TextRendering/TextFormat.h"
#include "Runtime/TextRendering/TextGenerator.h"
#include "Runtime/Utilities/UTF16String.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace RichTextFuzz
{
TextRenderingPrivate::Font* RichTextFuzzFont()
{
    static TextRenderingPrivate::Font* font = []
    {
        TextRenderingPrivate::Font* f = FuzzFonts::NewFont();
        f->SetFontSize(10);
        f->SetLineSpacing(12.0f);
        f->SetAscent(8.0f);
        for (unsigned ch = 32; ch < 128; ++ch)
        {
            TextRenderingPrivate::CharacterInfo info;
            info.index = ch;
            info.advance = static_cast<float>(ch % 7 + 3);
            info.vert = Rectf(0.0f, 8.0f, info.advance, -10.0f);
            f->GetCharacterRects().push_back(info);
        }
        f->GetKerningValues()[{'A', 'V'}] = -1.0f;
        f->CacheRects();
        return f;
    }();
    return font;
}

void CheckFormatChanges(const UTF16String& text)
{
    using namespace TextRenderingPrivate;
    std::vector<TextFormatChange> changes;
    GetFormatString(text, changes);
    FormatStack stack(0, ColorRGBA32(255, 255, 255, 255), 14, 0);
    size_t deepest = 0;
    for (const TextFormatChange& change : changes)
    {
        if (change.startPosition < 0 || change.length < 0 || change.startPosition + change.length > text.length)
            __builtin_trap();
        stack.PushFormat(change);
        deepest = stack.size() > deepest ? stack.size() : deepest;
    }
    if (stack.size() != 1 || deepest > static_cast<size_t>(kMaxFormatNesting) + 1)
        __builtin_trap();
}
} // namespace RichTextFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace RichTextFuzz;
    FuzzFonts::StartOnce();
    if (size < 1)
        return 0;
    const std::string utf8(reinterpret_cast<const char*>(data + 1), size - 1);
    const UTF16String text(utf8.c_str());
    CheckFormatChanges(text);

    const Vector2f extents(static_cast<float>(data[0] & 15) * 8.0f, (data[0] & 16) != 0 ? 1e30f : 40.0f);
    static dynamic_array<UI::UIVertex> vertices;
    vertices.resize_initialized(static_cast<size_t>(text.length) * 4 + 4, UI::UIVertex());
    TextRenderingPrivate::NativeTextGenerator generator(
        text, RichTextFuzzFont(), ColorRGBA32(255, 255, 255, 255), 0, 1.5f, extents, true, 0, 1.0f, (data[0] >> 5) & 3,
        4, (data[0] & 128) != 0, 1.0f, 1.0f, false, (data[0] & 64) != 0, &vertices);
    if (generator.Setup())
        generator.ProcessString();
    if (static_cast<size_t>(generator.GetQuadCount()) * 4 > vertices.size())
        __builtin_trap();
    for (int i = 0; i < generator.GetQuadCount() * 4; ++i)
    {
        const UI::UIVertex& v = vertices[static_cast<size_t>(i)];
        if (!(v.position[0] == v.position[0]) || !(v.position[1] == v.position[1]))
            __builtin_trap();
    }
    for (int m = 0; m < TextRenderingPrivate::kMaxTextMaterials; ++m)
        for (uint16_t index : generator.GetIndices(m))
            if (index + 4 > generator.GetQuadCount() * 4)
                __builtin_trap();
    const Rectf bounds = generator.GetBounds();
    if (!(bounds.width == bounds.width) || !(bounds.height == bounds.height))
        __builtin_trap();
    return 0;
}
