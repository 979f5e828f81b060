// Immediate-mode script drawing on the recording device: the mode table and its refusal, the
// matrix stacks with their depth limit, the world matrix replaced rather than
// multiplied, clears, the device projection, the back-face switch, plug-in callbacks and the
// gizmos' fixed answers.
#include "scripting-api/GL.h"
#include "scripting-api/Mesh.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/MatrixStack.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using OrvaneEngine::Color;
using OrvaneEngine::Gizmos;
using OrvaneEngine::GL;
using OrvaneEngine::Matrix4x4;
using OrvaneEngine::Quaternion;
using OrvaneEngine::Ray;
using OrvaneEngine::Rect;
using OrvaneEngine::Vector3;

// Builds a matrix that moves along x only. The offset sits in row 0, column 3, the one entry that
// most matrix checks here read back.
Matrix4x4 Translation(float x)
{
    Matrix4x4 m = Matrix4x4::get_identity();
    m.m03 = x;
    return m;
}

// The graphics device, its capabilities and the matrix stacks are global, so each test starts from
// reset ones with its own recording device. Draw calls are kept as records, and calls such as
// Clear as text in the journal.
class GLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetGraphicsCapsForTests();
        DynamicVBO::ResetForTests();
        // The device writes to the journal through this pointer, so the journal is declared before
        // it and outlives it.
        device = std::make_unique<RecordingGfxDevice>(&journal);
        SetGfxDevice(device.get());
        GetViewMatrixStack().Reset();
        GetWorldMatrixStack().Reset();
        GetProjectionMatrixStack().Reset();
    }
    void TearDown() override
    {
        // The global pointer is cleared before the device is destroyed, so nothing can reach a
        // deleted device.
        SetGfxDevice(nullptr);
        device.reset();
        ResetGraphicsCapsForTests();
    }
    float WorldX() const { return device->GetWorldMatrix().Get(0, 3); }
    // Compares whole entries, so the expected text must match the recorded call exactly, numbers
    // and spacing included.
    bool Journalled(const std::string& call) const
    {
        return std::find(journal.begin(), journal.end(), call) != journal.end();
    }

    std::vector<std::string> journal;
    std::unique_ptr<RecordingGfxDevice> device;
};

TEST_F(GLTest, BeginTakesTheFourModesAndRefusesTheRest)
{
    const struct
    {
        int mode;
        GfxPrimitiveType drawn;
    } accepted[] = {{GL::LINES, kPrimitiveLines},
                    {GL::TRIANGLES, kPrimitiveTriangles},
                    {GL::TRIANGLE_STRIP, kPrimitiveTriangleStrip},
                    {GL::QUADS, kPrimitiveTriangles}};
    for (const auto& c : accepted)
    {
        device->ClearDraws();
        // Four vertices are enough for at least one primitive in each mode, and each Begin and End
        // pair must give exactly one draw.
        GL::Begin(c.mode);
        for (int i = 0; i < 4; ++i)
            GL::Vertex3(static_cast<float>(i), 0, 0);
        GL::End();
        ASSERT_EQ(device->Draws().size(), 1u) << c.mode;
        EXPECT_EQ(device->Draws()[0].range.topology, c.drawn) << c.mode << " (quads draw as indexed triangles)";
    }
    for (const int refused : {0, 2, 3, 6, 8, -1})
    {
        device->ClearDraws();
        try
        {
            GL::Begin(refused);
            // Reached only if Begin returns normally; FAIL then leaves the test.
            FAIL() << refused << " was accepted";
        }
        catch (const OrvaneEngine::OrvaneException& e)
        {
            EXPECT_EQ(e.GetMessage(), "Invalid mode for GL.Begin") << refused;
        }
        // Nothing was opened: vertices and End draw nothing.
        GL::Vertex3(0, 0, 0);
        GL::End();
        EXPECT_TRUE(device->Draws().empty()) << refused;
    }
}

TEST_F(GLTest, SixteenPushesKeepFifteenLevelsAndPopsRestoreThemInReverse)
{
    CapturedLog log;
    // Each round sets the world offset to its level and then pushes. Levels 0 to 14 are saved; the
    // sixteenth push, at level 15, is refused, so the first pop gives 14 and not 15.
    for (int level = 0; level < 16; ++level)
    {
        GL::MultMatrix(Translation(static_cast<float>(level)));
        GL::PushMatrix();
    }
    EXPECT_EQ(log.Count("Matrix stack full depth reached"), 3u) << "only the sixteenth, by each of the three stacks";
    for (int level = 14; level >= 0; --level)
    {
        GL::PopMatrix();
        EXPECT_EQ(WorldX(), static_cast<float>(level));
    }
    EXPECT_EQ(log.Count("Matrix stack empty"), 0u);
    // One pop more than was saved: each of the three stacks logs it once, and the offset stays at
    // 0, the value of the first push.
    GL::PopMatrix();
    EXPECT_EQ(log.Count("Matrix stack empty"), 3u);
    EXPECT_EQ(WorldX(), 0.0f) << "the oldest saved matrices are loaded again";
}

TEST_F(GLTest, MultMatrixReplacesTheWorldMatrixAndIdentityResetsTheView)
{
    GL::MultMatrix(Translation(3));
    // Multiplying would give 3 + 5 = 8; the expected 5 shows that the second call replaced the
    // first.
    GL::MultMatrix(Translation(5));
    EXPECT_EQ(WorldX(), 5.0f);
    GL::set_modelview(Translation(2));
    EXPECT_EQ(GL::get_modelview().m03, 7.0f) << "view times world";
    // Only the view returns to identity. The sum was 2 from the view and 5 from the world, so 5
    // remains.
    GL::LoadIdentity();
    EXPECT_EQ(GL::get_modelview().m03, 5.0f);
}

TEST_F(GLTest, ClearMapsItsFlagsAndDepth)
{
    GL::Clear(true, false, Color(1, 0, 0, 1));
    GL::Clear(false, true, Color(0, 1, 0, 1), 0.5f);
    // An entry holds the flags, the four colour channels, the depth and the stencil. Clearing
    // depth without colour gives flags 6, colour alone gives 1, and a call that names no depth
    // uses 1.
    EXPECT_TRUE(Journalled("Clear 6 1 0 0 1 1 0")) << "depth and stencil to 1 and 0, colour untouched";
    EXPECT_TRUE(Journalled("Clear 1 0 1 0 1 0.5 0"));
}

TEST_F(GLTest, TheGpuProjectionFlipsAndRemapsDepthOutsideOpenGLClipSpace)
{
    Matrix4x4 projection = Matrix4x4::get_identity();
    projection.m11 = 2.0f;
    projection.m22 = 4.0f;
    GetGraphicsCaps().usesOpenGLClipSpace = true;
    EXPECT_EQ(GL::GetGPUProjectionMatrix(projection, true).m11, 2.0f);
    GetGraphicsCaps().usesOpenGLClipSpace = false;
    // This local matrix hides the fixture's device of the same name. Starting from m22 = 4, m23 =
    // 0 and a fourth row of 0 0 0 1, the halved sums are (4 + 0) / 2 = 2 and (0 + 1) / 2 = 0.5.
    const Matrix4x4 device = GL::GetGPUProjectionMatrix(projection, true);
    EXPECT_EQ(device.m11, -2.0f);
    EXPECT_EQ(device.m22, 2.0f) << "the third row is half the sum of the third and fourth";
    EXPECT_EQ(device.m23, 0.5f);
    // The vertical flip needs both a clip space other than OpenGL's and a true second argument;
    // with false, m11 keeps its sign.
    EXPECT_EQ(GL::GetGPUProjectionMatrix(projection, false).m11, 2.0f);
}

TEST_F(GLTest, SwitchesReadBackAndPluginCallbacksRun)
{
    GL::set_invertCulling(true);
    EXPECT_TRUE(GL::get_invertCulling());
    // This older name writes the same switch that set_invertCulling does, so it reads back through
    // the same getter.
    GL::SetRevertBackfacing(false);
    EXPECT_FALSE(GL::get_invertCulling());
    GL::set_wireframe(true);
    EXPECT_TRUE(GL::get_wireframe());

    // The variable is static because a lambda without captures can reach it. The unary plus turns
    // the lambda into a plain function pointer, which can then be passed as an integer.
    static int s_Event = 0;
    GL::IssuePluginEvent(reinterpret_cast<intptr_t>(+[](int id) { s_Event = id; }), 42);
    EXPECT_EQ(s_Event, 42);
    EXPECT_THROW(GL::IssuePluginEvent(intptr_t(0), 1), System::ArgumentException);
}

TEST_F(GLTest, GizmosKeepTheirFixedAnswers)
{
    // Red is written and white is read back, so the setter keeps nothing. The matrix below
    // likewise stays identity.
    Gizmos::set_color(Color(1, 0, 0, 1));
    const Color color = Gizmos::get_color();
    EXPECT_EQ((std::vector<float>{color.r, color.g, color.b, color.a}), (std::vector<float>{1, 1, 1, 1}));
    Gizmos::set_matrix(Translation(4));
    EXPECT_EQ(Gizmos::get_matrix().m03, 0.0f);
    Gizmos::DrawLine(Vector3(0, 0, 0), Vector3(1, 1, 1));
    // Every form a script may call compiles and draws nothing in a player.
    Gizmos::DrawRay(Ray(Vector3(0, 0, 0), Vector3(0, 1, 0)));
    // A handle around no native mesh, so the calls below must also cope with a null mesh.
    const OrvaneEngine::Mesh mesh(nullptr);
    const Quaternion turn = Quaternion::get_identity();
    Gizmos::DrawMesh(mesh);
    Gizmos::DrawMesh(mesh, Vector3(1, 2, 3));
    Gizmos::DrawMesh(mesh, Vector3(1, 2, 3), turn);
    Gizmos::DrawMesh(mesh, Vector3(1, 2, 3), turn, Vector3(2, 2, 2));
    Gizmos::DrawMesh(mesh, 1);
    Gizmos::DrawMesh(mesh, 1, Vector3(1, 2, 3));
    Gizmos::DrawMesh(mesh, 1, Vector3(1, 2, 3), turn);
    Gizmos::DrawMesh(mesh, 1, Vector3(1, 2, 3), turn, Vector3(2, 2, 2));
    Gizmos::DrawWireMesh(mesh);
    Gizmos::DrawWireMesh(mesh, 0, Vector3(1, 2, 3), turn, Vector3(2, 2, 2));
    Gizmos::DrawGUITexture(Rect(0, 0, 10, 10), nullptr);
    Gizmos::DrawGUITexture(Rect(0, 0, 10, 10), nullptr, nullptr);
    Gizmos::DrawGUITexture(Rect(0, 0, 10, 10), nullptr, 1, 2, 3, 4);
    Gizmos::DrawGUITexture(Rect(0, 0, 10, 10), nullptr, 1, 2, 3, 4, nullptr);
    // The draw list is not cleared in this test, so this one check covers the whole run of calls
    // above.
    EXPECT_TRUE(device->Draws().empty());
}
} // namespace
