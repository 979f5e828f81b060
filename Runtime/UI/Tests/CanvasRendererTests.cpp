/*
 * Checks how settings on a canvas renderer or a canvas group reach the instructions and batches
 * that the canvas builds. Most tests create a canvas and a renderer through the fixture, run a
 * canvas frame, then look up the renderer's instruction by its relative depth or read the
 * generated batches. Setters only mark dirty bits and the frame consumes them, so a test about the
 * bits first runs a frame to start from zero. The group tests follow alpha along two separate
 * paths, one into each renderer's inherited alpha and one into the alpha of the whole canvas.
 */
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/UI/Tests/UITestFixture.h"

using namespace UITesting;
using UI::Canvas;
using UI::CanvasRenderer;

using CanvasRendererTest = UITest;

namespace
{
// Gives every sub-mesh the same triangle over vertices 0 to 2, so the mesh needs at least three
// vertices. It returns the mesh it was given, which lets the call sit inside the arguments of
// MakeRenderer.
Mesh* WithSubMeshes(Mesh* mesh, int count)
{
    // The count comes first, so that each index in the loop names an existing sub-mesh.
    mesh->SetSubMeshCount(count);
    const uint16_t indices[3] = {0, 1, 2};
    for (int s = 0; s < count; ++s)
        mesh->SetIndices(indices, 3, s, kPrimitiveTriangles);
    return mesh;
}
} // namespace

TEST_F(CanvasRendererTest, DrawnSubMeshesAreBoundByMaterialsAndByEight)
{
    struct Case
    {
        int subMeshes;
        int materials;
        int drawn;
    };
    Canvas& canvas = MakeCanvas("canvas");
    // The drawn count is the smallest of sub-meshes, materials and eight: min(3, 2, 8) = 2 and
    // min(10, 10, 8) = 8.
    for (const Case& c : {Case{3, 2, 2}, Case{10, 10, 8}})
    {
        CanvasRenderer& r =
            MakeRenderer("r", &TransformOf(canvas), WithSubMeshes(MakeQuadMesh(0, 0, 1, 1), c.subMeshes));
        r.SetMaterialCount(c.materials);
        for (int m = 0; m < c.materials; ++m)
            r.SetMaterial(MakeMaterial(), m);
        RunCanvasFrame();
        // The relative depth is the renderer's index in the instruction list. It is -1 without a
        // canvas, which the cast would turn into a huge index, so this lookup needs a renderer
        // that its canvas has already taken in.
        const UI::UIInstruction& instruction =
            canvas.GetCanvasData().instructions[static_cast<size_t>(r.GetRelativeDepth())];
        EXPECT_EQ(instruction.drawnSubMeshCount, c.drawn) << c.subMeshes;
        // Every drawn sub-mesh becomes one batch element (all materials differ).
        int subBatches = 0;
        for (const UI::Batch& batch : canvas.GetBatches().batches)
            subBatches += batch.subBatchCount;
        EXPECT_GE(subBatches, c.drawn);
        // Both cases share one canvas, so a renderer left behind would add its sub-batches to the
        // next case's sum.
        DestroyObjectHighLevel(&r.GetGameObject());
    }
}

// The potential counts are sums over the renderers: a plain quad adds 4 vertices and 6 indices, a
// culled one adds nothing, and one with a pop instruction counts twice, giving 8 and 12.
TEST_F(CanvasRendererTest, CulledAndPopRenderersChangeThePotentialCounts)
{
    Canvas& canvas = MakeCanvas("canvas");
    CanvasRenderer& r = MakeRenderer("r", &TransformOf(canvas), MakeQuadMesh(0, 0, 10, 10), MakeMaterial());
    RunCanvasFrame();
    EXPECT_EQ(canvas.GetCanvasData().potentialVertexCount, 4);
    EXPECT_EQ(canvas.GetCanvasData().potentialIndexCount, 6);
    r.SetShouldCull(true);
    RunCanvasFrame();
    EXPECT_EQ(canvas.GetCanvasData().potentialVertexCount, 0);
    // Culling removes the geometry from the counts but keeps the instruction in the list.
    EXPECT_EQ(canvas.GetCanvasData().instructions.size(), 1u);
    r.SetShouldCull(false);
    r.SetHasPopInstruction(true);
    RunCanvasFrame();
    EXPECT_EQ(canvas.GetCanvasData().potentialVertexCount, 8);
    EXPECT_EQ(canvas.GetCanvasData().potentialIndexCount, 12);
}

TEST_F(CanvasRendererTest, AMovedCanvasRefreshesMatricesOnlyUnlessPixelPerfect)
{
    for (bool pixelPerfect : {false, true})
    {
        Canvas& canvas = MakeCanvas("canvas");
        canvas.SetPixelPerfect(pixelPerfect);
        CanvasRenderer& r = MakeRenderer("r", &TransformOf(canvas), MakeQuadMesh(0, 0, 10, 10), MakeMaterial());
        RunCanvasFrame();
        // Bits left over from creation would be mistaken for the ones the move sets, so the test
        // stops here if the frame did not clear them.
        ASSERT_EQ(r.GetDirtyBits(), 0);
        TransformOf(canvas).SetLocalPosition(Vector3f(5, 6, 0));
        const uint16_t moved = UI::kDirtyWorldRect | UI::kDirtyTransform | UI::kDirtyClipRect;
        // The mask compares the low twelve bits only. A pixel-perfect canvas also marks the
        // content, so its renderers' geometry is synced again after a move.
        EXPECT_EQ(r.GetDirtyBits() & 0xFFF, pixelPerfect ? moved | UI::kDirtyContent : moved) << pixelPerfect;
        RunCanvasFrame();
        // The instruction's matrix is relative to the root canvas, which moved along.
        const UI::UIInstruction& instruction =
            canvas.GetCanvasData().instructions[static_cast<size_t>(r.GetRelativeDepth())];
        EXPECT_FLOAT_EQ(instruction.matrix.GetPosition().x, 0.0f);
        DestroyObjectHighLevel(&canvas.GetGameObject());
    }
}

TEST_F(CanvasRendererTest, SetColorAlwaysSyncsSetTextureOnlyOnChange)
{
    Canvas& canvas = MakeCanvas("canvas");
    CanvasRenderer& r = MakeRenderer("r", &TransformOf(canvas), MakeQuadMesh(0, 0, 10, 10), MakeMaterial());
    RunCanvasFrame();
    EXPECT_EQ(r.GetDirtyBits(), 0);
    // Handing back the current colour shows that the setter does not compare: it marks colour and
    // content even when nothing changes.
    r.SetColor(r.GetColor());
    EXPECT_EQ(r.GetDirtyBits(), UI::kDirtyColor | UI::kDirtyContent);
    RunCanvasFrame();
    r.SetTexture(nullptr);
    // The renderer had no texture, so setting null is no change: no bit is set and the manager
    // does not list the renderer as dirty.
    EXPECT_EQ(r.GetDirtyBits(), 0);
    EXPECT_EQ(UI::GetCanvasManager().GetDirtyRendererCount(&canvas), 0u);
}

// The sheet's _TextureSampleAdd is (1, 1, 1, 0) for an Alpha8 texture, which makes the sampled
// colour white and leaves alpha to the texture. For RGBA32 it is all zeros, so the sample stays as
// it is.
TEST_F(CanvasRendererTest, AnAlpha8TextureIsAlphaOnlyAndItsBatchAddsWhiteToTheSample)
{
    struct Case
    {
        TextureFormat format;
        float add;
    };
    for (const Case& c : {Case{kTexFormatAlpha8, 1.0f}, Case{kTexFormatRGBA32, 0.0f}})
    {
        Canvas& canvas = MakeCanvas("canvas");
        CanvasRenderer& r = MakeRenderer("r", &TransformOf(canvas), MakeQuadMesh(0, 0, 10, 10), MakeMaterial());
        auto* texture =
            static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
        texture->InitTexture(64, 64, c.format);
        r.SetTexture(texture);
        RunCanvasFrame();
        const UI::Batches& batches = canvas.GetBatches();
        // Stops before the first sub-batch is read if the generation filled none.
        ASSERT_EQ(batches.usedSubBatches, 1) << c.format;
        const ShaderPropertySheet& sheet = *batches.subBatches[0].properties;
        const int32_t offset =
            sheet.FindPropertyOffset(Prismel::FastPropertyName("_TextureSampleAdd"), ShaderPropertySheet::kVector);
        ASSERT_GE(offset, 0);
        const Vector4f add = sheet.GetVectorValue(offset);
        EXPECT_EQ(add.x, c.add) << c.format;
        EXPECT_EQ(add.y, c.add);
        EXPECT_EQ(add.z, c.add);
        EXPECT_EQ(add.w, 0.0f);
        // The canvas goes before the texture, so that no renderer still refers to the texture when
        // it is destroyed.
        DestroyObjectHighLevel(&canvas.GetGameObject());
        DestroySingleObject(texture);
    }
}

TEST_F(CanvasRendererTest, MaterialIndexOutOfRangeIsRefusedAndDepthsReadMinusOneWithoutACanvas)
{
    CanvasRenderer& r = MakeRenderer("orphan", nullptr);
    r.SetMaterialCount(1);
    // Index 3 with one slot is neither clamped to slot 0 nor does it grow the list, so slot 0
    // still reads null.
    r.SetMaterial(MakeMaterial(), 3);
    EXPECT_EQ(r.GetMaterial(0), nullptr);
    EXPECT_EQ(r.GetRelativeDepth(), -1);
    EXPECT_EQ(r.GetAbsoluteDepth(), -1);
}

using CanvasGroupTest = UITest;

TEST_F(CanvasGroupTest, AlphaIsClampedAndGroupsMultiply)
{
    Canvas& canvas = MakeCanvas("canvas");
    Orvane::GameObject& outer = CreateGameObject("outer", "RectTransform", "CanvasGroup", nullptr);
    outer.GetComponentTransform().SetParent(&TransformOf(canvas));
    Orvane::GameObject& inner = CreateGameObject("inner", "RectTransform", "CanvasGroup", nullptr);
    inner.GetComponentTransform().SetParent(&outer.GetComponentTransform());
    auto& outerGroup = ObjectModelTesting::Get<UI::CanvasGroup>(outer);
    auto& innerGroup = ObjectModelTesting::Get<UI::CanvasGroup>(inner);
    outerGroup.SetAlpha(1.5f);
    EXPECT_EQ(outerGroup.GetAlpha(), 1.0f);
    outerGroup.SetAlpha(-0.5f);
    EXPECT_EQ(outerGroup.GetAlpha(), 0.0f);

    CanvasRenderer& r = MakeRenderer("r", &inner.GetComponentTransform(), MakeQuadMesh(0, 0, 10, 10), MakeMaterial());
    outerGroup.SetAlpha(0.5f);
    innerGroup.SetAlpha(0.5f);
    RunCanvasFrame();
    // The instruction is looked up again on every call, because a frame may rebuild the list and
    // leave a kept reference dangling.
    const auto& instruction = [&]() -> const UI::UIInstruction&
    { return canvas.GetCanvasData().instructions[static_cast<size_t>(r.GetRelativeDepth())]; };
    EXPECT_FLOAT_EQ(instruction().inheritedAlpha, 0.25f);
    // Without this flag the alphas multiply, 0.5 * 0.5 = 0.25. With it the product stops at the
    // inner group, which leaves 0.5.
    innerGroup.SetIgnoreParentGroups(true);
    RunCanvasFrame();
    EXPECT_FLOAT_EQ(instruction().inheritedAlpha, 0.5f);
    // A disabled group loses both its alpha and its ignore flag. The result is again 0.5, but now
    // it is the outer group's.
    innerGroup.SetEnabled(false);
    RunCanvasFrame();
    EXPECT_FLOAT_EQ(instruction().inheritedAlpha, 0.5f);
}

TEST_F(CanvasGroupTest, ARootGroupAtAlphaZeroGeneratesNothing)
{
    Orvane::GameObject& go = CreateGameObject("canvas", "RectTransform", "Canvas", "CanvasGroup", nullptr);
    auto& canvas = ObjectModelTesting::Get<Canvas>(go);
    MakeRenderer("r", &go.GetComponentTransform(), MakeQuadMesh(0, 0, 10, 10), MakeMaterial());
    auto& group = ObjectModelTesting::Get<UI::CanvasGroup>(go);
    group.SetAlpha(0.5f);
    RunCanvasFrame();
    ASSERT_EQ(canvas.GetBatches().batches.size(), 1u);
    // The group on the canvas's own object scales the canvas, not the renderer.
    EXPECT_FLOAT_EQ(canvas.GetCanvasData().instructions[0].inheritedAlpha, 1.0f);
    EXPECT_FLOAT_EQ(canvas.CalculateCanvasAlpha(), 0.5f);
    group.SetAlpha(0.0f);
    // Marks the geometry so that the next frame generates again at alpha zero and replaces the one
    // batch from before.
    canvas.MarkDirty(UI::kCanvasGeometryDirty);
    RunCanvasFrame();
    EXPECT_TRUE(canvas.GetBatches().batches.empty());
}
