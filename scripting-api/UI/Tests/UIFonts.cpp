/*
 * Makes the fonts the UI tests draw and measure with. Both kinds start from the same blank engine
 * font with a texture and a size; the dynamic one then gets the font file's bytes and a name.
 * Loading is finished last, after the font's data and settings are in place.
 */
#include "scripting-api/UI/Tests/UIFonts.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Testing/FileBytes.h"
#include "Runtime/TextRendering/Font.h"

#include <vector>

namespace UITesting
{
namespace
{
TextRenderingPrivate::Font* NewFont(int size)
{
    auto* texture =
        static_cast<::Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
    auto* font = static_cast<TextRenderingPrivate::Font*>(
        Object::Produce(TextRenderingPrivate::Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    font->SetTexture(texture);
    font->SetFontSize(size);
    return font;
}

// The font file's bytes, read once for the process: the text tests make their fonts again for
// every test. Empty when the file cannot be read.
const std::vector<char>& DejaVuSansBytes()
{
    static const std::vector<char> bytes = TestFiles::ReadBytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    return bytes;
}
} // namespace

OrvaneEngine::Font DejaVuSans(int size, unsigned atlasSize)
{
    const std::vector<char>& data = DejaVuSansBytes();
    // No bytes means the file could not be read; callers get a null font and can skip their test.
    if (data.empty())
        return nullptr;
    TextRenderingPrivate::Font* font = NewFont(size);
    font->SetConvertCase(TextRenderingPrivate::kDynamicFont);
    // Copies the bytes, so the cached vector stays intact for the next font.
    font->GetFontData() = data;
    font->SetFontNames({"DejaVu Sans"});
    // Zero keeps the font's own first atlas size.
    if (atlasSize != 0)
        font->SetAtlasSizeForTests(atlasSize, atlasSize);
    font->AwakeFromLoad(kDefaultAwakeFromLoad);
    return OrvaneEngine::Font::Of(font);
}

OrvaneEngine::Font BitmapFont(int size)
{
    TextRenderingPrivate::Font* font = NewFont(size);
    font->AwakeFromLoad(kDefaultAwakeFromLoad);
    return OrvaneEngine::Font::Of(font);
}
} // namespace UITesting
