// The script faces of rectangles, canvases and canvas renderers beyond what the UI cycle uses:
// the computed rectangle values and corners, the canvas settings read through the engine
// canvas, quads turned into a mesh, the vertex-stream helpers, and the overlay (camera-less)
// half of RectTransformUtility.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Graphics/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/CanvasRenderer.h"
#include "scripting-api/Mesh.h"
#include "scripting-api/RectTransformUtility.h"
#include "scripting-api/UI/Tests/UITestHost.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <vector>

namespace UITesting
{
namespace
{
using OrvaneEngine::Canvas;
using OrvaneEngine::CanvasRenderer;
using OrvaneEngine::Color32;
using OrvaneEngine::RectTransformRef;
using OrvaneEngine::RectTransformUtility;
using OrvaneEngine::UIVertex;
using OrvaneEngine::Vector2;
using OrvaneEngine::Vector3;
using OrvaneEngine::Vector4;

// Turns a colour into an array that gtest can compare and print channel by channel.
std::array<uint8_t, 4> Bytes(const Color32& c)
{
    return {c.r, c.g, c.b, c.a};
}

class CanvasScriptFacesTest : public UIHostTest
{
protected:
    // A 200 x 100 parent and a child stretched over it, 10 points in from every side.
    RectTransformRef StretchedChild()
    {
        MakeRect("Parent", nullptr, 200.0f, 100.0f);
        MakeRect("Child", &Object("Parent"));
        RectTransformRef child = Rect("Child");
        child.set_anchorMin(Vector2(0, 0));
        child.set_anchorMax(Vector2(1, 1));
        // With the anchors on the parent's corners, the size is the parent's plus this delta: 200
        // - 20 = 180 wide and 100 - 20 = 80 high. The centred pivot and zero anchored position
        // then leave 10 points on each side.
        child.set_sizeDelta(Vector2(-20, -20));
        child.set_pivot(Vector2(0.5f, 0.5f));
        child.set_anchoredPosition(Vector2(0, 0));
        return child;
    }
    // Derives position, uv and red from the arguments so that a vertex can be recognised after it
    // was copied or reordered. The normal and tangent stay those of simpleVert, which later tests
    // expect as (0, 0, -1) and (1, 0, 0, -1).
    static UIVertex Vertex(float x, uint8_t red = 255)
    {
        UIVertex v = UIVertex::simpleVert;
        v.position = Vector3(x, x + 1, 0);
        v.color = Color32(red, 0, 0, 255);
        v.uv0 = Vector2(x, 0);
        return v;
    }
};

// ---- RectTransform ----

TEST_F(CanvasScriptFacesTest, AStretchedChildHasItsRectCornersAndParentSpaceRect)
{
    RectTransformRef child = StretchedChild();
    const OrvaneEngine::Rect r = child.get_rect();
    // Measured from the pivot in the middle: half of 180 x 80 to the left and below gives (-90,
    // -40).
    EXPECT_EQ(r, OrvaneEngine::Rect(-90, -40, 180, 80));
    // Corner order is clockwise from the lower left: lower left, upper left, upper right, lower
    // right.
    const Vector3 expected[4] = {Vector3(-90, -40, 0), Vector3(-90, 40, 0), Vector3(90, 40, 0), Vector3(90, -40, 0)};
    // Two elements more than needed, filled with a marker value, so that a write past the fourth
    // would show.
    std::vector<Vector3> six(6, Vector3(7, 7, 7));
    child.GetLocalCorners(&six);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(six[size_t(i)], expected[i]) << i;
    EXPECT_EQ(six[4], Vector3(7, 7, 7)) << "past the fourth untouched";
    EXPECT_EQ(six[5], Vector3(7, 7, 7));
    EXPECT_EQ(child.GetParentSize(), Vector2(200, 100));
    // Lower-left corner measured from the parent's lower-left: 10 in on both axes.
    EXPECT_EQ(child.GetRectInParentSpace(), OrvaneEngine::Rect(-90 + 100, -40 + 50, 180, 80));
}

TEST_F(CanvasScriptFacesTest, CornerArraysShorterThanFourOrNullAreRefusedWithAnError)
{
    RectTransformRef child = StretchedChild();
    struct Case
    {
        const char* name;
        bool world;
        bool null;
    };
    for (const Case c :
         {Case{"local, 3", false, false}, Case{"world, 3", true, false}, Case{"world, null", true, true}})
    {
        SCOPED_TRACE(c.name);
        std::vector<Vector3> three(3, Vector3(7, 7, 7));
        // In the null case the local array is not passed on, so the last check of the loop has
        // meaning only for the two short arrays.
        std::vector<Vector3>* array = c.null ? nullptr : &three;
        CapturedLog log;
        if (c.world)
            child.GetWorldCorners(array);
        else
            child.GetLocalCorners(array);
        EXPECT_TRUE(log.Contains("null or has less than 4 elements")) << log.Text();
        // A short array is refused as a whole: it is not filled with the three corners that would
        // fit.
        EXPECT_EQ(three, std::vector<Vector3>(3, Vector3(7, 7, 7)));
    }
}

TEST_F(CanvasScriptFacesTest, AnchoredPosition3DSetsOnlyTheLocalZBesideTheAnchoredPosition)
{
    RectTransformRef child = StretchedChild();
    // Taken before the setter runs, to show below that x moved along with the anchored position.
    const Vector3 before = child.get_localPosition();
    // Splits into two parts: (3, 4) becomes the anchored position and 5 the local z. The getter
    // puts them together again.
    child.set_anchoredPosition3D(Vector3(3, 4, 5));
    EXPECT_EQ(child.get_anchoredPosition(), Vector2(3, 4));
    EXPECT_EQ(child.get_localPosition().z, 5.0f);
    EXPECT_EQ(child.get_anchoredPosition3D(), Vector3(3, 4, 5));
    EXPECT_NE(child.get_localPosition().x, before.x) << "x follows the anchored position";
    EXPECT_EQ(child.get_sizeDelta(), Vector2(-20, -20));
}

TEST_F(CanvasScriptFacesTest, DrivenPropertiesAreNotTracked)
{
    RectTransformRef child = StretchedChild();
    // Both setters accept a value, yet the getters go on reporting no driver and no driven
    // properties.
    child.set_drivenByObject(child);
    child.set_drivenProperties(static_cast<OrvaneEngine::DrivenTransformProperties>(6));
    EXPECT_FALSE(child.get_drivenByObject());
    EXPECT_EQ(child.get_drivenProperties(), OrvaneEngine::DrivenTransformProperties::None);
    // Nothing is read back from the tracker; Add and Clear only have to run without raising.
    OrvaneEngine::DrivenRectTransformTracker tracker;
    tracker.Add(child, child, OrvaneEngine::DrivenTransformProperties::None);
    tracker.Clear();
}

// ---- Canvas ----

TEST_F(CanvasScriptFacesTest, CanvasSettingsGoThroughTheEngineCanvas)
{
    Build(R"(
Root: Canvas
  Nested: Canvas
)");
    Canvas& root = Get<Canvas>("Root");
    Canvas& nested = Get<Canvas>("Nested");
    root.set_planeDistance(42.0f);
    EXPECT_EQ(root.Native()->GetPlaneDistance(), 42.0f);
    EXPECT_EQ(root.get_planeDistance(), 42.0f);
    // This flag stays with the nested canvas itself, unlike the target display below, which the
    // nested canvas reads from its root.
    nested.set_overridePixelPerfect(true);
    EXPECT_TRUE(nested.Native()->GetOverridePixelPerfect());
    root.set_targetDisplay(2);
    EXPECT_EQ(nested.get_targetDisplay(), 2) << "the root's display";
    root.set_sortingGridNormalizedSize(3);
    EXPECT_EQ(root.get_sortingGridNormalizedSize(), 1) << "the engine canvas keeps the bucket size within 0..1";
    // 40000 is above the largest signed 16-bit value, 32767, so it wraps to 40000 - 65536 =
    // -25536.
    root.set_sortingOrder(40000);
    EXPECT_EQ(root.get_sortingOrder(), 40000 - 65536) << "kept as 16 bits";
    EXPECT_EQ(root.get_sortingLayerName(), root.Native()->GetSortingLayerName());
    EXPECT_EQ(root.get_cachedSortingLayerValue(), root.Native()->GetCachedSortingLayerValue());
    // The engine and script rectangles are different types, so the comparison goes field by field
    // through a new script Rect.
    const Rectf pixels = root.Native()->GetPixelRect();
    EXPECT_EQ(root.get_pixelRect(), OrvaneEngine::Rect(pixels.x, pixels.y, pixels.width, pixels.height));
    EXPECT_EQ(Canvas::GetDefaultCanvasTextMaterial(), Canvas::GetDefaultCanvasMaterial());
}

// ---- CanvasRenderer ----

TEST_F(CanvasScriptFacesTest, AlphaMaskAndClippingFlags)
{
    Build(R"(
Root: Canvas
  R: CanvasRenderer
)");
    auto& renderer = Get<CanvasRenderer>("R");
    renderer.SetColor(OrvaneEngine::Color(0.1f, 0.2f, 0.3f, 0.4f));
    renderer.SetAlpha(0.75f);
    EXPECT_EQ(renderer.GetAlpha(), 0.75f);
    EXPECT_EQ(renderer.GetColor().g, 0.2f) << "only the alpha changes";
    // The setter has no visible effect: the getter still answers false.
    renderer.set_isMask(true);
    EXPECT_FALSE(renderer.get_isMask());
    EXPECT_FALSE(renderer.get_hasRectClipping());
    renderer.EnableRectClipping(OrvaneEngine::Rect(0, 0, 5, 5));
    EXPECT_TRUE(renderer.get_hasRectClipping());
    renderer.DisableRectClipping();
    EXPECT_FALSE(renderer.get_hasRectClipping());
    // The depth comes from the canvas's frame. The check against zero is there because equality
    // alone would also hold if both sides gave the same negative number.
    Frame();
    EXPECT_EQ(renderer.get_relativeDepth(), renderer.Native()->GetRelativeDepth());
    EXPECT_GE(renderer.get_relativeDepth(), 0);
}

// Material slots are made when a count is set: a negative count, or one no canvas could draw,
// raises instead of asking for gigabytes and keeps the slots and their materials.
TEST_F(CanvasScriptFacesTest, MaterialCountsOutsideTheBoundRaiseAndKeepTheSlots)
{
    Build(R"(
Root: Canvas
  R: CanvasRenderer
)");
    auto& renderer = Get<CanvasRenderer>("R");
    // Pairs a setter with its getter through member pointers, so the main and the pop materials go
    // through the same checks.
    struct Member
    {
        const char* name;
        void (CanvasRenderer::*set)(int);
        int (CanvasRenderer::*get)() const;
    };
    const Member members[] = {
        {"materialCount", &CanvasRenderer::set_materialCount, &CanvasRenderer::get_materialCount},
        {"popMaterialCount", &CanvasRenderer::set_popMaterialCount, &CanvasRenderer::get_popMaterialCount},
    };
    for (const Member& m : members)
    {
        SCOPED_TRACE(m.name);
        (renderer.*m.set)(2);
        // One past the bound is the tightest refusal; INT_MIN and INT_MAX cover the extremes. The
        // count of 2 set just before must survive each of them.
        for (const int count : {-1, INT_MIN, INT_MAX, CanvasRenderer::kMaxScriptMaterialCount + 1})
        {
            SCOPED_TRACE(count);
            EXPECT_THROW((renderer.*m.set)(count), System::ArgumentException);
            EXPECT_EQ((renderer.*m.get)(), 2);
        }
        // Zero and the bound itself are allowed. The list ends with 1 because the engine counts
        // checked after the loop expect that last value.
        for (const int count : {0, 9, CanvasRenderer::kMaxScriptMaterialCount, 1})
        {
            (renderer.*m.set)(count);
            EXPECT_EQ((renderer.*m.get)(), count);
        }
    }
    EXPECT_EQ(renderer.Native()->GetMaterialCount(), 1);
    EXPECT_EQ(renderer.Native()->GetPopMaterialCount(), 1);
}

TEST_F(CanvasScriptFacesTest, SetVerticesMakesTwoTrianglesPerQuad)
{
    Build(R"(
Root: Canvas
  R: CanvasRenderer
)");
    auto& renderer = Get<CanvasRenderer>("R");
    std::vector<UIVertex> eight;
    for (int i = 0; i < 8; ++i)
        eight.push_back(Vertex(float(i), uint8_t(i)));
    struct Case
    {
        const char* name;
        int size;
        std::vector<int> indices;
    };
    // A quad q uses vertices 4q to 4q + 3, as triangles (0, 1, 2) and (2, 3, 0) from its first
    // vertex. A size of 5 rounds up to two quads and so reads vertices 5 to 7 too, which the list
    // of eight has.
    const Case cases[] = {
        {"eight", 8, {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}},
        {"five rounds up to two quads", 5, {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}},
        {"none", 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        renderer.SetVertices(&eight, c.size);
        const OrvaneEngine::Mesh& mesh = renderer.GetMeshForTests();
        EXPECT_EQ(mesh.GetTriangles(0), c.indices);
        // Six indices and four vertices make a quad, so 12 indices mean 12 / 6 * 4 = 8 vertices,
        // and none mean 0.
        EXPECT_EQ(mesh.get_vertexCount(), static_cast<int>(c.indices.size() / 6 * 4));
        // The empty mesh has no elements to index, so the per-vertex checks are left out for it.
        if (!c.indices.empty())
        {
            EXPECT_EQ(mesh.get_vertices()[5], Vector3(5, 6, 0));
            EXPECT_EQ(Bytes(mesh.get_colors32()[7]), Bytes(Color32(7, 0, 0, 255)));
            EXPECT_EQ(mesh.get_uv()[3], Vector2(3, 0));
            EXPECT_EQ(mesh.get_tangents()[0], Vector4(1, 0, 0, -1));
        }
    }
}

TEST_F(CanvasScriptFacesTest, AQuadPastTheArrayRaisesAndSetsNoMesh)
{
    Build(R"(
Root: Canvas
  R: CanvasRenderer
)");
    auto& renderer = Get<CanvasRenderer>("R");
    std::vector<UIVertex> four(4, Vertex(1));
    // Without a size the list's own length counts, here four vertices for one quad.
    renderer.SetVertices(&four);
    ASSERT_EQ(renderer.GetMeshForTests().get_vertexCount(), 4);

    std::vector<UIVertex> six(6, Vertex(2));
    // Six vertices round up to two quads, which would need vertices 6 and 7.
    EXPECT_THROW(renderer.SetVertices(&six, 6), System::IndexOutOfRangeException);
    six.reserve(16);
    EXPECT_THROW(renderer.SetVertices(&six), System::IndexOutOfRangeException) << "a list counts, not its capacity";
    EXPECT_THROW(renderer.SetVertices(nullptr, 4), System::NullReferenceException);
    // The first vertex is still that of Vertex(1), at (1, 2, 0); one from the refused list would
    // be at (2, 3, 0).
    EXPECT_EQ(renderer.GetMeshForTests().get_vertices()[0], Vector3(1, 2, 0)) << "the earlier mesh stays";
}

TEST_F(CanvasScriptFacesTest, SplitStreamsLeaveExactlyTheVertexCountAndIndicesInOrder)
{
    const std::vector<UIVertex> three = {Vertex(0, 10), Vertex(1, 20), Vertex(2, 30)};
    // The outputs start longer than the three vertices to be written, so leftovers from the ten
    // old entries would show in the sizes.
    std::vector<Vector3> positions(10), normals(10);
    std::vector<Color32> colors(10);
    std::vector<Vector2> uv0S(10), uv1S(10);
    std::vector<Vector4> tangents(10);
    std::vector<int> indices(10, 9);
    // The indices are simply one per vertex in order: 0, 1, 2.
    CanvasRenderer::SplitUIVertexStreams(&three, &positions, &colors, &uv0S, &uv1S, &normals, &tangents, &indices);
    EXPECT_EQ(positions, (std::vector<Vector3>{Vector3(0, 1, 0), Vector3(1, 2, 0), Vector3(2, 3, 0)}));
    EXPECT_EQ(Bytes(colors[2]), Bytes(Color32(30, 0, 0, 255)));
    for (size_t n : {colors.size(), uv0S.size(), uv1S.size(), normals.size(), tangents.size()})
        EXPECT_EQ(n, 3u);
    EXPECT_EQ(normals[1], Vector3(0, 0, -1));
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2}));

    std::vector<int> untouched(10, 9);
    // The lists already hold three entries from the split above; appending would make six.
    CanvasRenderer::AddUIVertexStream(&three, &positions, &colors, &uv0S, &uv1S, &normals, &tangents);
    EXPECT_EQ(positions.size(), 3u) << "replaced, not appended";
    EXPECT_THROW(
        CanvasRenderer::SplitUIVertexStreams(&three, nullptr, &colors, &uv0S, &uv1S, &normals, &tangents, &untouched),
        System::NullReferenceException);
    // The missing positions list raises before the index list is touched, so its ten nines remain.
    EXPECT_EQ(untouched, std::vector<int>(10, 9));
}

TEST_F(CanvasScriptFacesTest, CreateStreamAssemblesAVertexPerIndexAndRefusesIndicesBeyondAList)
{
    const std::vector<Vector3> positions = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0)};
    const std::vector<Color32> colors(4, Color32(1, 2, 3, 4));
    const std::vector<Vector2> uvs(4, Vector2(0.5f, 0.5f));
    const std::vector<Vector3> normals(4, Vector3(0, 0, -1));
    const std::vector<Vector4> tangents(4, Vector4(1, 0, 0, -1));
    std::vector<UIVertex> out;
    const std::vector<int> quad = {0, 1, 2, 2, 3, 0};
    // Writes one vertex per index, so corners shared by the two triangles are repeated: six
    // indices give six vertices. Entry 3 has index 2, at (1, 1, 0), and entry 5 has index 0 again.
    CanvasRenderer::CreateUIVertexStream(&out, &positions, &colors, &uvs, &uvs, &normals, &tangents, &quad);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[3].position, Vector3(1, 1, 0));
    EXPECT_EQ(out[5].position, Vector3(0, 0, 0));
    EXPECT_EQ(Bytes(out[4].color), Bytes(Color32(1, 2, 3, 4)));

    // One entry shorter than the other lists, so index 3 fits the positions but not the second uv
    // set. An index has to be valid in every list it reads from.
    const std::vector<Vector2> shortUvs(3, Vector2(0, 0));
    for (const std::vector<int>& bad : {std::vector<int>{0, 3}, std::vector<int>{-1}})
    {
        // Index 0 in the first bad list is fine and only the second fails, yet the output must
        // still hold its old vertex: a refusal leaves no partial result.
        std::vector<UIVertex> kept = {Vertex(9)};
        EXPECT_THROW(CanvasRenderer::CreateUIVertexStream(&kept, &positions, &colors, &uvs, &shortUvs, &normals,
                                                          &tangents, &bad),
                     System::ArgumentException);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].position, Vector3(9, 10, 0));
    }
}

// ---- RectTransformUtility without a camera ----

TEST_F(CanvasScriptFacesTest, TheOverlayRayAndScreenPoint)
{
    // With a null camera, screen x and y are taken as world x and y. The ray starts at z = -100
    // and points along +z; the way back to the screen just drops z.
    const OrvaneEngine::Ray ray = RectTransformUtility::ScreenPointToRay(nullptr, Vector2(10, 20));
    EXPECT_EQ(ray.get_origin(), Vector3(10, 20, -100));
    EXPECT_EQ(ray.get_direction(), Vector3(0, 0, 1));
    EXPECT_EQ(RectTransformUtility::WorldToScreenPoint(nullptr, Vector3(3, 4, 99)), Vector2(3, 4));
}

TEST_F(CanvasScriptFacesTest, ScreenPointsMeetARectangleUnlessItsPlaneIsBehindTheRay)
{
    MakeRect("R");
    RectTransformRef rect = Rect("R");
    rect.set_position(Vector3(100, 100, 0));
    // Starts with a marker value, so the checks see what the call itself wrote.
    Vector2 local(7, 7);
    EXPECT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, Vector2(110, 95), nullptr, local));
    // Relative to the rectangle's position: 110 - 100 = 10 and 95 - 100 = -5.
    EXPECT_EQ(local, Vector2(10, -5));
    Vector3 world;
    EXPECT_TRUE(RectTransformUtility::ScreenPointToWorldPointInRectangle(rect, Vector2(110, 95), nullptr, world));
    EXPECT_EQ(world, Vector3(110, 95, 0));

    // The overlay ray starts at z = -100: a rectangle further back is never met.
    rect.set_position(Vector3(100, 100, -150));
    // Marked again because a miss is expected to overwrite the output with zero, not to leave the
    // earlier result in place.
    local = Vector2(7, 7);
    world = Vector3(7, 7, 7);
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, Vector2(110, 95), nullptr, local));
    EXPECT_EQ(local, Vector2(0, 0));
    EXPECT_FALSE(RectTransformUtility::ScreenPointToWorldPointInRectangle(rect, Vector2(110, 95), nullptr, world));
    EXPECT_EQ(world, Vector3(0, 0, 0));
}

TEST_F(CanvasScriptFacesTest, RelativeBoundsCoverTheActiveRectanglesOfTheSubtree)
{
    Build(R"(
Root: size=100x50
  A: size=20x10
  Off: -inactive size=1000x1000
)");
    // A now spans x from 20 to 40, inside the root's -50 to 50, so it does not widen the bounds.
    Rect("A").set_anchoredPosition(Vector2(30, 0));
    // The root alone gives half of 100 x 50 on each side. The inactive child would push this out
    // to 500 if it were counted.
    const OrvaneEngine::Bounds bounds = RectTransformUtility::CalculateRelativeRectTransformBounds(Rect("Root"));
    EXPECT_EQ(bounds.get_min(), Vector3(-50, -25, 0));
    EXPECT_EQ(bounds.get_max(), Vector3(50, 25, 0)) << "the inactive child is left out";
    // With two arguments, the second subtree is measured in the space of the first: A is centred
    // at x = 30 and keeps its own size.
    const OrvaneEngine::Bounds child =
        RectTransformUtility::CalculateRelativeRectTransformBounds(Rect("Root"), Rect("A"));
    EXPECT_EQ(child.get_center(), Vector3(30, 0, 0));
    EXPECT_EQ(child.get_size(), Vector3(20, 10, 0));
    // An inactive rectangle as the start contributes nothing either, which leaves bounds of zero
    // size at the origin.
    const OrvaneEngine::Bounds none = RectTransformUtility::CalculateRelativeRectTransformBounds(Rect("Off"));
    EXPECT_EQ(none.get_size(), Vector3(0, 0, 0));
    EXPECT_EQ(none.get_center(), Vector3(0, 0, 0));
}

TEST_F(CanvasScriptFacesTest, FlipsMirrorTheLayout)
{
    Build(R"(
Root: size=100x50
  A: size=20x10
)");
    RectTransformRef root = Rect("Root");
    RectTransformRef a = Rect("A");
    // Pivot, anchors and position differ between x and y, so a flip on the wrong axis or a missed
    // swap would change a checked value.
    a.set_pivot(Vector2(0.2f, 0.8f));
    a.set_anchorMin(Vector2(0.1f, 0.3f));
    a.set_anchorMax(Vector2(0.4f, 0.6f));
    a.set_anchoredPosition(Vector2(5, 7));

    // The arguments after the axis are keep positioning, then recursive. The x pivot is mirrored
    // around the middle, 1 - 0.2 = 0.8, and y is left alone.
    RectTransformUtility::FlipLayoutOnAxis(a, 0, true, false);
    EXPECT_EQ(a.get_pivot(), Vector2(0.8f, 0.8f));
    EXPECT_EQ(a.get_anchoredPosition(), Vector2(5, 7)) << "keeping the positioning changes only the pivot";
    // A second flip puts the pivot back to 0.2 before the recursive case.
    RectTransformUtility::FlipLayoutOnAxis(a, 0, true, false);

    RectTransformUtility::FlipLayoutOnAxis(root, 0, false, true);
    EXPECT_EQ(a.get_anchoredPosition(), Vector2(-5, 7)) << "children flip with their positioning";
    // The anchors are mirrored and also trade places so that min stays below max: 1 - 0.4 = 0.6
    // becomes the min and 1 - 0.1 = 0.9 the max. The subtraction may round, hence the tolerance.
    EXPECT_NEAR(a.get_anchorMin().x, 0.6f, 1e-6f);
    EXPECT_NEAR(a.get_anchorMax().x, 0.9f, 1e-6f);
    RectTransformUtility::FlipLayoutOnAxis(root, 0, false, true);
    EXPECT_EQ(a.get_anchoredPosition(), Vector2(5, 7));
    EXPECT_NEAR(a.get_anchorMin().x, 0.1f, 1e-6f);
    EXPECT_NEAR(a.get_pivot().x, 0.2f, 1e-6f) << "twice restores every value";

    // Exchanges x and y rather than mirroring: the pivot (0.2, 0.8) becomes (0.8, 0.2) and the
    // size 20 x 10 becomes 10 x 20. Keeping the positioning leaves the anchors and the anchored
    // position as they were.
    RectTransformUtility::FlipLayoutAxes(a, true, false);
    EXPECT_EQ(a.get_pivot(), Vector2(0.8f, 0.2f));
    EXPECT_EQ(a.get_sizeDelta(), Vector2(10, 20));
    EXPECT_EQ(a.get_anchoredPosition(), Vector2(5, 7));
    // Without keeping the positioning, the position and anchors are exchanged too: (5, 7) to (7,
    // 5), and the min anchor (0.1, 0.3) to (0.3, 0.1).
    RectTransformUtility::FlipLayoutAxes(a, false, false);
    EXPECT_EQ(a.get_anchoredPosition(), Vector2(7, 5));
    EXPECT_EQ(a.get_anchorMin(), Vector2(0.3f, 0.1f));

    // Only 0 and 1 name an axis of a rectangle; 2 raises.
    EXPECT_THROW(RectTransformUtility::FlipLayoutOnAxis(a, 2, false, false), System::IndexOutOfRangeException);
    // An empty reference is accepted: the call only has to return without raising.
    RectTransformUtility::FlipLayoutOnAxis(RectTransformRef(), 0, false, true);
}
} // namespace
} // namespace UITesting
