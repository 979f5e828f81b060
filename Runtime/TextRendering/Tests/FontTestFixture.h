#pragma once
// Test fixture of the font tests: the object model with textures, materials and fonts (so
// FreeType is up), helpers that build static and dynamic fonts.
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/TextRendering/Font.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace FontTesting
{
// FNV-1a over 64 bits of what a layout or an atlas holds: results compared with ones
// recorded from earlier code.
class Fingerprint
{
public:
    void Bytes(const void* data, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i)
            m_Value = (m_Value ^ p[i]) * 0x100000001b3ull;
    }
    void Int(int64_t v) { Bytes(&v, sizeof(v)); }
    void Float(float f)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof(bits));
        Int(bits);
    }
    void Rect(const Rectf& r)
    {
        Float(r.x);
        Float(r.y);
        Float(r.width);
        Float(r.height);
    }
    uint64_t Value() const { return m_Value; }

private:
    uint64_t m_Value = 0xcbf29ce484222325ull;
};

// The bytes of a font file shipped by the system's DejaVu package; empty when it is missing.
std::vector<char> ReadSystemFontFile(const char* fileName);

// A platform that knows no fonts (the fixture's default), and one that answers through
// fontconfig over a private configuration naming only the DejaVu and WenQuanYi folders.
void UseNoPlatformFonts();
// False when the configuration cannot be made.
bool UsePrivateSystemFonts();

// A dynamic font of the size with the bytes embedded and an atlas texture, awakened as a
// loaded font; for fixtures that are not font tests.
TextRenderingPrivate::Font& NewAtlasFont(const std::vector<char>& data, int size);

class FontTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    TextRenderingPrivate::Font& MakeStaticFont();
    // A dynamic font of the size with the bytes embedded, loaded as from a bundle.
    TextRenderingPrivate::Font& MakeEmbeddedFont(const std::vector<char>& data, int size,
                                                 std::vector<std::string> names = {});
    // The same with an atlas texture, so glyphs can be cached.
    TextRenderingPrivate::Font& MakeAtlasFont(const std::vector<char>& data, int size);
};

TextRenderingPrivate::CharacterInfo MakeRecord(unsigned index, float advance, int size = 0, unsigned style = 0);
} // namespace FontTesting
