/*
 * Fills newly emitted particles with start states taken from the first submesh of a mesh.
 * SetupParticles prepares the matrices and mesh data once per batch, then picks a point for each
 * particle: the next vertex, a random triangle point or a random vertex, with the emitter's origin
 * as the fallback. The paths that place a particle draw its energy first and end in PlaceParticle,
 * which turns the point and normal into position and velocity. They share one file-wide generator,
 * reseeded after a scene load, so adding or moving a draw changes all later particles. The vertex
 * cursor m_NextVertexIndex carries over from one batch to the next.
 */
#include "Runtime/ParticlesLegacy/MeshParticleEmitter.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/ParticlesLegacy/EllipsoidParticleEmitter.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/Rand.h"

#include <cmath>

ORVANE_IMPLEMENT_OBJECT(MeshParticleEmitter, false)

void RegisterClass_MeshParticleEmitter()
{
    RegisterInitializeClassCallback(MeshParticleEmitter::kClassID, &MeshParticleEmitter::RegisterClass,
                                    &MeshParticleEmitter::InitializeClass, nullptr, &MeshParticleEmitter::CleanupClass);
}

namespace
{
constexpr uint32_t kMeshSeed = 4;
// Separate from the ellipsoid emitter's generator, so the draws of one kind of emitter do not
// shift the sequence of the other.
Rand gMeshEmitterRand(kMeshSeed);

void ResetMeshRand()
{
    gMeshEmitterRand.SetSeed(kMeshSeed);
}

// Here i is the triangle's last corner and must be at least 2. Indices 4, 5, 5 make a triangle
// without area. Only index values are compared, so distinct vertices at the same place still count
// as usable.
bool LegacyStripDegenerate(const uint16_t* indices, uint32_t i)
{
    return indices[i - 2] == indices[i - 1] || indices[i - 1] == indices[i] || indices[i - 2] == indices[i];
}
} // namespace

MeshParticleEmitter::MeshParticleEmitter(MemLabelIdentifier label, ObjectCreationMode mode)
    : ParticleEmitter(label, mode)
{
}

// The mesh reference and the vertex cursor keep their values.
void MeshParticleEmitter::Reset()
{
    Super::Reset();
    m_InterpolateTriangles = false;
    m_Systematic = false;
    m_MinNormalVelocity = 0.0f;
    m_MaxNormalVelocity = 0.0f;
}

void MeshParticleEmitter::InitializeClass()
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    // Registers once even if the class is initialised again; CleanupClass takes the callback out.
    if (!callbacks.afterSceneWasLoadedMessage.IsRegistered(&ResetMeshRand))
        callbacks.afterSceneWasLoadedMessage.Register(&ResetMeshRand);
}

void MeshParticleEmitter::CleanupClass()
{
    GlobalCallbacks::Get().afterSceneWasLoadedMessage.Unregister(&ResetMeshRand);
}

Rand& MeshParticleEmitter::GetMeshRand()
{
    return gMeshEmitterRand;
}

template<class TransferFunction>
void MeshParticleEmitter::Transfer(TransferFunction& transfer)
{
    // A remap pass is concerned with object references, so it gets m_Mesh alone and returns before
    // the base class and the plain values are visited.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Mesh, "m_Mesh");
        return;
    }
    Super::Transfer(transfer);
    transfer.Transfer(m_InterpolateTriangles, "m_InterpolateTriangles");
    transfer.Transfer(m_Systematic, "m_Systematic");
    // The two bools leave the stream off a float boundary, so it is aligned before the velocities.
    transfer.Align();
    transfer.Transfer(m_MinNormalVelocity, "m_MinNormalVelocity");
    transfer.Transfer(m_MaxNormalVelocity, "m_MaxNormalVelocity");
    transfer.Transfer(m_Mesh, "m_Mesh");
    if constexpr (TransferFunction::IsReading())
    {
        // Stored values that are not finite take their defaults.
        if (!std::isfinite(m_MinNormalVelocity))
            m_MinNormalVelocity = 0.0f;
        if (!std::isfinite(m_MaxNormalVelocity))
            m_MaxNormalVelocity = 0.0f;
    }
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(MeshParticleEmitter)

// ---- placement ---------------------------------------------------------------------

void MeshParticleEmitter::PlaceParticle(Particle& p, const SpawnFrame& frame, const Vector3f& point,
                                        const Vector3f& normal)
{
    using LegacyEmitterRandom::Between;
    Rand& rand = gMeshEmitterRand;
    const ParticleEmitterSettings& s = m_Settings;
    const Vector3f P = frame.scale->MultiplyPoint3(point);
    // The normal matrix already contains the emitter rotation, so n is not rotated again below,
    // unlike P. Being an inverse transpose, it keeps normals perpendicular under uneven scale:
    // scale (2, 1, 1) turns (1, 1, 0) into the direction (0.5, 1, 0).
    Vector3f n = frame.normalMatrix->MultiplyVector3(normal);
    const float n2 = SqrMagnitude(n);
    // The matrix and the interpolation change the length, so n is made unit length for the speed
    // below to be in units per second. A zero normal stays zero instead of dividing by zero.
    n = n2 != 0.0f ? n * (1.0f / std::sqrt(n2)) : Vector3f::zero;

    p.position = m_PreviousEmitterPosition + frame.velocityOffset * Between(rand, 0.0f, frame.deltaTime);
    p.position += (m_EmitterPosition - m_PreviousEmitterPosition) * rand.GetFloat();
    p.position += frame.rotation->MultiplyVector3(P);
    // The speed is drawn even when n is zero, so a mesh without normals uses up as many random
    // numbers as one with them.
    p.velocity = frame.velocityOffset + n * Between(rand, m_MinNormalVelocity, m_MaxNormalVelocity);
    p.velocity += frame.rotation->MultiplyVector3(Scale(LegacyEmitterRandom::PointInUnitSphere(rand), s.rndVelocity));
    p.rotation = s.rndRotation ? Between(rand, 0.0f, 2.0f * kPI) : 0.0f;
    p.angularVelocity =
        (s.angularVelocity + Between(rand, -s.rndAngularVelocity, s.rndAngularVelocity)) / 360.0f * 2.0f * kPI;
    p.color = ColorRGBA32(255, 255, 255, 255);
    p.size = Between(rand, s.minSize, s.maxSize);
}

void MeshParticleEmitter::Barycentric(Particle& p, const SpawnFrame& frame, StrideIterator<Vector3f> positions,
                                      StrideIterator<Vector3f> normals, uint32_t i0, uint32_t i1, uint32_t i2)
{
    float u = gMeshEmitterRand.GetFloat();
    float v = gMeshEmitterRand.GetFloat();
    // Two free draws cover a parallelogram; folding the far half back keeps the point inside the
    // triangle with even density. For example, u = 0.7 and v = 0.6 become 0.3 and 0.4, leaving w =
    // 0.3.
    if (u + v > 1.0f)
    {
        u = 1.0f - u;
        v = 1.0f - v;
    }
    const float w = 1.0f - u - v;
    const Vector3f point = positions[i0] * u + positions[i1] * v + positions[i2] * w;
    // The blended normal is generally shorter than 1; PlaceParticle normalises it.
    const Vector3f normal = normals.IsNull() ? Vector3f::zero : normals[i0] * u + normals[i1] * v + normals[i2] * w;
    PlaceParticle(p, frame, point, normal);
}

void MeshParticleEmitter::SetupParticleTri(Particle& p, const SpawnFrame& frame, StrideIterator<Vector3f> positions,
                                           StrideIterator<Vector3f> normals, const uint16_t* indices,
                                           uint32_t triangleCount)
{
    InitParticleEnergy(gMeshEmitterRand, p, frame.deltaTime);
    // Needs triangleCount above 0, which the caller checks. Triangles are picked by index without
    // regard to area, so small ones receive as many particles as large ones.
    const uint32_t t = gMeshEmitterRand.Get() % triangleCount;
    Barycentric(p, frame, positions, normals, indices[t * 3], indices[t * 3 + 1], indices[t * 3 + 2]);
}

void MeshParticleEmitter::SetupParticleStrip(Particle& p, const SpawnFrame& frame, StrideIterator<Vector3f> positions,
                                             StrideIterator<Vector3f> normals, const uint16_t* indices,
                                             uint32_t indexCount)
{
    InitParticleEnergy(gMeshEmitterRand, p, frame.deltaTime);
    // Picks the last corner of a strip triangle, from 2 to indexCount - 1: six indices give 2 to
    // 5. It needs at least three indices, or the modulo would divide by zero.
    auto draw = [&] { return 2u + gMeshEmitterRand.Get() % (indexCount - 2u); };
    uint32_t i = draw();
    // Each round makes a new pick and, if that is degenerate too, walks forward to the next usable
    // triangle. In the strip 0, 1, 1, 2, 3, a first pick of 2 and a second of 3 are both
    // degenerate, and the walk stops at 4 with triangle 1, 2, 3.
    for (int round = 0; LegacyStripDegenerate(indices, i); ++round)
    {
        if (round >= kMaxStripRounds)
        {
            // The caller made sure the strip has a usable triangle.
            i = 2;
            // This scan has no end check: it stops only because SetupParticles sends no strip here
            // whose triangles are all degenerate.
            while (LegacyStripDegenerate(indices, i))
                ++i;
            break;
        }
        i = draw();
        if (!LegacyStripDegenerate(indices, i))
            break;
        while (i < indexCount && LegacyStripDegenerate(indices, i))
            ++i;
        if (i < indexCount)
            break;
        i = draw(); // the end of the strip: start again with a new pick
    }
    // Every second triangle of a strip has reversed winding, which does not matter here because
    // the normal is blended from the vertices and not computed from the corner order.
    Barycentric(p, frame, positions, normals, indices[i - 2], indices[i - 1], indices[i]);
}

void MeshParticleEmitter::SetupParticles(ParticleArray& particles, const Vector3f& velocityOffset,
                                         const Matrix3x3f& emitterRotation, int firstIndex)
{
    Matrix4x4f scale;
    GetGameObject().QueryComponentTransform()->CalculateTransformMatrixScaleDelta(scale);
    Matrix3x3f normalMatrix = emitterRotation * Matrix3x3f(scale);
    // Must follow the product with the rotation, since PlaceParticle expects one matrix that takes
    // mesh normals straight to the rotated frame.
    normalMatrix.InvertTranspose();
    const TimeManager* time = GetTimeManagerPtr();
    // The frame points at locals of this call, so it must not be kept after SetupParticles
    // returns.
    const SpawnFrame frame{&scale, &emitterRotation, &normalMatrix, velocityOffset,
                           time != nullptr ? time->GetDeltaTime() : 0.0f};
    const size_t first = static_cast<size_t>(firstIndex);

    const Mesh* mesh = m_Mesh;
    const uint16_t* indices = nullptr;
    uint32_t indexCount = 0;
    StrideIterator<Vector3f> positions, normals;
    uint32_t vertexCount = 0;
    GfxPrimitiveType topology = kPrimitiveTriangles;
    if (mesh != nullptr && mesh->GetSubMeshCount() > 0 && mesh->GetSubMesh(0).indexCount != 0)
    {
        positions = mesh->GetChannelBegin<Vector3f>(kShaderChannelVertex, kChannelFormatFloat, 3);
        normals = mesh->GetChannelBegin<Vector3f>(kShaderChannelNormal, kChannelFormatFloat, 3);
        indices = mesh->GetSubMeshBuffer16(0);
        indexCount = mesh->GetSubMesh(0).indexCount;
        vertexCount = mesh->GetVertexCount();
        topology = mesh->GetSubMesh(0).topology;
    }
    // A strip with no usable triangle has no point to spawn at: it spawns as a missing mesh.
    const bool stripUnusable = topology == kPrimitiveTriangleStrip && indices != nullptr &&
                               (indexCount < 3 || CountTrianglesInStrip(indices, indexCount) == 0);
    // An unusable strip matters only when triangles are sampled; both vertex modes can still use
    // the mesh's vertices. Systematic mode takes precedence when both flags are set.
    const bool usable = !positions.IsNull() && indices != nullptr && vertexCount > 0 &&
                        !(m_InterpolateTriangles && !m_Systematic && stripUnusable);
    if (!usable)
    {
        // The emitter's own origin under the scale, shared by every particle.
        for (size_t i = first; i < particles.size(); ++i)
        {
            InitParticleEnergy(gMeshEmitterRand, particles[i], frame.deltaTime);
            PlaceParticle(particles[i], frame, Vector3f::zero, Vector3f::zero);
            m_Info.bounds.Encapsulate(particles[i].position);
        }
        return;
    }
    // Meshes without a normal channel give a zero normal, so their particles get no speed along
    // the surface normal.
    auto normalAt = [&](uint32_t v) { return normals.IsNull() ? Vector3f::zero : normals[v]; };
    for (size_t i = first; i < particles.size(); ++i)
    {
        Particle& p = particles[i];
        if (m_Systematic)
        {
            // The cursor outlives the batch, and the mesh may have fewer vertices than last time,
            // so it is checked before it is used as an index.
            if (m_NextVertexIndex >= static_cast<int>(vertexCount) || m_NextVertexIndex < 0)
                m_NextVertexIndex = 0;
            const uint32_t v = static_cast<uint32_t>(m_NextVertexIndex);
            InitParticleEnergy(gMeshEmitterRand, p, frame.deltaTime);
            PlaceParticle(p, frame, positions[v], normalAt(v));
            // Wraps after the last vertex: with 4 vertices the cursor runs 0, 1, 2, 3, 0.
            if (++m_NextVertexIndex >= static_cast<int>(vertexCount))
                m_NextVertexIndex = 0;
        }
        else if (m_InterpolateTriangles)
        {
            if (topology == kPrimitiveTriangles)
            {
                // With fewer than three indices the triangle count would be 0, and
                // SetupParticleTri takes a modulo by it.
                if (indexCount < 3)
                    continue;
                SetupParticleTri(p, frame, positions, normals, indices, indexCount / 3);
            }
            else if (topology == kPrimitiveTriangleStrip)
                SetupParticleStrip(p, frame, positions, normals, indices, indexCount);
            else
                continue; // other topologies leave default particles
        }
        else
        {
            // The pick covers all vertices of the mesh, including those the first submesh does not
            // use. It is drawn before the energy, whereas triangle sampling draws the energy
            // first; swapping the two would change the random sequence.
            const uint32_t v = gMeshEmitterRand.Get() % vertexCount;
            InitParticleEnergy(gMeshEmitterRand, p, frame.deltaTime);
            PlaceParticle(p, frame, positions[v], normalAt(v));
        }
        // Reached only for particles that were placed; the continue branches above skip it, so
        // unplaced ones do not stretch the bounds.
        m_Info.bounds.Encapsulate(p.position);
    }
}
