/*
 * Checks text generation and fonts through the scripting classes, from cached settings to
 * vertices, characters, lines and glyph tables. A generator holds one current result: Populate or
 * a width measurement replaces it, and the getters read whatever was generated last. Tests that
 * need real glyphs build a dynamic font from a font file on the machine and are skipped when it is
 * missing. The others work without a font or with a bitmap font filled by hand. Where generations
 * have to be counted, the captured log serves as the counter.
 */
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/UI/UIVertex.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Font.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/TextGenerator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using OrvaneEngine::TextGenerationSettings;
using OrvaneEngine::TextGenerator;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

// Has to match the logged text exactly. One test counts this line and another checks that it is
// absent, and the second would pass for nothing if the wording here drifted away from the
// engine's.
constexpr const char* kOverrideWarning = "Font size and style overrides are only supported for dynamic fonts.";

class TextGeneratorTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    // A font's atlas material names its texture property: without the property table (torn
    // down by an earlier test's runtime cleanup) that name would be queued from the stack.
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        // Remembers whether this fixture started the property table, so that TearDown cleans up
        // just what SetUp made and leaves a table that was already running alone.
        m_StartedNames = !Prismel::CommonPropertyNames::IsInitialized();
        if (m_StartedNames)
            Prismel::CommonPropertyNames::StaticInitialize();
    }
    // Undoes SetUp in reverse: the names go first, while the base fixture is still up.
    void TearDown() override
    {
        if (m_StartedNames)
            Prismel::CommonPropertyNames::StaticCleanup();
        ScriptingApiTest::TearDown();
    }
    bool m_StartedNames = false;
    // DejaVu Sans as a dynamic font of the size, with an atlas; null when the file is missing.
    OrvaneEngine::ObjectRefBase DejaVu(int size)
    {
        // A file that cannot be opened leaves the stream reading nothing, so the data is empty and
        // the result is a null reference. Callers test for that and skip.
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (data.empty())
            return nullptr;
        auto* texture =
            static_cast<::Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
        auto* font = static_cast<TextRenderingPrivate::Font*>(
            Object::Produce(TextRenderingPrivate::Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // Reset comes before the setters so that its defaults cannot overwrite them. AwakeFromLoad
        // comes last, when the texture, size, font data and names are all in place for it to work
        // from.
        font->Reset();
        font->SetTexture(texture);
        // This makes the font dynamic, so it accepts size and style overrides and adds glyphs to
        // its atlas on request.
        font->SetConvertCase(TextRenderingPrivate::kDynamicFont);
        font->SetFontSize(size);
        font->GetFontData() = data;
        font->SetFontNames({"DejaVu Sans"});
        font->AwakeFromLoad(kDefaultAwakeFromLoad);
        return OrvaneEngine::ObjectRefBase(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(font)));
    }
    // A common start from which the tests change single fields. Both overflow modes let the text
    // run past the 300 by 60 area, so lines come from line feeds and not from wrapping. A null
    // font is allowed, and the font size of 16 is then an override that gets the warning.
    static TextGenerationSettings Settings(const OrvaneEngine::ObjectRefBase& font)
    {
        TextGenerationSettings s;
        s.font = font;
        s.color = OrvaneEngine::Color(1, 1, 1, 1);
        s.fontSize = 16;
        s.scaleFactor = 1.0f;
        s.lineSpacing = 1.0f;
        s.richText = true;
        s.generationExtents = OrvaneEngine::Vector2(300, 60);
        s.pivot = OrvaneEngine::Vector2(0.5f, 0.5f);
        s.horizontalOverflow = OrvaneEngine::HorizontalWrapMode::Overflow;
        s.verticalOverflow = OrvaneEngine::VerticalWrapMode::Overflow;
        return s;
    }
};

// Without a dynamic font every generation warns about the size override once, so the warnings
// count the generations the cache let through.
TEST_F(TextGeneratorTest, ThePopulateCacheRegeneratesOnlyForAnotherStringOrUnequalSettings)
{
    struct Case
    {
        const char* what;
        std::function<void(TextGenerator&, std::string&, TextGenerationSettings&)> change;
        // Generations beyond the first one, which every case has to go through.
        size_t generations;
    };
    // The colour row really changes the stored value, because floats just below 1 are about 6e-8
    // apart. It shows that settings are compared with a tolerance. The next row shows that
    // generateOutOfBounds takes no part in the comparison.
    const std::vector<Case> cases = {
        {"the same pair", [](TextGenerator&, std::string&, TextGenerationSettings&) {}, 0},
        {"a colour 1e-7 off", [](TextGenerator&, std::string&, TextGenerationSettings& s) { s.color.r -= 1e-7f; }, 0},
        {"only generateOutOfBounds",
         [](TextGenerator&, std::string&, TextGenerationSettings& s) { s.generateOutOfBounds = true; }, 0},
        {"another font size", [](TextGenerator&, std::string&, TextGenerationSettings& s) { s.fontSize = 17; }, 1},
        {"another string", [](TextGenerator&, std::string& str, TextGenerationSettings&) { str = "abd"; }, 1},
        {"invalidated", [](TextGenerator& g, std::string&, TextGenerationSettings&) { g.Invalidate(); }, 1},
    };
    for (const Case& c : cases)
    {
        // A new generator for each case starts with nothing cached, so the first Populate has to
        // generate and log one warning.
        TextGenerator generator;
        std::string str = "abc";
        TextGenerationSettings settings = Settings(nullptr);
        CapturedLog log;
        EXPECT_FALSE(generator.Populate(str, settings)) << "no font draws nothing";
        ASSERT_EQ(log.Count(kOverrideWarning), 1u) << c.what;
        c.change(generator, str, settings);
        // The same log is still capturing, so its count is the first warning plus one if the
        // change got past the cache.
        generator.Populate(str, settings);
        EXPECT_EQ(log.Count(kOverrideWarning), 1u + c.generations) << c.what;
    }
}

// The listed vertices and the ones read in place are the same, placed at the anchor with y up,
// whichever is read first and however many generations went by unread.
TEST_F(TextGeneratorTest, ListedVerticesAndVerticesReadInPlaceArePlacedAlike)
{
    const OrvaneEngine::ObjectRefBase font = DejaVu(16);
    if (!font)
        GTEST_SKIP() << "DejaVu Sans is not installed";
    TextGenerationSettings settings = Settings(font);
    settings.textAnchor = OrvaneEngine::TextAnchor::LowerRight;
    // Both orders are tried because the first read must not leave the vertices placed differently
    // for the second, for example by moving them twice.
    for (bool listFirst : {true, false})
    {
        TextGenerator generator;
        // This result is replaced without being read. The next one has a different pivot, so a
        // placement left over from this text and applied to one of the reads would make the two
        // disagree.
        ASSERT_TRUE(generator.Populate("a first text, never read", settings));
        settings.pivot = OrvaneEngine::Vector2(0.25f, 0.75f);
        ASSERT_TRUE(generator.Populate("Wq\ttwo\nlines", settings));
        std::vector<OrvaneEngine::UIVertex> listed;
        int count = 0;
        const ::UI::UIVertex* inPlace = nullptr;
        if (listFirst)
        {
            listed = generator.get_verts();
            inPlace = generator.GetVertexData(count);
        }
        else
        {
            inPlace = generator.GetVertexData(count);
            listed = generator.get_verts();
        }
        ASSERT_EQ(static_cast<size_t>(count), listed.size());
        // Two quads at least, so that the corners 0 and 3 used below exist and the comparison does
        // not pass on an empty result.
        ASSERT_GE(count, 8);
        for (int i = 0; i < count; ++i)
        {
            EXPECT_EQ(listed[static_cast<size_t>(i)].position.x, inPlace[i].position[0]) << i;
            EXPECT_EQ(listed[static_cast<size_t>(i)].position.y, inPlace[i].position[1]) << i;
        }
        // Y up: the first glyph's top is above its bottom.
        EXPECT_GT(inPlace[0].position[1], inPlace[3].position[1]);
        // The settings are shared by both passes, so the pivot is put back for the second to begin
        // like the first.
        settings.pivot = OrvaneEngine::Vector2(0.5f, 0.5f);
    }
}

TEST_F(TextGeneratorTest, DejaVuLaysOutAQuadACharacterAndMeasuresItsPreferredWidth)
{
    const OrvaneEngine::ObjectRefBase font = DejaVu(16);
    if (!font)
        GTEST_SKIP() << "DejaVu Sans is not installed";
    TextGenerator generator;
    CapturedLog log;
    ASSERT_TRUE(generator.Populate("abc", Settings(font)));
    EXPECT_FALSE(log.Contains(kOverrideWarning)) << "a dynamic font takes the size";
    // Three characters and the closing quad make 4 * 4 = 16 vertices.
    EXPECT_EQ(generator.get_vertexCount(), 16) << "a quad per character and the closing one";
    EXPECT_EQ(generator.get_verts().size(), 16u);
    EXPECT_EQ(generator.get_characterCount(), 4) << "three characters and the caret after them";
    EXPECT_EQ(generator.get_lineCount(), 1);
    EXPECT_EQ(generator.get_characterCountVisible(), 3);
    const float x0 = generator.get_verts()[0].position.x;
    // At four vertices a quad, vertex 8 begins the third one, the "c".
    const float x8 = generator.get_verts()[8].position.x;
    EXPECT_LT(x0, x8) << "left to right";

    const float abc = generator.GetPreferredWidth("abc", Settings(font));
    const float twice = generator.GetPreferredWidth("abcabc", Settings(font));
    EXPECT_GT(abc, 16.0f);
    // The width is compared with a tolerance of one pixel, since doubling the text need not double
    // the measured width exactly.
    EXPECT_NEAR(twice, 2.0f * abc, 1.0f);
    // Measuring generates into the same generator, so the result of "abc" is gone and the count is
    // that of "abcabc". Code that measures between Populate and reading gets the measured text.
    EXPECT_EQ(generator.get_characterCountVisible(), 6) << "the measuring generation replaced the result";

    // An empty text with a font succeeds, unlike any text without a font, for which Populate
    // returns false.
    EXPECT_TRUE(generator.Populate("", Settings(font)));
    EXPECT_EQ(generator.get_characterCountVisible(), 0);
}

// The array forms are new arrays of the current result, equal to the lists the list forms fill.
TEST_F(TextGeneratorTest, TheArrayFormsCopyTheCurrentResult)
{
    const OrvaneEngine::ObjectRefBase font = DejaVu(16);
    if (!font)
        GTEST_SKIP() << "DejaVu Sans is not installed";
    TextGenerator generator;
    ASSERT_TRUE(generator.Populate("ab\ncd", Settings(font)));
    std::vector<OrvaneEngine::UIVertex> vertices;
    std::vector<OrvaneEngine::UICharInfo> characters;
    std::vector<OrvaneEngine::UILineInfo> lines;
    generator.GetVertices(&vertices);
    generator.GetCharacters(&characters);
    generator.GetLines(&lines);
    const std::vector<OrvaneEngine::UIVertex> vertexArray = generator.GetVerticesArray();
    const std::vector<OrvaneEngine::UICharInfo> characterArray = generator.GetCharactersArray();
    const std::vector<OrvaneEngine::UILineInfo> lineArray = generator.GetLinesArray();
    ASSERT_EQ(vertexArray.size(), static_cast<size_t>(generator.get_vertexCount()));
    ASSERT_EQ(characterArray.size(), static_cast<size_t>(generator.get_characterCount()));
    ASSERT_EQ(lineArray.size(), 2u);
    ASSERT_EQ(vertexArray.size(), vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        EXPECT_EQ(vertexArray[i].position.x, vertices[i].position.x) << i;
        EXPECT_EQ(vertexArray[i].position.y, vertices[i].position.y) << i;
    }
    ASSERT_EQ(characterArray.size(), characters.size());
    for (size_t i = 0; i < characters.size(); ++i)
        EXPECT_EQ(characterArray[i].cursorPos.x, characters[i].cursorPos.x) << i;
    EXPECT_EQ(lineArray[1].startCharIdx, lines[1].startCharIdx);
    // The second line starts after "a", "b" and the line feed, so its first character is index 3
    // and the line feed counts as part of the first line.
    EXPECT_EQ(lineArray[1].startCharIdx, 3);
    // The arrays taken above are separate vectors. A new text of one line must show in a newly
    // requested array.
    ASSERT_TRUE(generator.Populate("x", Settings(font)));
    EXPECT_EQ(generator.GetLinesArray().size(), 1u) << "a new array of the new result";
}

// The visible count is in script units (a four-byte character is two), counted once a
// generation and asked again without counting: each new generation is counted afresh.
TEST_F(TextGeneratorTest, TheVisibleCountIsInScriptUnitsForEachGeneration)
{
    const OrvaneEngine::ObjectRefBase font = DejaVu(16);
    if (!font)
        GTEST_SKIP() << "DejaVu Sans is not installed";
    struct Case
    {
        std::string text;
        int visible;
    };
    // Each longer than the one before it at least once, so a count kept from an earlier
    // generation would show.
    const Case cases[] = {
        {"x", 1},
        {"a\xF0\x9F\x98\x80"
         "b",
         3}, // the layout draws the pair as one character
        {"\xE2\x82\xAC\xE2\x82\xAC", 2},
        {"abcdefghijklmnopqrstuvwxyz0123456789", 36},
        {"a\xC3\xA9z", 3},
        {"", 0},
        {"x", 1},
    };
    // One generator serves all the cases, so a count kept from the text before would be caught.
    // The row of 36 characters is followed by shorter ones, down to the empty text.
    TextGenerator generator;
    for (const Case& c : cases)
    {
        generator.Populate(c.text, Settings(font));
        EXPECT_EQ(generator.get_characterCountVisible(), c.visible) << c.text;
        // The second question has no generation in between and must give the same number again.
        EXPECT_EQ(generator.get_characterCountVisible(), c.visible) << c.text << ", asked again";
    }
}

TEST_F(TextGeneratorTest, ADisposedGeneratorRaisesGetRefAndANullListIsRefused)
{
    TextGenerator generator;
    // The null list is tried while the generator is still alive. After Dispose the same call could
    // fail for the other reason.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { generator.GetVertices(nullptr); }),
              "ArgumentException: The results list cannot be null");
    generator.Dispose();
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { generator.get_vertexCount(); }), "NullReferenceException: GetRef");
    // Populate raises as well, even without a font, so a disposed generator cannot be brought back
    // by giving it a new text.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { generator.Populate("a", Settings(nullptr)); }),
              "NullReferenceException: GetRef");
}
// The bound is 4 * (n + 1) for n UTF-16 units: "hello" gives 4 * 6 = 24, and "a" with an emoji has
// three units and gives 16. It comes from the string alone, so no font is needed and nothing is
// skipped.
TEST_F(TextGeneratorTest, MaxVerticesCountFourPerScriptCharacterAndFourMore)
{
    struct Case
    {
        const char* text;
        int vertices;
    };
    const Case cases[] = {
        {"", 4},
        {"hello", 24},
        {"h\xC3\xA9llo", 24},      // a two-byte character is one
        {"a\xF0\x9F\x98\x80", 16}, // a character past the first plane is two
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrvaneEngine::Font::GetMaxVertsForString(c.text), c.vertices) << c.text;
}

TEST_F(TextGeneratorTest, AFontCachesRequestedGlyphsAndItsRebuildReachesTheEventThenItsCallback)
{
    const OrvaneEngine::Font font(DejaVu(16).GetWrapper());
    if (!font)
        GTEST_SKIP() << "DejaVu Sans is not installed";
    EXPECT_TRUE(font.get_dynamic());
    EXPECT_EQ(font.get_fontSize(), 16);
    OrvaneEngine::CharacterInfo info;
    // Asking for a glyph does not add it. The same question succeeds after
    // RequestCharactersInTexture has put the glyph in the atlas at this size.
    EXPECT_FALSE(font.GetCharacterInfo(u'a', info, 16)) << "not in the atlas yet";
    font.RequestCharactersInTexture(u"ab", 16);
    ASSERT_TRUE(font.GetCharacterInfo(u'a', info, 16));
    EXPECT_EQ(info.index, 'a');
    EXPECT_EQ(info.size, 16);
    // The metrics are checked against loose lower bounds, so the test does not depend on the exact
    // outlines of the installed font.
    EXPECT_GT(info.get_advance(), 4);
    EXPECT_GT(info.get_glyphHeight(), 4);
    EXPECT_GT(info.get_maxY(), info.get_minY());

    // Both handlers write to one list, so the comparison covers their order and that each ran
    // once. The event passes the rebuilt font along, while the callback belongs to the font and
    // gets no argument.
    std::vector<std::string> order;
    OrvaneEngine::Font::AddTextureRebuilt([&](const OrvaneEngine::Font& rebuilt)
                                          { order.push_back(rebuilt == font ? "event:this font" : "event:another"); });
    font.set_textureRebuildCallback([&] { order.push_back("callback"); });
    // The engine finds the script method by name, as after a real atlas rebuild.
    font.Native().InvokeFontTextureRebuiltCallback();
    EXPECT_EQ(order, (std::vector<std::string>{"event:this font", "callback"}));
}
TEST_F(TextGeneratorTest, ABitmapFontsGlyphTableRoundTripsAndAnswersItsCharacters)
{
    const OrvaneEngine::Font font("Pixels");
    ASSERT_TRUE(font);
    EXPECT_EQ(font.get_name(), "Pixels");
    EXPECT_FALSE(font.get_dynamic());
    OrvaneEngine::CharacterInfo glyph;
    glyph.index = 'x';
    glyph.uv = OrvaneEngine::Rect(0.5f, 0.25f, 0.125f, 0.125f);
    // The height is negative, so the glyph runs down from y = 10 to y = -2. The table has to
    // return the rectangle as given, without turning it into a positive one.
    glyph.vert = OrvaneEngine::Rect(2, 10, 8, -12);
    glyph.width = 9;
    glyph.flipped = true;
    font.set_characterInfo({glyph});
    const std::vector<OrvaneEngine::CharacterInfo> table = font.get_characterInfo();
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].index, 'x');
    EXPECT_EQ(table[0].vert, glyph.vert);
    EXPECT_EQ(table[0].uv, glyph.uv);
    EXPECT_TRUE(table[0].flipped);
    EXPECT_TRUE(font.HasCharacter(u'x'));
    EXPECT_FALSE(font.HasCharacter(u'y'));
    OrvaneEngine::CharacterInfo read;
    ASSERT_TRUE(font.GetCharacterInfo(u'x', read));
    // The advance of a bitmap glyph is the width set by hand, not a value measured from its
    // rectangle.
    EXPECT_EQ(read.get_advance(), 9);
    EXPECT_EQ(read.get_uvBottomRight(), glyph.get_uvTopLeftUnFlipped()) << "the flip travels with the glyph";
    OrvaneEngine::ObjectRefBase::DestroyImmediate(font);
    // The reference is still there after the native font is destroyed, and using it has to raise
    // an exception. Finding the name at position 0 checks how the message starts and leaves the
    // rest open.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { font.get_fontSize(); }).rfind("NullReferenceException", 0), 0u);
}
} // namespace
