#pragma once
// MeshParticleEmitter: spawns legacy particles on a mesh, at its vertices (random or in order)
// or at random points of its triangles, with a start speed along the surface normal.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/ParticlesLegacy/ParticleEmitter.h"

class Mesh;
class Matrix4x4f;

class MeshParticleEmitter : public ParticleEmitter
{
    ORVANE_DECLARE_OBJECT(MeshParticleEmitter, ParticleEmitter, 87, "MeshParticleEmitter")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    // Rounds of a strip's degenerate-triangle search before the first usable triangle is taken.
    static constexpr int kMaxStripRounds = 64;

    MeshParticleEmitter(MemLabelIdentifier label, ObjectCreationMode mode);

    void Reset() override;
    static void InitializeClass();
    static void CleanupClass();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static Rand& GetMeshRand();
    int GetNextVertexIndex() const { return m_NextVertexIndex; }

    bool m_InterpolateTriangles = false;
    bool m_Systematic = false;
    float m_MinNormalVelocity = 0.0f;
    float m_MaxNormalVelocity = 0.0f;
    PPtr<Mesh> m_Mesh;

    // What one particle's placement reads, fixed for the whole emission.
    struct SpawnFrame
    {
        const Matrix4x4f* scale;        // M: the transform's scale, as a point transform
        const Matrix3x3f* rotation;     // R
        const Matrix3x3f* normalMatrix; // N: inverse transpose of R times M's 3x3 part
        Vector3f velocityOffset;
        float deltaTime;
    };

protected:
    void SetupParticles(ParticleArray& particles, const Vector3f& velocityOffset, const Matrix3x3f& emitterRotation,
                        int firstIndex) override;

private:
    // The common step after the energy draw: a mesh-space point and (maybe zero) normal.
    void PlaceParticle(Particle& p, const SpawnFrame& frame, const Vector3f& point, const Vector3f& normal);
    void SetupParticleTri(Particle& p, const SpawnFrame& frame, StrideIterator<Vector3f> positions,
                          StrideIterator<Vector3f> normals, const uint16_t* indices, uint32_t triangleCount);
    void SetupParticleStrip(Particle& p, const SpawnFrame& frame, StrideIterator<Vector3f> positions,
                            StrideIterator<Vector3f> normals, const uint16_t* indices, uint32_t indexCount);
    void Barycentric(Particle& p, const SpawnFrame& frame, StrideIterator<Vector3f> positions,
                     StrideIterator<Vector3f> normals, uint32_t i0, uint32_t i1, uint32_t i2);

    int m_NextVertexIndex = 0;
};

void RegisterClass_MeshParticleEmitter();
