// The text components: where a TextMesh puts its text in local space and how it hooks into
// the mesh renderer; where a GUIText reports itself on screen; the default font's failures;
// and both stored forms, round trips and refused values.
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/TextRendering/FontPlatform.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/TextRendering/Tests/TextMeshTestFixture.h"
#include "Runtime/TextRendering/TextMesh.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <cmath>
#include <limits>
#include <string>

using namespace FontTesting;
using TextRenderingPrivate::Font;
using TextRenderingPrivate::GUIText;
using TextRenderingPrivate::TextMesh;
using TextRenderingPrivate::TextMeshGenerator;

namespace
{
// Bad inputs for the stored-form test: the TextMesh and GUIText setters keep these as given, so
// they reach the written bytes and it is the read that has to deal with them.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// The box of the mesh's positions.
MinMaxAABB PositionBox(const Mesh& mesh)
{
    // Points are gathered through the index list of submesh 0, so a vertex that no triangle uses
    // cannot widen the box. That matters because a text's mesh carries one undrawn quad after its
    // glyphs: "ab" has 12 vertices, not 8.
    std::vector<Vector3f> points(mesh.GetVertexCount());
    mesh.ExtractVertexArray(points.data());
    MinMaxAABB box;
    std::vector<uint32_t> indices;
    mesh.GetIndices(indices, 0);
    for (uint32_t i : indices)
        box.Encapsulate(points[i]);
    return box;
}
} // namespace

// Builds the components on real game objects with the font set before the text. The references
// handed out point at components owned by those objects, so a test can reach the game object again
// through them.
class TextComponentTest : public TextMeshTest
{
protected:
    // The component names form a variadic list that has to end in nullptr. With a renderer asked
    // for, it is listed ahead of the TextMesh, so it is already on the object when the font and
    // text are set.
    TextMesh& MakeTextMesh(Font& font, const char* text, bool withRenderer)
    {
        Orvane::GameObject& go = withRenderer ? CreateGameObject("t", "Transform", "MeshRenderer", "TextMesh", nullptr)
                                              : CreateGameObject("t", "Transform", "TextMesh", nullptr);
        TextMesh& mesh = *go.QueryComponent<TextMesh>();
        mesh.SetFont(&font);
        mesh.SetText(text);
        return mesh;
    }
    // The transform position is a fraction of the screen for a GUIText, not pixels: 0.5, 0.5 is
    // the middle. It is set before the font and text.
    GUIText& MakeGUIText(Font& font, const char* text, const Vector3f& position)
    {
        Orvane::GameObject& go = CreateGameObject("g", "Transform", "GUIText", nullptr);
        go.GetComponentTransform().SetLocalPosition(position);
        GUIText& gui = *go.QueryComponent<GUIText>();
        gui.SetFont(&font);
        gui.SetText(text);
        return gui;
    }
};

TEST_F(TextComponentTest, ATextMeshPlacesItsBlockAroundTheLocalOriginByAnchorAndAlignment)
{
    Font& font = MakeGlyphFont();
    font.SetPixelScale(0.5f);
    // "abcd": 40 units wide; character size 2 x pixel scale 0.5 = one world unit per unit.
    struct Case
    {
        short anchor, alignment;
        float minX, maxX;
        bool topAtOrigin; // else the bottom is at the origin
    };
    // Together the cases read as a grid of three columns: anchor % 3 picks left, centre or right
    // and anchor / 3 the row. Anchor 7 gives column 1 and row 2, so 40 units run from -20 to 20
    // with the bottom at y 0; anchor 2 gives column 2 and row 0, so the text ends at x 0 and hangs
    // below the origin.
    const Case cases[] = {
        {0, 0, 0, 40, true}, {2, 2, -40, 0, true}, {8, 2, -40, 0, false}, {6, 0, 0, 40, false}, {7, 1, -20, 20, false},
    };
    for (const Case& c : cases)
    {
        TextMesh& text = MakeTextMesh(font, "abcd", false);
        text.SetCharacterSize(2.0f);
        text.SetAnchor(c.anchor);
        text.SetAlignment(c.alignment);
        // x is checked on the drawn glyph corners, while y is checked further down on the mesh's
        // own bounds, which span the whole block of height h.
        const MinMaxAABB box = PositionBox(*text.GetMesh());
        const std::string label = "anchor " + std::to_string(c.anchor) + " alignment " + std::to_string(c.alignment);
        EXPECT_NEAR(box.m_Min.x, c.minX, 1e-4) << label;
        EXPECT_NEAR(box.m_Max.x, c.maxX, 1e-4) << label;
        // The newest cache entry is the layout made for this case's last setter. Its height is in
        // layout units and can be compared with the mesh directly because the scale here is
        // exactly one.
        TextMeshGenerator* entry = TextMeshGenerator::GetCachedForTests().back();
        const float h = entry->GetBounds().height;
        // The layout's block spans [0, h] downward; the mesh flips it to y up.
        const float top = c.topAtOrigin ? 0.0f : h;
        const AABB bounds = text.GetMesh()->GetLocalAABB();
        EXPECT_NEAR(bounds.m_Center.y + bounds.m_Extent.y, top, 1e-4) << label;
        EXPECT_NEAR(bounds.m_Center.y - bounds.m_Extent.y, top - h, 1e-4) << label;
    }
}

TEST_F(TextComponentTest, ATextMeshScaledPastTheFloatRangeIsLeftEmptyWithAnError)
{
    // A stored character size is any finite float: times the layout's extent it can overflow, and
    // the mesh held infinite positions. A size whose text still fits is drawn as it is.
    Font& font = MakeGlyphFont();
    // The sign of the size does not matter for the limit, only its magnitude times the extent: the
    // negative case is about half the float range, and 40 units of it are far outside.
    struct Case
    {
        float characterSize;
        bool drawn;
    };
    // "abcd" spans 40 units: at a scale of a thirtieth of the range, the box's centre and half
    // size are finite but its far corner, where the last glyph ends, is not.
    const float thirtieth = std::numeric_limits<float>::max() / 30.0f / font.GetPixelScale();
    const Case cases[] = {
        {1e30f, true}, {-1.71465e38f, false}, {std::numeric_limits<float>::max(), false}, {thirtieth, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "character size " << c.characterSize);
        TextMesh& text = MakeTextMesh(font, "abcd", false);
        // Capturing starts after the text was built at its default size, so the count below covers
        // the resize and the reads that follow it. An error repeated by GetMesh would make it two.
        CapturedLog log;
        text.SetCharacterSize(c.characterSize);
        const Mesh& mesh = *text.GetMesh();
        std::vector<Vector3f> points(mesh.GetVertexCount());
        mesh.ExtractVertexArray(points.data());
        // With an empty mesh this loop checks nothing, which is why the emptiness itself is
        // compared with the case afterwards.
        for (const Vector3f& p : points)
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << p.x << " " << p.y;
        EXPECT_EQ(!points.empty(), c.drawn);
        // Bounds have to be finite for the refused sizes too: an empty mesh must not keep the
        // infinite box of the text it could not hold.
        const AABB bounds = mesh.GetLocalAABB();
        EXPECT_TRUE(IsFinite(bounds.GetCenter()) && IsFinite(bounds.GetExtent()));
        EXPECT_EQ(log.Count("TextMesh: the text"), c.drawn ? 0u : 1u) << log.Text();
    }
}

TEST_F(TextComponentTest, ATextMeshHandsItsMeshAndTheFontMaterialToTheRendererOnly)
{
    // The first component has no renderer on its object and the second has one from the start. The
    // first is used again at the end, when a renderer joins it.
    Font& font = MakeGlyphFont();
    TextMesh& alone = MakeTextMesh(font, "ab", false);
    ASSERT_NE(alone.GetMesh(), nullptr);
    // Two glyphs and the trailing quad make three quads of four vertices.
    EXPECT_EQ(alone.GetMesh()->GetVertexCount(), 12u) << "built without a renderer";
    EXPECT_EQ(alone.GetMesh()->GetHideFlags(), 61);

    TextMesh& shown = MakeTextMesh(font, "ab", true);
    MeshRenderer& renderer = *shown.GetGameObject().QueryComponent<MeshRenderer>();
    EXPECT_EQ(renderer.GetSharedMesh(), PPtr<Mesh>(shown.GetMesh()));
    // SetupMeshRenderer fills an existing slot but does not create one. With the count at 0 the
    // call has to leave it at 0, and after the count is raised to 1 the same call puts the font's
    // material there.
    renderer.SetMaterialCount(0);
    shown.SetupMeshRenderer();
    EXPECT_EQ(renderer.GetMaterialCount(), 0) << "a renderer with no slots gets no material";
    renderer.SetMaterialCount(1);
    shown.SetupMeshRenderer();
    EXPECT_EQ(renderer.GetMaterial(0), PPtr<Orvane::Material>(font.GetMaterial()));

    // Added later: the renderer is hooked up when it joins.
    Orvane::GameObject& go = alone.GetGameObject();
    // No SetupMeshRenderer call follows: adding the renderer must by itself lead the text
    // component to hand over its mesh.
    AddComponent(go, "MeshRenderer");
    EXPECT_EQ(go.QueryComponent<MeshRenderer>()->GetSharedMesh(), PPtr<Mesh>(alone.GetMesh()));
}

TEST_F(TextComponentTest, SettersRebuildOnlyOnChangeAndEqualTextsShareOneCacheEntry)
{
    Font& font = MakeGlyphFont();
    TextMesh& a = MakeTextMesh(font, "same", false);
    TextMesh& b = MakeTextMesh(font, "same", false);
    // Building the two components already filled the cache. Emptying it first makes the counts
    // below speak for the ApplyToMesh calls alone: the first adds an entry and the second has to
    // find it.
    TextMeshGenerator::Flush();
    a.ApplyToMesh();
    b.ApplyToMesh();
    EXPECT_EQ(CacheSize(), 1u);
    b.SetColor(ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(CacheSize(), 2u) << "another colour is another entry";
    // From an empty cache a rebuild of any kind would leave an entry behind, so a size of 0 after
    // the three setters shows that none of them ran the layout. Anchor 0 counts as unchanged
    // because it was never set to anything else.
    TextMeshGenerator::Flush();
    b.SetColor(ColorRGBA32(255, 0, 0, 255));
    b.SetText("same");
    b.SetAnchor(0);
    EXPECT_EQ(CacheSize(), 0u) << "unchanged values rebuild nothing";
    // The text holds no tab, yet the rebuild happens: a setter compares the value and does not ask
    // whether the text would look different.
    b.SetTabSize(8.0f);
    EXPECT_EQ(CacheSize(), 1u);
}

TEST_F(TextComponentTest, AGUITextScreenRectFollowsPositionOffsetAndScale)
{
    Font& font = MakeGlyphFont();
    // This scale enters only the case that is not pixel correct; the pixel correct boxes below are
    // 40 wide whatever it is.
    font.SetPixelScale(0.1f);
    GUIText& centred = MakeGUIText(font, "abcd", Vector3f(0.5f, 0.5f, 0));
    // Anchor 4 is the middle of the three by three grid and alignment 1 centres the lines, so the
    // box extends by half its width and height to each side of the position.
    centred.SetAnchor(4);
    centred.SetAlignment(1);
    // The height depends on the font, so it is taken from the layout itself. GetScreenRect is
    // called for its effect of running that layout, which makes it the newest cache entry.
    const float h = [&]
    {
        (void)centred.GetScreenRect(Rectf());
        return TextMeshGenerator::GetCachedForTests().back()->GetBounds().height;
    }();
    // With a height of zero the y and height checks below would hold without showing anything.
    ASSERT_GT(h, 0.0f);
    struct Case
    {
        const char* name;
        Vector2f offset;
        bool pixelCorrect;
        Rectf expected;
    };
    // The screen is 1024 x 768, so the position 0.5, 0.5 lies at 512, 384, and half of the 40 wide
    // text goes to the left of it.
    const Rectf centredBox(512 - 20, 384 - h / 2, 40, h);
    // In the scaled case the same 40 units cover 40 x 0.005 = 0.2 of the screen, or 204.8 pixels,
    // starting at (0.5 - 0.1) x 1024 = 409.6. Width and height scale by different screen sides, so
    // the box's proportions change with the screen's.
    const Case cases[] = {
        {"centred on the screen", Vector2f(0, 0), true, centredBox},
        {"offset right and down", Vector2f(10, -5), true, Rectf(centredBox.x + 10, centredBox.y - 5, 40, h)},
        // Scaled: a layout unit covers 0.1 x 0.05 = 0.005 of the screen.
        {"scaled", Vector2f(0, 0), false,
         Rectf((0.5f - 20 * 0.005f) * 1024, (0.5f - h / 2 * 0.005f) * 768, 40 * 0.005f * 1024, h * 0.005f * 768)},
    };
    for (const Case& c : cases)
    {
        centred.SetPixelOffset(c.offset);
        centred.SetPixelCorrect(c.pixelCorrect);
        // The 100 x 100 rectangle passed in leaves no trace in the expected boxes, which follow
        // from the screen's size alone.
        const Rectf r = centred.GetScreenRect(Rectf(0, 0, 100, 100));
        EXPECT_NEAR(r.x, c.expected.x, 1e-3) << c.name;
        EXPECT_NEAR(r.y, c.expected.y, 1e-3) << c.name;
        EXPECT_NEAR(r.width, c.expected.width, 1e-3) << c.name;
        EXPECT_NEAR(r.height, c.expected.height, 1e-3) << c.name;
    }
    // An empty text reports a rectangle of zeros, not a box of no width at its position.
    GUIText& empty = MakeGUIText(font, "", Vector3f(0.5f, 0.5f, 0));
    EXPECT_EQ(empty.GetScreenRect(Rectf()), Rectf(0, 0, 0, 0));
}

TEST_F(TextComponentTest, AGUITextWithoutAnyFontSaysSoAndDrawsNothing)
{
    // Built by hand because MakeGUIText would assign a font, and the fallback to the default font
    // is what is under test.
    Orvane::GameObject& go = CreateGameObject("g", "Transform", "GUIText", nullptr);
    GUIText& gui = *go.QueryComponent<GUIText>();
    gui.SetText("x");
    CapturedLog log;
    EXPECT_EQ(gui.GetFontAndMaterial().first, nullptr);
    EXPECT_TRUE(log.Contains("Couldn't load default font!"));
    EXPECT_EQ(gui.GetScreenRect(Rectf()), Rectf(0, 0, 0, 0));
    // The font lookup has failed by now, so rendering has to return before it reaches the device.
    // Comparing the number of calls before and after catches even a state change without a draw.
    const size_t draws = m_Device.Calls().size();
    gui.RenderGUIElement(Rectf(0, 0, 100, 100));
    EXPECT_EQ(m_Device.Calls().size(), draws);

    // The lookup lambda captures nothing, so it can reach the font only through something static.
    // Now the font is found but it comes without a material, which leads to the second of the two
    // errors.
    static Font* s_Builtin = nullptr;
    s_Builtin = &MakeStaticFont();
    TextRenderingPrivate::SetFontBuiltinResourceLookup([](int, const char*) -> Object* { return s_Builtin; });
    log.Clear();
    EXPECT_EQ(gui.GetFontAndMaterial().second, nullptr);
    EXPECT_TRUE(log.Contains("Couldn't load default font material!"));
}

// ---- stored forms ----

TEST_F(TextComponentTest, BothStoredFormsRoundTripEveryWay)
{
    Font& font = MakeGlyphFont();
    // Reset first gives each field its default, and the setters then move away from it. The values
    // differ from the ones a refused field falls back to (offset 0, sizes and spacing 1, tab size
    // 4, anchor and alignment 0), so a field lost on the way shows up.
    TextMesh& source = *ObjectTransferTesting::Produce<TextMesh>();
    source.Reset();
    source.SetText("stored");
    source.SetFont(&font);
    source.SetOffsetZ(3);
    source.SetCharacterSize(2);
    source.SetLineSpacing(1.5f);
    source.SetAnchor(5);
    source.SetAlignment(2);
    source.SetTabSize(6);
    source.SetFontSize(12);
    source.SetFontStyle(2);
    source.SetRichText(false);
    // Four different channels, so that a swapped order in the stored colour is seen in b and a.
    source.SetColor(ColorRGBA32(1, 2, 3, 4));
    // The second argument makes a fresh object for each way of storing, so nothing read earlier
    // can stand in for a field that was not read. The last one checks each result and captures by
    // reference for the font's address.
    ObjectTransferTesting::ExpectRoundTripsAllWays<TextMesh>(
        source, [] { return ObjectTransferTesting::Produce<TextMesh>(); },
        [&](TextMesh& t)
        {
            EXPECT_EQ(t.GetText(), "stored");
            EXPECT_EQ(t.GetFontPPtr(), PPtr<Font>(&font));
            EXPECT_EQ(t.GetOffsetZ(), 3);
            EXPECT_EQ(t.GetCharacterSize(), 2);
            EXPECT_EQ(t.GetLineSpacing(), 1.5f);
            EXPECT_EQ(t.GetAnchor(), 5);
            EXPECT_EQ(t.GetAlignment(), 2);
            EXPECT_EQ(t.GetTabSize(), 6);
            EXPECT_EQ(t.GetFontSize(), 12);
            EXPECT_EQ(t.GetFontStyle(), 2);
            EXPECT_FALSE(t.GetRichText());
            EXPECT_EQ(t.GetColor().b, 3);
            EXPECT_EQ(t.GetColor().a, 4);
        });

    GUIText& gui = *ObjectTransferTesting::Produce<GUIText>();
    gui.Reset();
    gui.SetText("screen");
    gui.SetAnchor(7);
    gui.SetAlignment(1);
    // One positive and one negative component, so swapped or unsigned storage would not compare
    // equal.
    gui.SetPixelOffset(Vector2f(3, -4));
    gui.SetLineSpacing(2);
    gui.SetTabSize(3);
    gui.SetFont(&font);
    gui.SetPixelCorrect(false);
    gui.SetColor(ColorRGBA32(9, 8, 7, 6));
    ObjectTransferTesting::ExpectRoundTripsAllWays<GUIText>(
        gui, [] { return ObjectTransferTesting::Produce<GUIText>(); },
        [&](GUIText& g)
        {
            EXPECT_EQ(g.GetText(), "screen");
            EXPECT_EQ(g.GetAnchor(), 7);
            EXPECT_EQ(g.GetAlignment(), 1);
            EXPECT_EQ(g.GetPixelOffset(), Vector2f(3, -4));
            EXPECT_EQ(g.GetLineSpacing(), 2);
            EXPECT_EQ(g.GetTabSize(), 3);
            EXPECT_EQ(g.GetFont(), &font);
            EXPECT_FALSE(g.GetPixelCorrect());
            EXPECT_EQ(g.GetColor().r, 9);
        });

    // The type tree describes the stored layout. Its root name and version are pinned here, so a
    // change to either has to be made in this test as well.
    TypeTree tree;
    ObjectTransferTesting::GenerateObjectTree(source, tree);
    EXPECT_STREQ(tree.Root().Type(), "TextMesh");
    EXPECT_EQ(tree.Root().GetNode().m_Version, 3);
    EXPECT_FALSE(ObjectTransferTesting::FindNode(tree.Root(), "m_Color").IsNull());
}

TEST_F(TextComponentTest, StoredNonFiniteFloatsAndOutOfRangeEnumsTakeSafeValuesWithAWarning)
{
    // The spoiling setter and the test of the repaired value belong to the same field. The name
    // doubles as the text searched for in the log, so it has to match the field name in the
    // warning.
    struct Case
    {
        const char* name;
        std::function<void(TextMesh&)> spoil;
        std::function<bool(const TextMesh&)> repaired;
    };
    const Case cases[] = {
        {"m_OffsetZ", [](TextMesh& t) { t.SetOffsetZ(kNaN); }, [](const TextMesh& t) { return t.GetOffsetZ() == 0; }},
        {"m_CharacterSize", [](TextMesh& t) { t.SetCharacterSize(kInf); },
         [](const TextMesh& t) { return t.GetCharacterSize() == 1; }},
        {"m_LineSpacing", [](TextMesh& t) { t.SetLineSpacing(-kInf); },
         [](const TextMesh& t) { return t.GetLineSpacing() == 1; }},
        {"m_TabSize", [](TextMesh& t) { t.SetTabSize(kNaN); }, [](const TextMesh& t) { return t.GetTabSize() == 4; }},
        {"m_Anchor", [](TextMesh& t) { t.SetAnchor(9); }, [](const TextMesh& t) { return t.GetAnchor() == 0; }},
        {"m_Alignment", [](TextMesh& t) { t.SetAlignment(-1); },
         [](const TextMesh& t) { return t.GetAlignment() == 0; }},
    };
    Font& font = MakeGlyphFont();
    for (const Case& c : cases)
    {
        TextMesh& source = *ObjectTransferTesting::Produce<TextMesh>();
        source.Reset();
        source.SetText("x");
        source.SetFont(&font);
        // Spoiled last, after text and font are in place, so the object is otherwise ready to be
        // laid out once it has been read back.
        c.spoil(source);
        const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(source);
        TextMesh& read = *ObjectTransferTesting::Produce<TextMesh>();
        // Started after the write, so the single warning expected per field comes from the read.
        CapturedLog log;
        ObjectTransferTesting::ReadObject<false>(read, bytes);
        EXPECT_TRUE(c.repaired(read)) << c.name;
        EXPECT_EQ(log.Count(c.name), 1u) << c.name;
        // The repaired value is also put to use: a non-finite number left anywhere in the fields
        // would end up in the vertex positions.
        read.ApplyToMesh();
        const Mesh& mesh = *read.GetMesh();
        std::vector<Vector3f> points(mesh.GetVertexCount());
        mesh.ExtractVertexArray(points.data());
        for (const Vector3f& p : points)
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << c.name;
    }

    GUIText& gui = *ObjectTransferTesting::Produce<GUIText>();
    gui.Reset();
    // Only x is spoiled. The expected result keeps y at 2, so the repair works on each component
    // and does not throw away the whole offset.
    gui.SetPixelOffset(Vector2f(kNaN, 2));
    gui.SetAnchor(300);
    const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(gui);
    GUIText& read = *ObjectTransferTesting::Produce<GUIText>();
    CapturedLog log;
    ObjectTransferTesting::ReadObject<false>(read, bytes);
    EXPECT_EQ(read.GetPixelOffset(), Vector2f(0, 2));
    EXPECT_EQ(read.GetAnchor(), 0);
    // One warning for the offset and one for the anchor, although both fields belong to one
    // object.
    EXPECT_EQ(log.Count("GUIText"), 2u);
}
