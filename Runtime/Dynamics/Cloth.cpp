/*
 * Simulates the mesh of a SkinnedMeshRenderer as a PhysX cloth and computes normals for its
 * particles. Create welds the mesh into particles, drops degenerate triangles, builds a fabric and
 * actor in the clothing scene and then pushes the colliders and settings; Cleanup undoes that and
 * detaches the renderer. Each setter stores its checked value first and touches the kit only if
 * m_Cloth exists, so settings may arrive before the cloth does, and Create replays them through
 * ApplyConfiguration. Accelerations and the velocity scale are only stored here, with a flag
 * asking for a wake at the next late update. Colliders become a list of spheres in root bone space
 * plus capsules that name two spheres by index.
 */
#include "Runtime/Dynamics/Cloth.h"

#include "Platform/Physics3D/PxCloth.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/ExtractDataFromMesh.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/LogAssert.h"

#include <simde/x86/sse.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

using namespace physx;

ORVANE_IMPLEMENT_OBJECT(Orvane::Cloth, false)

template<class TransferFunction>
void ClothConstrainCoefficients::Transfer(TransferFunction& transfer)
{
    TRANSFER(maxDistance);
    TRANSFER(collisionSphereDistance);
}
INSTANTIATE_TEMPLATE_TRANSFER(ClothConstrainCoefficients)

namespace ClothDetail
{
namespace
{
constexpr const char* kAtLeastZero = "value must be greater than or equal to 0";
constexpr const char* kAtMostOne = "value must be smaller than or equal to 1";
constexpr const char* kAboveZero = "value must be greater than 0";

PxVec3 ToKit(const Vector3f& v)
{
    return PxVec3(v.x, v.y, v.z);
}

// [0, 1] with the two range messages.
float ClampUnit(float value)
{
    // NaN fails both comparisons and would come back unchanged, so callers refuse non-finite
    // values first. With finite input, -0.2 gives 0, 1.5 gives 1 and 0.4 passes through.
    if (value < 0.0f)
    {
        ErrorString(kAtLeastZero);
        return 0.0f;
    }
    if (value > 1.0f)
    {
        ErrorString(kAtMostOne);
        return 1.0f;
    }
    return value;
}

float ClampNonNegative(float value)
{
    if (value < 0.0f)
    {
        ErrorString(kAtLeastZero);
        return 0.0f;
    }
    return value;
}
} // namespace
} // namespace ClothDetail
using namespace ClothDetail;

namespace Orvane
{
// These defaults appear again in Reset and in the non-finite fallback of Transfer, so a changed
// default has to change in all three places.
Cloth::Cloth(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_StretchingStiffness(1.0f), m_BendingStiffness(0.0f), m_UseTethers(true),
      m_UseGravity(true), m_Damping(0.0f), m_ExternalAcceleration(0.0f, 0.0f, 0.0f),
      m_RandomAcceleration(0.0f, 0.0f, 0.0f), m_WorldVelocityScale(0.5f), m_WorldAccelerationScale(1.0f),
      m_Friction(0.5f), m_CollisionMassScale(0.0f), m_UseContinuousCollision(true), m_UseVirtualParticles(true),
      m_SolverFrequency(120), m_SleepThreshold(0.1f), m_LastRootPosition(0.0f, 0.0f, 0.0f), m_LateUpdateNode(this)
{
}

Cloth::~Cloth()
{
    // The game object's other components may be gone already: only the kit cloth is let go
    // (the renderer was told in Deactivate).
    ReleaseKitCloth();
}

void Cloth::ReleaseKitCloth()
{
    if (m_Cloth == nullptr)
        return;
    // The extra reference keeps the fabric alive while the cloth that uses it is destroyed.
    // Without it the cloth's release could drop the last reference, and the fabric pointer would
    // dangle at the release that follows.
    PxClothFabric* fabric = m_Cloth->getFabric();
    fabric->acquireReference();
    m_Cloth->release();
    fabric->release();
    m_Cloth = nullptr;
    // The scene pointer is cleared along with the cloth, so both are either set or null after a
    // release.
    m_Scene = nullptr;
}

// Only the stored values change here; a running kit cloth keeps its old settings until
// ApplyConfiguration runs, as AwakeFromLoad does.
void Cloth::Reset()
{
    Super::Reset();
    m_StretchingStiffness = 1.0f;
    m_BendingStiffness = 0.0f;
    m_UseTethers = true;
    m_UseGravity = true;
    m_Damping = 0.0f;
    m_ExternalAcceleration = m_RandomAcceleration = Vector3f(0.0f, 0.0f, 0.0f);
    m_WorldVelocityScale = 0.5f;
    m_WorldAccelerationScale = 1.0f;
    m_Friction = 0.5f;
    m_CollisionMassScale = 0.0f;
    m_UseContinuousCollision = true;
    m_UseVirtualParticles = true;
    m_SolverFrequency = 120;
    m_SleepThreshold = 0.1f;
    // An existing cloth has at least one particle, so an empty list fails the size test in
    // AwakeFromLoad and makes it build the cloth anew.
    m_Coefficients.clear();
    m_CapsuleColliders.clear();
    m_SphereColliders.clear();
}

template<class TransferFunction>
void Cloth::Transfer(TransferFunction& transfer)
{
    // The order of the fields and the places of the Align calls form the stored layout. Moving one
    // changes how data that is already saved gets read.
    Super::Transfer(transfer);
    TRANSFER(m_StretchingStiffness);
    TRANSFER(m_BendingStiffness);
    TRANSFER(m_UseTethers);
    TRANSFER(m_UseGravity);
    transfer.Align();
    TRANSFER(m_Damping);
    TRANSFER(m_ExternalAcceleration);
    TRANSFER(m_RandomAcceleration);
    TRANSFER(m_WorldVelocityScale);
    TRANSFER(m_WorldAccelerationScale);
    TRANSFER(m_Friction);
    TRANSFER(m_CollisionMassScale);
    TRANSFER(m_UseContinuousCollision);
    TRANSFER(m_UseVirtualParticles);
    transfer.Align();
    TRANSFER(m_SolverFrequency);
    TRANSFER(m_SleepThreshold);
    transfer.Transfer(m_Coefficients, "m_Coefficients", 1);
    transfer.Align();
    TRANSFER(m_CapsuleColliders);
    TRANSFER(m_SphereColliders);
    // The repairs run only after every field has been read, and only when reading, so writing
    // never alters the component.
    if (TransferFunction::IsReading())
    {
        // Stored values never reach the kit unchecked: non-finite ones fall back to the
        // defaults and the ranges are applied again by ApplyConfiguration.
        for (float* value : {&m_StretchingStiffness, &m_BendingStiffness, &m_Damping, &m_WorldVelocityScale,
                             &m_WorldAccelerationScale, &m_Friction, &m_CollisionMassScale, &m_SleepThreshold})
            if (!std::isfinite(*value))
            {
                // The fallback is picked by the address of the field: a NaN friction becomes 0.5,
                // a NaN sleep threshold 0.1, and a NaN damping falls through to 0.
                ErrorStringObject("Cloth: a stored setting is not finite and is reset", GetInstanceID());
                *value = value == &m_StretchingStiffness || value == &m_WorldAccelerationScale ? 1.0f
                         : value == &m_WorldVelocityScale || value == &m_Friction           ? 0.5f
                         : value == &m_SleepThreshold                                        ? 0.1f
                                                                                             : 0.0f;
            }
        for (Vector3f* v : {&m_ExternalAcceleration, &m_RandomAcceleration})
            if (!IsFinite(*v))
            {
                ErrorStringObject("Cloth: a stored acceleration is not finite and is reset", GetInstanceID());
                *v = Vector3f(0.0f, 0.0f, 0.0f);
            }
        // Only NaN is replaced. An infinite distance passes, and one bad member resets both
        // members of that entry.
        for (ClothConstrainCoefficients& c : m_Coefficients)
            if (std::isnan(c.maxDistance) || std::isnan(c.collisionSphereDistance))
                c = ClothConstrainCoefficients();
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Cloth)

// ---- Manager and life ----

void Cloth::AddToManager()
{
    // The manager holds the node embedded in this object, so RemoveFromManager has to take it out
    // before the object goes away.
    GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, kExecutionOrder);
}

void Cloth::RemoveFromManager()
{
    BaseBehaviourManager::RemoveBehaviour(m_LateUpdateNode);
}

void Cloth::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // This runs before the cloth is looked at, so the stored values are in range even when no
    // cloth exists. If Create follows, it applies them again to the new kit cloth.
    ApplyConfiguration();
    if (IsGameObjectActive() && GetEnabled())
    {
        // A cloth made before its settings were reset or loaded has as many coefficients as
        // particles only if it can stay.
        if (m_Cloth != nullptr && m_Coefficients.size() == m_ParticleCount)
            m_WakeAtNextLateUpdate = true;
        else
            Create();
    }
    else
        Cleanup();
    // The count is rebuilt from the enabled state: 0 when enabled, 1 when disabled. The next
    // SetEnabled(true) then takes a disabled cloth back to exactly 0.
    m_SuspendCount = 0;
    if (!GetEnabled())
        SetSuspended(true);
}

void Cloth::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    Cleanup();
}

void Cloth::SetEnabled(bool enabled)
{
    // An unchanged state must stop here, as each pass moves the suspend count by one and would
    // unbalance it, and enabling would also rebuild the cloth.
    if (enabled == GetEnabled())
        return;
    Super::SetEnabled(enabled);
    SetSuspended(!enabled);
    if (enabled)
    {
        // A newly enabled cloth starts with a fade of 0 and heads for 1 over 0.1; SetEnabledFading
        // relies on these being set first and then overwrites the target and the time.
        m_Fade = 0.0f;
        m_TargetFade = 1.0f;
        m_FadeTime = 0.1f;
        m_ResetParticles = true;
        Create();
    }
    else
        Cleanup();
}

void Cloth::SetEnabledFading(bool enabled, float time)
{
    // The check comes before any change, so a refused time leaves the enabled state and the
    // running fade as they were.
    if (!std::isfinite(time))
    {
        ErrorStringObject("Cloth: the fade time must be finite", GetInstanceID());
        return;
    }
    // Enabling has to come before the two assignments below, because SetEnabled writes its own
    // fade time of 0.1. Fading out only sets the target to 0; the component remains enabled when
    // this returns.
    if (enabled && !GetEnabled())
        SetEnabled(true);
    m_TargetFade = enabled ? 1.0f : 0.0f;
    m_FadeTime = time;
}

void Cloth::SetSuspended(bool suspend)
{
    // Suspensions nest: two calls with true need two with false before the count is 0 again. The
    // count moves even without a kit cloth.
    m_SuspendCount += suspend ? 1 : -1;
    if (m_Cloth == nullptr)
        return;
    if (m_SuspendCount != 0 && !m_Cloth->isSleeping())
    {
        m_PutToSleepBySuspension = true;
        m_Cloth->putToSleep();
    }
    else if (m_PutToSleepBySuspension)
    {
        m_PutToSleepBySuspension = false;
        m_Cloth->wakeUp();
    }
}

SkinnedMeshRenderer* Cloth::GetRenderer() const
{
    // Without a game object there is nothing to query, so callers must accept null. Cleanup does,
    // which lets it run on a detached component.
    if (GetGameObjectPtr() == nullptr)
        return nullptr;
    return static_cast<SkinnedMeshRenderer*>(GetGameObject().QueryComponentImplementation(SkinnedMeshRenderer::kClassID));
}

Transform* Cloth::GetRootBone() const
{
    SkinnedMeshRenderer* renderer = GetRenderer();
    return renderer != nullptr ? renderer->GetActualRootBone() : nullptr;
}

// Can be called repeatedly and with no cloth present. m_Coefficients is left alone, so disabling
// and enabling again on the same mesh keeps the constraints.
void Cloth::Cleanup()
{
    ReleaseKitCloth();
    // The renderer is told only if it still points at this cloth, so a different cloth set on it
    // since then is not cut off.
    if (SkinnedMeshRenderer* renderer = GetRenderer(); renderer != nullptr && renderer->GetCloth() == this)
        renderer->SetCloth(nullptr);
    m_ParticleCount = 0;
    m_MeshVertexCount = 0;
    m_RemapIsIdentity = false;
}

namespace
{
simde__m128 LoadVector(const Vector3f& v)
{
    return simde_mm_setr_ps(v.x, v.y, v.z, 0.0f);
}
} // namespace

// Computes one normal for each welded vertex from m_Vertices and m_Triangles. Triangle normals are
// summed unnormalized, so their length, twice the triangle's area, gives larger triangles more
// weight; NormalizeNormals then brings the sums to unit length.
void Cloth::UpdateNormals()
{
    const size_t vertexCount = m_Vertices.size();
    // The size test notices only a changed vertex count. When triangles change, m_NormalSlots has
    // to be cleared by hand, as Create does, or the old adjacency would be used.
    if (m_NormalSlots.size() != vertexCount * kNormalSlots)
        BuildNormalAdjacency();
    if (!m_NormalsByVertex)
    {
        // A vertex in more triangles than the slots: every triangle's normal added to its corners.
        m_Normals.assign(vertexCount, Vector3f(0.0f, 0.0f, 0.0f));
        for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
        {
            const uint16_t i0 = m_Triangles[t], i1 = m_Triangles[t + 1], i2 = m_Triangles[t + 2];
            // A triangle with an index past the vertices is left out, which avoids reading and
            // writing out of bounds. The two other triangle walks use the same test.
            if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
                continue;
            const Vector3f n = Cross(m_Vertices[i1] - m_Vertices[i0], m_Vertices[i2] - m_Vertices[i0]);
            m_Normals[i0] += n;
            m_Normals[i1] += n;
            m_Normals[i2] += n;
        }
        NormalizeNormals(m_Normals);
        return;
    }
    // Each triangle's normal once (lanes x, y, z hold the scalar cross product's bits), then each
    // vertex sums its slots in triangle order: the order of adding every triangle's normal to its
    // corners, so the same bits, without the chain of stores and reloads neighbouring triangles'
    // shared corners make. Empty slots name a normal of −0, which adds nothing to any sum.
    const size_t triangleCount = m_Triangles.size() / 3;
    // One entry more than there are triangles: the last is the neutral normal that unused slots
    // point to, at the index BuildNormalAdjacency calls empty.
    m_TriangleNormals.resize(triangleCount + 1);
    for (size_t t = 0; t < triangleCount; ++t)
    {
        const uint16_t i0 = m_Triangles[3 * t], i1 = m_Triangles[3 * t + 1], i2 = m_Triangles[3 * t + 2];
        // The entry of a skipped triangle is not written and may hold old values. That does no
        // harm because BuildNormalAdjacency skips the same triangles, so no slot names it.
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
            continue;
        const simde__m128 p0 = LoadVector(m_Vertices[i0]);
        const simde__m128 a = simde_mm_sub_ps(LoadVector(m_Vertices[i1]), p0);
        const simde__m128 b = simde_mm_sub_ps(LoadVector(m_Vertices[i2]), p0);
        // (a.y b.z − a.z b.y, a.z b.x − a.x b.z, a.x b.y − a.y b.x)
        const simde__m128 aYZX = simde_mm_shuffle_ps(a, a, SIMDE_MM_SHUFFLE(3, 0, 2, 1));
        // For a = (1, 0, 0) and b = (0, 1, 0), aYZX times bZXY is (0, 0, 1) and aZXY times bYZX is
        // (0, 0, 0), so the normal is (0, 0, 1).
        const simde__m128 bZXY = simde_mm_shuffle_ps(b, b, SIMDE_MM_SHUFFLE(3, 1, 0, 2));
        const simde__m128 aZXY = simde_mm_shuffle_ps(a, a, SIMDE_MM_SHUFFLE(3, 1, 0, 2));
        const simde__m128 bYZX = simde_mm_shuffle_ps(b, b, SIMDE_MM_SHUFFLE(3, 0, 2, 1));
        simde_mm_storeu_ps(m_TriangleNormals[t].data(),
                           simde_mm_sub_ps(simde_mm_mul_ps(aYZX, bZXY), simde_mm_mul_ps(aZXY, bYZX)));
    }
    const float minusZero = -0.0f;
    m_TriangleNormals[triangleCount] = {minusZero, minusZero, minusZero, minusZero};
    m_Normals.resize(vertexCount);
    const uint32_t* slots = m_NormalSlots.data();
    const std::array<float, 4>* normals = m_TriangleNormals.data();
    for (size_t v = 0; v < vertexCount; ++v, slots += kNormalSlots)
    {
        simde__m128 sum = simde_mm_setzero_ps();
        // All slots are summed without testing for empty ones, so each vertex costs the same
        // number of additions and the loop has no branch on the data.
        for (size_t k = 0; k < kNormalSlots; ++k)
            sum = simde_mm_add_ps(sum, simde_mm_loadu_ps(normals[slots[k]].data()));
        float lanes[4];
        simde_mm_storeu_ps(lanes, sum);
        m_Normals[v] = Vector3f(lanes[0], lanes[1], lanes[2]);
    }
    NormalizeNormals(m_Normals);
}

// For each vertex, the triangles that use it (once per corner it takes) in triangle order, in
// its kNormalSlots slots; the rest name the −0 normal after the last triangle. A vertex in more
// triangles leaves the sums to the triangle walk.
void Cloth::BuildNormalAdjacency()
{
    const size_t vertexCount = m_Vertices.size();
    const uint32_t empty = uint32_t(m_Triangles.size() / 3);
    m_NormalSlots.assign(vertexCount * kNormalSlots, empty);
    // One byte counts the slots taken for each vertex, which needs kNormalSlots to be at most 255.
    std::vector<uint8_t> used(vertexCount, 0);
    m_NormalsByVertex = true;
    for (size_t t = 0; t + 2 < m_Triangles.size() && m_NormalsByVertex; t += 3)
    {
        const uint16_t i0 = m_Triangles[t], i1 = m_Triangles[t + 1], i2 = m_Triangles[t + 2];
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
            continue;
        for (const uint16_t corner : {i0, i1, i2})
        {
            if (used[corner] == kNormalSlots)
            {
                // The break leaves only the corner loop; the outer loop ends on the cleared flag.
                // The half-filled slots stay, but UpdateNormals does not read them while the flag
                // is false, and their full size keeps it from rebuilding them on each call.
                m_NormalsByVertex = false;
                break;
            }
            // Slots are grouped by vertex: the second triangle found at vertex 5 is stored at 5 *
            // kNormalSlots + 1.
            m_NormalSlots[size_t(corner) * kNormalSlots + used[corner]++] = uint32_t(t / 3);
        }
    }
}

// Each normal divided by its length, or zero when shorter than 0.00001. Four at a time: the
// divisions and square roots were most of the read-back's normals, and the vector forms give
// each lane the bits of the scalar `n / Magnitude(n)` (the same products, sums and rounding).
void Cloth::NormalizeNormals(std::vector<Vector3f>& normals)
{
    const size_t count = normals.size();
    const simde__m128 shortest = simde_mm_set1_ps(0.00001f);
    size_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        // The four lanes hold four different normals, so x, y and z are gathered into separate
        // registers. For (3, 0, 4) the lane computes 9 + 0 + 16 = 25, length 5, and gives (0.6, 0,
        // 0.8).
        Vector3f* n = &normals[i];
        const simde__m128 x = simde_mm_setr_ps(n[0].x, n[1].x, n[2].x, n[3].x);
        const simde__m128 y = simde_mm_setr_ps(n[0].y, n[1].y, n[2].y, n[3].y);
        const simde__m128 z = simde_mm_setr_ps(n[0].z, n[1].z, n[2].z, n[3].z);
        const simde__m128 squared =
            simde_mm_add_ps(simde_mm_add_ps(simde_mm_mul_ps(x, x), simde_mm_mul_ps(y, y)), simde_mm_mul_ps(z, z));
        const simde__m128 length = simde_mm_sqrt_ps(squared);
        // The division runs for every lane, even by a length of 0. The mask then clears the
        // infinities or NaNs of short normals to zero; a NaN length also fails the comparison and
        // gives zero.
        const simde__m128 keep = simde_mm_cmpgt_ps(length, shortest);
        float xs[4], ys[4], zs[4];
        simde_mm_storeu_ps(xs, simde_mm_and_ps(keep, simde_mm_div_ps(x, length)));
        simde_mm_storeu_ps(ys, simde_mm_and_ps(keep, simde_mm_div_ps(y, length)));
        simde_mm_storeu_ps(zs, simde_mm_and_ps(keep, simde_mm_div_ps(z, length)));
        for (size_t k = 0; k < 4; ++k)
            n[k] = Vector3f(xs[k], ys[k], zs[k]);
    }
    // Takes the zero to three normals left over: with 10 normals the loop above handles 8 and this
    // one 2.
    for (; i < count; ++i)
    {
        const float length = Magnitude(normals[i]);
        normals[i] = length > 0.00001f ? normals[i] / length : Vector3f(0.0f, 0.0f, 0.0f);
    }
}

// Builds the cloth from the renderer's current mesh, starting from a cleaned state. Each early
// return leaves m_Cloth null, in which case the setters only store their values. Normals are
// computed before the scene is asked for, so they exist even when no kit cloth can be made.
void Cloth::Create()
{
    Cleanup();
    SkinnedMeshRenderer* renderer = GetRenderer();
    if (renderer == nullptr)
    {
        ErrorStringObject("Cannot initialize Cloth: Missing SkinnedMeshRenderer component", GetInstanceID());
        return;
    }
    // The renderer is linked before the later checks can fail; Cleanup removes the link again.
    renderer->SetCloth(this);
    Mesh* mesh = renderer->GetMesh();
    if (mesh == nullptr)
        return;
    Transform* root = renderer->GetActualRootBone();
    if (root == nullptr)
        return;
    m_LastRootPosition = root->GetPosition();
    // Coefficients belong to the particles of one mesh, so another mesh discards them. An instance
    // ID of 0 means no mesh was used before, and coefficients that were just loaded are kept.
    if (m_CachedMesh.GetInstanceID() != 0 && m_CachedMesh.GetInstanceID() != mesh->GetInstanceID())
        m_Coefficients.clear();
    m_CachedMesh = mesh;

    dynamic_array<uint16_t> triangles, remap;
    m_Vertices.clear();
    if (!ExtractDataFromMesh(*mesh, m_Vertices, triangles, remap))
    {
        ErrorStringObject("Cannot initialize Cloth: Unable to extract collision mesh", GetInstanceID());
        return;
    }
    // Particle indices are 16-bit: a larger welded mesh would wrap its remap.
    if (m_Vertices.size() > kMaxParticles || remap.size() > 0x10000u)
    {
        ErrorStringObject("Cannot initialize Cloth: the mesh has too many vertices", GetInstanceID());
        m_Vertices.clear();
        return;
    }
    m_Triangles.assign(triangles.begin(), triangles.end());
    m_Remap.assign(remap.begin(), remap.end());
    m_ParticleCount = uint32_t(m_Vertices.size());
    m_MeshVertexCount = uint32_t(m_Remap.size());
    // The remap takes a mesh vertex to its particle. Equal counts alone do not prove identity,
    // since the order could differ, so each entry is compared: 0, 1, 2 is an identity, 0, 2, 1 is
    // not.
    m_RemapIsIdentity = m_MeshVertexCount == m_ParticleCount;
    for (uint32_t i = 0; m_RemapIsIdentity && i < m_MeshVertexCount; ++i)
        m_RemapIsIdentity = m_Remap[i] == i;

    // Degenerate triangles go: the last one takes the place, which is looked at again.
    for (size_t t = 0; t + 2 < m_Triangles.size();)
    {
        const uint16_t a = m_Triangles[t], b = m_Triangles[t + 1], c = m_Triangles[t + 2];
        if (a == b || b == c || a == c)
        {
            // With four triangles and the second one degenerate, the fourth is copied over it and
            // three remain; t stays at 3 so the moved triangle is tested too. This avoids shifting
            // the array but changes the triangle order.
            const size_t last = m_Triangles.size() - 3;
            std::copy(m_Triangles.begin() + last, m_Triangles.end(), m_Triangles.begin() + t);
            m_Triangles.resize(last);
            continue;
        }
        t += 3;
    }
    m_NormalSlots.clear(); // the triangles changed: the normals' slots are filled again
    UpdateNormals();

    PxScene* scene = GetPhysicsManager().GetClothingScene();
    PxPhysics* physics = GetDynamicsSDK();
    if (scene == nullptr || physics == nullptr)
        return;
    const PxVec3 g = scene->getGravity();
    // The particles are in the root bone's space, so world gravity is turned by the inverse root
    // rotation before the fabric is built from it.
    const Vector3f localGravity = RotateVectorByQuat(Inverse(root->GetRotation()), Vector3f(g.x, g.y, g.z));

    // Resizing gives one coefficient for each particle, the match that AwakeFromLoad and
    // SetCoefficientsChecked compare against.
    m_Coefficients.resize(m_ParticleCount);
    m_HasFixedParticles = false;
    const Matrix3x3f scale = root->GetWorldScale();
    std::vector<PxClothParticle> particles(m_ParticleCount);
    bool anyFree = false;
    for (uint32_t i = 0; i < m_ParticleCount; ++i)
    {
        // The root's world scale is baked into the positions. This is why collider positions are
        // later taken through a matrix without scale.
        m_Vertices[i] = scale.MultiplyVector3(m_Vertices[i]);
        particles[i].pos = ToKit(m_Vertices[i]);
        // A max distance of 0 or less pins the particle: its inverse weight is 0, which the solver
        // treats as infinite mass. A distance of 0.5 gives weight 1 and a particle that can move.
        const bool free = m_Coefficients[i].maxDistance > 0.0f;
        particles[i].invWeight = free ? 1.0f : 0.0f;
        m_HasFixedParticles |= !free;
        anyFree |= free;
    }
    // This also catches a mesh without particles, so particles[0] below always exists.
    if (!anyFree)
    {
        DebugStringToFile("All cloth particles are fixed so the Cloth component is not initialized", 0, "", __LINE__,
                          kLogModeLog, GetInstanceID());
        return;
    }
    PxClothMeshDesc desc;
    // Positions and inverse weights are read in place from the particle array, each with the size
    // of a whole particle as stride. Triangles step 6 bytes, three 16-bit indices, which the index
    // flag has to announce.
    desc.points = {m_ParticleCount, sizeof(PxClothParticle), &particles[0].pos};
    desc.invMasses = {m_ParticleCount, sizeof(PxClothParticle), &particles[0].invWeight};
    desc.triangles = {uint32_t(m_Triangles.size() / 3), 3 * sizeof(uint16_t), m_Triangles.data()};
    desc.flags = PxMeshFlag::e16_BIT_INDICES;
    PxClothFabric* fabric = PxClothFabricCreate(*physics, desc, ToKit(localGravity), true);
    if (fabric == nullptr)
    {
        ErrorStringObject("Cannot initialize Cloth: Could not create PhysX PxClothFabric", GetInstanceID());
        return;
    }
    m_Cloth = physics->createCloth(PxTransform(), *fabric, particles.data(), 0);
    // The cloth holds its own reference to the fabric, so the creating one is dropped here, also
    // when createCloth returned null.
    fabric->release();
    if (m_Cloth == nullptr)
        return;
    SetupColliders();
    m_Cloth->userData = this;
    scene->addActor(*m_Cloth);
    m_Scene = scene;
    // Skinned data handed over for an earlier cloth is forgotten, so the new one does not read
    // through old pointers.
    m_SkinnedPositions = m_SkinnedNormals = nullptr;
    m_SkinnedStride = 0;
    CopyBoundsFromCloth();
    // Comes last because it needs m_Cloth, m_HasFixedParticles for the tethers and the cleaned
    // m_Triangles for the virtual particles.
    ApplyConfiguration();
}

void Cloth::CopyBoundsFromCloth()
{
    if (m_Cloth == nullptr)
        return;
    // A factor of 1 leaves the box unenlarged. The AABB wants centre and half size: from (-1, 0,
    // 0) to (3, 2, 0) gives centre (1, 1, 0) and extent (2, 1, 0).
    const PxBounds3 box = m_Cloth->getWorldBounds(1.0f);
    const Vector3f low(box.minimum.x, box.minimum.y, box.minimum.z);
    const Vector3f high(box.maximum.x, box.maximum.y, box.maximum.z);
    m_Bounds = AABB((low + high) * 0.5f, (high - low) * 0.5f);
}

// ---- Settings ----

void Cloth::ApplyConfiguration()
{
    // Passing each stored value through its own setter clamps it again and sends it to the kit if
    // there is one. Setters that only store a value for the late update are not called.
    SetBendingStiffness(m_BendingStiffness);
    SetStretchingStiffness(m_StretchingStiffness);
    SetUseTethers(m_UseTethers);
    SetUseGravity(m_UseGravity);
    SetDamping(m_Damping);
    SetWorldAccelerationScale(m_WorldAccelerationScale);
    SetFriction(m_Friction);
    SetCollisionMassScale(m_CollisionMassScale);
    SetUseContinuousCollision(m_UseContinuousCollision);
    SetUseVirtualParticles(m_UseVirtualParticles);
    SetSolverFrequency(m_SolverFrequency);
    SetSleepThreshold(m_SleepThreshold);
}

namespace
{
// Non-finite script values are refused, naming the cloth.
bool RefuseNonFinite(const Cloth& cloth, bool finite, const char* setting)
{
    // Returns true when the caller has to stop, so a refused value leaves the old setting in
    // place.
    if (finite)
        return false;
    ErrorStringObject((std::string("Cloth \"") + cloth.GetName() + "\": " + setting + " must be finite").c_str(),
                      cloth.GetInstanceID());
    return true;
}
} // namespace

void Cloth::SetBendingStiffness(float value)
{
    if (RefuseNonFinite(*this, std::isfinite(value), "bendingStiffness"))
        return;
    m_BendingStiffness = ClampUnit(value);
    if (m_Cloth == nullptr)
        return;
    // The current config is read and written back so that only the stiffness changes and the
    // phase's other stretch values survive.
    PxClothStretchConfig config = m_Cloth->getStretchConfig(PxClothFabricPhaseType::eBENDING);
    config.stiffness = m_BendingStiffness;
    m_Cloth->setStretchConfig(PxClothFabricPhaseType::eBENDING, config);
}

void Cloth::SetStretchingStiffness(float value)
{
    if (RefuseNonFinite(*this, std::isfinite(value), "stretchingStiffness"))
        return;
    if (value <= 0.0f)
    {
        ErrorString(kAboveZero);
        value = 0.0f;
    }
    else if (value > 1.0f)
    {
        ErrorString(kAtMostOne);
        value = 1.0f;
    }
    m_StretchingStiffness = value;
    if (m_Cloth == nullptr)
        return;
    // Stretch resistance covers two fabric phases, which are kept at the same stiffness; bending
    // has a setter of its own.
    for (PxClothFabricPhaseType::Enum phase : {PxClothFabricPhaseType::eVERTICAL, PxClothFabricPhaseType::eHORIZONTAL})
    {
        PxClothStretchConfig config = m_Cloth->getStretchConfig(phase);
        config.stiffness = value;
        m_Cloth->setStretchConfig(phase, config);
    }
}

void Cloth::SetUseTethers(bool value)
{
    m_UseTethers = value;
    // Tethers tie free particles to fixed ones, so without a fixed particle their stiffness is 0
    // even if the setting is on. The stored setting keeps what the caller asked for.
    if (m_Cloth != nullptr)
        m_Cloth->setTetherConfig(PxClothTetherConfig{value && m_HasFixedParticles ? 1.0f : 0.0f, 1.0f});
}

void Cloth::SetUseGravity(bool value)
{
    m_UseGravity = value;
    // The kit's flag disables gravity, hence the negation.
    if (m_Cloth != nullptr)
        m_Cloth->setActorFlag(PxActorFlag::eDISABLE_GRAVITY, !value);
}

void Cloth::SetDamping(float value)
{
    if (RefuseNonFinite(*this, std::isfinite(value), "damping"))
        return;
    m_Damping = ClampUnit(value);
    if (m_Cloth != nullptr)
        m_Cloth->setDampingCoefficient(PxVec3(m_Damping, m_Damping, m_Damping));
}

void Cloth::SetWorldAccelerationScale(float value)
{
    if (RefuseNonFinite(*this, std::isfinite(value), "worldAccelerationScale"))
        return;
    m_WorldAccelerationScale = value;
    if (m_Cloth != nullptr)
        m_Cloth->setInertiaScale(value);
}

void Cloth::SetFriction(float value)
{
    if (RefuseNonFinite(*this, std::isfinite(value), "friction"))
        return;
    m_Friction = ClampUnit(value);
    if (m_Cloth != nullptr)
        m_Cloth->setFrictionCoefficient(m_Friction);
}

void Cloth::SetCollisionMassScale(float value)
{
    if (RefuseNonFinite(*this, std::isfinite(value), "collisionMassScale"))
        return;
    m_CollisionMassScale = ClampNonNegative(value);
    if (m_Cloth != nullptr)
        m_Cloth->setCollisionMassScale(m_CollisionMassScale);
}

void Cloth::SetUseContinuousCollision(bool value)
{
    m_UseContinuousCollision = value;
    if (m_Cloth != nullptr)
        m_Cloth->setClothFlag(PxClothFlag::eSWEPT_CONTACT, value);
}

void Cloth::SetUseVirtualParticles(bool value)
{
    m_UseVirtualParticles = value;
    if (m_Cloth == nullptr)
        return;
    // A single weight triple of one third each puts every virtual particle at the centre of its
    // triangle.
    const PxVec3 weight(0.33333334f, 0.33333334f, 0.33333334f);
    if (!value)
    {
        m_Cloth->setVirtualParticles(0, nullptr, 1, &weight);
        return;
    }
    std::vector<PxU32> indices;
    indices.reserve(m_Triangles.size() / 3 * 4);
    // Each triangle gives four numbers, its three particles and then the index of the weight
    // triple, here 0. Two triangles make 8 numbers and a count of 2.
    for (size_t t = 0; t + 2 < m_Triangles.size(); t += 3)
        indices.insert(indices.end(), {m_Triangles[t], m_Triangles[t + 1], m_Triangles[t + 2], 0u});
    m_Cloth->setVirtualParticles(PxU32(indices.size() / 4), indices.data(), 1, &weight);
}

void Cloth::SetSolverFrequency(unsigned value)
{
    // The value is unsigned, so 0 is the only one out of range; it is raised to 1.
    if (value == 0)
    {
        ErrorString("value must be greater than or equal to 1");
        value = 1;
    }
    m_SolverFrequency = value;
    if (m_Cloth != nullptr)
        m_Cloth->setSolverFrequency(float(value));
}

void Cloth::SetSleepThreshold(float value)
{
    if (RefuseNonFinite(*this, std::isfinite(value), "sleepThreshold"))
        return;
    m_SleepThreshold = ClampNonNegative(value);
    if (m_Cloth != nullptr)
        m_Cloth->setSleepLinearVelocity(m_SleepThreshold);
}

void Cloth::SetExternalAcceleration(const Vector3f& value)
{
    if (RefuseNonFinite(*this, IsFinite(value), "externalAcceleration"))
        return;
    // Only a real change asks for a wake, so a script that sets the same value every frame does
    // not keep the cloth from sleeping.
    if (value != m_ExternalAcceleration)
        m_WakeAtNextLateUpdate = true;
    m_ExternalAcceleration = value;
}

void Cloth::SetRandomAcceleration(const Vector3f& value)
{
    if (RefuseNonFinite(*this, IsFinite(value), "randomAcceleration"))
        return;
    if (value != m_RandomAcceleration)
        m_WakeAtNextLateUpdate = true;
    m_RandomAcceleration = value;
}

void Cloth::SetWorldVelocityScale(float value)
{
    if (RefuseNonFinite(*this, std::isfinite(value), "worldVelocityScale"))
        return;
    if (value != m_WorldVelocityScale)
        m_WakeAtNextLateUpdate = true;
    m_WorldVelocityScale = value;
}

// The array must hold at least m_Coefficients.size() entries, as no length is passed;
// SetCoefficientsChecked verifies that first.
void Cloth::SetCoefficients(const ClothConstrainCoefficients* coefficients)
{
    if (coefficients == nullptr)
        return;
    // Every entry is checked before any is copied, so one NaN leaves the whole old set in place.
    // Infinite distances are accepted.
    for (size_t i = 0; i < m_Coefficients.size(); ++i)
        if (std::isnan(coefficients[i].maxDistance) || std::isnan(coefficients[i].collisionSphereDistance))
        {
            RefuseNonFinite(*this, false, "coefficients");
            return;
        }
    std::copy(coefficients, coefficients + m_Coefficients.size(), m_Coefficients.begin());
}

bool Cloth::SetCoefficientsChecked(const std::vector<ClothConstrainCoefficients>& coefficients)
{
    if (coefficients.size() != m_Coefficients.size())
    {
        ErrorString("Number of coefficients must match number of vertices!");
        return false;
    }
    SetCoefficients(coefficients.data());
    return true;
}

bool Cloth::SetCapsuleColliders(const std::vector<PPtr<CapsuleCollider>>* colliders)
{
    if (colliders == nullptr)
    {
        ErrorStringObject("capsuleColliders array is null", GetInstanceID());
        return false;
    }
    // Null is refused and keeps the old list, while an empty list is valid and removes these
    // colliders from the cloth.
    m_CapsuleColliders = *colliders;
    SetupColliders();
    return true;
}

bool Cloth::SetSphereColliders(const std::vector<SpherePair>* colliders)
{
    if (colliders == nullptr)
    {
        ErrorStringObject("sphereColliders array is null", GetInstanceID());
        return false;
    }
    m_SphereColliders = *colliders;
    SetupColliders();
    return true;
}

// ---- Colliders ----

void Cloth::SetupColliders()
{
    // Without a kit cloth the lists are only stored; Create calls this again once the cloth
    // exists.
    if (m_Cloth == nullptr)
        return;
    m_UniqueSpheres.clear();
    m_Capsules.clear();
    // Gives the index of a sphere in m_UniqueSpheres, adding it on first sight, or -1 for a
    // reference with no live collider. Pairs (A, B) and (B, C) share B and yield the capsules (0,
    // 1) and (1, 2).
    auto place = [&](const PPtr<SphereCollider>& sphere) -> int
    {
        SphereCollider* live = sphere;
        if (live == nullptr)
            return -1;
        for (size_t i = 0; i < m_UniqueSpheres.size(); ++i)
            if (m_UniqueSpheres[i].GetInstanceID() == sphere.GetInstanceID())
                return int(i);
        m_UniqueSpheres.push_back(sphere);
        return int(m_UniqueSpheres.size() - 1);
    };
    for (const SpherePair& pair : m_SphereColliders)
    {
        const int first = place(pair.first);
        const int second = place(pair.second);
        // A pair with one live sphere, or with the same sphere twice, still adds that sphere but
        // makes no capsule.
        if (first >= 0 && second >= 0 && first != second)
            m_Capsules.push_back({uint32_t(first), uint32_t(second)});
    }
    // Capsule colliders are numbered after the unique spheres, two spheres each: after 2 unique
    // spheres, two capsules take (2, 3) and (4, 5). UpdateColliders appends its spheres in this
    // same order.
    uint32_t next = uint32_t(m_UniqueSpheres.size());
    for (const PPtr<CapsuleCollider>& capsule : m_CapsuleColliders)
        if (static_cast<CapsuleCollider*>(capsule) != nullptr)
        {
            m_Capsules.push_back({next, next + 1});
            next += 2;
        }
    UpdateColliders();
    // The capsules of an earlier set-up go: each list change would otherwise add its capsules
    // once more.
    while (m_Cloth->getNbCollisionCapsules() != 0)
        m_Cloth->removeCollisionCapsule(m_Cloth->getNbCollisionCapsules() - 1);
    // Capsules refer to spheres by index, so the old ones are removed before the sphere list is
    // replaced and the new ones are added after it.
    SetKitSpheres();
    for (const auto& [first, second] : m_Capsules)
        m_Cloth->addCollisionCapsule(first, second);
}

void Cloth::UpdateColliders()
{
    // Rebuilds m_Spheres from the colliders' current transforms, without sending anything to the
    // kit. With no root bone the list stays empty.
    m_Spheres.clear();
    Transform* root = GetRootBone();
    if (root == nullptr)
        return;
    const Matrix4x4f toRoot = root->GetWorldToLocalMatrixNoScale();
    const Vector3f one(1.0f, 1.0f, 1.0f);
    for (const PPtr<SphereCollider>& reference : m_UniqueSpheres)
        if (SphereCollider* sphere = reference)
            m_Spheres.push_back(Vector4f(toRoot.MultiplyPoint3(sphere->GetGlobalCenter()), sphere->GetScaledRadius(one)));
    for (const PPtr<CapsuleCollider>& reference : m_CapsuleColliders)
        if (CapsuleCollider* capsule = reference)
        {
            const auto [radius, height] = capsule->GetGlobalExtents(one);
            const Matrix4x4f t = toRoot * capsule->CalculateTransform();
            // A capsule becomes two spheres of equal radius on its local x axis, half the height
            // to each side of the centre: a height of 2 puts them at x = 1 and x = -1 before the
            // transform to root space.
            m_Spheres.push_back(Vector4f(t.MultiplyPoint3(Vector3f(height * 0.5f, 0.0f, 0.0f)), radius));
            m_Spheres.push_back(Vector4f(t.MultiplyPoint3(Vector3f(-height * 0.5f, 0.0f, 0.0f)), radius));
        }
    // What reaches the kit is finite: a collider far out of range is left out.
    std::erase_if(m_Spheres, [](const Vector4f& s)
                  { return !std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(s.z) || !std::isfinite(s.w); });
}

void Cloth::SetKitSpheres()
{
    // Requires a kit cloth, which SetupColliders has checked before calling.
    std::vector<PxClothCollisionSphere> spheres;
    spheres.reserve(m_Spheres.size());
    for (const Vector4f& s : m_Spheres)
        spheres.push_back({PxVec3(s.x, s.y, s.z), s.w});
    m_Cloth->setCollisionSpheres(spheres.data(), PxU32(spheres.size()));
}

void Cloth::ClearTransformMotion()
{
    Transform* root = GetRootBone();
    if (root == nullptr)
        return;
    if (m_Cloth != nullptr)
    {
        const Vector3f p = root->GetPosition();
        const Quaternionf q = root->GetRotation();
        // Setting the global pose moves the cloth at once and adds no inertia, unlike a target
        // pose, so a teleported root does not whip the cloth around.
        m_Cloth->setGlobalPose(PxTransform(ToKit(p), PxQuat(q.x, q.y, q.z, q.w)));
    }
    // The stored position moves as well, so motion measured from it later does not include the
    // jump. This is done even without a kit cloth.
    m_LastRootPosition = root->GetPosition();
}
} // namespace Orvane

void RegisterClass_Cloth()
{
    RegisterInitializeClassCallback(Orvane::Cloth::kClassID, &Orvane::Cloth::RegisterClass, nullptr, nullptr, nullptr);
}
