/*
 * Checks that script-side canvases and canvas renderers reach their engine counterparts and read
 * back from them. A test builds an object tree from an indented text layout, changes the script
 * components, and compares the result with the engine object behind Native(). Renderer state is
 * read from the canvas instruction it ends up in, so a Frame() has to run between a change and
 * that read. Listeners of the will-render event are registered through static calls, so a test
 * takes its own listener off again before it ends.
 */
#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/RectTransform.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasData.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/CanvasRenderer.h"
#include "scripting-api/Material.h"
#include "scripting-api/Mesh.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/UI/Tests/UITestHost.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace UITesting
{
namespace
{
using OrvaneEngine::Canvas;

class CanvasBindingTest : public UIHostTest
{
protected:
    // Compares addresses only, so the canvas itself is not read. The list is fetched afresh on
    // every call, which lets a test ask again after enabling or disabling.
    static bool Listed(const UI::Canvas* canvas)
    {
        const UI::CanvasManager::CanvasList& list = UI::GetCanvasManager().GetCanvases();
        return std::find(list.begin(), list.end(), canvas) != list.end();
    }
};

TEST_F(CanvasBindingTest, TheScriptCanvasReadsAndWritesTheEngineCanvasOfItsObject)
{
    Build(R"(
Root: Canvas
  Nested: Canvas
)");
    Canvas& root = Get<Canvas>("Root");
    Canvas& nested = Get<Canvas>("Nested");
    // Fatal checks, because the lines below dereference both engine canvases.
    ASSERT_NE(root.Native(), nullptr);
    ASSERT_NE(nested.Native(), nullptr);
    EXPECT_EQ(&root.Native()->GetGameObject(), &Object("Root"));
    EXPECT_EQ(root.get_renderMode(), Canvas::ScreenSpaceOverlay) << "a script-made canvas starts as an overlay";

    // Set on the nested canvas but read on the root: the scale factor belongs to the root of the
    // tree. The pixels-per-unit check below goes the other way, from engine root to nested script
    // canvas.
    nested.set_scaleFactor(3.0f);
    EXPECT_EQ(root.Native()->GetScaleFactor(), 3.0f) << "written through to the engine root";
    root.Native()->SetReferencePixelsPerUnit(40.0f);
    EXPECT_EQ(nested.get_referencePixelsPerUnit(), 40.0f) << "read from the engine root";
    EXPECT_EQ(&nested.RootCanvas(), &root);
    // The nested canvas was never given a mode of its own here, so reporting WorldSpace shows that
    // it answers with the root's.
    root.set_renderMode(Canvas::WorldSpace);
    EXPECT_EQ(root.Native()->GetOwnRenderMode(), Canvas::WorldSpace);
    EXPECT_EQ(nested.get_renderMode(), Canvas::WorldSpace);
}

TEST_F(CanvasBindingTest, EnablingTheScriptCanvasEnablesTheEngineCanvas)
{
    Build("Root: Canvas");
    Canvas& canvas = Get<Canvas>("Root");
    // Kept across the disable and enable below, so that the pointer comparison can tell a reused
    // engine canvas from a newly made one.
    UI::Canvas* native = canvas.Native();
    ASSERT_NE(native, nullptr);
    EXPECT_TRUE(Listed(native));
    // Switches the component itself rather than the engine canvas; the engine canvas has to
    // follow, both in its enabled flag and in the manager's list.
    BehaviourScriptTesting::Native(canvas).SetEnabled(false);
    EXPECT_FALSE(native->GetEnabled());
    EXPECT_FALSE(Listed(native));
    BehaviourScriptTesting::Native(canvas).SetEnabled(true);
    EXPECT_EQ(canvas.Native(), native) << "the same engine canvas, not a second one";
    EXPECT_TRUE(Listed(native));
}

// The target is the pointer given at registration, here the address of a test's counter, so the
// counter must outlive the registration.
void CountFrame(void* target)
{
    ++*static_cast<int*>(target);
}

TEST_F(CanvasBindingTest, TheEngineFrameFollowsTheScreenAndRaisesWillRenderCanvasesOnce)
{
    SetScreen(1000, 500);
    Build("Root: Canvas");
    Get<Canvas>("Root").set_scaleFactor(2.0f);
    int frames = 0;
    // Function and target are passed again as the same pair on removal. The counter is a local, so
    // the listener has to go before the test returns.
    Canvas::add_willRenderCanvases(&CountFrame, &frames);
    // The screen changes after the canvas was built, so the frame must use the new size: 1200 x
    // 800 over a scale of 2 gives 600 x 400, where the old screen would give 500 x 250.
    SetScreen(1200, 800);
    Frame();
    EXPECT_EQ(frames, 1);
    // The static_cast makes no runtime check; it relies on the canvas object carrying a
    // RectTransform.
    const auto& rect = static_cast<const UI::RectTransform&>(Object("Root").GetComponentTransform());
    EXPECT_EQ(rect.GetSizeDelta(), Vector2f(600.0f, 400.0f)) << "the screen over the scale factor";
    // The scale undoes the division: 600 x 400 units at scale 2 cover the 1200 x 800 screen again.
    // Depth stays at 1.
    EXPECT_EQ(rect.GetLocalScale(), Vector3f(2.0f, 2.0f, 1.0f));
    Canvas::remove_willRenderCanvases(&CountFrame, &frames);
    // A second frame after the removal must leave the counter at 1.
    Frame();
    EXPECT_EQ(frames, 1);
}

void ThrowFromWillRender(void*)
{
    throw System::InvalidOperationException("will-render listener failed");
}

TEST_F(CanvasBindingTest, AnExceptionOfTheWillRenderEventIsLogged)
{
    ASSERT_NE(UI::GetCanvasManagerPtr(), nullptr) << "the frame must go through the engine's canvas manager";
    Build("Root: Canvas");
    Canvas::add_willRenderCanvases(&ThrowFromWillRender, nullptr);
    CapturedLog log;
    Frame();
    // Removed before the checks, since a listener left on the event would throw again in a later
    // frame.
    Canvas::remove_willRenderCanvases(&ThrowFromWillRender, nullptr);
    // Reaching this line shows that the exception did not leave Frame(); a count of one shows that
    // it was reported, and not twice.
    EXPECT_EQ(log.Count("will-render listener failed"), 1u) << log.Text();
}
} // namespace
} // namespace UITesting

namespace UITesting
{
namespace
{
// Raycasts take the topmost graphic by depth: the engine canvas numbers its renderers in the
// order it draws them, depth first in child order, each root canvas tree from 0.
TEST_F(CanvasBindingTest, RenderersTakeTheEngineCanvasDrawOrderAsTheirDepth)
{
    Build(R"(
Root: Canvas
  A: CanvasRenderer TestGraphic
    B: CanvasRenderer TestGraphic
  C: CanvasRenderer TestGraphic
Other: Canvas
  D: CanvasRenderer TestGraphic
  E: CanvasRenderer TestGraphic
)");
    // Looks the renderer up on every call, so the same lambda gives the new depth after a reparent
    // and a frame.
    const auto depth = [&](const char* name) { return Get<OrvaneEngine::CanvasRenderer>(name).get_absoluteDepth(); };
    EXPECT_EQ(depth("A"), -1) << "no place before the canvas has drawn";
    Frame();
    EXPECT_EQ(depth("A"), 0);
    EXPECT_EQ(depth("B"), 1) << "children right after their parent";
    EXPECT_EQ(depth("C"), 2);
    EXPECT_EQ(depth("D"), 0) << "each root canvas numbers its own tree";
    EXPECT_EQ(depth("E"), 1);
    ASSERT_NE(Get<OrvaneEngine::CanvasRenderer>("A").Native(), nullptr);
    EXPECT_EQ(Get<OrvaneEngine::CanvasRenderer>("A").Native()->GetCanvas(), Get<Canvas>("Root").Native());

    // C turns from A's sibling into B's child. The depth-first walk is still A, B, C, so its
    // number stays 2 although its parent changed.
    Object("C").GetComponentTransform().SetParent(&Object("B").GetComponentTransform(), Transform::kLocalPositionStays);
    Frame();
    EXPECT_EQ(depth("C"), 2) << "now below B, still drawn after it";
    // A becomes the last child of Other and brings B and C along. The walk there is D, E, A, B, C,
    // which gives 0 to 4.
    Object("A").GetComponentTransform().SetParent(&Object("Other").GetComponentTransform(),
                                                  Transform::kLocalPositionStays);
    Frame();
    EXPECT_EQ(depth("D"), 0);
    EXPECT_EQ(depth("A"), 2) << "moved to the other canvas with its children, after D and E";
    EXPECT_EQ(depth("B"), 3);
    EXPECT_EQ(depth("C"), 4);
}
} // namespace
} // namespace UITesting

namespace UITesting
{
namespace
{
using OrvaneEngine::Color32;
using OrvaneEngine::Vector2;
using OrvaneEngine::Vector3;

// Makes a 20 x 10 quad as two submeshes of one triangle. The corners differ in position, colour
// and uv, so a test can recognise a vertex by its data. The second triangle is a parameter so that
// a test can pass bad indices; the vertices are set first because indices are checked against
// their count.
OrvaneEngine::Mesh TwoTriangles(std::vector<int> second = {2, 3, 0})
{
    OrvaneEngine::Mesh mesh;
    mesh.set_vertices({Vector3(0, 0, 0), Vector3(0, 10, 0), Vector3(20, 10, 0), Vector3(20, 0, 0)});
    mesh.set_colors32({Color32(255, 0, 0, 255), Color32(0, 255, 0, 255), Color32(0, 0, 255, 255), Color32(9, 8, 7, 6)});
    mesh.set_uv({Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)});
    mesh.set_subMeshCount(2);
    mesh.SetTriangles(std::vector<int>{0, 1, 2}, 0);
    mesh.SetTriangles(second, 1);
    return mesh;
}

class CanvasRendererBindingTest : public CanvasBindingTest
{
protected:
    // Follows the renderer's main handle to its canvas and picks the instruction by index; at()
    // throws if the index does not fit. The reference points into the canvas's own list, so the
    // tests call this again after a frame rather than keep it.
    const UI::UIInstruction& InstructionOf(const char* name)
    {
        UI::CanvasRenderer* native = Get<OrvaneEngine::CanvasRenderer>(name).Native();
        EXPECT_NE(native, nullptr);
        const UI::CanvasHandle& handle = native->GetMainHandle();
        EXPECT_TRUE(handle.IsAttached());
        return handle.owner->instructions.at(static_cast<size_t>(handle.instructionIndex));
    }
};

TEST_F(CanvasRendererBindingTest, TheElementReachesTheEngineRendererInstruction)
{
    Build(R"(
Root: Canvas
  R: CanvasRenderer
)");
    auto& renderer = Get<OrvaneEngine::CanvasRenderer>("R");
    // Two copies of the same default material: they look alike, so only their engine pointers can
    // show that the two slots were not mixed up.
    ScriptRef<OrvaneEngine::Material> first =
        Scripting::New<OrvaneEngine::Material>(*OrvaneEngine::Canvas::GetDefaultCanvasMaterial());
    ScriptRef<OrvaneEngine::Material> second =
        Scripting::New<OrvaneEngine::Material>(*OrvaneEngine::Canvas::GetDefaultCanvasMaterial());
    renderer.SetMesh(TwoTriangles());
    // The count makes the slots, so it comes before the materials that fill them.
    renderer.set_materialCount(2);
    renderer.SetMaterial(first.Get(), 0);
    renderer.SetMaterial(second.Get(), 1);
    renderer.SetTexture(OrvaneEngine::Texture2D::get_whiteTexture());
    renderer.SetColor(OrvaneEngine::Color(0.5f, 0.25f, 1.0f, 0.75f));
    renderer.EnableRectClipping(OrvaneEngine::Rect(-5, -6, 30, 40));
    Frame();

    const UI::UIInstruction& instruction = InstructionOf("R");
    ASSERT_NE(instruction.meshData, nullptr);
    const SharedMeshData& data = *instruction.meshData;
    EXPECT_EQ(data.GetVertexCount(), 4u);
    for (ShaderChannel channel : {kShaderChannelVertex, kShaderChannelColor, kShaderChannelTexCoord0})
        EXPECT_TRUE(data.HasChannel(channel)) << channel;
    EXPECT_FALSE(data.HasChannel(kShaderChannelNormal)) << "a stream the element never gave stays out";
    Vector3f position;
    // The channel pointer addresses raw bytes, so the value is copied out instead of being read
    // through a cast pointer.
    std::memcpy(&position, data.GetChannelPointer(kShaderChannelVertex, 2), sizeof(position));
    EXPECT_EQ(position, Vector3f(20, 10, 0));
    const uint8_t* colour = data.GetChannelPointer(kShaderChannelColor, 3);
    // Widened to int so that a failure prints numbers instead of characters. The order is red,
    // green, blue, alpha.
    EXPECT_EQ(std::vector<int>(colour, colour + 4), (std::vector<int>{9, 8, 7, 6}));
    Vector2f uv;
    std::memcpy(&uv, data.GetChannelPointer(kShaderChannelTexCoord0, 1), sizeof(uv));
    EXPECT_EQ(uv, Vector2f(0, 1));
    // Both submeshes share one 16-bit index list: the first three entries are submesh 0, the next
    // three submesh 1.
    EXPECT_EQ(data.GetIndices(), (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));

    EXPECT_EQ(instruction.drawnSubMeshCount, 2);
    EXPECT_EQ(instruction.subMeshes[1].indexCount, 3u);
    EXPECT_EQ(static_cast<Orvane::Material*>(instruction.materials[0]), first->Native());
    EXPECT_EQ(static_cast<Orvane::Material*>(instruction.materials[1]), second->Native());
    EXPECT_NE(first->Native(), second->Native()) << "each script material has an engine one of its own";
    EXPECT_EQ(instruction.texture, OrvaneEngine::Texture2D::get_whiteTexture()->Native()->GetTextureID());
    EXPECT_EQ(instruction.textureParams, Vector4f(0.25f, 0.25f, 4.0f, 4.0f)) << "texel size and size of 4 x 4";
    EXPECT_EQ(instruction.color, ColorRGBAf(0.5f, 0.25f, 1.0f, 0.75f));
    EXPECT_TRUE(instruction.clippingEnabled);
    EXPECT_EQ(instruction.clipRect, Rectf(-5, -6, 30, 40));
    EXPECT_FALSE(renderer.get_hasMoved()) << "synced by the frame";

    // The renderer holds the data it was given, not the mesh: a later write to the mesh is
    // drawn only once handed over again.
    OrvaneEngine::Mesh one = TwoTriangles();
    renderer.SetMesh(one);
    Frame();
    one.set_vertices({Vector3(1, 1, 0), Vector3(1, 2, 0), Vector3(2, 2, 0), Vector3(2, 1, 0)});
    Frame();
    std::memcpy(&position, InstructionOf("R").meshData->GetChannelPointer(kShaderChannelVertex, 2), sizeof(position));
    EXPECT_EQ(position, Vector3f(20, 10, 0)) << "the write copied the mesh's data, not the renderer's";
    renderer.SetMesh(one);
    EXPECT_TRUE(renderer.get_hasMoved()) << "new bounds wait for the canvas";
    // Culling only marks the instruction: the mesh handed over just before must still arrive in
    // the same frame.
    renderer.set_cull(true);
    Frame();
    std::memcpy(&position, InstructionOf("R").meshData->GetChannelPointer(kShaderChannelVertex, 2), sizeof(position));
    EXPECT_EQ(position, Vector3f(2, 2, 0));
    EXPECT_TRUE(InstructionOf("R").cull);

    // Clear drops the mesh and also the colour set earlier, which returns to opaque white on both
    // the engine and the script side.
    renderer.Clear();
    Frame();
    EXPECT_EQ(InstructionOf("R").meshData, nullptr);
    EXPECT_EQ(InstructionOf("R").drawnSubMeshCount, 0);
    EXPECT_EQ(InstructionOf("R").color, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(renderer.GetColor(), OrvaneEngine::Color(1, 1, 1, 1));
}

TEST_F(CanvasRendererBindingTest, APopInstructionFollowsTheSubtreeWithThePopMaterials)
{
    Build(R"(
Root: Canvas
  M: CanvasRenderer
    Child: CanvasRenderer
  After: CanvasRenderer
)");
    auto& mask = Get<OrvaneEngine::CanvasRenderer>("M");
    ScriptRef<OrvaneEngine::Material> pop =
        Scripting::New<OrvaneEngine::Material>(*OrvaneEngine::Canvas::GetDefaultCanvasMaterial());
    mask.set_hasPopInstruction(true);
    // As with the main materials, the slot has to exist before SetPopMaterial fills it.
    mask.set_popMaterialCount(1);
    mask.SetPopMaterial(pop.Get(), 0);
    Frame();
    UI::CanvasRenderer* native = mask.Native();
    ASSERT_NE(native, nullptr);
    EXPECT_TRUE(native->GetHasPopInstruction());
    EXPECT_EQ(native->GetPopMaterial(0), pop->Native());
    ASSERT_TRUE(native->GetPopHandle().IsAttached());
    const int child = Get<OrvaneEngine::CanvasRenderer>("Child").Native()->GetMainHandle().instructionIndex;
    const int after = Get<OrvaneEngine::CanvasRenderer>("After").Native()->GetMainHandle().instructionIndex;
    // The pop instruction must come after the mask's whole subtree and before the next sibling, or
    // it would end the mask too early or too late.
    EXPECT_GT(native->GetPopHandle().instructionIndex, child);
    EXPECT_LT(native->GetPopHandle().instructionIndex, after);
    EXPECT_EQ(static_cast<Orvane::Material*>(
                  native->GetPopHandle().owner->instructions.at(native->GetPopHandle().instructionIndex).materials[0]),
              pop->Native());

    // Turning the flag off takes effect with the next frame, which detaches the handle.
    mask.set_hasPopInstruction(false);
    Frame();
    EXPECT_FALSE(native->GetPopHandle().IsAttached());
}

TEST_F(CanvasRendererBindingTest, IndicesTheMeshCannotHoldAreRefusedNotWrapped)
{
    struct Case
    {
        const char* what;
        std::vector<int> second;
    };
    // With four vertices the valid indices are 0 to 3. The last case matters because 65537 cut to
    // 16 bits is 1, a valid vertex, so the check must come before the narrowing.
    const Case cases[] = {
        {"past the last vertex", {2, 3, 4}},
        {"negative", {2, -1, 0}},
        {"65536 + 1, which narrows onto vertex 1", {2, 65537, 0}},
    };
    Build(R"(
Root: Canvas
  R: CanvasRenderer
)");
    auto& renderer = Get<OrvaneEngine::CanvasRenderer>("R");
    renderer.set_materialCount(2);
    for (const Case& c : cases)
    {
        // A new capture for each case, so the count of one error belongs to that case alone.
        CapturedLog log;
        renderer.SetMesh(TwoTriangles(c.second));
        Frame();
        const UI::UIInstruction& instruction = InstructionOf("R");
        ASSERT_NE(instruction.meshData, nullptr) << c.what;
        // One bad index drops the whole second triangle list, not just that entry, while submesh 0
        // keeps its triangle.
        EXPECT_EQ(instruction.meshData->GetIndices(), (std::vector<uint16_t>{0, 1, 2})) << c.what;
        EXPECT_EQ(instruction.subMeshes[1].indexCount, 0u) << c.what;
        EXPECT_EQ(log.Count("Failed setting triangles. Some indices are referencing out of bounds vertices."), 1u)
            << c.what;
    }

    // The vertex limit of the UI is the vertex helper's; a mesh the engine holds is drawn as it is.
    OrvaneEngine::Mesh huge;
    // No triangles are set: vertices alone are enough for the renderer to receive mesh data.
    huge.set_vertices(std::vector<Vector3>(65001));
    renderer.SetMesh(huge);
    Frame();
    ASSERT_NE(InstructionOf("R").meshData, nullptr);
    EXPECT_EQ(InstructionOf("R").meshData->GetVertexCount(), 65001u);
    EXPECT_EQ(renderer.GetMeshForTests().get_vertexCount(), 65001) << "what it was given stays readable";
}
} // namespace
} // namespace UITesting
