// Graphics helpers on the recording device: device clears against clears by quad, the clear
// shader's pass per flag set, the matrix stack's bounds, and the plain mesh draws.
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/MatrixStack.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace graphicshelpertests
{
// Puts a recording device with a 64 x 32 back buffer under the graphics helpers and binds that
// buffer as the render target. The tests then read the recorded calls and draws. The size matters:
// the clear tests compare their viewports with it.
class GraphicsHelperTest : public ShaderTesting::ShaderTest
{
protected:
    void SetUp() override
    {
        ShaderTest::SetUp();
        // The shared dynamic vertex buffer is reset before the new device is installed, so the
        // clear quad starts without state from an earlier test.
        DynamicVBO::ResetForTests();
        device = std::make_unique<RecordingGfxDevice>();
        SetGfxDevice(device.get());
        device->SetBackBufferSize(64, 32);
        GfxRenderTargetSetup setup;
        setup.color[0] = device->GetBackBufferColorSurface();
        setup.depth = device->GetBackBufferDepthSurface();
        setup.colorCount = 1;
        device->SetRenderTargets(setup);
    }
    void TearDown() override
    {
        // The static clear shader pointer may name a shader made by this fixture, so it is unset
        // before the base fixture tears its shaders down.
        Shader::SetScreenClearShaderForTests(nullptr);
        ShaderTest::TearDown();
        // The global device pointer is unset before the device is destroyed, so it does not dangle
        // between tests.
        SetGfxDevice(nullptr);
        device.reset();
    }
    void InstallClearShader()
    {
        // The real built-in source is used because the clear quad needs that shader's eight
        // passes; a simple test shader makes it do nothing.
        Shader& clear = MakeShader(ShaderTesting::ReadBuiltinShaderSource("Internal-Clear.shader"));
        Shader::SetScreenClearShaderForTests(&clear);
    }
    size_t CountCalls(const std::string& prefix) const
    {
        // rfind with position 0 matches at the start of the string alone. The trailing space in a
        // prefix such as "Clear " keeps longer call names that begin with the same letters out of
        // the count.
        return static_cast<size_t>(std::count_if(device->Calls().begin(), device->Calls().end(),
                                                 [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
    std::unique_ptr<RecordingGfxDevice> device;
};

TEST_F(GraphicsHelperTest, AWholeTargetViewportIsClearedByTheDeviceAndAPartialOneByAQuad)
{
    InstallClearShader();
    // With this capability off, a device clear would ignore the viewport, so the helper may use it
    // just when the viewport covers the whole target.
    GetGraphicsCaps().clearHonoursViewport = false;
    device->SetViewport(RectInt(0, 0, 64, 32));
    GraphicsHelper::Clear(kGfxClearAll, ColorRGBAf(1, 0, 0, 1), 1.0f, 0, GetDefaultPassContext());
    EXPECT_EQ(CountCalls("Clear "), 1u);
    EXPECT_TRUE(device->Draws().empty());

    device->ClearCalls();
    // Leaving out a single column (x from 1, 63 wide) is enough to make the viewport partial; a
    // device clear would wipe that column too.
    device->SetViewport(RectInt(1, 0, 63, 32));
    GraphicsHelper::Clear(kGfxClearAll, ColorRGBAf(1, 0, 0, 1), 1.0f, 0, GetDefaultPassContext());
    EXPECT_EQ(CountCalls("Clear "), 0u);
    ASSERT_EQ(device->Draws().size(), 1u);
    EXPECT_EQ(device->Draws()[0].range.indexCount, 6u); // one quad as two triangles

    // A device whose clear honours the viewport clears even a partial one itself.
    GetGraphicsCaps().clearHonoursViewport = true;
    device->ClearCalls();
    // The viewport is still the partial one from above, so the changed capability alone accounts
    // for the different route.
    GraphicsHelper::Clear(kGfxClearAll, ColorRGBAf(1, 0, 0, 1), 1.0f, 0, GetDefaultPassContext());
    EXPECT_EQ(CountCalls("Clear "), 1u);
}

TEST_F(GraphicsHelperTest, TheClearQuadLeavesMatricesAndWireframeAsTheyWere)
{
    InstallClearShader();
    Matrix4x4f projection;
    // The 5 in the translation column marks the caller's matrix, so the recorded draw and the
    // restored state can be told apart by one cell.
    projection.Get(0, 3) = 5.0f;
    device->SetProjectionMatrix(projection);
    device->SetWireframe(true);
    // Calling the quad path directly skips the viewport test in Clear, so the default whole-target
    // viewport does not matter here.
    GraphicsHelper::ClearByDrawingQuad(kGfxClearColor, ColorRGBAf(0, 1, 0, 1), 1.0f, 0, GetDefaultPassContext());
    ASSERT_EQ(device->Draws().size(), 1u);
    EXPECT_EQ(device->GetProjectionMatrix().Get(0, 3), 5.0f);
    EXPECT_TRUE(device->GetWireframe());
    // The quad was drawn under the full-screen projection, not the caller's.
    EXPECT_NE(device->Draws()[0].projection.Get(0, 3), 5.0f);
}

TEST_F(GraphicsHelperTest, WithoutAClearShaderOfEightPassesTheClearQuadDoesNothing)
{
    // This shader is valid and draws, but has one pass. The quad picks its pass by the clear
    // flags, so with too few passes it has to give up before drawing.
    Shader& single =
        MakeShader("Shader \"T/One\" { SubShader { Pass { " + ShaderTesting::SolidColorProgram(1, 0, 0, 1) + " } } }");
    Shader::SetScreenClearShaderForTests(&single);
    GraphicsHelper::ClearByDrawingQuad(kGfxClearAll, ColorRGBAf(1, 0, 0, 1), 1.0f, 0, GetDefaultPassContext());
    EXPECT_TRUE(device->Draws().empty());
}

TEST_F(GraphicsHelperTest, SetRenderTargetsTakesTheSurfacesPendingActions)
{
    RenderSurfaceBase* color = device->GetBackBufferColorSurface();
    // The two actions get different values other than 0, so a swap or a skipped copy would show in
    // the recorded set-up.
    color->loadAction = 2;
    color->storeAction = 1;
    GraphicsHelper::SetRenderTargets(*device, 1, &color, device->GetBackBufferDepthSurface(), 0, -1, 0);
    // SetUp binds targets as well, so the newest entry is the one to read.
    ASSERT_FALSE(device->targetSetups.empty());
    EXPECT_EQ(device->targetSetups.back().colorLoadAction[0], 2);
    EXPECT_EQ(device->targetSetups.back().colorStoreAction[0], 1);
    // The actions are used up by one bind. If they stayed on the surface, the next bind would
    // repeat them without being asked.
    EXPECT_EQ(color->loadAction, 0);
    EXPECT_EQ(color->storeAction, 0);
}

TEST_F(GraphicsHelperTest, TheMatrixStackHoldsSixteenMatrices)
{
    MatrixStack stack;
    CapturedLog log;
    // A new stack already holds one matrix, so 15 pushes bring the depth to 16, which is still
    // accepted without a message.
    for (int i = 0; i < 15; ++i)
        stack.Push(Matrix4x4f::identity);
    EXPECT_EQ(stack.GetDepth(), 16);
    EXPECT_EQ(log.Count("Matrix stack full depth reached"), 0u);
    // The push past the limit is dropped with a message and the depth stays at 16.
    stack.Push(Matrix4x4f::identity);
    EXPECT_EQ(stack.GetDepth(), 16);
    EXPECT_EQ(log.Count("Matrix stack full depth reached"), 1u);
    // These pops take the depth from 16 to 1. The extra pop after the loop is refused with a
    // message, as the last matrix has to stay.
    for (int i = 0; i < 15; ++i)
        stack.Pop();
    stack.Pop();
    EXPECT_EQ(stack.GetDepth(), 1);
    EXPECT_EQ(log.Count("Matrix stack empty"), 1u);
}

TEST_F(GraphicsHelperTest, APushAndAPopGiveTheDeviceBackThePushedMatrices)
{
    // The three stacks are shared by the whole process, so they are reset to keep entries from
    // other tests out of the result.
    GetViewMatrixStack().Reset();
    GetWorldMatrixStack().Reset();
    GetProjectionMatrixStack().Reset();
    Matrix4x4f view, world, projection;
    // Every matrix is marked in a different cell with a different value, so restoring one of them
    // into another's place would fail the checks.
    view.Get(0, 3) = 1.0f;
    world.Get(1, 3) = 2.0f;
    projection.Get(2, 3) = 3.0f;
    device->SetViewMatrix(view);
    device->SetWorldMatrix(world);
    device->SetProjectionMatrix(projection);
    PushDeviceMatrices(*device);
    // The device matrices are overwritten between push and pop, so the marks can come back from
    // the stacks alone.
    device->SetViewMatrix(Matrix4x4f::identity);
    device->SetWorldMatrix(Matrix4x4f::identity);
    device->SetProjectionMatrix(Matrix4x4f::identity);
    PopDeviceMatrices(*device);
    EXPECT_EQ(device->GetViewMatrix().Get(0, 3), 1.0f);
    EXPECT_EQ(device->GetWorldMatrix().Get(1, 3), 2.0f);
    EXPECT_EQ(device->GetProjectionMatrix().Get(2, 3), 3.0f);
}

// Makes a mesh of nine vertices in three sub-meshes of one triangle each. The positions are all
// zero because the tests look at index ranges and not at shapes.
Mesh& ThreeSubMeshMesh()
{
    Mesh& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    const Vector3f p[9] = {};
    mesh.SetVertices(p, 9);
    mesh.SetSubMeshCount(3);
    for (uint32_t s = 0; s < 3; ++s)
    {
        // Sub-mesh s uses its own three vertices, for example 3, 4 and 5 for s = 1, so the index
        // data of the sub-meshes lies one after the other.
        const uint32_t tri[3] = {3 * s, 3 * s + 1, 3 * s + 2};
        mesh.SetIndices(tri, 3, static_cast<int>(s), kPrimitiveTriangles);
    }
    return mesh;
}

TEST_F(GraphicsHelperTest, DrawMeshOfEverySubMeshDrawsThreeTimesAndRestoresTheMatrices)
{
    Mesh& mesh = ThreeSubMeshMesh();
    Matrix4x4f view, world;
    view.Get(0, 3) = 7.0f;
    world.Get(1, 3) = 8.0f;
    device->SetViewMatrix(view);
    device->SetWorldMatrix(world);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    Matrix4x4f object;
    object.Get(2, 3) = 9.0f;
    // Sub-mesh -1 asks for every sub-mesh, drawn one by one.
    DrawUtil::DrawMesh(channels, mesh, object, -1);
    ASSERT_EQ(device->Draws().size(), 3u);
    // Three 16-bit indices take 6 bytes, so the sub-meshes start at bytes 0, 6 and 12.
    for (uint32_t s = 0; s < 3; ++s)
        EXPECT_EQ(device->Draws()[s].range.firstIndexByte, 6u * s);
    EXPECT_EQ(device->GetViewMatrix().Get(0, 3), 7.0f);
    EXPECT_EQ(device->GetWorldMatrix().Get(1, 3), 8.0f);
    // A sub-mesh past the last is the last.
    DrawUtil::DrawMesh(channels, mesh, Vector3f(0, 0, 0), Quaternionf::identity, 5);
    // The draws were not cleared, so this one is the fourth, at position 3.
    ASSERT_EQ(device->Draws().size(), 4u);
    // Sub-mesh 5 of a mesh with three is brought down to sub-mesh 2, which starts at byte 12.
    EXPECT_EQ(device->Draws()[3].range.firstIndexByte, 12u);
}

TEST_F(GraphicsHelperTest, InstancedProceduralDrawsNeedInstancing)
{
    GetGraphicsCaps().hasInstancing = false;
    CapturedLog log;
    // Two instances need instancing, so this call is refused with a message and does not fall back
    // to one instance.
    DrawUtil::DrawProcedural(kPrimitiveTriangles, 3, 2);
    EXPECT_EQ(CountCalls("DrawNullGeometry"), 0u);
    EXPECT_EQ(log.Count("Can't do instanced Graphics.DrawProcedural"), 1u);
    // A single instance is an ordinary draw and works with the capability still off.
    DrawUtil::DrawProcedural(kPrimitiveTriangles, 3, 1);
    EXPECT_EQ(CountCalls("DrawNullGeometry 0 3 1"), 1u);
    // The count of 1 also shows that the refused draw did not enter the statistics.
    EXPECT_EQ(device->GetStats().drawCalls, 1);
}

TEST_F(GraphicsHelperTest, IndirectProceduralDrawsNeedComputeAndABuffer)
{
    CapturedLog log;
    GetGraphicsCaps().hasInstancing = false;
    // The buffer ID is not 0 here, so the refusal comes from the capabilities and not from the
    // buffer.
    DrawUtil::DrawProceduralIndirect(kPrimitiveTriangles, ComputeBufferID(3), 0);
    EXPECT_EQ(log.Count("Can't do indirect Graphics.DrawProcedural"), 1u);
    GetGraphicsCaps().hasInstancing = true;
    GetGraphicsCaps().hasComputeShaders = true;
    // With both capabilities on, the check gets as far as the buffer, and ID 0 counts as no
    // buffer.
    DrawUtil::DrawProceduralIndirect(kPrimitiveTriangles, ComputeBufferID(0), 0);
    EXPECT_EQ(log.Count("Graphics.DrawProcedural with invalid buffer"), 1u);
    EXPECT_EQ(device->GetStats().drawCalls, 0);
}
} // namespace graphicshelpertests
