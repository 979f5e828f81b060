#pragma once
// Where a new particle starts and in which direction it leaves: analytic shapes or a mesh.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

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

class SharedMeshData;
class Object;
struct SkinMeshInfo;

// One triangle of the mesh a mesh shape samples: the colour of its submesh's material (or
// opaque white), its area and its corners.
struct MeshTriangleData
{
    ColorRGBA32 color;
    float area;
    uint16_t indices[3];
    uint16_t padding;
};
static_assert(sizeof(MeshTriangleData) == 16, "mesh triangle record layout");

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
    // The cone's base without a random direction takes two draws a particle from this module's
    // generator and nothing else: a caller may take them ahead into `draws` (from GetRandom(),
    // particle by particle) and have [fromIndex, toIndex) placed from them as Start would.
    bool PlacesFromTwoDraws() const { return m_Type == kShapeCone && !m_RandomDirection; }
    void StartConeBaseFromDraws(const ParticleSystemState& state, ParticleSystemParticles& ps, const Matrix4x4f& matrix,
                                size_t fromIndex, size_t toIndex, bool computeAxis, const float (*draws)[2]);
    // The region the particles can reach, for procedural bounds.
    void CalculateProceduralBounds(MinMaxAABB& bounds, const Vector3f& emitterScale, Vector2f speedRange) const;

    void CheckConsistency();
    void ResetSeed(const ParticleSystemReadOnlyState& roState);

    // ---- the mesh of a mesh shape (main thread, while no job of the system runs) ----
    ShapeModule(const ShapeModule&) = default;
    ShapeModule& operator=(const ShapeModule& other);
    ~ShapeModule();
    // The object the mesh's change and deletion messages reach (the particle system).
    void SetMeshUser(Object* owner) { m_Cache.node.SetData(owner); }
    // Finds the mesh to sample, joins its users and builds the triangle table.
    void UpdateCachedMesh();
    // Rebuilds the triangle table from the cached mesh; unusable data drops the cache.
    void DidModifyMeshData();
    void DidDeleteMesh();
    // Holds the mesh's shared vertex data for the frame's job, and lets it go afterwards. A
    // skinned renderer's shape also holds its bone matrices of this frame, taking vertices into
    // the space `worldToLocal` leads to.
    void AcquireMeshData(const Matrix4x4f& worldToLocal);
    void ReleaseMeshData();
    bool HoldsMeshData() const { return m_Cache.data != nullptr; }
    void MainThreadCleanup();
    const Mesh* GetCachedMesh() const { return m_Cache.mesh; }
    const dynamic_array<MeshTriangleData>& GetTriangles() const { return m_Cache.triangles; }
    float GetMeshArea() const { return m_Cache.area; }
    const AABB& GetCachedBounds() const { return m_Cache.bounds; }
    // The skinning held for the frame (skinned renderers only), or null.
    const SkinMeshInfo* GetSkin() const { return m_Cache.skin; }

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
    Rand& GetRandom() { return m_Random; }

private:
    void StartMesh(const ParticleSystemState& state, ParticleSystemParticles& ps, const Matrix4x4f& matrix,
                   size_t fromIndex, bool computeAxis);
    void DropCachedMesh();

    // What is sampled is runtime state: a copy of the module starts without it and must find
    // its mesh again.
    struct MeshCache
    {
        MeshCache() = default;
        MeshCache(const MeshCache&) {}
        MeshCache& operator=(const MeshCache&) { return *this; }
        Mesh* mesh = nullptr;
        AABB bounds;
        float area = 0.0f;
        const SharedMeshData* data = nullptr;
        // Bone matrices of the frame and the influences they apply to, from the held data.
        SkinMeshInfo* skin = nullptr;
        const void* influences = nullptr;
        dynamic_array<MeshTriangleData> triangles;
        ListNode<Object> node;
        int warnedMeshID = 0;
    };

    Rand m_Random;
    MeshCache m_Cache;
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
