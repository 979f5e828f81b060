#include "scripting-api/UI/Tests/UIFonts.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/TextRendering/Font.h"

#include <fstream>
#include <iterator>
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
} // namespace

OrvaneEngine::Font DejaVuSans(int size, unsigned atlasSize)
{
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.empty())
        return nullptr;
    TextRenderingPrivate::Font* font = NewFont(size);
    font->SetConvertCase(TextRenderingPrivate::kDynamicFont);
    font->GetFontData() = data;
    font->SetFontNames({"DejaVu Sans"});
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
