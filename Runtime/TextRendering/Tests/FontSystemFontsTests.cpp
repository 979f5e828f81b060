#include "Runtime/TextRendering/DynamicFontData.h"
#include "Runtime/TextRendering/FontPlatform.h"
#include "Runtime/TextRendering/Tests/FontTestFixture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <tuple>

using namespace FontTesting;
using TextRenderingPrivate::Font;

namespace
{
const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A platform that answers from a table and counts every question.
std::map<std::tuple<std::string, bool, bool>, int> s_Questions;
std::map<std::string, FontDescription> s_Answers;
std::vector<FontDescription> s_Listed;

FontDescription AnswerFromTable(const std::string& family, bool bold, bool italic)
{
    ++s_Questions[{family, bold, italic}];
    auto it = s_Answers.find(family);
    return it != s_Answers.end() ? it->second : FontDescription();
}

std::vector<FontDescription> ListFromTable()
{
    return s_Listed;
}

const TextRenderingPrivate::FontPlatformOperations kTablePlatform = {&AnswerFromTable, &ListFromTable,
                                                                     &PlatformGetFontFallbacks};

FontDescription Answer(const std::string& family, const std::string& path, bool bold = false, bool italic = false)
{
    FontDescription d;
    d.familyName = family;
    d.path = path;
    d.bold = bold;
    d.italic = italic;
    return d;
}

std::string FamilyOf(FT_Face face)
{
    return face != nullptr && face->family_name != nullptr ? face->family_name : "";
}

Object* s_BuiltinArial = nullptr;
Object* BuiltinArialOnly(int classID, const char* name)
{
    return classID == Font::kClassID && std::string(name) == "Arial.ttf" ? s_BuiltinArial : nullptr;
}
} // namespace

class FontSystemFontsTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        m_Regular = ReadSystemFontFile("DejaVuSans.ttf");
        if (m_Regular.empty())
            GTEST_SKIP() << "the DejaVu fonts are not installed";
        s_Questions.clear();
        s_Answers.clear();
        s_Listed.clear();
    }
    void UseTablePlatform() { TextRenderingPrivate::SetFontPlatformOperations(&kTablePlatform); }
    // A dynamic font with only names, its faces to come from the platform.
    Font& MakeNamedFont(std::vector<std::string> names, int size = 16) { return MakeEmbeddedFont({}, size, names); }

    std::vector<char> m_Regular;
};

TEST_F(FontSystemFontsTest, TheFallbackListIsTheFixedHeadThePlatformsNamesAndLastResortOnce)
{
    const std::vector<std::string>& list = TextRenderingPrivate::GetFallbacks();
    ASSERT_EQ(list.size(), 8u + 19u + 1u);
    EXPECT_EQ(list.front(), "Arial");
    EXPECT_EQ(list[7], "Nirmala UI");
    EXPECT_EQ(list[8], "Hiragino Kaku Gothic ProN");
    EXPECT_EQ(list[24], "DejaVu Sans");
    EXPECT_EQ(list.back(), "LastResort");
    EXPECT_EQ(TextRenderingPrivate::GetFallbacks().size(), list.size()) << "a second call adds nothing";
}

TEST_F(FontSystemFontsTest, ACharacterTheFontLacksComesFromTheFallbackFamilies)
{
    if (!UsePrivateSystemFonts())
        GTEST_SKIP() << "no private font configuration";
    Font& font = MakeEmbeddedFont(m_Regular, 16);
    FT_Face cjk = font.GetDynamicData().GetFaceForCharacter(font.GetFontNames(), {}, 0, 0x4E2D);
    if (FamilyOf(cjk).empty())
        GTEST_SKIP() << "WenQuanYi Micro Hei is not installed";
    EXPECT_EQ(FamilyOf(cjk), "WenQuanYi Micro Hei");
    unsigned width = 0, rows = 0, pitch = 0;
    Rectf vert;
    float advance = 0.0f;
    EXPECT_NE(font.GetCharacterBitmap(width, rows, pitch, vert, advance, 0x4E2D, 0, 1.0f, 0), nullptr);
    EXPECT_GT(advance, 10.0f);
    // A bold request of a family without a bold face takes its regular face.
    EXPECT_EQ(FamilyOf(font.GetDynamicData().GetFaceForCharacter({"WenQuanYi Micro Hei"}, {}, 1, 0x4E2D)),
              "WenQuanYi Micro Hei");
}

TEST_F(FontSystemFontsTest, AFontNamingASystemFamilyGetsItsFaceAndMetrics)
{
    if (!UsePrivateSystemFonts())
        GTEST_SKIP() << "no private font configuration";
    Font& font = MakeNamedFont({"DejaVu Sans"});
    EXPECT_FLOAT_EQ(font.GetAscent(), 1901.0f * 16.0f / 2048.0f);
    FT_Face bold = font.GetDynamicData().GetFaceForFontRef({"DejaVu Sans", 1}, {});
    ASSERT_NE(bold, nullptr);
    EXPECT_NE(bold->style_flags & FT_STYLE_FLAG_BOLD, 0);
}

TEST_F(FontSystemFontsTest, AnUnknownFamilyIsAskedForOnce)
{
    UseTablePlatform();
    Font& first = MakeNamedFont({"Nowhere"});
    Font& second = MakeNamedFont({"Nowhere"});
    unsigned width = 0, rows = 0, pitch = 0;
    Rectf vert;
    float advance = 0.0f;
    for (Font* font : {&first, &second, &first})
        EXPECT_EQ(font->GetCharacterBitmap(width, rows, pitch, vert, advance, 'A', 0, 1.0f, 0), nullptr);
    EXPECT_EQ((s_Questions[{"Nowhere", false, false}]), 1);
    for (const auto& question : s_Questions)
        EXPECT_EQ(question.second, 1) << std::get<0>(question.first);
}

TEST_F(FontSystemFontsTest, ASubstitutedFamilyBorrowsTheEntryOfTheFamilyThePlatformChose)
{
    UseTablePlatform();
    s_Answers["Fancy"] = Answer("DejaVu Sans", kDejaVuSans);
    // Answered with a style the file does not have: both names are then known not to exist.
    s_Answers["Fancier"] = Answer("DejaVu Sans", kDejaVuSans, true, false);
    Font& font = MakeNamedFont({"Fancy"});
    EXPECT_EQ(FamilyOf(font.GetDynamicData().GetFaceForFontRef({"Fancy", 0}, {})), "DejaVu Sans");
    EXPECT_EQ(font.GetDynamicData().GetFaceForFontRef({"Fancier", 0}, {}), nullptr);
    EXPECT_EQ(font.GetDynamicData().GetFaceForFontRef({"DejaVu Sans", 1}, {}), nullptr);
    EXPECT_EQ((s_Questions[{"DejaVu Sans", true, false}]), 0) << "recorded as not found without asking";
    // The same answer once the file is read: the entry is copied again.
    s_Answers["Plain"] = Answer("DejaVu Sans", kDejaVuSans);
    EXPECT_EQ(FamilyOf(font.GetDynamicData().GetFaceForFontRef({"Plain", 0}, {})), "DejaVu Sans");
}

TEST_F(FontSystemFontsTest, OSFontNamesCarryTheirStyleWords)
{
    UseTablePlatform();
    s_Listed = {Answer("Beta", "/b.ttf"), Answer("Alpha", "/a-b.ttf", true), Answer("Alpha", "/a-bi.ttf", true, true),
                Answer("Gamma", "/g-i.ttf", false, true), Answer("", "/nameless.ttf")};
    std::vector<std::string> names{"kept"};
    Font::GetOSFontNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "Alpha Bold", "Alpha Bold Italic", "Beta", "Gamma Italic"}));
}

TEST_F(FontSystemFontsTest, OSFontNamesAfterALookupHoldOnlyTheFontsMetSoFar)
{
    UseTablePlatform();
    s_Listed = {Answer("Beta", "/b.ttf")};
    s_Answers["DejaVu Sans"] = Answer("DejaVu Sans", kDejaVuSans);
    Font& font = MakeNamedFont({"DejaVu Sans"});
    ASSERT_NE(font.GetDynamicData().GetFaceForFontRef({"DejaVu Sans", 0}, {}), nullptr);
    std::vector<std::string> names;
    Font::GetOSFontNames(names);
    EXPECT_NE(std::find(names.begin(), names.end(), "DejaVu Sans"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "Beta"), names.end());
}

TEST_F(FontSystemFontsTest, TheBuiltInArialIsTheLastResort)
{
    Font& arial = MakeEmbeddedFont(m_Regular, 16, {"Arial"});
    Font& font = MakeNamedFont({"Nothing"});
    unsigned width = 0, rows = 0, pitch = 0;
    Rectf vert;
    float advance = 0.0f;
    EXPECT_EQ(font.GetCharacterBitmap(width, rows, pitch, vert, advance, 'A', 0, 1.0f, 0), nullptr);
    s_BuiltinArial = &arial;
    TextRenderingPrivate::SetFontBuiltinResourceLookup(&BuiltinArialOnly);
    EXPECT_NE(font.GetCharacterBitmap(width, rows, pitch, vert, advance, 'A', 0, 1.0f, 0), nullptr);
    EXPECT_GT(advance, 5.0f);
    EXPECT_EQ(font.GetCharacterBitmap(width, rows, pitch, vert, advance, 0x4E2D, 0, 1.0f, 0), nullptr);
}

namespace
{
int s_FreeTypeAllocations = 0;
void* CountingAlloc(FT_Memory, long size)
{
    ++s_FreeTypeAllocations;
    return std::malloc(static_cast<size_t>(size));
}
void CountingFree(FT_Memory, void* block)
{
    std::free(block);
}
void* CountingRealloc(FT_Memory, long, long size, void* block)
{
    return std::realloc(block, static_cast<size_t>(size));
}
} // namespace

TEST(FreeTypeEntryTest, TheLibraryAllocatesThroughTheGivenRecord)
{
    FT_MemoryRec_ memory;
    memory.user = nullptr;
    memory.alloc = &CountingAlloc;
    memory.free = &CountingFree;
    memory.realloc = &CountingRealloc;
    s_FreeTypeAllocations = 0;
    FT_Library library = nullptr;
    ASSERT_EQ(TextRenderingPrivate::Orvane_FT_Init_FreeType(&library, memory), 0);
    ASSERT_NE(library, nullptr);
    EXPECT_GT(s_FreeTypeAllocations, 0);
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library_Version(library, &major, &minor, &patch);
    EXPECT_EQ(major, 2);
    EXPECT_EQ(TextRenderingPrivate::Orvane_FT_Done_FreeType(library), 0);
}
