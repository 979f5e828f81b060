// The cloth's frame with its skinned mesh renderer: the late update sets the accelerations and
// runs the fade; the renderer's skinned pose becomes the motion and separation constraints;
// after the clothing scene's step the simulated positions and normals go back into the
// renderer's stream, blended with the skinned pose while fading.
#include "Platform/Physics3D/PxCloth.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <simde/x86/sse.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ORVANE_CLOTH_WIDE_BLEND 1
#include "Runtime/Utilities/ProcessorFeatures.h"

#include <immintrin.h>
#endif

using namespace physx;

Rand gClothRand(1);

void ResetClothRandom()
{
    gClothRand.SetSeed(1);
}

namespace ClothFrameDetail
{
namespace
{
constexpr float kNoLimit = ClothConstrainCoefficients::kUnlimited;

PxVec3 ReadVector(const uint8_t* at)
{
    PxVec3 v;
    std::memcpy(&v, at, sizeof(v));
    return v;
}
void WriteVector(uint8_t* at, const Vector3f& v)
{
    std::memcpy(at, &v, sizeof(v));
}
bool Finite(const PxVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace
} // namespace ClothFrameDetail
using namespace ClothFrameDetail;

namespace Orvane
{
void Cloth::LateUpdate()
{
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    if (m_Cloth != nullptr)
    {
        Vector3f a = m_ExternalAcceleration;
        const float u1 = gClothRand.GetFloat(), u2 = gClothRand.GetFloat(), u3 = gClothRand.GetFloat();
        a.x += m_RandomAcceleration.x * (1.0f - 2.0f * u1);
        a.y += m_RandomAcceleration.y * (1.0f - 2.0f * u2);
        a.z += m_RandomAcceleration.z * (1.0f - 2.0f * u3);
        if (Transform* root = GetRootBone())
        {
            const Vector3f p = root->GetPosition();
            if (m_HasFixedParticles && time != nullptr)
            {
                const Vector3f v = (m_LastRootPosition - p) * time->GetInvDeltaTime();
                a += v * Magnitude(v) * m_WorldVelocityScale;
            }
            m_LastRootPosition = p;
        }
        // A huge root jump in one frame must not hand the kit an infinite drag.
        if (IsFinite(a))
            m_Cloth->setExternalAcceleration(PxVec3(a.x, a.y, a.z));
    }
    if (m_Fade != m_TargetFade)
    {
        if (m_FadeTime == 0.0f)
            m_Fade = m_TargetFade;
        else if (m_Fade > m_TargetFade)
            m_Fade = std::max(m_Fade - dt / m_FadeTime, m_TargetFade);
        else
            m_Fade = std::min(m_Fade + dt / m_FadeTime, m_TargetFade);
        if (!std::isfinite(m_Fade))
            m_Fade = m_TargetFade;
    }
    if (m_Cloth != nullptr && m_WakeAtNextLateUpdate && !m_PutToSleepBySuspension)
        m_Cloth->wakeUp();
    m_WakeAtNextLateUpdate = false;
}

void Cloth::SetUpSkinnedBuffers(void* positions, void* normals, void*, size_t stride)
{
    if (positions == nullptr || stride < (normals != nullptr ? 24u : 12u))
    {
        ErrorStringObject("Cloth: the skinned buffers are missing or their stride is too small", GetInstanceID());
        m_SkinnedPositions = m_SkinnedNormals = nullptr;
        m_SkinnedStride = 0;
        return;
    }
    SkinnedMeshRenderer* renderer = GetRenderer();
    Mesh* mesh = renderer != nullptr ? renderer->GetMesh() : nullptr;
    // A mesh that changed, or whose vertex count no longer fits the remap, builds the cloth
    // anew rather than reading past the stream.
    if (mesh == nullptr || mesh->GetInstanceID() != m_CachedMesh.GetInstanceID() ||
        m_MeshVertexCount != mesh->GetVertexCount())
        Create();
    Transform* root = GetRootBone();
    if (m_Cloth == nullptr || root == nullptr || mesh == nullptr || m_MeshVertexCount != mesh->GetVertexCount())
        return;
    const uint8_t* skinned = static_cast<const uint8_t*>(positions);
    const uint8_t* skinnedNormals = static_cast<const uint8_t*>(normals);
    const Vector3f rootPosition = root->GetPosition();
    const Quaternionf rootRotation = root->GetRotation();
    const PxTransform pose(PxVec3(rootPosition.x, rootPosition.y, rootPosition.z),
                           PxQuat(rootRotation.x, rootRotation.y, rootRotation.z, rootRotation.w));
    m_Cloth->setTargetPose(pose);

    // Skinned positions that are not finite are never handed on: such a vertex keeps its
    // particle's last place.
    if (m_ResetParticles || !IsWorldPlaying())
    {
        m_ResetParticles = false;
        if (PxClothParticleData* data = m_Cloth->lockParticleData(PxDataAccessFlag::eREADABLE))
        {
            std::vector<PxClothParticle> copy(data->particles, data->particles + m_ParticleCount);
            data->unlock();
            for (uint32_t i = 0; i < m_MeshVertexCount; ++i)
            {
                const PxVec3 p = ReadVector(skinned + size_t(i) * stride);
                if (Finite(p))
                    copy[m_Remap[i]].pos = p;
            }
            m_Cloth->setParticles(copy.data(), copy.data());
        }
        m_Cloth->setGlobalPose(pose);
        m_Cloth->clearInterpolation();
    }

    const Vector3f lossy = root->GetWorldScaleLossy();
    const float s = (lossy.x + lossy.y + lossy.z) / 3.0f;
    std::vector<PxClothParticleMotionConstraint> constraints(m_ParticleCount);
    {
        PxClothParticleData* data = m_Cloth->lockParticleData(PxDataAccessFlag::eREADABLE);
        for (uint32_t k = 0; data != nullptr && k < m_ParticleCount; ++k)
            constraints[k] = {data->particles[k].pos, kNoLimit};
        if (data != nullptr)
            data->unlock();
    }
    bool anyFinite = false;
    for (uint32_t i = 0; i < m_MeshVertexCount; ++i)
    {
        const uint16_t k = m_Remap[i];
        const PxVec3 p = ReadVector(skinned + size_t(i) * stride);
        if (!Finite(p))
            continue;
        float radius = m_Coefficients[k].maxDistance;
        if (radius < kNoLimit)
        {
            radius *= s;
            anyFinite = true;
        }
        constraints[k] = {p, std::isfinite(radius) ? radius : kNoLimit};
    }
    if (anyFinite)
        m_Cloth->setMotionConstraints(constraints.data());
    else if (m_Fade == 1.0f)
    {
        if (m_Cloth->getNbMotionConstraints() != 0)
            m_Cloth->setMotionConstraints(nullptr);
    }
    else
        m_Cloth->setMotionConstraints(constraints.data());

    bool anySeparation = false;
    if (skinnedNormals != nullptr && m_MeshVertexCount != 0)
    {
        const float e = Magnitude(mesh->GetLocalAABB().GetExtent());
        for (uint32_t i = 0; i < m_MeshVertexCount; ++i)
        {
            const uint16_t k = m_Remap[i];
            const PxVec3 p = ReadVector(skinned + size_t(i) * stride);
            const PxVec3 n = ReadVector(skinnedNormals + size_t(i) * stride);
            const float r = std::min(2.0f * m_Coefficients[k].maxDistance, e);
            const float d = m_Coefficients[k].collisionSphereDistance + r;
            const PxVec3 centre(p.x - n.x * d, p.y - n.y * d, p.z - n.z * d);
            if (!Finite(centre) || !std::isfinite(r))
            {
                constraints[k] = {p, 0.0f};
                continue;
            }
            constraints[k] = {centre, d < kNoLimit ? r * s : r};
            anySeparation |= d < kNoLimit;
        }
    }
    if (anySeparation)
        m_Cloth->setSeparationConstraints(constraints.data());
    else if (m_Cloth->getNbSeparationConstraints() != 0)
        m_Cloth->setSeparationConstraints(nullptr);

    m_SkinnedPositions = static_cast<uint8_t*>(positions);
    m_SkinnedNormals = static_cast<uint8_t*>(normals);
    m_SkinnedStride = stride;

    UpdateColliders();
    if (!m_Spheres.empty())
        SetKitSpheres();
}

namespace
{
// Four particles at a time: four loaded positions (x y z and a fourth lane never stored) packed
// into twelve floats with three stores, into the welded positions and, when the stream is a
// packed copy of them (one vertex per particle in order, positions only), into the stream too.
template <bool kPacked, class Load>
void StoreWelded(const Load& load, uint32_t particleCount, float* welded, uint8_t* stream, uint32_t from = 0)
{
    uint32_t k = from;
    for (; k + 4 <= particleCount; k += 4)
    {
        const simde__m128 q0 = load(k), q1 = load(k + 1), q2 = load(k + 2), q3 = load(k + 3);
        // x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3
        const simde__m128 t0 = simde_mm_shuffle_ps(q1, q0, SIMDE_MM_SHUFFLE(2, 2, 0, 0));
        const simde__m128 t2 = simde_mm_shuffle_ps(q2, q3, SIMDE_MM_SHUFFLE(0, 0, 2, 2));
        const simde__m128 a = simde_mm_shuffle_ps(q0, t0, SIMDE_MM_SHUFFLE(0, 2, 1, 0));
        const simde__m128 b = simde_mm_shuffle_ps(q1, q2, SIMDE_MM_SHUFFLE(1, 0, 2, 1));
        const simde__m128 c = simde_mm_shuffle_ps(t2, q3, SIMDE_MM_SHUFFLE(2, 1, 2, 0));
        float* to = welded + size_t(k) * 3;
        simde_mm_storeu_ps(to, a);
        simde_mm_storeu_ps(to + 4, b);
        simde_mm_storeu_ps(to + 8, c);
        if constexpr (kPacked)
        {
            uint8_t* out = stream + size_t(k) * 12;
            simde_mm_storeu_ps(reinterpret_cast<float*>(out), a);
            simde_mm_storeu_ps(reinterpret_cast<float*>(out + 16), b);
            simde_mm_storeu_ps(reinterpret_cast<float*>(out + 32), c);
        }
    }
    for (; k < particleCount; ++k)
    {
        float q[4];
        simde_mm_storeu_ps(q, load(k));
        std::memcpy(welded + size_t(k) * 3, q, 12);
        if constexpr (kPacked)
            std::memcpy(stream + size_t(k) * 12, q, 12);
    }
}

template <class Load>
void StoreWelded(const Load& load, uint32_t particleCount, float* welded, uint8_t* stream, bool packed,
                 uint32_t from = 0)
{
    if (packed)
        StoreWelded<true>(load, particleCount, welded, stream, from);
    else
        StoreWelded<false>(load, particleCount, welded, stream, from);
}

#if defined(ORVANE_CLOTH_WIDE_BLEND)
std::atomic<bool> g_WideBlendAllowed{true};

// The road needs only the 256-bit float operations; the processor answer asked is the one the
// engine has, which implies them.
bool WideBlend()
{
    return ProcessorFeatures::HasAvx2() && g_WideBlendAllowed.load(std::memory_order_relaxed);
}

// Two particles' c · (1 − fade) + p · fade from their two 16-byte records.
__attribute__((target("avx"))) inline __m256 BlendTwo(const float* target, const float* particle, __m256 keep,
                                                      __m256 take)
{
    return _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(target), keep), _mm256_mul_ps(_mm256_loadu_ps(particle), take));
}

// The packed blend eight particles a step in 256-bit registers: each load holds two particles'
// 16-byte records, each lane gets the four-lane form's products and sum (this target has no fused
// multiply-add, so each product is rounded before the sum), and the lanes are packed into the
// same twelve floats per four particles, stored 32 bytes at a time into the welded positions and
// the stream. Returns how many particles it wrote.
__attribute__((target("avx"))) uint32_t BlendPackedWide(const PxClothParticle* particles,
                                                         const PxClothParticleMotionConstraint* targets, float fade,
                                                         uint32_t particleCount, float* welded, uint8_t* stream)
{
    const __m256 keep = _mm256_set1_ps(1.0f - fade), take = _mm256_set1_ps(fade);
    size_t k = 0;
    for (; k + 8 <= particleCount; k += 8)
    {
        const __m256 l0 = BlendTwo(&targets[k].pos.x, &particles[k].pos.x, keep, take);
        const __m256 l1 = BlendTwo(&targets[k + 2].pos.x, &particles[k + 2].pos.x, keep, take);
        const __m256 l2 = BlendTwo(&targets[k + 4].pos.x, &particles[k + 4].pos.x, keep, take);
        const __m256 l3 = BlendTwo(&targets[k + 6].pos.x, &particles[k + 6].pos.x, keep, take);
        // Particle j of each four in lane pair j: q0 = p0 | p4, q1 = p1 | p5, ...
        const __m256 q0 = _mm256_permute2f128_ps(l0, l2, 0x20), q1 = _mm256_permute2f128_ps(l0, l2, 0x31);
        const __m256 q2 = _mm256_permute2f128_ps(l1, l3, 0x20), q3 = _mm256_permute2f128_ps(l1, l3, 0x31);
        // The four-lane packing in both halves: x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3.
        const __m256 t0 = _mm256_shuffle_ps(q1, q0, _MM_SHUFFLE(2, 2, 0, 0));
        const __m256 t2 = _mm256_shuffle_ps(q2, q3, _MM_SHUFFLE(0, 0, 2, 2));
        const __m256 a = _mm256_shuffle_ps(q0, t0, _MM_SHUFFLE(0, 2, 1, 0));
        const __m256 b = _mm256_shuffle_ps(q1, q2, _MM_SHUFFLE(1, 0, 2, 1));
        const __m256 c = _mm256_shuffle_ps(t2, q3, _MM_SHUFFLE(2, 1, 2, 0));
        // In memory order: a b of the first four, c of the first and a of the second, b c.
        const __m256 s0 = _mm256_permute2f128_ps(a, b, 0x20);
        const __m256 s1 = _mm256_permute2f128_ps(c, a, 0x30);
        const __m256 s2 = _mm256_permute2f128_ps(b, c, 0x31);
        float* to = welded + k * 3;
        _mm256_storeu_ps(to, s0);
        _mm256_storeu_ps(to + 8, s1);
        _mm256_storeu_ps(to + 16, s2);
        float* out = reinterpret_cast<float*>(stream + k * 12);
        _mm256_storeu_ps(out, s0);
        _mm256_storeu_ps(out + 8, s1);
        _mm256_storeu_ps(out + 16, s2);
    }
    return uint32_t(k);
}
#endif
} // namespace

bool AllowWideClothBlend(bool allowed)
{
#if defined(ORVANE_CLOTH_WIDE_BLEND)
    return g_WideBlendAllowed.exchange(allowed);
#else
    (void)allowed;
    return false;
#endif
}

void Cloth::BlendReadBack(const PxClothParticle* particles, const PxClothParticleMotionConstraint* targets,
                          uint8_t* positions, size_t stride)
{
    static_assert(sizeof(Vector3f) == 3 * sizeof(float), "four welded positions are twelve floats");
    static_assert(sizeof(PxClothParticle) == 16 && sizeof(PxClothParticleMotionConstraint) == 16,
                  "a position is loaded with its record's fourth float");
    // Every array through a local pointer: the stores into the stream and the welded positions
    // would otherwise make the compiler read each member again for every vertex.
    const uint16_t* remap = m_Remap.data();
    float* welded = &m_Vertices.data()->x;
    const uint32_t count = m_MeshVertexCount;
    const uint32_t particleCount = m_ParticleCount;
    // A mesh without seams into a positions-only stream: the stream is the welded positions
    // themselves, written in the same pass.
    const bool packed = m_RemapIsIdentity && stride == sizeof(Vector3f);
    if (targets != nullptr)
    {
        // Four lanes of c · (1 − fade) + p · fade, the scalar blend's products and sum in its
        // order; the fourth lane (radius and inverse weight) is never stored.
        const simde__m128 keep = simde_mm_set1_ps(1.0f - m_Fade), take = simde_mm_set1_ps(m_Fade);
        const auto blend = [&](uint32_t k)
        {
            return simde_mm_add_ps(simde_mm_mul_ps(simde_mm_loadu_ps(&targets[k].pos.x), keep),
                                   simde_mm_mul_ps(simde_mm_loadu_ps(&particles[k].pos.x), take));
        };
        uint32_t from = 0;
#if defined(ORVANE_CLOTH_WIDE_BLEND)
        if (packed && WideBlend())
            from = BlendPackedWide(particles, targets, m_Fade, particleCount, welded, positions);
#endif
        StoreWelded(blend, particleCount, welded, positions, packed, from);
    }
    else
    {
        const auto position = [&](uint32_t k) { return simde_mm_loadu_ps(&particles[k].pos.x); };
        StoreWelded(position, particleCount, welded, positions, packed);
    }
    // Otherwise every particle is the weld of at least one mesh vertex, so the welded positions
    // were made once each, and the stream takes them through the remap.
    if (!packed)
        for (uint32_t i = 0; i < count; ++i)
            std::memcpy(positions + size_t(i) * stride, welded + size_t(remap[i]) * 3, sizeof(Vector3f));
}

void Cloth::ReadBackSkinnedBuffers()
{
    if (m_SkinnedPositions == nullptr || m_Cloth == nullptr || !GetEnabled())
        return;
    PxClothParticleData* data = m_Cloth->lockParticleData(PxDataAccessFlag::eREADABLE);
    if (data == nullptr)
        return;
    // The blend's constraints in a buffer kept between frames: the read-back allocates nothing.
    // Its size is kept too: a resize from empty would fill it with zeros before each fetch.
    std::vector<PxClothParticleMotionConstraint>& motion = m_ReadBackMotion;
    const bool blending = m_Fade != 1.0f && m_Cloth->getNbMotionConstraints() == m_ParticleCount;
    if (blending)
    {
        motion.resize(m_ParticleCount);
        m_Cloth->getMotionConstraints(motion.data());
    }
    BlendReadBack(data->particles, blending ? motion.data() : nullptr, m_SkinnedPositions, m_SkinnedStride);
    if (m_SkinnedNormals != nullptr)
    {
        UpdateNormals();
        for (uint32_t i = 0; i < m_MeshVertexCount; ++i)
            WriteVector(m_SkinnedNormals + size_t(i) * m_SkinnedStride, m_Normals[m_Remap[i]]);
    }
    data->unlock();
    CopyBoundsFromCloth();
    // The stream is the renderer's and may be gone by the next frame: a frame whose hand-over
    // did not happen writes nothing.
    m_SkinnedPositions = m_SkinnedNormals = nullptr;
    m_SkinnedStride = 0;
}
} // namespace Orvane
