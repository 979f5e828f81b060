#include "Runtime/TextRendering/Tests/FontTestFixture.h"

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/FileBytes.h"
#include "Runtime/TextRendering/FontPlatform.h"

#include <cstdlib>
#include <filesystem>

namespace FontTesting
{
namespace
{
void RegisterFontTestClasses()
{
    ObjectModelTesting::RegisterTestClasses();
    RegisterClass_Material();
    RegisterClass_Font();
}

FontDescription NoFontFor(const std::string&, bool, bool)
{
    return FontDescription();
}

std::vector<FontDescription> NoFonts()
{
    return {};
}

const TextRenderingPrivate::FontPlatformOperations kNoPlatformFonts = {&NoFontFor, &NoFonts, &PlatformGetFontFallbacks};
} // namespace

void UseNoPlatformFonts()
{
    TextRenderingPrivate::SetFontPlatformOperations(&kNoPlatformFonts);
}

bool UsePrivateSystemFonts()
{
    // One configuration for the whole test program, its cache in a folder of its own.
    static const bool configured = []
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-font-tests-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return false;
        return PlatformFonts::UseFontFolders({"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/wqy"},
                                             pattern);
    }();
    TextRenderingPrivate::SetFontPlatformOperations(nullptr);
    return configured;
}

std::vector<char> ReadSystemFontFile(const char* fileName)
{
    return TestFiles::ReadBytes(std::string("/usr/share/fonts/truetype/dejavu/") + fileName);
}

void FontTest::SetUp()
{
    ObjectModelTesting::Journal().clear();
    UseNoPlatformFonts();
    ObjectModelTesting::StartObjectModel(&RegisterFontTestClasses);
}

void FontTest::TearDown()
{
    ObjectModelTesting::StopObjectModel();
    TextRenderingPrivate::SetFontBuiltinResourceLookup(nullptr);
    TextRenderingPrivate::SetFontPlatformOperations(nullptr);
}

TextRenderingPrivate::Font& FontTest::MakeStaticFont()
{
    auto* font = static_cast<TextRenderingPrivate::Font*>(
        Object::Produce(TextRenderingPrivate::Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    return *font;
}

TextRenderingPrivate::Font& FontTest::MakeEmbeddedFont(const std::vector<char>& data, int size,
                                                       std::vector<std::string> names)
{
    TextRenderingPrivate::Font& font = MakeStaticFont();
    font.SetConvertCase(TextRenderingPrivate::kDynamicFont);
    font.SetFontSize(size);
    font.GetFontData() = data;
    font.SetFontNames(names);
    font.AwakeFromLoad(kDefaultAwakeFromLoad);
    return font;
}

TextRenderingPrivate::Font& FontTest::MakeAtlasFont(const std::vector<char>& data, int size)
{
    return NewAtlasFont(data, size);
}

TextRenderingPrivate::Font& NewAtlasFont(const std::vector<char>& data, int size)
{
    auto* texture = static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
    auto& font = *static_cast<TextRenderingPrivate::Font*>(
        Object::Produce(TextRenderingPrivate::Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    font.Reset();
    font.SetTexture(texture);
    font.SetConvertCase(TextRenderingPrivate::kDynamicFont);
    font.SetFontSize(size);
    font.GetFontData() = data;
    font.AwakeFromLoad(kDefaultAwakeFromLoad);
    return font;
}

TextRenderingPrivate::CharacterInfo MakeRecord(unsigned index, float advance, int size, unsigned style)
{
    TextRenderingPrivate::CharacterInfo info;
    info.index = index;
    info.advance = advance;
    info.size = size;
    info.style = style;
    info.vert = Rectf(0.0f, 0.0f, advance, -10.0f);
    info.uv = Rectf(static_cast<float>(index) / 1000.0f, 0.0f, 0.01f, 0.01f);
    return info;
}
} // namespace FontTesting
