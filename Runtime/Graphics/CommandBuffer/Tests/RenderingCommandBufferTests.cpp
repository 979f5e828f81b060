// Command buffers on the recording device: the record sizes, what each command does when run,
// the checks that skip commands naming nothing, the targets restored after a run, and the
// per-event lists of cameras.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/CommandBuffer/RenderEventsContext.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/CommandBuffer/RenderingPluginEvents.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Tests/RenderTextureFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace renderingcommandbuffertests
{
using Orvane::Material;

// Records what the command buffer asks it to draw: the subset and the world matrix of each call.
class CountingRenderer : public Renderer
{
    // The quoted name is the one the tests give to AddComponent and CreateGameObjectWithHideFlags
    // to make this component.
    ORVANE_DECLARE_OBJECT(CountingRenderer, Renderer, 19, "CountingRenderer")
public:
    CountingRenderer(MemLabelIdentifier label, ObjectCreationMode mode) : Renderer(kRendererMesh, label, mode) {}
    void Render(int subset, const ChannelAssigns&) override
    {
        subsets.push_back(subset);
        // Read from the device at the moment of the call, so it shows the matrix the command had
        // set for this draw.
        worlds.push_back(GetGfxDevice().GetWorldMatrix());
    }
    // Both lists grow by one in each Render call, so the same index in each belongs to the same
    // draw. Tests clear them together.
    std::vector<int> subsets;
    std::vector<Matrix4x4f> worlds;
};
ORVANE_IMPLEMENT_OBJECT(CountingRenderer, false)

inline void RegisterCommandBufferTestClasses()
{
    RegisterClass_Material();
    // This class exists only in this test, so it is registered by hand along with Material.
    RegisterInitializeClassCallback(CountingRenderer::kClassID, &CountingRenderer::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

// Gives each test a fresh buffer, an empty texture pool and the screen as target, on a device that
// records its calls instead of drawing.
class CommandBufferTest : public RenderTextureTesting::RenderTextureFixture<ShaderTesting::ShaderTest>
{
protected:
    void SetUp() override
    {
        extraRegistration = &RegisterCommandBufferTestClasses;
        RenderTextureFixture::SetUp();
        DynamicVBO::ResetForTests();
        // Messages logged once are remembered outside the buffers. Without this, one logged by an
        // earlier test would be counted as 0 here instead of 1.
        RenderingCommandBuffer::ResetLoggedMessagesForTests();
        m_Device.SetBackBufferSize(64, 64);
        // Tests that set no target of their own rely on the screen being the one a run restores.
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        RenderBufferManager::CleanupRenderBufferManager();
        RenderBufferManager::InitRenderBufferManager();
        // The test owns this one reference; TearDown gives it up.
        buffer = RenderingCommandBuffer::Create();
    }
    void TearDown() override
    {
        // Must come before the pool is cleaned up, since the temporaries are handed back to it.
        buffer->ReleaseTempRTs();
        buffer->Release(RenderingCommandBuffer::kMemLabel);
        GetRenderBufferManager().Cleanup();
        RenderBufferManager::CleanupRenderBufferManager();
        RenderingCommandBuffer::ResetLoggedMessagesForTests();
        RenderTextureFixture::TearDown();
    }

    // Pass indexes 0 to 2 are valid, so 3 is the first one past the end.
    Material& ThreePassMaterial()
    {
        const std::string pass = "Pass { " + ShaderTesting::SolidColorProgram(1, 0, 0, 1) + " }";
        Shader& shader = MakeShader("Shader \"T/Three\" { SubShader { " + pass + pass + pass + " } }");
        return *Material::CreateMaterial(shader, 0);
    }

    // One submesh, index 0, which is the index the draw commands here use.
    Mesh& Triangle()
    {
        Mesh& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        const Vector3f p[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
        mesh.SetVertices(p, 3);
        const uint32_t tri[3] = {0, 1, 2};
        mesh.SetIndices(tri, 3, 0, kPrimitiveTriangles);
        return mesh;
    }

    // The instance ID stays 0, so the name alone selects the texture. Making the name does not
    // take a texture; a GetTemporaryRT command must do that.
    static RenderTextureParam Temporary(const char* name)
    {
        RenderTextureParam p;
        p.nameID = Prismel::FastPropertyName(name).index;
        return p;
    }
    // The name stays -1, so the target is chosen by instance ID. A null texture gives ID 0, which
    // names the screen.
    static RenderTextureParam ByTexture(const Object* texture)
    {
        RenderTextureParam p;
        p.instanceID = texture ? texture->GetInstanceID() : 0;
        return p;
    }

    RenderingCommandBuffer* buffer = nullptr;
};

void RecordEvent(int eventID);
// No test issues event -1, so this value means that the callback has not run.
int s_LastPluginEvent = -1;
// The callback is a plain function pointer that receives only the event ID, so it leaves its
// result in a global.
void RecordEvent(int eventID)
{
    s_LastPluginEvent = eventID;
}

// Replay walks packed records, so a record of another length than expected would make the next
// type word be read from the wrong place. A changed record layout must be changed here too.
TEST_F(CommandBufferTest, EachCommandIsItsTypeWordAndAFixedRecord)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*add)(RenderingCommandBuffer&);
        // The record without its type word. A matrix is 64 bytes and a target 12 (three 32-bit
        // values), so SetGlobalMatrix is 4 + 64 = 68 and SetRenderTarget 12 + 4 + 4 = 20.
        size_t bytes;
    };
    const Case cases[] = {
        {"DrawRenderer", [](RenderingCommandBuffer& b) { b.AddDrawRenderer(0, nullptr, 0, 0); }, 12},
        {"DrawMesh",
         [](RenderingCommandBuffer& b) { b.AddDrawMesh(Matrix4x4f::identity, nullptr, nullptr, 0, 0, nullptr); }, 80},
        {"DrawProcedural",
         [](RenderingCommandBuffer& b)
         { b.AddDrawProcedural(Matrix4x4f::identity, nullptr, 0, kPrimitiveTriangles, 3, 1, nullptr); },
         88},
        {"SetRenderTarget", [](RenderingCommandBuffer& b) { b.AddSetRenderTarget(RenderTextureParam(), 0, -1); }, 20},
        {"SetRenderTargetBuffers",
         [](RenderingCommandBuffer& b)
         {
             // Two colours and a depth are 36 bytes of targets, yet the record is 120: its length
             // is not just the sum of the targets passed in.
             RenderTextureParam colors[2];
             b.AddSetRenderTarget(2, colors, RenderTextureParam(), 0, -1);
         },
         120},
        {"Blit",
         [](RenderingCommandBuffer& b)
         { b.AddBlitRenderTarget(RenderTextureParam(), RenderTextureParam(), nullptr, 0); },
         32},
        {"Clear", [](RenderingCommandBuffer& b) { b.AddClearRenderTarget(1, ColorRGBAf(), 1.0f, 0); }, 28},
        {"GetTemporaryRT",
         [](RenderingCommandBuffer& b)
         { b.AddGetTempRT(1, 8, 8, kDepthFormatNone, kRTFormatARGB32, kTexFilterBilinear, 0, 1); },
         32},
        {"ReleaseTemporaryRT", [](RenderingCommandBuffer& b) { b.AddReleaseTempRT(1); }, 4},
        {"SetGlobalFloat", [](RenderingCommandBuffer& b) { b.AddSetGlobalFloat(1, 2.0f); }, 8},
        {"SetGlobalVector", [](RenderingCommandBuffer& b) { b.AddSetGlobalVector(1, Vector4f()); }, 20},
        {"SetGlobalMatrix", [](RenderingCommandBuffer& b) { b.AddSetGlobalMatrix(1, Matrix4x4f::identity); }, 68},
        {"SetGlobalTexture", [](RenderingCommandBuffer& b) { b.AddSetGlobalTexture(1, RenderTextureParam()); }, 16},
        {"SetShadowSamplingMode",
         [](RenderingCommandBuffer& b) { b.AddSetShadowSamplingMode(RenderTextureParam(), 1); }, 16},
        {"IssuePluginEvent", [](RenderingCommandBuffer& b) { b.AddIssuePluginEvent(&RecordEvent, 3); }, 8},
    };
    for (const Case& c : cases)
    {
        // A new buffer for each case, so its size is that of the one command.
        RenderingCommandBuffer recorded;
        c.add(recorded);
        // The 4 is the type word that WriteCommand puts first: SetGlobalFloat comes to 4 + 8 = 12
        // bytes.
        EXPECT_EQ(recorded.GetBuffer().GetSize(), 4 + c.bytes) << c.name;
    }
}

TEST_F(CommandBufferTest, AnEmptyBufferDoesNothing)
{
    // Forgets the calls made by SetUp. The run must then add none, not even to save or restore
    // targets and matrices.
    m_Device.ClearCalls();
    buffer->ExecuteCommandBuffer(GetDefaultPassContext());
    EXPECT_TRUE(m_Device.Calls().empty());
}

TEST_F(CommandBufferTest, DrawMeshWithPassMinusOneDrawsEveryPass)
{
    Material& material = ThreePassMaterial();
    Mesh& mesh = Triangle();
    // Pass -1 stands for all passes: three draws from one command.
    buffer->AddDrawMesh(Matrix4x4f::identity, &mesh, &material, 0, -1, nullptr);
    buffer->ExecuteCommandBuffer(GetDefaultPassContext());
    EXPECT_EQ(m_Device.Draws().size(), 3u);
    // Without this the first command would run again, and the count below would be 7 instead of 4.
    buffer->ClearCommands();
    buffer->AddDrawMesh(Matrix4x4f::identity, &mesh, &material, 0, 1, nullptr);
    buffer->ExecuteCommandBuffer(GetDefaultPassContext());
    // The device's list was not cleared, so this is 3 draws from the first run plus 1 from the
    // second.
    EXPECT_EQ(m_Device.Draws().size(), 4u);
}

TEST_F(CommandBufferTest, DrawRendererDrawsTheRenderersSubsetAtItsTransformForEachPass)
{
    Material& material = ThreePassMaterial();
    // Inactive: the renderer stays out of the scene, which this test does not need. The
    // transform is placed before the renderer first reads it.
    Orvane::GameObject& go = CreateGameObjectWithHideFlags("drawn", false, 0, "Transform", nullptr);
    static_cast<Transform*>(go.QueryComponentExactTypeImplementation(Transform::kClassID))
        ->SetPosition(Vector3f(2, 3, 4));
    auto& renderer = *static_cast<CountingRenderer*>(AddComponent(go, "CountingRenderer"));
    struct Case
    {
        int pass;
        size_t draws;
    };
    // Pass -1 draws all three and 1 draws one. 3 is just past the end, and -2 shows that other
    // negative values do not also mean all passes.
    const Case cases[] = {{-1, 3}, {1, 1}, {3, 0}, {-2, 0}};
    for (const Case& c : cases)
    {
        // Render only appends, so what the previous case drew must go first.
        renderer.subsets.clear();
        renderer.worlds.clear();
        buffer->ClearCommands();
        buffer->AddDrawRenderer(renderer.GetInstanceID(), &material, 1, c.pass);
        buffer->ExecuteCommandBuffer(GetDefaultPassContext());
        // Stops the test when the counts differ, so the loop below cannot index past the recorded
        // draws.
        ASSERT_EQ(renderer.subsets.size(), c.draws) << c.pass;
        for (size_t i = 0; i < c.draws; ++i)
        {
            EXPECT_EQ(renderer.subsets[i], 1) << c.pass;
            // The command takes the world matrix from the renderer's transform; none is recorded
            // with it.
            EXPECT_EQ(renderer.worlds[i].GetPosition(), Vector3f(2, 3, 4)) << c.pass;
        }
    }

    // A renderer drawing parts of a combined mesh draws its slot's subset.
    renderer.SetMaterialCount(2);
    // Slot 1 now stands for subset 2, so the command recorded with index 1 must reach Render as 2.
    renderer.SetSubsetIndex(1, 2);
    renderer.subsets.clear();
    renderer.worlds.clear();
    buffer->ClearCommands();
    buffer->AddDrawRenderer(renderer.GetInstanceID(), &material, 1, 0);
    buffer->ExecuteCommandBuffer(GetDefaultPassContext());
    EXPECT_EQ(renderer.subsets, std::vector<int>{2});

    // No renderer behind the id, or no material: nothing drawn, nothing said.
    renderer.subsets.clear();
    buffer->ClearCommands();
    // ID 0 names no object.
    buffer->AddDrawRenderer(0, &material, 0, -1);
    buffer->AddDrawRenderer(renderer.GetInstanceID(), nullptr, 0, -1);
    // The ID of an existing object that is not a renderer: the lookup must check the type as well
    // as find the object.
    buffer->AddDrawRenderer(material.GetInstanceID(), &material, 0, -1);
    CapturedLog log;
    buffer->ExecuteCommandBuffer(GetDefaultPassContext());
    EXPECT_TRUE(renderer.subsets.empty());
    EXPECT_TRUE(log.Text().empty()) << log.Text();
}

TEST_F(CommandBufferTest, AnInvalidPassInDrawRendererLogsOnce)
{
    Material& material = ThreePassMaterial();
    Orvane::GameObject& go = CreateGameObjectWithHideFlags("drawn", false, 0, "Transform", "CountingRenderer", nullptr);
    auto& renderer =
        *static_cast<CountingRenderer*>(go.QueryComponentExactTypeImplementation(CountingRenderer::kClassID));
    buffer->AddDrawRenderer(renderer.GetInstanceID(), &material, 0, 3);
    CapturedLog log;
    buffer->ExecuteCommandBuffer(GetDefaultPassContext());
    // The second run meets the same bad pass; the message must still be counted once.
    buffer->ExecuteCommandBuffer(GetDefaultPassContext());
    EXPECT_TRUE(renderer.subsets.empty());
    EXPECT_EQ(log.Count("RenderingCommandBuffer: invalid pass index 3 in DrawRenderer"), 1u) << log.Text();
}

TEST_F(CommandBufferTest, AnInvalidPassLogsOnceAndDrawsNothing)
{
    Material& material = ThreePassMaterial();
    Mesh& mesh = Triangle();
    buffer->AddDrawMesh(Matrix4x4f::identity, &mesh, &material, 0, 3, nullptr);
    CapturedLog log;
    buffer->ExecuteCommandBuffer(GetDefaultPassContext());
    // Run twice for the same reason as in the DrawRenderer test: the drawing is skipped both times
    // but the message appears once.
    buffer->ExecuteCommandBuffer(GetDefaultPassContext());
    EXPECT_TRUE(m_Device.Draws().empty());
    EXPECT_EQ(log.Count("RenderingCommandBuffer: invalid pass index 3 in DrawMesh"), 1u) << log.Text();
}

TEST_F(CommandBufferTest, AMissingMeshOrMaterialSkipsTheCommandSilently)
{
    Material& material = ThreePassMaterial();
    // The null mesh can be recorded; it is only when the command runs that it is found missing and
    // skipped.
    buffer->AddDrawMesh(Matrix4x4f::identity, nullptr, &material, 0, 0, nullptr);
    buffer->AddClearRenderTarget(kGfxClearColor, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    CapturedLog log;
    // SetUp may have made the device record clears, which would spoil the count below.
    m_Device.ClearCalls();
    buffer->ExecuteCommandBuffer(GetDefaultPassContext());
    EXPECT_TRUE(m_Device.Draws().empty());
    EXPECT_TRUE(log.Text().empty()) << log.Text();
    // The command after it still ran.
    EXPECT_EQ(std::count_if(m_Device.Calls().begin(), m_Device.Calls().end(),
                            [](const std::string& c) { return c.rfind("Clear ", 0) == 0; }),
              1);
}

TEST_F(CommandBufferTest, ATargetNamingATemporaryNeverTakenWarnsOnceAndKeepsTheTargets)
{
    // The warning quotes the buffer's name, so it is set to something the test can look for.
    buffer->SetName("effects");
    // The name exists but no GetTemporaryRT command took a texture under it.
    buffer->AddSetRenderTarget(Temporary("_NeverTaken"), 0, -1);
    CapturedLog log;
    // Counted before the runs, so that an equal count afterwards shows that neither the skipped
    // command nor the end of the run set targets on the device.
    const size_t setups = m_Device.targetSetups.size();
    buffer->ExecuteCommandBuffer(GetDefaultPassContext());
    buffer->ExecuteCommandBuffer(GetDefaultPassContext());
    EXPECT_EQ(log.Count("CommandBuffer: temporary render texture _NeverTaken not found while executing effects "
                        "(SetRenderTarget)"),
              1u)
        << log.Text();
    EXPECT_EQ(m_Device.targetSetups.size(), setups);
}

TEST_F(CommandBufferTest, TheTargetsActiveBeforeTheBufferAreActiveAfterIt)
{
    RenderTexture* before = Make(16, 16);
    RenderTexture* other = Make(8, 8);
    // Asserted, because the checks at the end mean nothing unless this texture was really active
    // before the run.
    ASSERT_TRUE(RenderTexture::SetActive(before, 0, -1, 0));
    buffer->AddSetRenderTarget(ByTexture(other), 0, -1);
    buffer->AddClearRenderTarget(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    buffer->ExecuteCommandBuffer(GetDefaultPassContext());
    // Checks the restore twice: in RenderTexture's own record of what is active, and in the
    // surface bound on the device.
    EXPECT_EQ(RenderTexture::GetActive(), before);
    EXPECT_EQ(m_Device.GetActiveRenderColorSurface(0), before->GetColorSurface());
    // The clear ran on the other texture.
    EXPECT_TRUE(other->IsCreated());
}

TEST_F(CommandBufferTest, TheStencilFlagAndMatricesComeBackAfterARun)
{
    ShaderPassContext& context = GetDefaultPassContext();
    // A known value to compare with after the run.
    context.m_SetStencilState = 0;
    Matrix4x4f world;
    // The caller's matrix has 4 at (0, 3) and the drawn object's has 2 at (1, 3). As the entries
    // differ, a matrix left over from the draw or a product of the two would show in the checks
    // below.
    world.Get(0, 3) = 4.0f;
    m_Device.SetWorldMatrix(world);
    Material& material = ThreePassMaterial();
    Mesh& mesh = Triangle();
    Matrix4x4f object;
    object.Get(1, 3) = 2.0f;
    buffer->AddDrawMesh(object, &mesh, &material, 0, 0, nullptr);
    buffer->ExecuteCommandBuffer(context);
    EXPECT_EQ(context.m_SetStencilState, 0);
    EXPECT_EQ(m_Device.GetWorldMatrix().Get(0, 3), 4.0f);
    EXPECT_EQ(m_Device.GetWorldMatrix().Get(1, 3), 0.0f);
}

TEST_F(CommandBufferTest, GlobalValuesGoIntoThePassContext)
{
    // A context of its own, so the properties found afterwards can only come from this run.
    ShaderPassContext context;
    const Prismel::FastPropertyName f("_CommandFloat");
    const Prismel::FastPropertyName v("_CommandVector");
    buffer->AddSetGlobalFloat(f.index, 0.5f);
    buffer->AddSetGlobalVector(v.index, Vector4f(1, 2, 3, 4));
    buffer->ExecuteCommandBuffer(context);
    EXPECT_TRUE(context.properties.HasProperty(f));
    EXPECT_TRUE(context.properties.HasProperty(v));
}

TEST_F(CommandBufferTest, APluginEventCallsTheCallbackWithItsId)
{
    // Reset first, since another test may have left a value here.
    s_LastPluginEvent = -1;
    buffer->AddIssuePluginEvent(&RecordEvent, 77);
    buffer->ExecuteCommandBuffer(GetDefaultPassContext());
    EXPECT_EQ(s_LastPluginEvent, 77);
}

// The stream holds the callback's table ID, not its address: a callback the table no longer
// knows is never called, and is logged once.
TEST_F(CommandBufferTest, APluginEventWhoseCallbackTheTableDoesNotKnowIsSkippedWithALog)
{
    // A fresh table, whatever tests ran before in this program: the callback's ID is then 1.
    RenderingPluginEvents::ResetForTests();
    s_LastPluginEvent = -1;
    buffer->SetName("Plug-ins");
    // Recording registers the callback, which gets ID 1 in the empty table; the stream keeps that
    // 1.
    buffer->AddIssuePluginEvent(&RecordEvent, 5);
    // Now the stream names ID 1 while the table is empty, so Find returns null for it.
    RenderingPluginEvents::ResetForTests();
    CapturedLog log;
    buffer->ExecuteCommandBuffer(GetDefaultPassContext());
    buffer->ExecuteCommandBuffer(GetDefaultPassContext());
    EXPECT_EQ(s_LastPluginEvent, -1);
    // The 1 is the callback's table ID, not the event ID 5.
    const std::string message = "CommandBuffer: unknown plug-in event callback 1 while executing Plug-ins";
    const std::string text = log.Text();
    // Must stop the test on failure: the next line adds 1 to the position found, and npos + 1
    // would be 0.
    ASSERT_NE(text.find(message), std::string::npos) << text;
    // Searching from one past the first match finds nothing, so the message was logged exactly
    // once in two runs.
    EXPECT_EQ(text.find(message, text.find(message) + 1), std::string::npos) << text;
    // Null is never stored and gets ID 0, and Find answers 0 with null, so 0 can stand for no
    // callback.
    EXPECT_EQ(RenderingPluginEvents::Register(nullptr), 0u);
    EXPECT_EQ(RenderingPluginEvents::Find(0), nullptr);
    // Leaves the table empty for the tests that follow; they register again when they record.
    RenderingPluginEvents::ResetForTests();
}

TEST_F(CommandBufferTest, ACopiedBufferHasTheSameCommandsAndName)
{
    buffer->SetName("copy me");
    buffer->AddClearRenderTarget(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    RenderingCommandBuffer copy(*buffer);
    EXPECT_EQ(copy.GetName(), "copy me");
    // Asserted before the bytes are compared, so memcmp stays inside both blocks.
    ASSERT_EQ(copy.GetBuffer().GetSize(), buffer->GetBuffer().GetSize());
    EXPECT_EQ(std::memcmp(copy.GetBuffer().GetData(), buffer->GetBuffer().GetData(), copy.GetBuffer().GetSize()), 0);
}

TEST_F(CommandBufferTest, ARecordLargerThanTheBlockGrowsIt)
{
    // A record is 4 + 4 + 64 = 72 bytes, so 200 of them take 14400, more than either number
    // m_Buffer is constructed with.
    for (int i = 0; i < 200; ++i)
        buffer->AddSetGlobalMatrix(i, Matrix4x4f::identity);
    EXPECT_EQ(buffer->GetBuffer().GetSize(), 200u * 72u);
    EXPECT_GE(buffer->GetBuffer().GetCapacity(), 200u * 72u);
}

TEST_F(CommandBufferTest, ATemporaryTextureIsTakenBoundAndReleasedByName)
{
    const int name = Prismel::FastPropertyName("_Temp").index;
    buffer->AddGetTempRT(name, 16, 8, kDepthFormatNone, kRTFormatARGB32, kTexFilterNearest, 0, 1);
    // The same name again does not reuse the first texture: it takes a second one and adds a
    // second entry.
    buffer->AddGetTempRT(name, 16, 8, kDepthFormatNone, kRTFormatARGB32, kTexFilterNearest, 0, 1);
    buffer->AddReleaseTempRT(name);
    ShaderPassContext context;
    buffer->ExecuteCommandBuffer(context);
    // Listed twice, released once: the first entry went back to the pool.
    ASSERT_EQ(buffer->GetTempRTs().size(), 1u);
    // Two taken and one released by name leaves one taken and one free. The temporary that is left
    // outlives the run until ReleaseTempRTs.
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 1u);
    EXPECT_EQ(GetRenderBufferManager().GetFreeCount(), 1u);
    RenderTexture* kept = buffer->GetTempRTs()[0].texture;
    EXPECT_EQ(kept->GetWidth(), 16);
    EXPECT_EQ(kept->GetFilterMode(), kTexFilterNearest);
    // Taking a temporary also sets it as a global texture under its name, so shaders can sample it
    // without a SetGlobalTexture command.
    EXPECT_TRUE(context.properties.HasProperty(Prismel::FastPropertyName("_Temp")));
    buffer->ReleaseTempRTs();
    EXPECT_TRUE(buffer->GetTempRTs().empty());
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
}

TEST_F(CommandBufferTest, ASetRenderTargetToATakenTemporaryDrawsThereAndComesBack)
{
    const int name = Prismel::FastPropertyName("_Target").index;
    // Takes a depth buffer as well, since the clear below covers more than colour.
    buffer->AddGetTempRT(name, 16, 16, kDepthFormat24, kRTFormatARGB32, kTexFilterBilinear, 0, 1);
    buffer->AddSetRenderTarget(Temporary("_Target"), 0, -1);
    buffer->AddClearRenderTarget(kGfxClearAll, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    CapturedLog log;
    buffer->ExecuteCommandBuffer(GetDefaultPassContext());
    EXPECT_TRUE(log.Text().empty()) << log.Text();
    ASSERT_EQ(buffer->GetTempRTs().size(), 1u);
    // Looked at after the run: the texture stays in the list, and valid, although it is no longer
    // the target.
    EXPECT_TRUE(buffer->GetTempRTs()[0].texture->IsCreated());
    // Null is the screen, which SetUp had made active before the run.
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);
    EXPECT_EQ(m_Device.GetActiveRenderColorSurface(0), m_Device.GetBackBufferColorSurface());
}

TEST_F(CommandBufferTest, RemovingABufferAttachedTwiceRemovesBothAndDropsTwoReferences)
{
    RenderEventsContext events(kCameraRenderEventCount);
    RenderingCommandBuffer* other = RenderingCommandBuffer::Create();
    events.AddCommandBuffer(3, buffer);
    events.AddCommandBuffer(3, other);
    events.AddCommandBuffer(3, buffer);
    // One reference from Create and one for each of the two times it was attached.
    EXPECT_EQ(buffer->GetRefCount(), 3);
    // Counts attachments, not different buffers: buffer, other, buffer.
    EXPECT_EQ(events.GetCommandBufferCount(), 3u);
    events.RemoveCommandBuffer(3, buffer);
    // Both attachments gave their reference back; the one left belongs to the fixture, which
    // releases it in TearDown.
    EXPECT_EQ(buffer->GetRefCount(), 1);
    ASSERT_EQ(events.GetCommandBuffers(3).size(), 1u);
    EXPECT_EQ(events.GetCommandBuffers(3)[0], other);
    CapturedLog log;
    // Null is refused with a message instead of being put in the list.
    events.AddCommandBuffer(3, nullptr);
    EXPECT_EQ(log.Count("A null command buffer was passed to Camera.AddCommandBuffer"), 1u);
    events.RemoveAllCommandBuffers();
    EXPECT_EQ(other->GetRefCount(), 1);
    // The events dropped their reference above, so this gives up the last one.
    other->Release(RenderingCommandBuffer::kMemLabel);
}

// A plug-in event's callback may remove the buffers of the event being run, the running one
// included, when the event list holds their last references.
RenderEventsContext* s_EventsToEmpty = nullptr;
void EmptyEventFour(int eventID);
void EmptyEventFour(int)
{
    // Called from inside ExecuteCommandBuffers for event 4, so it empties the very list that is
    // being run.
    s_EventsToEmpty->RemoveCommandBuffers(4);
}

// Buffers removed by what an event runs live until the event ends: the rest of the running one
// and the ones listed after it still run, and the temporaries they took go back to the pool,
// which the release after rendering no longer reaches.
TEST_F(CommandBufferTest, BuffersRemovedWhileTheirEventRunsFinishItAndGiveBackTheirTemporaries)
{
    RenderEventsContext events(kCameraRenderEventCount);
    // The callback gets only an event ID, so it finds the context through this pointer.
    s_EventsToEmpty = &events;
    RenderingCommandBuffer* first = RenderingCommandBuffer::Create();
    RenderingCommandBuffer* second = RenderingCommandBuffer::Create();
    // Taken before the event is issued, so the buffer holds a temporary at the moment it is
    // removed.
    first->AddGetTempRT(Prismel::FastPropertyName("_Held").index, 16, 8, kDepthFormatNone, kRTFormatARGB32,
                        kTexFilterNearest, 0, 1);
    first->AddIssuePluginEvent(&EmptyEventFour, 1);
    // Recorded after the plug-in event: it runs only if the buffer outlives its own removal.
    first->AddClearRenderTarget(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    second->AddClearRenderTarget(kGfxClearDepth, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    events.AddCommandBuffer(4, first);
    events.AddCommandBuffer(4, second);
    // From here the event list holds the only references. The run drops them, so neither pointer
    // may be used after it.
    first->Release(RenderingCommandBuffer::kMemLabel);
    second->Release(RenderingCommandBuffer::kMemLabel);
    m_Device.ClearCalls();
    events.ExecuteCommandBuffers(4, GetDefaultPassContext());
    EXPECT_EQ(events.GetCommandBufferCount(), 0u);
    std::vector<std::string> clears;
    for (const std::string& c : m_Device.Calls())
        if (c.rfind("Clear ", 0) == 0)
            clears.push_back(c);
    ASSERT_EQ(clears.size(), 2u) << "both buffers ran to their ends";
    // The colour clear of the first buffer comes first, so the order of the list is kept although
    // the list was emptied.
    EXPECT_EQ(clears[0].substr(0, 8), "Clear 1 ");
    // Checked before ReleaseTempRTs is called: the texture went back when the event ended.
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    events.ReleaseTempRTs();
    // Points at a local that is about to go out of scope.
    s_EventsToEmpty = nullptr;
}

TEST_F(CommandBufferTest, ACopiedContextHoldsCopiesOfItsBuffers)
{
    RenderEventsContext events(kLightRenderEventCount);
    buffer->AddClearRenderTarget(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    events.AddCommandBuffer(2, buffer);
    RenderEventsContext copy(events);
    ASSERT_EQ(copy.GetCommandBuffers(2).size(), 1u);
    // The copy holds another object, so recording into one buffer later does not change the other.
    EXPECT_NE(copy.GetCommandBuffers(2)[0], buffer);
    EXPECT_EQ(copy.GetCommandBuffers(2)[0]->GetBuffer().GetSize(), buffer->GetBuffer().GetSize());
    // Gives back the reference the events took on the fixture's buffer; the copy's buffers are
    // separate.
    events.RemoveAllCommandBuffers();
}

TEST_F(CommandBufferTest, ACameraRunsItsEventBuffersInTheOrderAdded)
{
    Camera* camera = static_cast<Camera*>(Object::Produce(Camera::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    RenderingCommandBuffer* second = RenderingCommandBuffer::Create();
    // The two buffers clear different things, colour and depth, so the recorded calls show which
    // one ran first.
    buffer->AddClearRenderTarget(kGfxClearColor, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    second->AddClearRenderTarget(kGfxClearDepth, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    camera->GetRenderEvents().AddCommandBuffer(20, buffer);
    camera->GetRenderEvents().AddCommandBuffer(20, second);
    m_Device.ClearCalls();
    // The event is run directly; the camera renders nothing here.
    camera->GetRenderEvents().ExecuteCommandBuffers(20, GetDefaultPassContext());
    std::vector<std::string> clears;
    for (const std::string& c : m_Device.Calls())
        if (c.rfind("Clear ", 0) == 0)
            clears.push_back(c);
    ASSERT_EQ(clears.size(), 2u);
    EXPECT_EQ(clears[0].substr(0, 8), "Clear 1 ");
    // Drops the camera's references first, leaving one on each buffer: the test gives up the
    // second's below, and TearDown the fixture's.
    camera->GetRenderEvents().RemoveAllCommandBuffers();
    second->Release(RenderingCommandBuffer::kMemLabel);
    DestroySingleObject(camera);
}
} // namespace renderingcommandbuffertests
