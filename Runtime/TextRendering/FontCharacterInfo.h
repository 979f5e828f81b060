#pragma once
// One character rectangle of a font: where the glyph sits in the texture, where its quad sits
// relative to the pen, and how far the pen moves after it.
#include "Runtime/Math/Rect.h"

namespace TextRenderingPrivate
{
struct CharacterInfo
{
    unsigned int index = static_cast<unsigned int>(-1);
    Rectf uv;
    Rectf vert;
    float advance = 0.0f;
    int size = 0;
    unsigned int style = 0;
    int lastUsedFrame = 0;
    bool flipped = false;

    static const char* GetTypeString() { return "CharacterInfo"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(index, "index");
        transfer.Transfer(uv, "uv");
        transfer.Transfer(vert, "vert");
        transfer.Transfer(advance, "advance");
        transfer.Transfer(flipped, "flipped");
        transfer.Align();
        if (transfer.IsOldVersion(1))
            advance = vert.width;
    }

    // Sorted-cache order: index (unsigned), then size (signed), then style (unsigned).
    bool operator<(const CharacterInfo& o) const
    {
        if (index != o.index)
            return index < o.index;
        if (size != o.size)
            return size < o.size;
        return style < o.style;
    }
};
} // namespace TextRenderingPrivate
