// Font files come embedded in downloaded bundles: any bytes are opened as a font's embedded
// face and a few glyphs of it are rasterised in every rendering mode, style and a spread of
// sizes and scales. Data FreeType refuses must leave the font without a face; nothing may
// crash, overrun or produce coverage rows outside the bitmap it reports.
// Input: one selector byte (bits 0-1 rendering mode, bits 2-3 style, bits 4-7 size step), a
// scale byte, then the font file.
#include "FuzzFonts.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzFonts::StartOnce();
    if (size < 2)
        return 0;
    TextRenderingPrivate::Font* font = FuzzFonts::NewFont();
    font->SetConvertCase(TextRenderingPrivate::kDynamicFont);
    font->SetFontSize(1 + (data[0] >> 4) * 8);
    font->SetFontRenderingMode(data[0] & 3);
    font->GetFontData().assign(reinterpret_cast<const char*>(data + 2), reinterpret_cast<const char*>(data + size));
    font->AwakeFromLoad(kDefaultAwakeFromLoad);

    const unsigned style = (data[0] >> 2) & 3;
    const float scale = static_cast<float>(data[1]) / 16.0f;
    for (unsigned ch : {unsigned('A'), unsigned('g'), 0xE9u, 0x4E2Du, 0u})
    {
        unsigned width = 0, rows = 0, pitch = 0;
        Rectf vert;
        float advance = 0.0f;
        const uint8_t* bits = font->GetCharacterBitmap(width, rows, pitch, vert, advance, ch, 0, scale, style);
        if (bits == nullptr)
            continue;
        if (pitch < width || !(advance == advance) || !(vert.height == vert.height))
            __builtin_trap();
        // Touch the last byte the reported bitmap covers: an overrun shows in the sanitiser.
        volatile uint8_t last = bits[static_cast<size_t>(pitch) * rows - 1];
        (void)last;
    }
    FuzzFonts::DeleteFont(font);
    return 0;
}
