// A particle system's main settings and core modules read from outside bytes (current and old
// layouts, streamed and checked reads) must load clamped and then emit, place and age particles
// without a NaN age surviving, a count past the particle limit or work without bound. The whole
// component is read the same ways, awakened on a game object, checked, driven for thirty frames
// by the modules and thirty by its own step, fast-forwarded with Simulate, and written back.
// Input: one selector byte (0 streamed, 1 checked against today's layout, 2 checked against the
// old layout; 3 streamed and 4 checked for the modules stored after emission; 5 and above the
// whole component, where bits 0-1 of the selector minus 5 pick the read and bit 2 marks the data
// as version 1, and the second-to-last byte links sub-emitters into a cycle; 13 and above a mesh
// for the mesh shapes: vertex count, positions, submeshes with their topology and indices, then
// the placement and submesh choice), then the bytes.
#include "FuzzObjectReads.h"
#include "FuzzParticleWorld.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemSubEmitters.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemStoredForms.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ParticleSystemFuzz
{
using particle_stored_forms::CoreSettings;
using particle_stored_forms::Version1Settings;

void ParticleSystemFuzzCheck(bool ok)
{
    if (!ok)
        __builtin_trap();
}

template<class Layout, class Settings>
void ReadParticleSystemChecked(const dynamic_array<uint8_t>& bytes, Settings& settings)
{
    Layout layout;
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &layout, int(sizeof(layout)));
    proxy.Transfer(layout, "Base");
    MemoryCacheReader cacher(bytes);
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(tree.Root(), 0, int64_t(bytes.size()), 0);
    cache.InitRead(cacher, 0, bytes.size());
    reader.TransferWithTypeString(settings, "Base", "ParticleSystem");
    cache.End();
}

template<class Settings>
void ReadParticleSystemStreamed(const dynamic_array<uint8_t>& bytes, Settings& settings)
{
    MemoryCacheReader cacher(bytes);
    StreamedBinaryRead<false> reader(0);
    CachedReader& cache = reader.GetCachedReader();
    cache.InitRead(cacher, 0, bytes.size());
    reader.Transfer(settings, "Base");
    cache.End();
}

// What the later modules' consistency rules promise whatever was stored.
void CheckModuleSettings(UVModule& uv, ClampVelocityModule& clampVelocity, SizeBySpeedModule& sizeBySpeed,
                         ColorBySpeedModule& colorBySpeed, RotationBySpeedModule& rotationBySpeed)
{
    ParticleSystemFuzzCheck(uv.GetTilesX() >= 1 && uv.GetTilesY() >= 1);
    ParticleSystemFuzzCheck(uv.GetRowIndex() >= 0 && uv.GetRowIndex() < uv.GetTilesY());
    ParticleSystemFuzzCheck(uv.GetAnimationType() == 0 || uv.GetAnimationType() == 1);
    ParticleSystemFuzzCheck(std::isfinite(uv.GetCycles()) && uv.GetCycles() >= 1.0f);
    ParticleSystemFuzzCheck(uv.GetCycles() == std::trunc(uv.GetCycles()));
    const float frame = uv.GetFrameOverTime().GetScalar();
    ParticleSystemFuzzCheck(frame >= 0.0f && frame <= 1.0f);
    ParticleSystemFuzzCheck(clampVelocity.GetDampen() >= 0.0f && clampVelocity.GetDampen() <= 1.0f);
    for (MinMaxCurve* limit : {&clampVelocity.GetXCurve(), &clampVelocity.GetYCurve(), &clampVelocity.GetZCurve(),
                               &clampVelocity.GetMagnitude()})
        ParticleSystemFuzzCheck(limit->GetScalar() >= 0.0f);
    for (const Vector2f* range : {&sizeBySpeed.GetRange(), &colorBySpeed.GetRange(), &rotationBySpeed.GetRange()})
        ParticleSystemFuzzCheck(std::isfinite(range->x) && std::isfinite(range->y) && range->x < range->y);
}

void CheckModuleSettings(particle_stored_forms::ModuleSettings& m)
{
    CheckModuleSettings(m.uv, m.clampVelocity, m.sizeBySpeed, m.colorBySpeed, m.rotationBySpeed);
}

void CheckMainSettings(const ParticleSystemReadOnlyState& state)
{
    ParticleSystemFuzzCheck(state.lengthInSec >= 0.1f && state.lengthInSec <= 100000.0f);
    ParticleSystemFuzzCheck(state.speed >= 0.0f);
}

void CheckCollision(CollisionModule& c)
{
    ParticleSystemFuzzCheck(c.GetDampen().GetScalar() >= 0.0f && c.GetDampen().GetScalar() <= 1.0f);
    ParticleSystemFuzzCheck(c.GetBounce().GetScalar() >= 0.0f && c.GetBounce().GetScalar() <= 2.0f);
    const float loss = c.GetEnergyLossOnCollision().GetScalar();
    ParticleSystemFuzzCheck(loss >= 0.0f && loss <= 1.0f);
    ParticleSystemFuzzCheck(std::isfinite(c.GetRadiusScale()) && c.GetRadiusScale() >= 0.01f);
}

// One input's particles: a stored curve may have many keys, and every particle evaluates it
// every frame, so a run stays well inside the fuzzer's timeout. The reservation's own bound of
// 50000 is exercised by the system's listing on play.
constexpr int kRunParticleLimit = 5000;
// Linked sub-emitters make each particle of a step emit into the other system at once, every
// step: the work goes with the particles of both times the steps of a frame, which at the limits
// above took 40 s and more for one input. Linked runs keep a tenth of the particles and of the
// playback speed: every birth, collision and death path, cycle and depth bound is still reached.
constexpr int kLinkedRunParticleLimit = kRunParticleLimit / 10;
constexpr float kRunPlaybackSpeedLimit = 100.0f;
constexpr float kLinkedRunPlaybackSpeedLimit = kRunPlaybackSpeedLimit / 10.0f;

// Thirty frames of emission, placement, gravity and ageing, as the step drives the modules.
void SimulateCoreModules(const ParticleSystemReadOnlyState& roState, InitialModule& initial, ShapeModule& shape,
                         EmissionModule& emission)
{
    ParticleSystemState state;
    initial.ResetSeed(roState);
    shape.ResetSeed(roState);
    emission.ResetSeed(roState);
    ParticleSystemParticles ps;
    const size_t limit = size_t(std::min(initial.GetMaxNumParticles(), kRunParticleLimit));
    const Matrix4x4f matrix;
    float t = 0.0f;
    for (int frame = 0; frame < 30; ++frame)
    {
        const float dt = 1.0f / 30.0f;
        const float t1 = std::fmod(t + dt, roState.lengthInSec);
        size_t amount = 0, continuous = 0;
        EmissionModule::Emit(state.emissionState, amount, continuous, emission.GetRandom(), emission.GetEmissionData(),
                             Vector3f(0, 1, 0), t, t1, dt, roState.lengthInSec);
        ParticleSystemFuzzCheck(continuous <= amount);
        const size_t from = ps.array_size();
        const size_t count = std::min(from + amount, limit);
        if (count > from)
        {
            ps.array_resize(count);
            initial.Start(roState, state, ps, matrix, from, t1);
            shape.Start(roState, state, ps, matrix, from, t1, true);
        }
        initial.Update(roState, state, ps, 0, ps.array_size(), dt, false);
        size_t alive = ps.array_size();
        for (size_t i = 0; i < alive;)
        {
            ps.agePercent[i] += dt * ps.invStartLifetime[i] * 100.0f;
            ParticleSystemFuzzCheck(!std::isnan(ps.agePercent[i]));
            if (ps.agePercent[i] > 100.0f)
                ps.element_assign(i, --alive);
            else
                ++i;
        }
        ps.array_resize(alive);
        ParticleSystemFuzzCheck(ps.array_size() <= limit);
        t = t1;
    }
    MinMaxAABB bounds;
    shape.CalculateProceduralBounds(bounds, state.emitterScale, Vector2f(0.0f, 5.0f));
}

void SimulateCoreModules(CoreSettings& s)
{
    SimulateCoreModules(s.state, s.initial, s.shape, s.emission);
}

// The whole component on a game object of its own.
void CheckParticles(ParticleSystem& ps)
{
    const ParticleSystemParticles& particles = ps.GetParticles();
    ParticleSystemFuzzCheck(particles.CheckConsistency());
    ParticleSystemFuzzCheck(ps.GetParticleCount() <= std::max(ps.GetMaxNumParticles(), 0));
    for (size_t i = 0; i < particles.array_size(); ++i)
        ParticleSystemFuzzCheck(!std::isnan(particles.agePercent[i]) && particles.agePercent[i] <= 100.0f);
    ParticleSystemFuzzCheck(!std::isnan(ps.GetState().t) && ps.GetState().t <= ps.GetLengthInSec());
}

void ReadWholeComponent(const dynamic_array<uint8_t>& bytes, int selector, float simulateTime, int links)
{
    FuzzParticleWorld::StartOnce();
    Orvane::GameObject& go = CreateGameObjectWithHideFlags("fuzz", true, 0, "Transform", "ParticleSystem", nullptr);
    ParticleSystem& ps = *go.QueryComponent<ParticleSystem>();
    FuzzObjectReads::Read(ps, bytes, selector & 3, (selector & 4) != 0);
    // The stored attachment names some object of the bytes' own file; it stays on this one.
    ps.SetGameObjectInternal(&go);
    CheckMainSettings(ps.GetReadOnlyState());
    CheckModuleSettings(ps.GetUVModule(), ps.GetClampVelocityModule(), ps.GetSizeBySpeedModule(),
                        ps.GetColorBySpeedModule(), ps.GetRotationBySpeedModule());
    CheckCollision(ps.GetCollisionModule());
    ParticleSystemFuzzCheck(ps.GetState().invalidateProcedural);
    ParticleSystemFuzzCheck(ps.GetState().supportsProcedural == ps.DetermineSupportsProcedural());
    ParticleSystem* subEmitters[kParticleSystemSubEmitterSlots];
    ParticleSystemFuzzCheck(ps.GetSubModule().GetSubEmitterPtrs(subEmitters) <= kParticleSystemSubEmitterSlots);
    int x = 0, y = 0;
    ps.GetNumTiles(x, y);
    ParticleSystemFuzzCheck(x >= 1 && y >= 1);
    SimulateCoreModules(ps.GetReadOnlyState(), ps.GetInitialModule(), ps.GetShapeModule(), ps.GetEmissionModule());

    // The stored particle limit, playback speed and lifetime have no upper bound of their own:
    // a huge limit with a huge rate allocates that many particles, a huge speed steps for long
    // each frame, and prewarming walks the whole lifetime in fixed steps. The run keeps them at
    // the run's particle and playback speed limits (lower for linked runs) and (for prewarm and
    // Simulate) at 100 s.
    const int particleLimit = links != 0 ? kLinkedRunParticleLimit : kRunParticleLimit;
    const float speedLimit = links != 0 ? kLinkedRunPlaybackSpeedLimit : kRunPlaybackSpeedLimit;
    ps.SetMaxNumParticles(std::min(ps.GetMaxNumParticles(), particleLimit));
    ps.SetPlaybackSpeed(std::min(ps.GetPlaybackSpeed(), speedLimit));
    const Vector2f lifetimes = ps.GetInitialModule().GetLifeTimeCurve().FindMinMax();
    const bool shortLived = std::max(lifetimes.x, lifetimes.y) <= 100.0f;
    if (!shortLived)
        ps.GetReadOnlyState().prewarm = false;
    ps.AwakeFromLoad(kDidLoadFromDisk);
    // Sub-emitter links (the input's second-to-last byte): none, the system itself, or a second
    // system of the same settings linking back, in every slot, so cycles meet the birth,
    // collision and death paths.
    Orvane::GameObject* partnerObject = nullptr;
    ParticleSystem* partner = nullptr;
    if (links != 0)
    {
        partnerObject = &CreateGameObjectWithHideFlags("fuzz-sub", true, 0, "Transform", "ParticleSystem", nullptr);
        partner = partnerObject->QueryComponent<ParticleSystem>();
        FuzzObjectReads::Read(*partner, bytes, selector & 3, (selector & 4) != 0);
        partner->SetGameObjectInternal(partnerObject);
        partner->SetMaxNumParticles(std::min(partner->GetMaxNumParticles(), particleLimit));
        partner->SetPlaybackSpeed(std::min(partner->GetPlaybackSpeed(), speedLimit));
        partner->GetReadOnlyState().prewarm = false;
        partner->AwakeFromLoad(kDidLoadFromDisk);
        ParticleSystem* target = links == 1 ? &ps : partner;
        for (int slot = 0; slot < kParticleSystemSubEmitterSlots; ++slot)
        {
            ps.GetSubModule().SetSlot(slot, PPtr<ParticleSystem>(target));
            partner->GetSubModule().SetSlot(slot, PPtr<ParticleSystem>(&ps));
        }
        ps.GetSubModule().SetEnabled(true);
        partner->GetSubModule().SetEnabled(true);
        ParticleSystemFuzzCheck(std::isfinite(CalculateSubEmitterMaximumLifeTime(ps, 0.0f)) || !shortLived);
    }
    ps.Play();
    // Thirty frames of the whole step inline.
    for (int frame = 0; frame < 30; ++frame)
    {
        ParticleSystem::Update(ps, 1.0f / 30.0f, false, false, 0);
        CheckParticles(ps);
        if (partner != nullptr)
        {
            ParticleSystem::Update(*partner, 1.0f / 30.0f, false, false, 0);
            CheckParticles(*partner);
        }
    }
    if (shortLived)
    {
        ps.Simulate(simulateTime, true);
        CheckParticles(ps);
        ParticleSystemFuzzCheck(!ps.IsPlaying());
        ParticleSystemFuzzCheck(!ps.IsInManager());
    }
    FuzzObjectReads::WriteBack(ps);
    if (partnerObject != nullptr)
        DestroyObjectHighLevel(partnerObject);
    DestroyObjectHighLevel(&go);
}
// Reads the mesh input; past the end every value is 0.
class FuzzMeshCursor
{
public:
    explicit FuzzMeshCursor(const dynamic_array<uint8_t>& bytes) : m_Bytes(bytes) {}
    uint8_t Byte() { return m_At < m_Bytes.size() ? m_Bytes[m_At++] : 0; }
    uint16_t Word() { return uint16_t(Byte() | (Byte() << 8)); }
    float Float()
    {
        uint8_t b[4] = {Byte(), Byte(), Byte(), Byte()};
        float f;
        std::memcpy(&f, b, sizeof(f));
        return f;
    }

private:
    const dynamic_array<uint8_t>& m_Bytes;
    size_t m_At = 0;
};

// A mesh built from the input (indices past the vertices, empty submeshes, short strips, any
// topology) sampled by every placement: the table only names vertices the mesh has.
void SampleFuzzedMesh(const dynamic_array<uint8_t>& bytes)
{
    FuzzParticleWorld::StartOnce();
    FuzzMeshCursor in(bytes);
    auto& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    const uint32_t vertexCount = in.Byte() % 65;
    std::vector<Vector3f> positions(vertexCount);
    for (Vector3f& p : positions)
        p = Vector3f(in.Float(), in.Float(), in.Float());
    if (vertexCount > 0)
        mesh.SetVertices(positions.data(), vertexCount);
    const int subMeshes = in.Byte() % 4;
    mesh.SetSubMeshCount(subMeshes, false);
    for (int sm = 0; sm < subMeshes; ++sm)
    {
        const GfxPrimitiveType topology = GfxPrimitiveType(in.Byte() % 5);
        std::vector<uint16_t> indices(in.Byte() % 49);
        for (uint16_t& index : indices)
            index = in.Word();
        mesh.SetIndices(indices.data(), uint32_t(indices.size()), sm, topology);
    }
    mesh.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);

    ShapeModule shape;
    shape.m_Type = kShapeMesh;
    shape.m_Mesh = &mesh;
    shape.m_PlacementMode = in.Byte() % 3;
    shape.m_UseMeshMaterialIndex = (in.Byte() & 1) != 0;
    shape.m_MeshMaterialIndex = int8_t(in.Byte());
    shape.m_MeshNormalOffset = in.Float();
    // A skinned renderer over the same mesh: influences from the input (bone indices past the
    // two bones or below 0, any weights), 1, 2 or 4 bones a vertex, bones anywhere.
    Orvane::GameObject* skinHolder = nullptr;
    std::vector<Orvane::GameObject*> bones;
    if ((in.Byte() & 1) != 0 && vertexCount > 0)
    {
        std::vector<BoneInfluence> influences(vertexCount);
        for (BoneInfluence& influence : influences)
            for (int j = 0; j < 4; ++j)
            {
                influence.boneIndex[j] = int8_t(in.Byte());
                influence.weight[j] = in.Float();
            }
        mesh.SetBoneWeights(influences.data(), vertexCount);
        const Matrix4x4f poses[2] = {Matrix4x4f::identity, Matrix4x4f::identity};
        mesh.SetBindposes(poses, 2);
        skinHolder = &CreateGameObjectWithHideFlags("skin", true, 0, "Transform", "SkinnedMeshRenderer", nullptr);
        auto& renderer = *skinHolder->QueryComponent<SkinnedMeshRenderer>();
        static const int kBonesPerVertex[3] = {1, 2, 4};
        renderer.SetQuality(kBonesPerVertex[in.Byte() % 3]);
        std::vector<PPtr<Transform>> bonePointers;
        for (int b = 0; b < 2; ++b)
        {
            bones.push_back(&CreateGameObjectWithHideFlags("bone", true, 0, "Transform", nullptr));
            Transform& bone = bones.back()->GetComponentTransform();
            const Vector3f at(in.Float(), in.Float(), in.Float());
            if (std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z))
                bone.SetPosition(at);
            bonePointers.emplace_back(&bone);
        }
        renderer.SetBones(bonePointers);
        renderer.SetMesh(&mesh);
        shape.m_Type = kShapeSkinnedMeshRenderer;
        shape.m_SkinnedMeshRenderer = &renderer;
    }
    shape.UpdateCachedMesh();
    for (const MeshTriangleData& triangle : shape.GetTriangles())
        for (const uint16_t index : triangle.indices)
            ParticleSystemFuzzCheck(index < mesh.GetVertexCount());

    ParticleSystemReadOnlyState ro;
    ParticleSystemState state;
    state.emitterScale = Vector3f::one;
    ParticleSystemParticles ps;
    ps.array_resize(64);
    for (size_t i = 0; i < ps.array_size(); ++i)
    {
        ps.position[i] = Vector3f::zero;
        ps.velocity[i] = Vector3f(0, 0, 1);
        ps.color[i] = ColorRGBA32(255, 255, 255, 255);
    }
    shape.AcquireMeshData(Matrix4x4f());
    shape.Start(ro, state, ps, Matrix4x4f(), 0, 0.0f, true);
    shape.ReleaseMeshData();
    shape.MainThreadCleanup();
    if (skinHolder != nullptr)
        DestroyObjectHighLevel(skinHolder);
    for (Orvane::GameObject* bone : bones)
        DestroyObjectHighLevel(bone);
    DestroyObjectHighLevel(&mesh);
}
} // namespace ParticleSystemFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ParticleSystemFuzz;
    if (size < 1 || size > 1 << 16)
        return 0;
    dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    if (data[0] >= 13)
    {
        SampleFuzzedMesh(bytes);
        return 0;
    }
    if (data[0] >= 5)
    {
        // The last byte also gives the time Simulate fast-forwards to, 0 to 31.9 s.
        ReadWholeComponent(bytes, data[0] - 5, float(data[size - 1]) / 8.0f, size >= 2 ? data[size - 2] % 3 : 0);
        return 0;
    }
    if (data[0] >= 3)
    {
        particle_stored_forms::ModuleSettings modules;
        if (data[0] == 3)
            ReadParticleSystemStreamed(bytes, modules);
        else
            ReadParticleSystemChecked<particle_stored_forms::ModuleSettings>(bytes, modules);
        CheckModuleSettings(modules);
        return 0;
    }
    CoreSettings settings;
    if (data[0] == 0)
        ReadParticleSystemStreamed(bytes, settings);
    else if (data[0] == 1)
        ReadParticleSystemChecked<CoreSettings>(bytes, settings);
    else
        ReadParticleSystemChecked<Version1Settings>(bytes, settings);
    CheckMainSettings(settings.state);
    SimulateCoreModules(settings);
    return 0;
}
