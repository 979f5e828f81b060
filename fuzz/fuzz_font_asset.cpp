// Font assets arrive in downloaded bundles: any bytes are read as a font (streamed, byte-
// swapped, or checked against the class's own tree, optionally marked as the oldest version
// so the legacy grid-font and line-spacing conversions run), then woken up as after a load and
// asked for glyphs. Grid counts, padding, embedded faces and sizes are all outside input.
// Input: one selector byte (bits 0-1 the read, bit 2 version 1), then the font's data.
#include "FuzzFonts.h"
#include "FuzzObjectReads.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzFonts::StartOnce();
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    TextRenderingPrivate::Font* font = FuzzFonts::NewFont();
    FuzzObjectReads::Read(*font, bytes, data[0] & 3, (data[0] & 4) != 0);
    font->AwakeFromLoad(kDefaultAwakeFromLoad);
    if (font->GetCharacterPadding() < 0 || font->GetCharacterSpacing() < 0)
        __builtin_trap();
    for (unsigned ch : {unsigned('A'), 0x4E2Du, 300u})
    {
        (void)font->GetCharacterAdvance(ch, 0, 0);
        (void)font->HasCharacter(ch, 0, 0);
    }
    FuzzFonts::DeleteFont(font);
    return 0;
}
