/*
 * Checks how a graphic finds its canvas, is listed under it, marks itself dirty and delivers its
 * mesh, material and texture to a renderer. The tests build a small hierarchy from indented text,
 * change objects through their setters and read the state back, calling Frame() first where a
 * queued rebuild has to run. Without a CanvasRenderer in the hierarchy, they look at the registry,
 * the dirty flags or the worker mesh; the second fixture adds the renderer and reads what it was
 * handed. Registry and worker mesh are static and shared, so state can carry over from one build
 * to the next.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/CanvasRenderer.h"
#include "scripting-api/Material.h"
#include "scripting-api/Mesh.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/UI/CanvasUpdateRegistry.h"
#include "scripting-api/UI/GraphicRegistry.h"
#include "scripting-api/UI/Tests/UITestHost.h"

#include <gtest/gtest.h>

namespace UITesting
{
namespace
{
using OrvaneEngine::Canvas;
using OrvaneEngine::Color;
using OrvaneEngine::UI::CanvasUpdateRegistry;
using OrvaneEngine::UI::Graphic;
using OrvaneEngine::UI::GraphicRegistry;

class GraphicTest : public UIHostTest
{
protected:
    // Returns a copy, so the result does not follow later registrations. Where the identity of the
    // set matters, the test calls the registry directly and compares addresses.
    std::vector<Graphic*> Listed(const std::string& canvas)
    {
        return GraphicRegistry::GetGraphicsForCanvas(&Get<Canvas>(canvas));
    }
};

TEST_F(GraphicTest, RegistryFollowsEnableDisableAndKeepsAnEmptiedSet)
{
    Build(R"(
Canvas: Canvas
  A: TestGraphic
  B: TestGraphic
Other: Canvas
)");
    Graphic* a = &Get<TestGraphic>("A");
    Graphic* b = &Get<TestGraphic>("B");
    EXPECT_EQ(Listed("Canvas"), (std::vector<Graphic*>{a, b}));
    // Enabling has already listed a, so this is a duplicate: the count must stay 2, not become 3.
    GraphicRegistry::RegisterGraphicForCanvas(&Get<Canvas>("Canvas"), a);
    EXPECT_EQ(Listed("Canvas").size(), 2u) << "a second registration leaves one entry";
    // Addresses are compared, not contents: a canvas that has no graphics yields the one shared
    // empty list.
    EXPECT_EQ(&GraphicRegistry::GetGraphicsForCanvas(&Get<Canvas>("Other")), &GraphicRegistry::emptyGraphicList());

    OrvaneEngine::BehaviourRef(a).set_enabled(false);
    OrvaneEngine::BehaviourRef(b).set_enabled(false);
    // Has to be a reference. A copy would have an address of its own, and the comparison with the
    // shared list would then pass whatever the registry did.
    const std::vector<Graphic*>& emptied = GraphicRegistry::GetGraphicsForCanvas(&Get<Canvas>("Canvas"));
    EXPECT_TRUE(emptied.empty());
    EXPECT_NE(&emptied, &GraphicRegistry::emptyGraphicList()) << "the canvas keeps its own set";
    // Both calls must accept a null canvas. Nothing is compared afterwards; returning normally is
    // the whole check.
    GraphicRegistry::RegisterGraphicForCanvas(nullptr, a);
    GraphicRegistry::UnregisterGraphicForCanvas(nullptr, a);
}

TEST_F(GraphicTest, ItsCanvasIsTheNearestEnabledOneOnAnActiveObjectAtOrAboveIt)
{
    struct Case
    {
        const char* hierarchy;
        const char* disabledCanvas; // disabled before the graphic looks again, or null
        const char* expected;       // the object whose canvas is found, or null for none
    };
    // Cases three and four take Inner out in different ways, once by disabling its canvas and once
    // by making the object inactive, and both must give Outer. In the fourth, G itself sits below
    // the inactive object and still finds a canvas. The last has other components above G but no
    // canvas, so the answer is null.
    const Case cases[] = {
        {"Outer: Canvas\n  Inner: Canvas\n    G: TestGraphic\n", nullptr, "Inner"},
        {"Outer: Canvas\n  G: TestGraphic Canvas\n", nullptr, "G"},
        {"Outer: Canvas\n  Inner: Canvas\n    G: TestGraphic\n", "Inner", "Outer"},
        {"Outer: Canvas\n  Inner: Canvas -inactive\n    G: TestGraphic\n", nullptr, "Outer"},
        {"Outer: LayoutElement\n  Inner: LayoutElement MessageProbe\n    G: TestGraphic\n", nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hierarchy);
        Build(c.hierarchy);
        Graphic& g = Get<TestGraphic>("G");
        if (c.disabledCanvas != nullptr)
            OrvaneEngine::BehaviourRef(&Get<Canvas>(c.disabledCanvas)).set_enabled(false);
        // Enabling again looks the canvas up afresh.
        OrvaneEngine::BehaviourRef(&g).set_enabled(false);
        OrvaneEngine::BehaviourRef(&g).set_enabled(true);
        Canvas* expected = c.expected != nullptr ? &Get<Canvas>(c.expected) : nullptr;
        EXPECT_EQ(g.get_canvas(), expected);
        // The answer must be stable on a repeated call, null included.
        EXPECT_EQ(g.get_canvas(), expected) << "asked again";
        // Every case names its root Outer, so the old tree goes before the next Build and each
        // name stands for one object.
        DestroyObjectHighLevel(&Object("Outer"));
    }
}

TEST_F(GraphicTest, EntriesOfDestroyedCanvasesGoWhenANewCanvasRegisters)
{
    Build("Keep: Canvas\n  G: TestGraphic\n");
    for (int i = 0; i < 5; ++i)
    {
        const std::string name = "Popup" + std::to_string(i);
        Build(name + ": Canvas\n  " + name + "G: TestGraphic\n");
        DestroyObjectHighLevel(&Object(name));
    }
    // A destroyed canvas leaves its entry until another canvas registers. The last popup has no
    // successor, so its entry may remain beside Keep's: at most 2, where keeping them all would
    // give 6.
    EXPECT_LE(GraphicRegistry::instance().CanvasEntryCountForTests(), 2);
    EXPECT_EQ(Listed("Keep").size(), 1u);
}

TEST_F(GraphicTest, DirtyMarkingNeedsAChangeAndAnActiveGraphic)
{
    Build("Canvas: Canvas\n  G: TestGraphic\n");
    // Runs the rebuild that enabling the graphic queued; without it the first check would see the
    // flag from the build.
    Frame();
    auto& g = Get<TestGraphic>("G");
    EXPECT_FALSE(g.IsVerticesDirtyForTests());
    g.set_color(Color(1, 1, 1, 1));
    EXPECT_FALSE(g.IsVerticesDirtyForTests()) << "the colour it already has";
    g.set_color(Color(1, 0, 0, 1));
    EXPECT_TRUE(g.IsVerticesDirtyForTests());
    Frame();
    EXPECT_FALSE(g.IsVerticesDirtyForTests());

    // Marking has no effect on a disabled graphic: both flags stay clear and nothing joins the
    // rebuild queue.
    OrvaneEngine::BehaviourRef(&g).set_enabled(false);
    g.SetAllDirty();
    EXPECT_FALSE(g.IsVerticesDirtyForTests());
    EXPECT_FALSE(g.IsMaterialDirtyForTests());
    EXPECT_EQ(CanvasUpdateRegistry::instance().GraphicQueueCountForTests(), 0);
}

TEST_F(GraphicTest, ZeroWidthGetsAQuadAndNegativeWidthNothing)
{
    struct Case
    {
        float width;
        int vertices;
    };
    // The order matters, since the worker mesh is shared: the case with no vertices comes after
    // one with 4, so stale vertices from the pass before would show up.
    for (const Case c : {Case{0.0f, 4}, Case{-1.0f, 0}, Case{20.0f, 4}})
    {
        Build("Canvas: Canvas\n  G: TestGraphic\n");
        Rect("G").set_sizeDelta(OrvaneEngine::Vector2(c.width, 10.0f));
        auto& g = Get<TestGraphic>("G");
        g.set_useLegacyMeshGeneration(false);
        g.SetVerticesDirty();
        Frame();
        const OrvaneEngine::Mesh& mesh = Graphic::workerMesh();
        EXPECT_EQ(mesh.get_vertexCount(), c.vertices) << c.width;
        if (c.vertices == 4)
        {
            // Vertices 0 and 2 are opposite corners, so their x distance is the width, 0 or 20
            // here. Both triangles share that diagonal.
            EXPECT_EQ(mesh.get_vertices()[2].x - mesh.get_vertices()[0].x, c.width);
            EXPECT_EQ(mesh.GetTriangles(0), (std::vector<int>{0, 1, 2, 2, 3, 0}));
            EXPECT_EQ(mesh.get_uv()[1].y, 1.0f);
        }
        DestroyObjectHighLevel(&Object("Canvas"));
    }
}
} // namespace
} // namespace UITesting

namespace UITesting
{
namespace
{
using OrvaneEngine::CanvasRenderer;
using OrvaneEngine::Material;
using OrvaneEngine::Texture2D;

class GraphicRenderingTest : public UIHostTest
{
};

TEST_F(GraphicRenderingTest, TheRebuildHandsMeshMaterialAndTextureToTheRenderer)
{
    Build("Canvas: Canvas\n  G: CanvasRenderer TestGraphic size=30x20\n");
    auto& g = Get<TestGraphic>("G");
    g.set_useLegacyMeshGeneration(false);
    g.set_color(OrvaneEngine::Color(1, 0, 0, 1));
    Frame();
    auto& renderer = Get<CanvasRenderer>("G");
    const OrvaneEngine::Mesh& mesh = renderer.GetMeshForTests();
    ASSERT_EQ(mesh.get_vertexCount(), 4);
    // A 30 x 20 rectangle about its centre runs from (-15, -10) to (15, 10).
    EXPECT_EQ(mesh.get_vertices()[0].x, -15.0f);
    EXPECT_EQ(mesh.get_vertices()[2].y, 10.0f);
    // The colour travels in the vertices, while material and texture remain the shared defaults.
    EXPECT_EQ(mesh.get_colors32()[3].g, 0);
    EXPECT_EQ(renderer.get_materialCount(), 1);
    EXPECT_EQ(renderer.GetMaterial(0), OrvaneEngine::Canvas::GetDefaultCanvasMaterial());
    EXPECT_EQ(renderer.GetTexture(), Texture2D::get_whiteTexture());

    // Disabling clears what the renderer holds.
    OrvaneEngine::BehaviourRef(&g).set_enabled(false);
    EXPECT_EQ(renderer.GetMeshForTests().get_vertexCount(), 0);
    EXPECT_EQ(renderer.get_materialCount(), 0);
    EXPECT_EQ(renderer.GetTexture(), nullptr);
}

TEST_F(GraphicRenderingTest, MaterialOverrideAndBackToTheDefault)
{
    Build("Canvas: Canvas\n  G: CanvasRenderer TestGraphic\n");
    Frame();
    auto& g = Get<TestGraphic>("G");
    EXPECT_EQ(g.get_material(), OrvaneEngine::Canvas::GetDefaultCanvasMaterial());
    // A copy with the same contents but its own address, so the pointer checks can tell the
    // override from the default.
    ScriptRef<Material> own = Scripting::New<Material>(*OrvaneEngine::Canvas::GetDefaultCanvasMaterial());
    g.set_material(own.Get());
    EXPECT_TRUE(g.IsMaterialDirtyForTests());
    Frame();
    EXPECT_EQ(Get<CanvasRenderer>("G").GetMaterial(0), own.Get());
    g.set_material(own.Get());
    EXPECT_FALSE(g.IsMaterialDirtyForTests()) << "the same material marks nothing";
    g.set_material(nullptr);
    EXPECT_EQ(g.get_material(), OrvaneEngine::Canvas::GetDefaultCanvasMaterial());
}

TEST_F(GraphicRenderingTest, ACulledGraphicKeepsItsDirtyFlagsUntilShownAgain)
{
    Build("Canvas: Canvas\n  G: CanvasRenderer TestGraphic\n");
    auto& renderer = Get<CanvasRenderer>("G");
    renderer.set_cull(true);
    Frame();
    auto& g = Get<TestGraphic>("G");
    // The flag dates from the build: the frame passed over the culled graphic without clearing it.
    EXPECT_TRUE(g.IsVerticesDirtyForTests());
    EXPECT_EQ(renderer.GetMeshForTests().get_vertexCount(), 0);
    renderer.set_cull(false);
    g.SetVerticesDirty();
    Frame();
    EXPECT_FALSE(g.IsVerticesDirtyForTests());
    EXPECT_EQ(renderer.GetMeshForTests().get_vertexCount(), 4);
}

TEST_F(GraphicRenderingTest, RendererMaterialSlotsRefuseIndicesOutOfRange)
{
    Build("R: CanvasRenderer\n");
    auto& renderer = Get<CanvasRenderer>("R");
    ScriptRef<Material> m = Scripting::New<Material>(*OrvaneEngine::Canvas::GetDefaultCanvasMaterial());
    CapturedLog log;
    // Two slots make 0 and 1 valid, so index 2 is one past the end; for the single pop slot, -1
    // lies below the start. Each refusal logs the same message, hence a count of 2.
    renderer.set_materialCount(2);
    renderer.SetMaterial(m.Get(), 1);
    renderer.SetMaterial(m.Get(), 2);
    renderer.set_popMaterialCount(1);
    renderer.SetPopMaterial(m.Get(), -1);
    EXPECT_EQ(renderer.GetMaterial(1), m.Get());
    EXPECT_EQ(renderer.GetPopMaterial(0), nullptr);
    EXPECT_EQ(log.Count("Failed setting material. Index is out of bounds."), 2u);
}
} // namespace
} // namespace UITesting
