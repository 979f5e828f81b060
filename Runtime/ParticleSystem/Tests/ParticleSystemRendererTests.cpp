// The particle renderer component (its settings, clamps, mesh cache and bounds) and the
// geometry jobs through the recording device, which runs them into memory: the reuse of one
// camera state, billboards split into draws of at most 16384 sharing one index list, mesh
// particles cut into chunks under 16-bit indices, and the vertices that reach the draws.
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemTimeFixture.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace ParticleSystemRendererTests
{
namespace
{
// Sets the fields by hand to a particle at rest at the origin: size 1, opaque white, seed 0, and
// lifetime equal to startLifetime. MakeSystem starts each record from this and then overwrites
// what its particles need to differ in.
ParticleSystemParticle BlankRecord()
{
    ParticleSystemParticle r;
    r.position = r.velocity = r.animatedVelocity = r.initialVelocity = r.angularVelocity = Vector3f(0, 0, 0);
    r.axisOfRotation = Vector3f(0, 1, 0);
    r.rotation = Vector3f(0, 0, 0);
    r.size = 1.0f;
    r.color = ColorRGBA32(255, 255, 255, 255);
    r.randomSeed = 0;
    r.lifetime = r.startLifetime = 1.0f;
    r.emitAccumulator[0] = r.emitAccumulator[1] = 0.0f;
    return r;
}

// The fixture owns the recording device and the screen manager and installs both as globals for
// the length of one test. A test usually calls MakeSystem, then Cull, which schedules the
// geometry, then Draw, which hands it to the device, and at last reads device.Draws(). Some tests
// stop after Cull and look at the renderer's draw state instead.
class ParticleRendererTest : public ParticleSystemTimeFixture::TimedParticleTest
{
protected:
    ParticleRendererTest() : TimedParticleTest(&ParticleSystemTimeFixture::RegisterParticleClasses) {}

    void SetUp() override
    {
        TimedParticleTest::SetUp();
        // The dynamic vertex buffer state is static and so outlives a test. It is reset here and
        // again in TearDown, so that chunks made with one test's device are not met by the next
        // test's device.
        DynamicVBO::ResetForTests();
        SetGfxDevice(&device);
        screen.width = 64;
        screen.height = 64;
        SetScreenManager(&screen);
        for (int c : {0, 1, 2, 3, 7})
            channels.Bind(c, c);
        // The trailing nullptr ends the variable list of class names; without it the call would
        // read past its arguments.
        Orvane::GameObject& go = CreateGameObject("cam", "Transform", "Camera", nullptr);
        camera = static_cast<Camera*>(go.QueryComponentExactTypeImplementation(Camera::kClassID));
        // Ten units back on z, with the default rotation, the camera faces the z = 0 plane in
        // which MakeSystem puts its particles.
        go.GetComponentTransform().SetPosition(Vector3f(0, 0, -10));
    }
    void TearDown() override
    {
        // The base class is torn down first, while the device and screen manager are still
        // installed, because destroying renderers may still need them. The globals are cleared
        // before the fixture's members go out of existence, so neither is left pointing at a dead
        // object.
        TimedParticleTest::TearDown();
        SetScreenManager(nullptr);
        SetGfxDevice(nullptr);
        DynamicVBO::ResetForTests();
    }

    // Builds a stopped system holding exactly the given number of particles and returns its
    // renderer. The renderer is not named in the component list: adding the ParticleSystem brings
    // it along. The reference belongs to the game object and dies with it. Zero particles is valid
    // and gives an empty system.
    static ParticleSystemRenderer& MakeSystem(size_t particles, const char* name = "ps")
    {
        Orvane::GameObject& go = CreateGameObject(name, "Transform", "ParticleSystem", nullptr);
        ParticleSystem& ps = *go.QueryComponent<ParticleSystem>();
        // The system is paused and stopped before the records go in, so the particles drawn are
        // the ones written below and not ones it emitted or moved itself.
        ps.Pause();
        ps.Stop();
        std::vector<ParticleSystemParticle> records(particles);
        for (size_t i = 0; i < particles; ++i)
        {
            ParticleSystemParticle& r = records[i];
            r = BlankRecord();
            // Positions repeat on a grid of 7 by 5, thus every 35 particles. Particle 1 lies at
            // (0.1, 0.1, 0) and particle 9 at (0.2, 0.4, 0), since 9 % 7 = 2 and 9 % 5 = 4. Tests
            // that expect positions rely on this.
            r.position = Vector3f(float(i % 7) * 0.1f, float(i % 5) * 0.1f, 0.0f);
            r.size = 0.5f;
            r.color = ColorRGBA32(255, 255, 255, 255);
            // The multiplier is odd, so keeping the low 32 bits gives different particles
            // different seeds, and the same ones in each run. Tests that compare two frames byte
            // for byte need that repeatability.
            r.randomSeed = static_cast<uint32_t>(i * 2654435761u);
            r.lifetime = 1.0f;
            r.startLifetime = 2.0f;
        }
        ps.GetParticles().AddParticles(records.data(), records.size(), Vector3f(0, 0, 0));
        return *go.QueryComponent<ParticleSystemRenderer>();
    }
    // Makes a mesh with positions only, no normals or colours. The positions repeat every six
    // vertices (vertex 4 is at (1, 0, 0)), so a large mesh costs nothing to describe. Each submesh
    // gets the same index list; asking for two submeshes is how a test gets a mesh the renderer
    // will not use.
    static Mesh& MakeMesh(uint32_t vertices, std::vector<uint16_t> indices, GfxPrimitiveType topology,
                          int subMeshes = 1)
    {
        auto& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        std::vector<Vector3f> positions(vertices);
        for (uint32_t v = 0; v < vertices; ++v)
            positions[v] = Vector3f(float(v % 3), float(v % 2), 0.0f);
        mesh.SetVertices(positions.data(), vertices);
        mesh.SetSubMeshCount(subMeshes);
        for (int s = 0; s < subMeshes; ++s)
            mesh.SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), s, topology);
        return mesh;
    }
    // Runs the culling callback for the fixture's camera, which is the step that schedules the
    // geometry jobs. It must come before Draw. The list is copied because the callback takes an
    // array of base class pointers, which an array of derived pointers cannot stand in for.
    void Cull(const std::vector<ParticleSystemRenderer*>& renderers)
    {
        std::vector<BaseRenderer*> list(renderers.begin(), renderers.end());
        ParticleSystem::RendererCullingOutputReady(list.data(), list.size(), camera);
    }
    // Draws the whole list as one batch through the first renderer, so the list must not be empty.
    // Just the renderer field of each instance is filled in; the rest stays value-initialized. The
    // instance array is local and has to live until RenderMultiple returns.
    void Draw(const std::vector<ParticleSystemRenderer*>& renderers)
    {
        std::vector<BatchInstanceData> instances(renderers.size());
        for (size_t i = 0; i < renderers.size(); ++i)
            instances[i].renderer = renderers[i];
        RenderMultipleMeshData data;
        data.instances = instances.data();
        data.instanceCount = static_cast<uint32_t>(instances.size());
        renderers[0]->RenderMultiple(data, channels);
    }

    // Every drawn vertex's bytes, draw after draw.
    std::vector<uint8_t> DrawnBytes()
    {
        std::vector<uint8_t> out;
        for (const RecordedDraw& d : device.Draws())
        {
            const auto& bytes = static_cast<const RecordingGfxBuffer*>(d.vertexBuffer)->bytes;
            // The start is computed from both firstVertex and baseVertex, so the result does not
            // depend on where in the buffer a chunk was placed. With firstVertex 0, baseVertex 12
            // and a stride of 52, the copy starts at byte 624.
            const size_t first = size_t(d.range.firstVertex + d.range.baseVertex) * d.stride;
            out.insert(out.end(), bytes.begin() + ptrdiff_t(first),
                       bytes.begin() + ptrdiff_t(first + size_t(d.range.vertexCount) * d.stride));
        }
        return out;
    }

    // Installed by address in SetUp, so it has to be a member that outlives the test body and must
    // be uninstalled in TearDown.
    RecordingGfxDevice device;
    RecordingScreenManager screen;
    ChannelAssigns channels;
    Camera* camera = nullptr;
};
// Gives the object's serialized bytes as a standard vector, which can be compared with ==. Two
// objects with equal bytes agree in everything that is stored, without the test having to name
// each setting.
std::vector<uint8_t> Stored(Object& object)
{
    const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(object);
    return std::vector<uint8_t>(bytes.data(), bytes.data() + bytes.size());
}
} // namespace

// ---- the component ---------------------------------------------------------------------

TEST_F(ParticleRendererTest, ANewRendererHasTheDefaultSettingsAndNoMeshes)
{
    ParticleSystemRenderer& r = MakeSystem(0);
    const ParticleSystemRendererData& d = r.GetData();
    EXPECT_EQ(d.m_RenderMode, 0);
    EXPECT_EQ(d.m_SortMode, 0);
    EXPECT_EQ(d.m_MinParticleSize, 0.0f);
    EXPECT_EQ(d.m_MaxParticleSize, 0.5f);
    EXPECT_EQ(d.m_CameraVelocityScale, 0.0f);
    EXPECT_EQ(d.m_VelocityScale, 0.0f);
    EXPECT_EQ(d.m_LengthScale, 2.0f);
    EXPECT_EQ(d.m_SortingFudge, 0.0f);
    EXPECT_EQ(d.m_NormalDirection, 1.0f);
    EXPECT_EQ(d.m_RenderAlignment, 0);
    EXPECT_EQ(d.m_Pivot, Vector3f(0, 0, 0));
    // The slots and the cache are separate: GetMesh reads the stored reference of a slot,
    // GetCachedMesh the resolved pointer the geometry uses. Both have to start out empty.
    for (int k = 0; k < kMaxParticleMeshes; ++k)
    {
        EXPECT_EQ(r.GetCachedMesh(k), nullptr);
        EXPECT_TRUE(r.GetMesh(k).IsNull());
    }
    // No culling has run yet, so the draw state must not hold a handle that the device takes for a
    // live chunk.
    EXPECT_FALSE(device.GetDynamicVBO().IsHandleValid(r.GetDrawState().chunk));
}

// A system added from code brings the renderer that draws it, without a material, unless its
// game object already has one; nothing is logged either way.
TEST_F(ParticleRendererTest, AddingASystemBringsOneRendererUnlessTheGameObjectHasOne)
{
    for (bool rendererFirst : {false, true})
    {
        CapturedLog log;
        Orvane::GameObject& go = CreateGameObject("ps", "Transform", nullptr);
        const Orvane::Component* first = rendererFirst ? AddComponent(go, "ParticleSystemRenderer") : nullptr;
        ASSERT_NE(AddComponent(go, "ParticleSystem"), nullptr);
        const auto* renderer = go.QueryComponent<ParticleSystemRenderer>();
        ASSERT_NE(renderer, nullptr) << rendererFirst;
        // Derived classes are counted too, so a second renderer of a subclass would also show up
        // here.
        EXPECT_EQ(go.CountDerivedComponents(ParticleSystemRenderer::kClassID), 1) << rendererFirst;
        if (rendererFirst)
        {
            EXPECT_EQ(renderer, first) << "the renderer already there is kept";
        }
        // There is one material slot, but it refers to nothing: the count is 1 and the entry is
        // null.
        EXPECT_EQ(renderer->GetMaterialCount(), 1) << rendererFirst;
        EXPECT_TRUE(renderer->GetMaterial(0).IsNull()) << rendererFirst;
        EXPECT_EQ(go.QueryComponent<ParticleSystem>()->GetRenderer(), renderer) << rendererFirst;
        EXPECT_EQ(log.Text(), "") << rendererFirst;
        DestroyObjectHighLevel(&go);
    }
}

// Resetting an edited system gives back, in every setting and module, what a new one stores,
// and adds no second renderer.
TEST_F(ParticleRendererTest, ResettingASystemRestoresEveryDefaultAndKeepsItsOneRenderer)
{
    // Gives the collision module a real transform to refer to, so the reset also has to clear an
    // object reference and not just plain numbers and flags.
    Orvane::GameObject& plane = CreateGameObject("plane", "Transform", nullptr);
    // Both systems are produced on their own, without a game object, so their stored bytes hold no
    // differences that come from an owner.
    auto* fresh = ObjectTransferTesting::Produce<ParticleSystem>();
    auto* edited = ObjectTransferTesting::Produce<ParticleSystem>();
    const std::vector<uint8_t> defaults = Stored(*fresh);
    edited->SetLoop(false);
    edited->SetPlaybackSpeed(3.0f);
    edited->SetEmissionRate(55.0f);
    edited->SetStartSize(4.0f);
    // Toggled relative to its current value, so the module differs from the default whichever way
    // the default is.
    edited->GetShapeModule().SetEnabled(!edited->GetShapeModule().GetEnabled());
    edited->GetSizeModule().SetEnabled(true);
    edited->GetColorBySpeedModule().SetEnabled(true);
    edited->GetCollisionModule().SetEnabled(true);
    edited->GetCollisionModule().SetPlane(0, PPtr<Transform>(plane.QueryComponentTransform()));
    edited->GetSubModule().SetEnabled(true);
    // Makes sure the edits reach the stored form. If they did not, the comparison after the reset
    // would succeed without showing anything.
    ASSERT_NE(Stored(*edited), defaults);
    edited->SmartReset();
    EXPECT_EQ(Stored(*edited), defaults);
    DestroySingleObject(fresh);
    DestroySingleObject(edited);

    // The second half repeats the reset on a system attached to a game object, since there a reset
    // that added components again could leave two renderers or log a complaint.
    CapturedLog log;
    Orvane::GameObject& go = CreateGameObject("ps", "Transform", "ParticleSystem", nullptr);
    auto& system = *go.QueryComponent<ParticleSystem>();
    system.SetPlaybackSpeed(2.0f);
    system.SmartReset();
    EXPECT_EQ(system.GetPlaybackSpeed(), 1.0f);
    EXPECT_EQ(go.CountDerivedComponents(ParticleSystemRenderer::kClassID), 1);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(ParticleRendererTest, CheckConsistencyClampsTheSizesAndTheNormalDirection)
{
    struct Case
    {
        float min, max, normal;
        float wantMin, wantMax, wantNormal;
    };
    // Row by row: a minimum of -1 rises to 0, and a maximum of -3 rises to that minimum; a maximum
    // of 0.1 below a minimum of 0.2 becomes 0.2; a normal direction of 1.5 comes down to 1; a
    // minimum that is not a number becomes 0 and a normal direction of -0.5 rises to 0.
    const Case cases[] = {
        {-1.0f, -3.0f, 1.0f, 0.0f, 0.0f, 1.0f},
        {0.2f, 0.1f, 1.0f, 0.2f, 0.2f, 1.0f},
        {0.1f, 0.4f, 1.5f, 0.1f, 0.4f, 1.0f},
        {std::nanf(""), 0.3f, -0.5f, 0.0f, 0.3f, 0.0f},
    };
    ParticleSystemRenderer& r = MakeSystem(0);
    for (const Case& c : cases)
    {
        // One renderer serves all the cases. Each case sets all three values, so nothing of the
        // case before it carries over.
        r.SetMinParticleSize(c.min);
        r.SetMaxParticleSize(c.max);
        r.SetNormalDirection(c.normal);
        r.CheckConsistency();
        // A value that is not a number never compares equal, not even to itself, so one that
        // slipped through the clamp would fail here.
        EXPECT_EQ(r.GetMinParticleSize(), c.wantMin) << c.min;
        EXPECT_EQ(r.GetMaxParticleSize(), c.wantMax) << c.max;
        EXPECT_EQ(r.GetNormalDirection(), c.wantNormal) << c.normal;
    }
}

TEST_F(ParticleRendererTest, TheStoredFormKeepsEverySettingAndTheMeshSlotsAndLoadingRebuildsTheCache)
{
    // Each number is different from its default and can be written exactly in binary, so a lost or
    // swapped setting shows and exact comparison is right after the round trip.
    ParticleSystemRenderer& source = MakeSystem(0, "source");
    source.SetRenderMode(kParticleSystemRenderModeMesh);
    source.SetSortMode(kParticleSortModeYoungestInFront);
    source.SetMinParticleSize(0.125f);
    source.SetMaxParticleSize(0.75f);
    source.SetCameraVelocityScale(1.5f);
    source.SetVelocityScale(2.5f);
    source.SetLengthScale(3.5f);
    source.SetSortingFudge(-4.0f);
    source.SetNormalDirection(0.25f);
    source.SetRenderAlignment(kParticleRenderSpaceLocal);
    source.SetPivot(Vector3f(0.5f, -1.0f, 2.0f));
    Mesh& a = MakeMesh(3, {0, 1, 2}, kPrimitiveTriangles);
    Mesh& b = MakeMesh(4, {0, 1, 2, 3}, kPrimitiveTriangleStrip);
    // Slots 1 and 3 are filled and 0 and 2 left empty, so the stored slots and the packed cache
    // end up with different indices for the same mesh.
    source.SetMesh(1, PPtr<Mesh>(&a));
    source.SetMesh(3, PPtr<Mesh>(&b));

    ParticleSystemRenderer& copy = MakeSystem(0, "copy");
    ShaderTesting::ReadStreamed(copy, ShaderTesting::WriteStreamed(source));
    // Reading fills the stored settings; waking the object is the step that completes a load, and
    // the cache is looked at only after it.
    copy.AwakeFromLoad(kDefaultAwakeFromLoad);
    const ParticleSystemRendererData& d = copy.GetData();
    EXPECT_EQ(d.m_RenderMode, kParticleSystemRenderModeMesh);
    EXPECT_EQ(d.m_SortMode, kParticleSortModeYoungestInFront);
    EXPECT_EQ(d.m_MinParticleSize, 0.125f);
    EXPECT_EQ(d.m_MaxParticleSize, 0.75f);
    EXPECT_EQ(d.m_CameraVelocityScale, 1.5f);
    EXPECT_EQ(d.m_VelocityScale, 2.5f);
    EXPECT_EQ(d.m_LengthScale, 3.5f);
    EXPECT_EQ(copy.GetSortingFudge(), -4.0f);
    EXPECT_EQ(d.m_NormalDirection, 0.25f);
    EXPECT_EQ(d.m_RenderAlignment, kParticleRenderSpaceLocal);
    EXPECT_EQ(d.m_Pivot, Vector3f(0.5f, -1.0f, 2.0f));
    EXPECT_TRUE(copy.GetMesh(0).IsNull());
    EXPECT_EQ(copy.GetMesh(1).GetInstanceID(), a.GetInstanceID());
    EXPECT_TRUE(copy.GetMesh(2).IsNull());
    EXPECT_EQ(copy.GetMesh(3).GetInstanceID(), b.GetInstanceID());
    // The slots keep their gaps, but the cache is packed: slot 1 is cache entry 0 and slot 3 is
    // entry 1.
    EXPECT_EQ(copy.GetCachedMesh(0), &a);
    EXPECT_EQ(copy.GetCachedMesh(1), &b);
    // The strip of four indices is cached as a triangle list: 4 - 2 = 2 triangles, 6 indices.
    EXPECT_EQ(copy.GetCachedMeshIndices(1).size(), 6u);
    // Reset brings the defaults back and empties the slots and the cache.
    copy.Reset();
    EXPECT_EQ(copy.GetData().m_LengthScale, 2.0f);
    EXPECT_EQ(copy.GetData().m_Pivot, Vector3f(0, 0, 0));
    EXPECT_TRUE(copy.GetMesh(1).IsNull());
    EXPECT_EQ(copy.GetCachedMesh(0), nullptr);
}

TEST_F(ParticleRendererTest, UsableMeshesArePackedToTheFrontOfTheCache)
{
    ParticleSystemRenderer& r = MakeSystem(0);
    // This mesh has two submeshes, which makes it unusable for particles. It sits in the first
    // slot so that the usable one behind it has to move forward.
    Mesh& two = MakeMesh(3, {0, 1, 2}, kPrimitiveTriangles, 2);
    Mesh& good = MakeMesh(3, {0, 1, 2}, kPrimitiveTriangles);
    r.SetMesh(0, PPtr<Mesh>(&two));
    r.SetMesh(2, PPtr<Mesh>(&good));
    EXPECT_EQ(r.GetCachedMesh(0), &good) << "only \"m_Mesh2\" is usable";
    for (int k = 1; k < kMaxParticleMeshes; ++k)
    {
        EXPECT_EQ(r.GetCachedMesh(k), nullptr) << k;
        EXPECT_TRUE(r.GetCachedMeshIndices(k).empty()) << k;
    }
    ASSERT_EQ(r.GetCachedMeshIndices(0).size(), 3u);
}

TEST_F(ParticleRendererTest, AStripOfFourIndicesBecomesTwoTriangles)
{
    ParticleSystemRenderer& r = MakeSystem(0);
    Mesh& strip = MakeMesh(4, {0, 1, 2, 3}, kPrimitiveTriangleStrip);
    r.SetMesh(0, PPtr<Mesh>(&strip));
    const dynamic_array<uint16_t>& indices = r.GetCachedMeshIndices(0);
    ASSERT_EQ(indices.size(), 6u);
    // A strip turns every second triangle around, so the second one, made of vertices 1, 2 and 3,
    // is written as 2, 1, 3 to face the same way as the first.
    const uint16_t want[6] = {0, 1, 2, 2, 1, 3};
    EXPECT_EQ(std::memcmp(indices.data(), want, sizeof(want)), 0);
}

TEST_F(ParticleRendererTest, DeletingTheFirstOfTwoMeshesEmptiesItsEntryOnlyAndMeshParticlesDrawNothing)
{
    ParticleSystemRenderer& r = MakeSystem(4);
    r.SetRenderMode(kParticleSystemRenderModeMesh);
    Mesh& a = MakeMesh(3, {0, 1, 2}, kPrimitiveTriangles);
    Mesh& b = MakeMesh(3, {0, 2, 1}, kPrimitiveTriangles);
    r.SetMesh(0, PPtr<Mesh>(&a));
    r.SetMesh(1, PPtr<Mesh>(&b));
    // Deleting the mesh must clear the cached raw pointer, or the next culling would read freed
    // memory.
    DestroySingleObject(&a);
    EXPECT_EQ(r.GetCachedMesh(0), nullptr);
    // Deletion does not repack the cache: the second mesh stays at entry 1 and entry 0 is left as
    // a hole, unlike when the slots are set.
    EXPECT_EQ(r.GetCachedMesh(1), &b);
    Cull({&r});
    Draw({&r});
    // The system has four particles and a second mesh that is still valid, so the empty first
    // entry alone is what stops the draw.
    EXPECT_TRUE(device.Draws().empty());
}

TEST_F(ParticleRendererTest, TheWorldBoundsAreTheLastHandedOverWhateverTheTransform)
{
    ParticleSystemRenderer& r = MakeSystem(0);
    r.GetGameObject().GetComponentTransform().SetPosition(Vector3f(5, 6, 7));
    // These bounds are already in world space. The transform is moved away from the origin to show
    // that it is not applied to them a second time.
    const AABB bounds(Vector3f(1, 2, 3), Vector3f(0.5f, 1, 2));
    r.Update(bounds);
    // Update only hands over the bounds; this call carries pending renderer changes into the
    // scene, and the checks below read the result.
    Renderer::UpdateAllRenderersInternal(true);
    AABB world;
    r.GetWorldAABB(world);
    EXPECT_EQ(world.GetCenter(), bounds.GetCenter());
    EXPECT_EQ(world.GetExtent(), bounds.GetExtent());
    EXPECT_TRUE(r.IsInScene());
    AABB local;
    r.GetLocalAABB(local);
    // The local box is derived back from the world box through the transform: centre x is 1 - 5 =
    // -4. It is compared with a tolerance because the way back may round.
    EXPECT_NEAR(local.GetCenter().x, -4.0f, 1e-5f);
}

TEST_F(ParticleRendererTest, ARendererWithoutAParticleSystemLeavesTheScene)
{
    ParticleSystemRenderer& r = MakeSystem(0);
    r.Update(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    Renderer::UpdateAllRenderersInternal(true);
    // The renderer has to be in the scene first, or finding it absent at the end would prove
    // nothing.
    ASSERT_TRUE(r.IsInScene());
    // Destroys the system component alone. The game object and the renderer stay alive, so r may
    // still be used.
    DestroyObjectHighLevel(r.GetGameObject().QueryComponent<ParticleSystem>());
    r.UpdateManagerState(true);
    Renderer::UpdateAllRenderersInternal(true);
    EXPECT_FALSE(r.IsInScene());
}

// ---- geometry jobs and draws -----------------------------------------------------------

TEST_F(ParticleRendererTest, BillboardsReachTheDrawAsTheGeometryWritesThem)
{
    ParticleSystemRenderer& r = MakeSystem(3);
    // With world alignment the quad's edges run along the world axes, so a corner is simply the
    // particle's position plus or minus half its size.
    r.SetRenderAlignment(kParticleRenderSpaceWorld);
    Cull({&r});
    Draw({&r});
    ASSERT_EQ(device.Draws().size(), 1u);
    const RecordedDraw& draw = device.Draws()[0];
    // The stride has to agree with ParticleSystemVertex, because one vertex of 52 bytes is copied
    // into such a struct below.
    EXPECT_EQ(draw.stride, 52u);
    EXPECT_EQ(draw.range.topology, kPrimitiveTriangles);
    // Three particles give 3 * 4 = 12 vertices and 3 * 6 = 18 indices.
    EXPECT_EQ(draw.range.vertexCount, 12u);
    EXPECT_EQ(draw.range.indexCount, 18u);
    const auto& bytes = static_cast<const RecordingGfxBuffer*>(draw.vertexBuffer)->bytes;
    ParticleSystemVertex v;
    // Skips the first particle's four vertices, 208 bytes, to land on the first vertex of the
    // second one.
    std::memcpy(&v, bytes.data() + size_t(draw.range.firstVertex + draw.range.baseVertex) * 52 + 52 * 4, 52);
    // The second particle (0.1, 0.1, 0), size 0.5, its top-left corner.
    EXPECT_NEAR(v.position.x, 0.1f - 0.25f, 1e-6f);
    // Half of size 0.5 is 0.25, so this corner lies at (-0.15, 0.35).
    EXPECT_NEAR(v.position.y, 0.1f + 0.25f, 1e-6f);
    // The vertices are already in world space, so the draw must carry the identity matrix; any
    // other would move them twice.
    EXPECT_EQ(std::memcmp(draw.world.GetPtr(), Matrix4x4f::identity.GetPtr(), 64), 0);
}

TEST_F(ParticleRendererTest, TwentyThousandBillboardsDrawAs16384And3616SharingOneIndexList)
{
    ParticleSystemRenderer& r = MakeSystem(20000);
    Cull({&r});
    Draw({&r});
    ASSERT_EQ(device.Draws().size(), 2u);
    const RecordedDraw& a = device.Draws()[0];
    const RecordedDraw& b = device.Draws()[1];
    // 16384 quads of four vertices make 65536, which is exactly as many as a 16-bit index can tell
    // apart. The remaining 20000 - 16384 = 3616 go into the second draw.
    EXPECT_EQ(a.range.vertexCount, 4u * 16384);
    EXPECT_EQ(a.range.indexCount, 6u * 16384);
    EXPECT_EQ(b.range.vertexCount, 4u * 3616);
    EXPECT_EQ(b.range.indexCount, 6u * 3616);
    // Both draws read the same indices from the same place. That works because every quad has the
    // same index pattern and the second draw is shifted by its vertex offset instead.
    EXPECT_EQ(a.range.firstIndexByte, b.range.firstIndexByte);
    // The second draw's vertices follow directly on the first draw's 65536.
    EXPECT_EQ((b.range.firstVertex + b.range.baseVertex) - (a.range.firstVertex + a.range.baseVertex), 4u * 16384);
    const auto& indices = static_cast<const RecordingGfxBuffer*>(a.indexBuffer)->bytes;
    ASSERT_GE(indices.size(), a.range.firstIndexByte + 2u * 6u * 16384);
    uint16_t last[6];
    // The last quad of the full draw is number 16383. Its six indices of two bytes each start
    // 196596 bytes into the list, and the size check above keeps this copy inside the buffer.
    std::memcpy(last, indices.data() + a.range.firstIndexByte + 2u * 6u * 16383, sizeof(last));
    // Quad 16383 starts at vertex 4 * 16383 = 65532 and follows the pattern 0, 1, 2, 0, 2, 3. Its
    // last index, 65535, is the largest that fits in 16 bits.
    const uint16_t want[6] = {65532, 65533, 65534, 65532, 65534, 65535};
    EXPECT_EQ(std::memcmp(last, want, sizeof(want)), 0);
}

TEST_F(ParticleRendererTest, ASecondCameraWithTheSameStateReusesTheGeometryAndAnotherMaskRebuildsIt)
{
    ParticleSystemRenderer& r = MakeSystem(5);
    Cull({&r});
    // Taken by value, because later cullings overwrite the draw state and the old id is needed for
    // the comparison.
    const DynamicVBOChunkHandle first = r.GetDrawState().chunk;
    ASSERT_TRUE(device.GetDynamicVBO().IsHandleValid(first));
    Orvane::GameObject& go = CreateGameObject("cam2", "Transform", "Camera", nullptr);
    Camera* twin = static_cast<Camera*>(go.QueryComponentExactTypeImplementation(Camera::kClassID));
    // The second camera is a different object in the same place with the same settings, so reuse
    // has to depend on the camera's state and not on its identity.
    go.GetComponentTransform().SetPosition(Vector3f(0, 0, -10));
    std::vector<BaseRenderer*> list{&r};
    ParticleSystem::RendererCullingOutputReady(list.data(), 1, twin);
    EXPECT_EQ(r.GetDrawState().chunk.id, first.id);
    // The culling mask alone is changed. It counts as part of the state, so the next culling must
    // build a new chunk although the view is the same.
    twin->SetCullingMask(1);
    ParticleSystem::RendererCullingOutputReady(list.data(), 1, twin);
    EXPECT_NE(r.GetDrawState().chunk.id, first.id);
}

TEST_F(ParticleRendererTest, MeshParticlesOfTenThousandVerticesFillThreeChunks)
{
    ParticleSystemRenderer& r = MakeSystem(8);
    r.SetRenderMode(kParticleSystemRenderModeMesh);
    // The last index, 9999, refers to the mesh's last vertex, which lets the index check below
    // tell where each copy ends.
    Mesh& mesh = MakeMesh(10000, {0, 1, 2, 9997, 9998, 9999}, kPrimitiveTriangles);
    r.SetMesh(0, PPtr<Mesh>(&mesh));
    Cull({&r});
    const ParticleSystemTempMeshData& m = r.GetDrawState().meshData;
    ASSERT_EQ(m.chunkCount, 3);
    // Three copies make 30000 vertices; a fourth would make 40000 and pass the limit of under
    // 32768 a chunk. So 8 particles split into 3, 3 and 2. The ends are running totals over the
    // whole system, not sizes of single chunks.
    const int endParticle[3] = {3, 6, 8}, endVertex[3] = {30000, 60000, 80000};
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(m.chunkEndParticle[k], endParticle[k]) << k;
        EXPECT_EQ(m.chunkEndVertex[k], endVertex[k]) << k;
        EXPECT_EQ(m.chunkEndIndex[k], 6 * endParticle[k]) << k;
    }
    Draw({&r});
    ASSERT_EQ(device.Draws().size(), 3u);
    // Sizes per chunk this time: the last holds 80000 - 60000 = 20000 vertices.
    const uint32_t counts[3] = {30000, 30000, 20000};
    for (int k = 0; k < 3; ++k)
    {
        const RecordedDraw& d = device.Draws()[size_t(k)];
        EXPECT_EQ(d.range.vertexCount, counts[k]) << k;
        // Six indices per particle: 6 * 30000 / 10000 = 18 for the first two chunks and 12 for the
        // last.
        EXPECT_EQ(d.range.indexCount, 6u * counts[k] / 10000) << k;
        // Indices restart at each chunk: the chunk's last particle's last index.
        const auto& indices = static_cast<const RecordingGfxBuffer*>(d.indexBuffer)->bytes;
        uint16_t lastIndex;
        std::memcpy(&lastIndex, indices.data() + d.range.firstIndexByte + 2 * (d.range.indexCount - 1), 2);
        // The second chunk must end on 29999, just as the first does. Indices that ran on across
        // chunks would give 59999 there.
        EXPECT_EQ(lastIndex, counts[k] - 1) << k;
    }
}

// A mesh particle's copy of the mesh: every position is the particle's matrix times the vertex
// plus the pivot, every normal its rotation times the mesh normal, bit for bit as the scalar
// products give them (a normal of negative zeros stays negative zero), and the bytes of the
// layout between the written channels are left as they were.
TEST_F(ParticleRendererTest, MeshParticleVerticesAreTheProductsOfTheMeshVerticesBitForBit)
{
    // Built directly instead of through MakeMesh, because this test needs normals and positions
    // chosen to expose differences in rounding and in the sign of zero.
    auto& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    const std::vector<Vector3f> positions = {{0.1f, -0.7f, 3.3f}, {-0.0f, 0.0f, -0.0f}, {1e-3f, 7.0f, -2.5f},
                                             {0.3f, 0.3f, 0.3f},  {-4.0f, 1.5f, 0.25f}, {2.0f, -9.0f, 1e4f},
                                             {0.6f, 0.2f, -0.9f}};
    const std::vector<Vector3f> normals = {{0, 0, 1},        {-0.0f, -0.0f, -0.0f},  {0.6f, 0.8f, 0}, {-1, 0, 0},
                                           {0.0f, -0.0f, 1}, {0.5f, 0.5f, -0.7071f}, {0, 1, -0.0f}};
    mesh.SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
    mesh.SetNormals(normals.data(), static_cast<uint32_t>(normals.size()));
    ParticleMeshData data;
    // Takes a reference on the shared data, which this test gives back by hand at its end.
    data.shared = mesh.AcquireSharedMeshData();
    // In each 40-byte vertex the position takes bytes 0 to 11, the normal 16 to 27 and the colour
    // 32 to 35. Bytes 12 to 15, 28 to 31 and 36 to 39 are gaps that must not be touched.
    ParticleMeshVertexLayout layout;
    layout.stride = 40;
    layout.normalOffset = 16;
    layout.colorOffset = 32;
    ParticleSystemTempData temp;
    ParticleSystemParticlesTempData look(1, false);
    Matrix3x3f turned;
    EulerToMatrix(Vector3f(0.4f, -1.1f, 2.0f), turned);
    Matrix4x4f placed;
    // The particle matrix carries the scale of 1.7, while the plain rotation is passed separately
    // for the normals, so that scaling a particle does not change the length of its normals.
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            placed.Get(row, c) = turned.Get(row, c) * 1.7f;
    placed.SetPosition(Vector3f(3.0f, -2.0f, 0.5f));
    const Matrix3x3f identity3 = Matrix3x3f::identity;
    struct Case
    {
        Matrix4x4f matrix;
        Matrix3x3f rotation;
        Vector3f pivot;
    } cases[] = {{Matrix4x4f(), identity3, Vector3f(0, 0, 0)}, {placed, turned, Vector3f(0.25f, -0.5f, 0.0f)}};
    // Comparing bytes rather than floats matters here: 0.0f == -0.0f is true, but their bits
    // differ.
    auto bytes = [](const Vector3f& v)
    {
        std::vector<uint8_t> b(12);
        std::memcpy(b.data(), &v, 12);
        return b;
    };
    for (const Case& c : cases)
        for (bool withNormals : {true, false})
        {
            // Every byte starts as a marker value, so a write into a gap or into an unused channel
            // can be seen afterwards.
            std::vector<uint8_t> out(positions.size() * layout.stride, 0xAB);
            // Whether normals are written is a template argument fixed at compile time, so the two
            // variants need two separate calls.
            if (withNormals)
                TransformParticleMesh<true, false, false>(data, 0, temp, look, ColorRGBA32(255, 255, 255, 255), layout,
                                                          0, c.matrix, c.rotation, c.pivot, out.data());
            else
                TransformParticleMesh<false, false, false>(data, 0, temp, look, ColorRGBA32(255, 255, 255, 255), layout,
                                                           0, c.matrix, c.rotation, c.pivot, out.data());
            for (size_t v = 0; v < positions.size(); ++v)
            {
                const uint8_t* o = out.data() + v * layout.stride;
                // The pivot is added before the matrix is applied, so it turns and scales with the
                // particle. In the second case vertex (-4, 1.5, 0.25) first becomes (-3.75, 1,
                // 0.25).
                EXPECT_EQ(std::vector<uint8_t>(o, o + 12), bytes(c.matrix.MultiplyPoint3(positions[v] + c.pivot))) << v;
                if (withNormals)
                {
                    EXPECT_EQ(std::vector<uint8_t>(o + 16, o + 28), bytes(c.rotation.MultiplyVector3(normals[v]))) << v;
                }
                for (uint32_t b = 12; b < layout.stride; ++b)
                {
                    // The colour counts as written in both variants. The normal's bytes count only
                    // when normals are asked for; otherwise they must still hold the marker.
                    const bool written = (b >= 16 && b < 28 && withNormals) || (b >= 32 && b < 36);
                    if (!written)
                    {
                        EXPECT_EQ(o[b], 0xAB) << "vertex " << v << " byte " << b;
                    }
                }
            }
        }
    data.shared->Release();
}

// One copy of this mesh is already larger than a chunk is meant to be, so the first chunk is
// closed while still empty and each following particle opens a chunk of its own. With 8 chunks at
// most, that leaves room for 7 particles.
TEST_F(ParticleRendererTest, AFortyThousandVertexMeshGivesEachParticleAChunkAndDropsTheEighthAndLater)
{
    for (size_t particles : {7u, 8u, 10u})
    {
        ParticleSystemRenderer& r = MakeSystem(particles);
        r.SetRenderMode(kParticleSystemRenderModeMesh);
        Mesh& mesh = MakeMesh(40000, {0, 1, 2}, kPrimitiveTriangles);
        r.SetMesh(0, PPtr<Mesh>(&mesh));
        CapturedLog log;
        // The device is shared by all passes of the loop, so draws of the pass before would
        // otherwise be counted again.
        device.ClearDraws();
        Cull({&r});
        const ParticleSystemTempMeshData& m = r.GetDrawState().meshData;
        // Seven particles fit and nothing is logged. With 8 or 10 the surplus is dropped, and the
        // warning must say so.
        EXPECT_EQ(log.Contains("Mesh particle system has too many vertices - some particles will be ignored"),
                  particles >= 8)
            << particles;
        ASSERT_EQ(m.chunkCount, 8) << particles;
        EXPECT_EQ(m.chunkEndParticle[0], 0) << "the first chunk is empty";
        for (int k = 1; k < 8; ++k)
            EXPECT_EQ(m.chunkEndParticle[k], k) << particles << " chunk " << k;
        Draw({&r});
        // Eight chunks but seven draws: the empty first chunk issues none.
        EXPECT_EQ(device.Draws().size(), 7u) << particles;
        DestroyObjectHighLevel(&r.GetGameObject());
    }
}

TEST_F(ParticleRendererTest, MeshesOfDifferentSizesFillTheChunksTheSchedulerLaidOut)
{
    ParticleSystemRenderer& r = MakeSystem(40);
    r.SetRenderMode(kParticleSystemRenderModeMesh);
    const uint32_t sizes[3] = {3, 900, 5000};
    // The fourth index names the mesh's last vertex, so the size of the mesh a particle chose can
    // be read back from the indices it wrote.
    for (int k = 0; k < 3; ++k)
        r.SetMesh(k, PPtr<Mesh>(&MakeMesh(sizes[k], {0, 1, 2, uint16_t(sizes[k] - 1), 0, 1}, kPrimitiveTriangles)));
    Cull({&r});
    Draw({&r});
    const ParticleSystemTempMeshData& m = r.GetDrawState().meshData;
    ASSERT_GT(m.chunkCount, 1) << "40 particles of up to 5000 vertices need several chunks";
    // One draw per chunk also means that no chunk was left empty here.
    ASSERT_EQ(device.Draws().size(), size_t(m.chunkCount));
    int used[3] = {0, 0, 0};
    for (int k = 0; k < m.chunkCount; ++k)
    {
        const RecordedDraw& d = device.Draws()[size_t(k)];
        const auto& indices = static_cast<const RecordingGfxBuffer*>(d.indexBuffer)->bytes;
        // Each particle's six indices end on its mesh's last vertex: the chunk holds exactly the
        // vertices the job wrote for the particles the scheduler gave it.
        uint32_t vertices = 0;
        for (uint32_t i = 0; i < d.range.indexCount; i += 6)
        {
            uint16_t six[6];
            std::memcpy(six, indices.data() + d.range.firstIndexByte + 2 * i, sizeof(six));
            // The size is the distance from the particle's first vertex to its last, plus one. For
            // the 5000-vertex mesh placed after 900 others, that is 5899 - 900 + 1 = 5000.
            const uint32_t size = uint32_t(six[3] - six[0]) + 1;
            // A particle's first index must equal the vertices counted so far in this chunk, so
            // copies neither overlap nor leave gaps.
            ASSERT_EQ(six[0], vertices) << "chunk " << k;
            for (int s = 0; s < 3; ++s)
                used[s] += size == sizes[s];
            vertices += size;
        }
        EXPECT_EQ(vertices, d.range.vertexCount) << "chunk " << k;
        EXPECT_LT(vertices, 32768u) << "chunk " << k;
    }
    for (int s = 0; s < 3; ++s)
        EXPECT_GT(used[s], 0) << "mesh " << s << " is never chosen";
    // The counts add up to the number of particles only if none was dropped and each decoded size
    // matched one of the three meshes.
    EXPECT_EQ(used[0] + used[1] + used[2], 40);
}

TEST_F(ParticleRendererTest, ARendererWithoutParticlesOrWithoutAMeshSchedulesAndDrawsNothing)
{
    // Two different reasons to draw nothing, in one batch: a system with no particles, and one
    // with particles in mesh mode but no mesh to copy.
    ParticleSystemRenderer& empty = MakeSystem(0, "empty");
    ParticleSystemRenderer& meshless = MakeSystem(5, "meshless");
    meshless.SetRenderMode(kParticleSystemRenderModeMesh);
    Cull({&empty, &meshless});
    Draw({&empty, &meshless});
    EXPECT_TRUE(device.Draws().empty());
}

TEST_F(ParticleRendererTest, OutOfRangeModesDrawUnsortedBillboardsAndWarnOncePerRenderer)
{
    ParticleSystemRenderer& r = MakeSystem(2);
    r.SetRenderMode(9);
    r.SetSortMode(5);
    CapturedLog log;
    Cull({&r});
    device.GetDynamicVBO();
    // Changing the mask makes the second culling build the geometry again. With an unchanged
    // camera it could reuse the first result, and the count of one warning would then show little.
    camera->SetCullingMask(3);
    Cull({&r});
    EXPECT_EQ(log.Count("sort mode is out of range"), 1u);
    EXPECT_EQ(log.Count("render mode is out of range"), 1u);
    Draw({&r});
    ASSERT_EQ(device.Draws().size(), 1u);
    // Two particles with four vertices each: the unknown mode falls back to plain billboards.
    EXPECT_EQ(device.Draws()[0].range.vertexCount, 8u);
}

namespace
{
// Leaves the job temporaries about to make the next records over bytes set to byte, whatever the
// tests before left in them. The engine's allocators serve the label (as after start-up: before
// it, a general heap over the process's malloc does, whose reuse of freed memory is chance), and
// the label's linear allocator only starts over in a block when it moves to it: a block it is in
// keeps bumping past freed memory, and the block it moves to next (the first free one) holds
// whatever was written there last. So: one allocation stays live in the block it is in (the guard
// keeps it until the frame is drawn), chunks the size of a record, all alive at once, take every
// other free block from its start, more than the allocator holds, and are filled and let go; then
// chunks are taken until it moves on once more, into one of the filled blocks, which it starts
// over. The first record's memory is checked to hold the byte.
struct JobTemporariesHeld
{
    // The one allocation that stays live. It is freed under the same label it was taken from, when
    // the holder leaves scope.
    void* anchor = nullptr;
    JobTemporariesHeld() = default;
    // Copying is disabled because two holders of the same anchor would free it twice.
    JobTemporariesHeld(const JobTemporariesHeld&) = delete;
    JobTemporariesHeld& operator=(const JobTemporariesHeld&) = delete;
    ~JobTemporariesHeld() { ORVANE_FREE(kMemTempJobAlloc, anchor); }
};

// Returns nothing and hands the anchor out through a parameter, because the fatal ASSERT macros
// can only be used in a function returning void.
void FillJobTemporaries(uint8_t byte, JobTemporariesHeld& held)
{
    GetMemoryManager().StaticInitialize();
    constexpr size_t kRecord = sizeof(ParticleSystemGeometryJob);
    held.anchor = ORVANE_MALLOC_ALIGNED(kMemTempJobAlloc, kRecord, 16);
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemTempJobAlloc);
    ASSERT_NE(allocator, nullptr);
    // Enough record-sized chunks to cover all the memory the allocator has reserved plus 2 MiB, so
    // it cannot serve them all from the block it is in.
    const size_t chunks = (allocator->GetReservedMemorySize() + (size_t(2) << 20)) / kRecord;
    std::vector<char*> blocks;
    // Takes one chunk, fills it at once and remembers it. Chunks stay allocated until giveBack, so
    // consecutive calls cannot be handed the same memory.
    auto take = [&]
    {
        blocks.push_back(static_cast<char*>(ORVANE_MALLOC_ALIGNED(kMemTempJobAlloc, kRecord, 16)));
        std::memset(blocks.back(), byte, kRecord);
        return blocks.back();
    };
    auto giveBack = [&]
    {
        for (char* block : blocks)
            ORVANE_FREE(kMemTempJobAlloc, block);
        blocks.clear();
    };
    for (size_t i = 0; i < chunks; ++i)
        take();
    giveBack();
    // Within a block the chunks follow each other a record and a header apart.
    for (char* previous = take(); blocks.size() < chunks;)
    {
        char* next = take();
        // A chunk that lies before the last one, or further on than a record, its header and some
        // slack allow, must come from another block. The loop's own limit ends the search if no
        // such jump is seen.
        if (next < previous || next > previous + 2 * kRecord + 64)
            break;
        previous = next;
    }
    giveBack();
    // Asks for the same size and alignment as a job record, so it gets the place the first record
    // will get. It is read without being written, since what the memory already holds is the
    // question.
    auto* probe = static_cast<uint8_t*>(ORVANE_MALLOC_ALIGNED(kMemTempJobAlloc, kRecord, 16));
    size_t filled = 0;
    while (filled < kRecord && probe[filled] == byte)
        ++filled;
    ORVANE_FREE(kMemTempJobAlloc, probe);
    // A heap may keep a link in the last word of memory it was given back (in a record, the last
    // module pointer, which is always copied in).
    ASSERT_GE(filled, kRecord - 8) << "the next record is not made over the filled memory";
}
} // namespace

// A job record is made in memory that earlier jobs wrote: a frame whose records are made over
// bytes of 0xFF draws exactly what the same frame made over zeros draws. Billboards, stretched and
// horizontal quads and mesh particles of two meshes, each sorted but the last; 24 renderers take
// the job lists off the stack.
TEST_F(ParticleRendererTest, JobRecordsOverUsedMemoryDrawWhatRecordsOverZerosDraw)
{
    // modes and sorts are read with the same index, i % 4, so their order pairs them up. Four
    // systems show each pair once, 24 show each six times.
    const int modes[4] = {kParticleSystemRenderModeBillboard, kParticleSystemRenderModeStretch,
                          kParticleSystemRenderModeMesh, kParticleSystemRenderModeHorizontalBillboard};
    const int sorts[4] = {kParticleSortModeDistance, kParticleSortModeYoungestInFront, kParticleSortModeOldestInFront,
                          kParticleSortModeNone};
    for (size_t systems : {4u, 24u})
    {
        std::vector<uint8_t> reference;
        std::vector<uint32_t> referenceCounts;
        // The pass over zeros must come first, as it records the reference that the pass over 0xFF
        // is compared with.
        for (uint8_t byte : {uint8_t(0x00), uint8_t(0xFF)})
        {
            // Both passes start from an empty vertex buffer state and an empty draw list, so the
            // filled byte is what differs between them.
            DynamicVBO::ResetForTests();
            device.ClearDraws();
            std::vector<ParticleSystemRenderer*> scene;
            for (size_t i = 0; i < systems; ++i)
            {
                // The systems hold 5, 8, 11 and so on up to 74 particles, so a record that took
                // over another system's count would change the draws.
                ParticleSystemRenderer& r = MakeSystem(5 + 3 * i);
                ParticleSystemParticles& ps = r.GetGameObject().QueryComponent<ParticleSystem>()->GetParticles();
                for (size_t j = 0; j < ps.array_size(); ++j)
                {
                    // Gives ages in mixed order, 0, 37, 74, 11 and so on, so sorting by age has
                    // work to do. 37 and 100 share no factor, so no age repeats within the first
                    // 100 particles.
                    ps.agePercent[j] = float((j * 37) % 100);
                    ps.velocity[j] = Vector3f(0.1f * float(j), -0.2f, 0.3f);
                }
                r.SetRenderMode(modes[i % 4]);
                r.SetSortMode(sorts[i % 4]);
                r.SetVelocityScale(0.5f);
                if (modes[i % 4] == kParticleSystemRenderModeMesh)
                {
                    r.SetMesh(0, PPtr<Mesh>(&MakeMesh(3, {0, 1, 2}, kPrimitiveTriangles)));
                    // The second mesh has twice the vertices of the first, so a different choice
                    // of mesh would already change the draw counts.
                    r.SetMesh(1, PPtr<Mesh>(&MakeMesh(6, {0, 1, 2, 3, 4, 5}, kPrimitiveTriangles)));
                }
                scene.push_back(&r);
            }
            // Declared before Cull and in the same scope as Draw, so the anchor stays allocated
            // until the frame is finished.
            JobTemporariesHeld held;
            // Filling comes after the scene is built and right before culling. Other work in
            // between could take the prepared memory before the job records do.
            FillJobTemporaries(byte, held);
            Cull(scene);
            Draw(scene);
            const std::vector<uint8_t> bytes = DrawnBytes();
            std::vector<uint32_t> counts;
            for (const RecordedDraw& d : device.Draws())
            {
                counts.push_back(d.range.vertexCount);
                counts.push_back(d.range.indexCount);
            }
            // Two empty frames would compare equal, so each pass has to have drawn something.
            ASSERT_FALSE(bytes.empty());
            if (byte == 0)
            {
                reference = bytes;
                referenceCounts = counts;
            }
            else
            {
                EXPECT_EQ(counts, referenceCounts) << systems << " systems";
                EXPECT_TRUE(bytes == reference) << systems << " systems";
            }
            for (ParticleSystemRenderer* r : scene)
                DestroyObjectHighLevel(&r->GetGameObject());
        }
    }
}
} // namespace ParticleSystemRendererTests

namespace ParticleSystemRendererTests
{
namespace
{
// The geometry jobs on worker threads (the thread sanitizer's pass runs the *Threaded* suites).
class ParticleJobsThreadedTest : public ParticleRendererTest
{
protected:
    void TearDown() override
    {
        // The workers are stopped before the base class clears the device and the vertex buffers,
        // so no job can still be running against them.
        DestroyJobSystem();
        ParticleRendererTest::TearDown();
    }
    // A sorted billboard system and a sorted mesh system of two meshes, built the same way each time.
    std::vector<ParticleSystemRenderer*> MakeScene()
    {
        ParticleSystemRenderer& billboards = MakeSystem(500, "billboards");
        billboards.SetSortMode(kParticleSortModeDistance);
        billboards.SetRenderMode(kParticleSystemRenderModeStretch);
        ParticleSystemRenderer& meshes = MakeSystem(60, "meshes");
        meshes.SetRenderMode(kParticleSystemRenderModeMesh);
        meshes.SetSortMode(kParticleSortModeOldestInFront);
        meshes.SetMesh(0, PPtr<Mesh>(&MakeMesh(3, {0, 1, 2}, kPrimitiveTriangles)));
        // 60 particles of up to 700 vertices can reach 42000, so this system may spread over more
        // than one chunk and give the workers separate pieces.
        meshes.SetMesh(1, PPtr<Mesh>(&MakeMesh(700, {0, 1, 2, 697, 698, 699}, kPrimitiveTriangles)));
        return {&billboards, &meshes};
    }
};
} // namespace

TEST_F(ParticleJobsThreadedTest, NoneOneOrThreeWorkersWriteTheSameVertices)
{
    std::vector<uint8_t> reference;
    for (int workers : {0, 1, 3})
    {
        // Ends the workers of the pass before, and for zero workers leaves no job system at all.
        // That pass comes first and supplies the reference.
        DestroyJobSystem();
        if (workers > 0)
            CreateJobSystem(workers);
        DynamicVBO::ResetForTests();
        device.ClearDraws();
        std::vector<ParticleSystemRenderer*> scene = MakeScene();
        Cull(scene);
        Draw(scene);
        const std::vector<uint8_t> bytes = DrawnBytes();
        // Also keeps the test below sound: as no pass may be empty, the reference is empty in the
        // first pass only.
        ASSERT_FALSE(bytes.empty());
        if (reference.empty())
            reference = bytes;
        else
            EXPECT_EQ(bytes, reference) << workers << " workers";
        for (ParticleSystemRenderer* r : scene)
            DestroyObjectHighLevel(&r->GetGameObject());
    }
}

TEST_F(ParticleJobsThreadedTest, TwoCamerasSortOneSystemInTurn)
{
    CreateJobSystem(3);
    ParticleSystemRenderer& r = MakeSystem(3000);
    r.SetSortMode(kParticleSortModeDistance);
    ParticleSystem& system = *r.GetGameObject().QueryComponent<ParticleSystem>();
    Orvane::GameObject& go = CreateGameObject("side", "Transform", "Camera", nullptr);
    Camera* side = static_cast<Camera*>(go.QueryComponentExactTypeImplementation(Camera::kClassID));
    go.GetComponentTransform().SetPosition(Vector3f(-10, 0, 0));
    // A quarter turn about y, in radians, makes this camera look along +x from x = -10, at right
    // angles to the fixture's camera.
    go.GetComponentTransform().SetRotation(EulerToQuaternion(Vector3f(0, 1.5707964f, 0)));
    std::vector<BaseRenderer*> list{&r};
    // The cameras alternate over several rounds, so each has to sort again what the other one left
    // in its own order.
    for (int round = 0; round < 3; ++round)
        for (Camera* c : {camera, side})
        {
            ParticleSystem::RendererCullingOutputReady(list.data(), 1, c);
            // Whoever reads the streams next waits for this camera's jobs first.
            ParticleSystem::SyncJobs();
            const Matrix4x4f& view = c->GetWorldToCameraMatrix();
            const ParticleSystemParticles& ps = system.GetParticles();
            // Sorting reorders the particle streams themselves, so the order can be read straight
            // from them. View z falls with distance, so rising z means farthest first. From the
            // side, x = 0.6 gives about -10.6 and must come before x = 0 at -10; from the front
            // all lie at -10. The tolerance allows for rounding between equal depths.
            for (size_t i = 1; i < ps.array_size(); ++i)
                ASSERT_LE(view.MultiplyPoint3(ps.position[i - 1]).z, view.MultiplyPoint3(ps.position[i]).z + 1e-5f)
                    << "round " << round << ", particle " << i;
        }
}
} // namespace ParticleSystemRendererTests
