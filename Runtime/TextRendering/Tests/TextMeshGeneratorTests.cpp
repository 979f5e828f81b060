// The text-mesh cache: what makes a new entry, when entries die, what a flush from an atlas
// rebuild leaves usable, the generated mesh, anchors and cursor queries, and the module hooks
// that collect and flush it.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/TextRendering/FontPlatform.h"
#include "Runtime/TextRendering/Tests/TextMeshTestFixture.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <functional>
#include <string>

using namespace FontTesting;
using TextRendering::kAuto;
using TextRendering::kCenter;
using TextRendering::kDontCare;
using TextRendering::kLeft;
using TextRendering::kLowerCenter;
using TextRendering::kLowerLeft;
using TextRendering::kLowerRight;
using TextRendering::kMiddleCenter;
using TextRendering::kMiddleLeft;
using TextRendering::kMiddleRight;
using TextRendering::kRight;
using TextRendering::kUpperCenter;
using TextRendering::kUpperLeft;
using TextRendering::kUpperRight;
using TextRendering::TextAlignment;
using TextRendering::TextAnchor;
using TextRenderingPrivate::Font;
using TextRenderingPrivate::TextMeshGenerator;

namespace
{
const ColorRGBA32 kWhite(255, 255, 255, 255);

// The defaults describe one plain layout, so a test sets just the fields it is about and two
// requests differ in nothing else. A font size and style of 0 ask for no override.
struct Request
{
    std::string text = "abc";
    TextAnchor anchor = kUpperLeft;
    TextAlignment alignment = kLeft;
    float wrapWidth = 0.0f;
    float tabSize = 4.0f;
    float lineSpacing = 1.0f;
    bool richText = true;
    bool pixelCorrect = false;
    ColorRGBA32 color = kWhite;
    float pixelScale = 1.0f;
    int fontSize = 0;
    int fontStyle = 0;
};

// Turns a request into a cache lookup, which makes an entry when none matches. The UTF-16 text is
// a temporary that ends with this call. The entry stays owned by the cache: callers never delete
// it, and must not read it once a collection or flush has destroyed it.
TextMeshGenerator* Get(Font* font, const Request& r)
{
    return TextMeshGenerator::Get(UTF16String(r.text.c_str()), font, r.anchor, r.alignment, r.wrapWidth, r.tabSize,
                                  r.lineSpacing, r.richText, r.pixelCorrect, r.color, r.pixelScale, r.fontSize,
                                  r.fontStyle);
}
} // namespace

TEST_F(TextMeshTest, EveryLayoutInputIsPartOfTheCacheKey)
{
    Font& font = MakeGlyphFont();
    Font& other = MakeGlyphFont();
    TextMeshGenerator* base = Get(&font, Request());
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(Get(&font, Request()), base) << "the same text and settings share one entry";

    struct Case
    {
        const char* name;
        std::function<void(Request&)> change;
    };
    // Each case changes a single field of the default request, so that field alone must account
    // for a new entry. "abd" keeps the length of "abc", so comparing lengths would not pass, and
    // the colours differ by one step in one channel. Font size and style have no case here because
    // this font drops them before the lookup.
    const Case cases[] = {
        {"text", [](Request& r) { r.text = "abd"; }},
        {"longer text", [](Request& r) { r.text = "abcd"; }},
        {"anchor", [](Request& r) { r.anchor = kMiddleLeft; }},
        {"alignment", [](Request& r) { r.alignment = kRight; }},
        {"wrap width", [](Request& r) { r.wrapWidth = 100.0f; }},
        {"tab size", [](Request& r) { r.tabSize = 8.0f; }},
        {"line spacing", [](Request& r) { r.lineSpacing = 2.0f; }},
        {"rich text", [](Request& r) { r.richText = false; }},
        {"pixel correct", [](Request& r) { r.pixelCorrect = true; }},
        {"colour alpha", [](Request& r) { r.color = ColorRGBA32(255, 255, 255, 254); }},
        {"colour red", [](Request& r) { r.color = ColorRGBA32(254, 255, 255, 255); }},
        {"pixel scale", [](Request& r) { r.pixelScale = 2.0f; }},
    };
    for (const Case& c : cases)
    {
        Request r;
        c.change(r);
        // Read anew for each case, since the entries of earlier cases stay in the cache and the
        // size grows through the loop.
        const size_t before = CacheSize();
        TextMeshGenerator* entry = Get(&font, r);
        EXPECT_NE(entry, base) << c.name;
        EXPECT_EQ(CacheSize(), before + 1) << c.name;
        EXPECT_EQ(Get(&font, r), entry) << c.name << " is found again";
    }
    // The request is the default one, so only the font pointer tells this entry from the first.
    EXPECT_NE(Get(&other, Request()), base) << "another font";
}

TEST_F(TextMeshTest, AStaticFontIgnoresSizeAndStyleOverridesWithOneWarningPerNewEntry)
{
    Font& font = MakeGlyphFont();
    TextMeshGenerator* plain = Get(&font, Request());
    // Capturing starts after the plain entry exists, so the counts below cover only the requests
    // that carry overrides.
    CapturedLog log;
    Request sized;
    sized.fontSize = 24;
    sized.fontStyle = 1;
    sized.text = "xyz";
    TextMeshGenerator* entry = Get(&font, sized);
    EXPECT_EQ(entry->GetFontSize(), 0);
    EXPECT_EQ(entry->GetFontStyle(), 0);
    EXPECT_EQ(log.Count("Font size and style overrides are only supported for dynamic fonts."), 1u);
    EXPECT_EQ(Get(&font, sized), entry) << "a hit warns no more";
    // With the overrides dropped, this request equals the one that made the plain entry. It is
    // therefore a hit, and the warning count below stays at 1 although the request still asks for
    // size 24.
    sized.text = "abc";
    EXPECT_EQ(Get(&font, sized), plain) << "the override is dropped before the lookup";
    EXPECT_EQ(log.Count("Font size and style overrides"), 1u);
}

TEST_F(TextMeshTest, AnchorNineMatchesAnyAnchorAndAutoAlignmentFollowsTheAnchorColumn)
{
    Font& font = MakeGlyphFont();
    Request any;
    any.anchor = kDontCare;
    TextMeshGenerator* fresh = Get(&font, any);
    EXPECT_EQ(fresh->GetAnchor(), 0) << "a new entry made from anchor 9 has anchor 0";

    Request lowerRight;
    lowerRight.text = "q";
    lowerRight.anchor = kLowerRight;
    lowerRight.alignment = kRight;
    TextMeshGenerator* stored = Get(&font, lowerRight);
    // The alignment changes along with the anchor, from right to left, and the stored entry is
    // still expected: a don't-care request need not agree with the entry on alignment either.
    lowerRight.anchor = kDontCare;
    lowerRight.alignment = kLeft;
    EXPECT_EQ(Get(&font, lowerRight), stored);

    struct Case
    {
        TextAnchor anchor;
        int alignment;
    };
    // The column alone decides: left gives 0, centre 1 and right 2, so the middle and lower centre
    // anchors both give 1. The anchors all differ, so no case is answered with the entry of
    // another despite the shared text.
    for (const Case& c : {Case{kUpperLeft, 0}, Case{kMiddleCenter, 1}, Case{kMiddleRight, 2}, Case{kLowerCenter, 1}})
    {
        Request r;
        r.text = "auto";
        r.anchor = c.anchor;
        r.alignment = kAuto;
        EXPECT_EQ(Get(&font, r)->GetAlignment(), c.alignment) << "anchor " << int(c.anchor);
    }
}

TEST_F(TextMeshTest, AnEntryUnusedForMoreThanFiveFramesDiesAtTheNextCollection)
{
    Font& font = MakeGlyphFont();
    SetFrame(100);
    TextMeshGenerator* entry = Get(&font, Request());
    Request kept;
    kept.text = "kept";
    // The first entry was last used in frame 100. In frame 105 its age is 5, which is not yet more
    // than 5, so both entries must outlive every collection in this loop. The other entry is asked
    // for in each frame and never ages.
    for (int frame = 101; frame <= 105; ++frame)
    {
        SetFrame(frame);
        Get(&font, kept);
        TextMeshGenerator::GarbageCollect();
        ASSERT_EQ(CacheSize(), 2u) << "frame " << frame;
    }
    // Collections do not count as use, so the frame is still that of the request. It has to be
    // read here, because the collection in frame 106 (age 6) destroys the entry and leaves this
    // pointer dangling.
    EXPECT_EQ(entry->GetLastUsedFrame(), 100);
    SetFrame(106);
    Get(&font, kept);
    TextMeshGenerator::GarbageCollect();
    ASSERT_EQ(CacheSize(), 1u);
    // The survivor is recognised by its frame: only the entry asked for in frame 106 can carry
    // that number.
    EXPECT_EQ(TextMeshGenerator::GetCachedForTests()[0]->GetLastUsedFrame(), 106);
}

TEST_F(TextMeshTest, AnyAnchorFindsTheOldestMatchAndACollectedEntryIsNeverFoundAgain)
{
    Font& font = MakeGlyphFont();
    SetFrame(200);
    // Auto alignment gives the two entries different alignments as well as different anchors, so
    // only the don't-care request can match both.
    Request upperLeft;
    upperLeft.text = "same";
    upperLeft.alignment = kAuto;
    TextMeshGenerator* older = Get(&font, upperLeft);
    SetFrame(204);
    Request lowerRight = upperLeft;
    lowerRight.anchor = kLowerRight;
    TextMeshGenerator* newer = Get(&font, lowerRight);
    ASSERT_NE(older, newer);
    Request any = upperLeft;
    any.anchor = kDontCare;
    EXPECT_EQ(Get(&font, any), older) << "the oldest of the matching entries";

    // The don't-care request refreshed the older entry in frame 204; only the newer one is asked
    // for in frame 210, so the collection takes the older.
    SetFrame(210);
    // Without this request the newer entry, too, would be 6 frames old (210 - 204) and the
    // collection would empty the cache.
    Get(&font, lowerRight);
    TextMeshGenerator::GarbageCollect();
    ASSERT_EQ(CacheSize(), 1u);
    EXPECT_EQ(Get(&font, any), newer) << "the collected entry is gone from the lookup";
    // The new entry is recognised by the cache size, its frame and its anchor rather than by
    // comparing it with the older pointer: the collected entry's memory may be handed out again,
    // so equal addresses would prove nothing.
    TextMeshGenerator* fresh = Get(&font, upperLeft);
    EXPECT_EQ(CacheSize(), 2u) << "a new entry for the collected settings";
    EXPECT_EQ(fresh->GetLastUsedFrame(), 210);
    EXPECT_EQ(fresh->GetAnchor(), int(kUpperLeft));

    TextMeshGenerator::RetireAll();
    // Comparing addresses works here only because a retired entry keeps its memory until the next
    // collection. The cache size of 1 shows that retired entries are no longer counted.
    TextMeshGenerator* afterRetire = Get(&font, lowerRight);
    EXPECT_NE(afterRetire, newer) << "a retired entry is gone from the lookup";
    EXPECT_EQ(CacheSize(), 1u);
}

TEST_F(TextMeshTest, TheMeshHoldsFourVerticesPerCharacterPlusFourAndTheLayoutBounds)
{
    Font& font = MakeGlyphFont();
    Request r;
    r.text = "abcd";
    TextMeshGenerator* entry = Get(&font, r);
    Mesh* mesh = entry->GetMesh();
    ASSERT_NE(mesh, nullptr);
    // Four characters give 4 * 4 + 4 = 20 vertices, while the indices cover only the drawn glyphs:
    // 4 * 6 = 24.
    EXPECT_EQ(mesh->GetVertexCount(), 20u);
    EXPECT_EQ(mesh->GetAvailableChannels(), TextRenderingPrivate::kTextMeshChannels);
    EXPECT_EQ(mesh->GetHideFlags(), 61);
    ASSERT_EQ(mesh->GetSubMeshCount(), 1);
    std::vector<uint32_t> indices;
    mesh->GetIndices(indices, 0);
    EXPECT_EQ(indices.size(), 24u) << "two triangles per drawn glyph";
    const Rectf& b = entry->GetBounds();
    EXPECT_FLOAT_EQ(b.width, 40.0f);
    // The rectangle is a corner and a size, the box a centre and half sizes. A width of 40 thus
    // becomes an extent of 20, centred 20 to the right of the rectangle's x.
    const AABB& box = mesh->GetLocalAABB();
    EXPECT_FLOAT_EQ(box.m_Center.x, b.x + b.width / 2);
    EXPECT_FLOAT_EQ(box.m_Center.y, b.y + b.height / 2);
    EXPECT_FLOAT_EQ(box.m_Extent.x, b.width / 2);
    EXPECT_FLOAT_EQ(box.m_Extent.y, b.height / 2);
    // One position before each of the four characters and one after the last.
    EXPECT_EQ(entry->GetCursorPositions().size(), 5u);
}

// Most entries only measure (the GUI's sizes, heights and cursor places): an entry's mesh is
// made at the first ask for it, not with the layout, and dies with the entry.
TEST_F(TextMeshTest, AnEntryMakesItsMeshAtTheFirstAskForIt)
{
    Font& font = MakeGlyphFont();
    // Counts every mesh object alive, whoever made it, so the checks below compare with a count
    // taken before the request instead of with 0.
    const auto meshCount = []
    {
        dynamic_array<Object*> found(kMemTempAlloc);
        Object::FindObjectsOfType(Mesh::kClassID, found, false);
        return found.size();
    };
    const size_t before = meshCount();
    Request r;
    r.text = "abcd";
    TextMeshGenerator* entry = Get(&font, r);
    ASSERT_NE(entry, nullptr);
    EXPECT_FLOAT_EQ(entry->GetBounds().width, 40.0f);
    EXPECT_EQ(entry->GetCursorPositions().size(), 5u) << "the layout's results are there without a mesh";
    EXPECT_EQ(meshCount(), before) << "measuring makes no mesh";

    Mesh* mesh = entry->GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(meshCount(), before + 1);
    EXPECT_EQ(entry->GetMesh(), mesh) << "a second ask gets the same mesh";
    EXPECT_EQ(mesh->GetVertexCount(), 20u);
    TextMeshGenerator::Flush();
    // The entry and the mesh are both gone by now, so only the object count may be looked at.
    EXPECT_EQ(meshCount(), before) << "the mesh dies with its entry";
}

// A mesh's bytes depend on its own text only: generations before it (longer texts, other
// colours) leave nothing behind in it.
TEST_F(TextMeshTest, AMeshHoldsTheSameBytesWhateverWasGeneratedBefore)
{
    Font& font = MakeGlyphFont();
    // Copies the vertex and index data out and then flushes, in that order, because the data
    // belongs to a mesh that dies with its entry. The flush also makes the next request for the
    // same text generate it again; a cache hit would return the old mesh and the comparison would
    // show nothing.
    const auto bytesOf = [&](const Request& r)
    {
        TextMeshGenerator* entry = Get(&font, r);
        const Mesh* mesh = entry->GetMesh();
        const VertexData& data = mesh->GetVertexData();
        std::vector<uint8_t> bytes(data.GetDataPtr(), data.GetDataPtr() + data.GetDataSize());
        std::vector<uint32_t> indices;
        mesh->GetIndices(indices, 0);
        // Only the low byte of each index is kept. That loses nothing for the two texts compared,
        // whose meshes have 20 and 204 vertices. The text of 5000 letters has 20004, but its bytes
        // are not compared.
        for (uint32_t index : indices)
            bytes.push_back(uint8_t(index));
        TextMeshGenerator::Flush();
        return bytes;
    };
    Request shortText;
    shortText.text = "ab c";
    Request longText;
    longText.text = "the longer text before it, drawn in another colour";
    longText.color = ColorRGBA32(10, 20, 30, 40);
    const std::vector<uint8_t> first = bytesOf(shortText);
    // The space has its four vertices like any character but no indices, so three glyphs give 3 *
    // 6 = 18 of them, and the total is 480 + 18 = 498 bytes.
    ASSERT_EQ(first.size(), size_t(20 * 24 + 18)) << "4 + 4 per character, 24 bytes each; 6 indices per glyph";
    bytesOf(longText);
    EXPECT_EQ(bytesOf(shortText), first);
    const std::vector<uint8_t> longFirst = bytesOf(longText);
    bytesOf(shortText);
    EXPECT_EQ(bytesOf(longText), longFirst);
    Request longest; // far longer than every text before it
    longest.text = std::string(5000, 'a');
    // The result is dropped: the call only puts a much larger generation before the short text, so
    // anything it left behind would show up in the next comparison.
    bytesOf(longest);
    EXPECT_EQ(bytesOf(shortText), first);
}

TEST_F(TextMeshTest, TheTextOffsetPlacesTheBlockByTheAnchor)
{
    Font& font = MakeGlyphFont();
    const Rectf rect(10, 20, 100, 50);
    struct Case
    {
        TextAnchor anchor;
        float x, y; // y in units of the block height h: y = base + factor * h
        float yFactor;
    };
    // With the rectangle at (10, 20) and 100 by 50 in size, the columns lie at x = 10, 60 and 110
    // and the rows at y = 20, 45 and 70. The factor then moves the block up by none, half or all
    // of its height, so that its top, middle or bottom edge lies on the row.
    const Case cases[] = {
        {kUpperLeft, 10, 20, 0},      {kUpperCenter, 60, 20, 0},      {kUpperRight, 110, 20, 0},
        {kMiddleLeft, 10, 45, -0.5f}, {kMiddleRight, 110, 45, -0.5f}, {kLowerLeft, 10, 70, -1},
        {kLowerCenter, 60, 70, -1},   {kLowerRight, 110, 70, -1},
    };
    for (const Case& c : cases)
    {
        Request r;
        r.anchor = c.anchor;
        TextMeshGenerator* entry = Get(&font, r);
        const float h = entry->GetBounds().height;
        // With a height of 0 the factors would drop out of the sums, and the rows would be checked
        // without the block's own shift.
        ASSERT_GT(h, 0.0f);
        const Vector2f offset = entry->GetTextOffset(rect);
        EXPECT_FLOAT_EQ(offset.x, c.x) << int(c.anchor);
        EXPECT_FLOAT_EQ(offset.y, c.y + c.yFactor * h) << int(c.anchor);
    }
    Request snapped;
    snapped.anchor = kMiddleCenter;
    snapped.pixelCorrect = true;
    // The centre lies at 0.25 + 5.25 = 5.5, exactly halfway between two pixels. Adding a half
    // before the floor gives 6, where a bare floor would give 5.
    const Vector2f offset = Get(&font, snapped)->GetTextOffset(Rectf(0.25f, 0, 10.5f, 0));
    EXPECT_EQ(offset.x, std::floor(0.25f + 5.25f + 0.5f)) << "pixel-correct offsets are whole";
    EXPECT_EQ(offset.y, std::floor(offset.y));
}

TEST_F(TextMeshTest, CursorPositionsClampToTheTextAndIndicesComeFromTheLayout)
{
    Font& font = MakeGlyphFont();
    Request r;
    r.text = "ab\ncd";
    TextMeshGenerator* entry = Get(&font, r);
    const Rectf rect(100, 200, 0, 0);
    const auto& cursor = entry->GetCursorPositions();
    // Five characters, the break included, have six positions: 0 to 2 on the first line and 3 to 5
    // on the second.
    ASSERT_EQ(cursor.size(), 6u);
    const Vector2f origin(100, 200);
    struct PositionCase
    {
        int index;
        int expected;
    };
    // Indices outside 0 to 5 go to the nearer end, -3 to 0 and 99 to 5. The entry is anchored
    // upper left, so the rectangle's corner is simply added to each position.
    for (const PositionCase& c :
         {PositionCase{-3, 0}, PositionCase{0, 0}, PositionCase{2, 2}, PositionCase{5, 5}, PositionCase{99, 5}})
    {
        const Vector2f p = entry->GetCursorPosition(rect, c.index);
        EXPECT_EQ(p, cursor[size_t(c.expected)] + origin) << c.index;
    }

    const float lineY = cursor[0].y + 200;
    const float secondY = cursor[3].y + 200;
    // Later lines have a larger y. The points below rely on this: subtracting 100 goes above the
    // text and adding 1000 goes below it.
    ASSERT_GT(secondY, lineY);
    struct IndexCase
    {
        const char* name;
        Vector2f point;
        int expected;
    };
    // Glyphs are 10 wide and the text starts at x = 100, so the middle of "a" is at 105 and a
    // point at 106 already belongs to index 1. Past the end of the first line the answer is 2, in
    // front of the break; 3 would put the caret on the second line. Above the text the answer is 0
    // even though x = 115 lies over "b".
    const IndexCase cases[] = {
        {"above the first line", Vector2f(115, lineY - 100), 0},
        {"far right of a line that ends in a break", Vector2f(5000, lineY + 1), 2},
        {"left of the first glyph", Vector2f(0, lineY + 1), 0},
        {"just right of the middle of a", Vector2f(106, lineY + 1), 1},
        {"second line start", Vector2f(101, secondY + 1), 3},
        {"far right of the last line", Vector2f(5000, secondY + 1), 5},
        {"far below", Vector2f(5000, secondY + 1000), 5},
    };
    for (const IndexCase& c : cases)
        EXPECT_EQ(entry->GetCursorIndexAtPosition(rect, c.point), c.expected) << c.name;
}

class TextMeshDynamicFontTest : public TextMeshTest
{
protected:
    // The texture limit is global state, so it is saved before it is changed, and before the point
    // where the test may be skipped: TearDown also runs after a skip and writes the saved value
    // back.
    void SetUp() override
    {
        TextMeshTest::SetUp();
        m_SavedMaxTextureSize = GetGraphicsCaps().maxTextureSize;
        GetGraphicsCaps().maxTextureSize = 8192;
        m_Data = ReadSystemFontFile("DejaVuSans.ttf");
        if (m_Data.empty())
            GTEST_SKIP() << "the DejaVu fonts are not installed";
    }
    // The module is cleaned up here for each test of this fixture, including those that never
    // initialised it.
    void TearDown() override
    {
        CleanupTextRenderingModule();
        GetGraphicsCaps().maxTextureSize = m_SavedMaxTextureSize;
        TextMeshTest::TearDown();
    }
    std::vector<char> m_Data;
    int m_SavedMaxTextureSize = 0;
};

TEST_F(TextMeshDynamicFontTest, SizesAbove500AreCappedOnADynamicFont)
{
    Font& font = MakeAtlasFont(m_Data, 16);
    Request r;
    r.text = "a";
    r.fontSize = 800;
    TextMeshGenerator* entry = Get(&font, r);
    EXPECT_EQ(entry->GetFontSize(), 500);
    // A request for 500 finds the entry made for 800, so the cap is applied before the lookup and
    // not just to the stored size.
    r.fontSize = 500;
    EXPECT_EQ(Get(&font, r), entry);
}

TEST_F(TextMeshDynamicFontTest, AnEntryHeldAcrossAnAtlasRebuildingGetStaysUsableUntilTheCollection)
{
    InitializeTextRenderingModule();
    Font& font = MakeAtlasFont(m_Data, 100);
    Request first;
    first.text = "held";
    TextMeshGenerator* held = Get(&font, first);
    ASSERT_NE(held, nullptr);
    const uint32_t vertices = held->GetMesh()->GetVertexCount();

    Request big;
    big.text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // The texel count shows whether the next request rebuilt the atlas: 36 characters at size 100
    // have to outgrow what the first text needed. Without that growth nothing would be retired and
    // the checks after it would prove nothing, hence the assertion.
    const int texelsBefore = int(font.GetTexWidth() * font.GetTexHeight());
    TextMeshGenerator* rebuilding = Get(&font, big);
    ASSERT_GT(int(font.GetTexWidth() * font.GetTexHeight()), texelsBefore) << "the atlas was rebuilt";
    // Read through the held pointer: under the address sanitizer a destroyed entry fails here.
    EXPECT_EQ(held->GetMesh()->GetVertexCount(), vertices);
    EXPECT_EQ(held->GetCursorPositions().size(), 5u);
    const auto& cached = TextMeshGenerator::GetCachedForTests();
    EXPECT_EQ(std::count(cached.begin(), cached.end(), held), 0) << "retired from the cache";
    // The entry whose own layout caused the rebuild is not retired with the others.
    EXPECT_EQ(std::count(cached.begin(), cached.end(), rebuilding), 1);
    EXPECT_NE(Get(&font, first), held) << "asking again lays the text out anew";
    // This ends the life of the held entry, which must not be read from here on. The two left in
    // the cache are the rebuilding entry and the new layout of the first text.
    TextMeshGenerator::GarbageCollect();
    EXPECT_EQ(CacheSize(), 2u);
}

TEST_F(TextMeshTest, TheModuleCollectsInTheTextSlotAndFlushesAfterLoadsDeviceReleaseAndShutdown)
{
    Font& font = MakeGlyphFont();
    InitializeTextRenderingModule();
    EXPECT_EQ(gPlayerLoopCallbacks.TextRenderingGarbageCollect, &TextMeshGenerator::GarbageCollect);
    TextRendering::ITextRendering* module = TextRendering::GetITextRendering();
    ASSERT_NE(module, nullptr);

    struct Case
    {
        const char* name;
        std::function<void()> flush;
    };
    // The clean-up has to come last: every round makes its entry through the module, and the
    // clean-up takes that interface away.
    const Case cases[] = {
        {"after a load", [] { GlobalCallbacks::Get().cleanupAfterLoad.Invoke(); }},
        {"device release", [] { GfxDevice::CleanupGfxDeviceResourcesCallbacks().Invoke(); }},
        {"the interface", [module] { module->TMGenFlush(); }},
        {"module clean-up", [] { CleanupTextRenderingModule(); }},
    };
    for (const Case& c : cases)
    {
        TextMeshGenerator* entry =
            module->TMGenGet(UTF16String("flush me"), &font, kUpperLeft, kLeft, 0, 4, 1, true, false, kWhite, 1, 0, 0);
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_EQ(module->TMGenGetCursorPosition(entry, Rectf(5, 0, 0, 0), 1).x, entry->GetCursorPositions()[1].x + 5)
            << c.name;
        // Exactly one entry before each flush shows that the round before left nothing and that
        // this flush has something to remove.
        ASSERT_EQ(CacheSize(), 1u) << c.name;
        c.flush();
        EXPECT_EQ(CacheSize(), 0u) << c.name;
    }
    EXPECT_EQ(TextRendering::GetITextRendering(), nullptr);
    EXPECT_EQ(gPlayerLoopCallbacks.TextRenderingGarbageCollect, nullptr);
    EXPECT_FALSE(GlobalCallbacks::Get().cleanupAfterLoad.IsRegistered(&TextMeshGenerator::Flush));
}

TEST_F(TextMeshTest, WithoutAnyFontGetReturnsNullAndTheBuiltinFontIsResolvedAtEachUse)
{
    EXPECT_EQ(Get(nullptr, Request()), nullptr);
    // The lookup below captures nothing, so the font it returns needs static storage. It is
    // assigned separately because a static initialiser runs only once per process, while the test
    // may be repeated.
    static Font* s_Builtin = nullptr;
    s_Builtin = &MakeGlyphFont();
    TextRenderingPrivate::SetFontBuiltinResourceLookup(
        [](int classID, const char* name) -> Object*
        { return classID == Font::kClassID && std::string(name) == "Arial.ttf" ? s_Builtin : nullptr; });
    TextMeshGenerator* entry = Get(nullptr, Request());
    ASSERT_NE(entry, nullptr);
    // A null font is replaced by the built-in one before the lookup, so both ways of asking end at
    // the same entry.
    EXPECT_EQ(Get(s_Builtin, Request()), entry) << "the default font is the built-in one";
    // Flushed before the font is destroyed, so no cached entry is left that was made with it.
    TextMeshGenerator::Flush();
    DestroySingleObject(s_Builtin);
    // The lookup is still installed, and with the pointer cleared it answers null instead of a
    // destroyed object. The request after it gets null only if the default font is looked up again
    // rather than remembered from the earlier call.
    s_Builtin = nullptr;
    EXPECT_EQ(Get(nullptr, Request()), nullptr) << "a destroyed default font is not used";
}
