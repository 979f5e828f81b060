#pragma once
// Where a new particle starts and in which direction it leaves: analytic shapes or a mesh.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Serialize/SerializeUtility.h"

class Mesh;
class MeshRenderer;
class SkinnedMeshRenderer;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

enum ParticleSystemShapeType
{
    kShapeSphere = 0,
    kShapeSphereSurface = 1,
    kShapeHemisphere = 2,
    kShapeHemisphereSurface = 3,
    kShapeCone = 4,
    kShapeCuboid = 5,
    kShapeMesh = 6,
    kShapeConeRim = 7,
    kShapeConeVolume = 8,
    kShapeConeSurface = 9,
    kShapeDisc = 10,
    kShapeDiscRim = 11,
    kShapeLine = 12,
    kShapeMeshRenderer = 13,
    kShapeSkinnedMeshRenderer = 14,
    kShapeTypeCount
};

class ShapeModule : public ParticleSystemModule
{
public:
    // Transfer instantiates the references' type names: its callers include the mesh and
    // renderer classes.
    DECLARE_SERIALIZE(ShapeModule)
    ShapeModule();

    // Places every particle from `fromIndex` to the buffer's end, after the initial module wrote
    // the emitter origin and a direction; the speed already in `velocity` is kept.
    void Start(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
               ParticleSystemParticles& ps, const Matrix4x4f& matrix, size_t fromIndex, float t, bool computeAxis);
    // The region the particles can reach, for procedural bounds.
    void CalculateProceduralBounds(MinMaxAABB& bounds, const Vector3f& emitterScale, Vector2f speedRange) const;

    void CheckConsistency();
    void ResetSeed(const ParticleSystemReadOnlyState& roState);

    int m_Type;
    float m_Radius;
    float m_Angle;
    float m_Length;
    float m_BoxX, m_BoxY, m_BoxZ;
    float m_Arc;
    int m_PlacementMode;
    PPtr<Mesh> m_Mesh;
    PPtr<MeshRenderer> m_MeshRenderer;
    PPtr<SkinnedMeshRenderer> m_SkinnedMeshRenderer;
    int m_MeshMaterialIndex;
    float m_MeshNormalOffset;
    bool m_RandomDirection;
    bool m_UseMeshMaterialIndex;
    bool m_UseMeshColors;

    const Rand& GetRandom() const { return m_Random; }

private:
    Rand m_Random;
};

// Writes one placed particle: the local position scaled by the emitter scale and turned by
// the matrix, the direction normalised and given the particle's speed, and the spin axis.
void EmitterStoreData(const Matrix4x4f& matrix, const Vector3f& emitterScale, ParticleSystemParticles& ps, size_t index,
                      Vector3f& position, Vector3f& direction, Rand& random, bool randomDirection, bool computeAxis);

template<class TransferFunction>
void ShapeModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Type, "type");
    transfer.Transfer(m_Radius, "radius");
    transfer.Transfer(m_Angle, "angle");
    transfer.Transfer(m_Length, "length");
    transfer.Transfer(m_BoxX, "boxX");
    transfer.Transfer(m_BoxY, "boxY");
    transfer.Transfer(m_BoxZ, "boxZ");
    transfer.Transfer(m_Arc, "arc");
    transfer.Transfer(m_PlacementMode, "placementMode");
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_MeshRenderer, "m_MeshRenderer");
    transfer.Transfer(m_SkinnedMeshRenderer, "m_SkinnedMeshRenderer");
    transfer.Transfer(m_MeshMaterialIndex, "m_MeshMaterialIndex");
    transfer.Transfer(m_MeshNormalOffset, "m_MeshNormalOffset");
    transfer.Transfer(m_UseMeshMaterialIndex, "m_UseMeshMaterialIndex");
    transfer.Transfer(m_UseMeshColors, "m_UseMeshColors");
    transfer.Transfer(m_RandomDirection, "randomDirection");
    transfer.Align();
    // The old cone always emitted in random directions.
    if (transfer.IsOldVersion(1) && m_Type == kShapeCone)
        m_RandomDirection = true;
}
