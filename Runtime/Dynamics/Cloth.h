#pragma once
// The cloth component: simulates the mesh of the skinned mesh renderer on its game object as a
// kit cloth in the clothing scene. Each particle is pulled towards its skinned position within
// its coefficient's distance and kept out of a sphere behind the skinned surface; the cloth
// collides with the sphere and capsule colliders it lists. Set-up, settings and colliders are
// in Cloth.cpp; the per-frame exchange with the renderer in ClothFrameExchange.cpp.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/Rand.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <utility>
#include <array>
#include <vector>

namespace physx
{
class PxCloth;
class PxScene;
struct PxClothParticle;
struct PxClothParticleMotionConstraint;
} // namespace physx
class CapsuleCollider;
class Mesh;
class SkinnedMeshRenderer;
class SphereCollider;
class Transform;

// One particle's constraints: how far it may move from its skinned position (0 or less fixes
// it there) and how far it may go behind its skinned surface.
struct ClothConstrainCoefficients
{
    static constexpr float kUnlimited = 3.4028235e38f;
    float maxDistance = kUnlimited;
    float collisionSphereDistance = kUnlimited;
    bool operator==(const ClothConstrainCoefficients&) const = default;
    DECLARE_SERIALIZE_NO_PPTR(ClothConstrainCoefficients)
};

// The process-wide generator of the random acceleration: the engine's xorshift-128 from seed 1,
// main thread only.
extern Rand gClothRand;
// Back to the seed (tests).
void ResetClothRandom();

namespace Orvane
{
class Cloth : public Behaviour
{
    ORVANE_DECLARE_OBJECT(Cloth, Behaviour, 183, "Cloth")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    using SpherePair = std::pair<PPtr<SphereCollider>, PPtr<SphereCollider>>;
    // After scripts of the default order 0.
    static constexpr int kExecutionOrder = -1;

    Cloth(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Cloth() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;
    void LateUpdate() override;
    void SetEnabled(bool enabled) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // ---- Settings: stored, range-checked, then applied to the kit cloth ----
    float GetBendingStiffness() const { return m_BendingStiffness; }
    void SetBendingStiffness(float value);
    float GetStretchingStiffness() const { return m_StretchingStiffness; }
    void SetStretchingStiffness(float value);
    bool GetUseTethers() const { return m_UseTethers; }
    void SetUseTethers(bool value);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetUseGravity(bool value);
    float GetDamping() const { return m_Damping; }
    void SetDamping(float value);
    float GetWorldAccelerationScale() const { return m_WorldAccelerationScale; }
    void SetWorldAccelerationScale(float value);
    float GetFriction() const { return m_Friction; }
    void SetFriction(float value);
    float GetCollisionMassScale() const { return m_CollisionMassScale; }
    void SetCollisionMassScale(float value);
    bool GetUseContinuousCollision() const { return m_UseContinuousCollision; }
    void SetUseContinuousCollision(bool value);
    bool GetUseVirtualParticles() const { return m_UseVirtualParticles; }
    void SetUseVirtualParticles(bool value);
    unsigned GetSolverFrequency() const { return m_SolverFrequency; }
    void SetSolverFrequency(unsigned value);
    float GetSleepThreshold() const { return m_SleepThreshold; }
    void SetSleepThreshold(float value);
    const Vector3f& GetExternalAcceleration() const { return m_ExternalAcceleration; }
    void SetExternalAcceleration(const Vector3f& value);
    const Vector3f& GetRandomAcceleration() const { return m_RandomAcceleration; }
    void SetRandomAcceleration(const Vector3f& value);
    float GetWorldVelocityScale() const { return m_WorldVelocityScale; }
    void SetWorldVelocityScale(float value);
    bool GetSelfCollision() const { return false; }
    void SetSelfCollision(bool) {}

    const std::vector<ClothConstrainCoefficients>& GetCoefficients() const { return m_Coefficients; }
    // Copies as many records as the cloth has; used from the next frame.
    void SetCoefficients(const ClothConstrainCoefficients* coefficients);
    // The script form: exactly one record per coefficient, else an error and no change.
    bool SetCoefficientsChecked(const std::vector<ClothConstrainCoefficients>& coefficients);
    const std::vector<PPtr<CapsuleCollider>>& GetCapsuleColliders() const { return m_CapsuleColliders; }
    const std::vector<SpherePair>& GetSphereColliders() const { return m_SphereColliders; }
    // Null lists are refused with the script's message; otherwise replaced and set up again.
    bool SetCapsuleColliders(const std::vector<PPtr<CapsuleCollider>>* colliders);
    bool SetSphereColliders(const std::vector<SpherePair>* colliders);
    // The welded particle positions and normals as the last read-back left them.
    const dynamic_array<Vector3f>& GetVertices() const { return m_Vertices; }
    const std::vector<Vector3f>& GetNormals() const { return m_Normals; }

    // ---- Life ----
    void Create();
    void Cleanup();
    void ApplyConfiguration();
    void SetupColliders();
    void UpdateColliders();
    void UpdateNormals();
    // Each normal made unit length, or zero when shorter than 0.00001.
    static void NormalizeNormals(std::vector<Vector3f>& normals);
    void SetSuspended(bool suspend);
    void SetEnabledFading(bool enabled, float time);
    void ClearTransformMotion();

    // ---- The frame exchange ----
    void SetUpSkinnedBuffers(void* positions, void* normals, void* tangents, size_t stride);
    void ReadBackSkinnedBuffers();
    // The read-back's blend and writes: each particle's position (blended towards its motion
    // constraint's by the fade when targets are given) stored as its welded position and written
    // to the stream at i · stride for every mesh vertex i welded to it. The particles and targets
    // are the kit's, one per particle.
    void BlendReadBack(const physx::PxClothParticle* particles,
                       const physx::PxClothParticleMotionConstraint* targets, uint8_t* positions, size_t stride);

    physx::PxCloth* GetKitCloth() const { return m_Cloth; }
    const AABB& GetWorldBounds() const { return m_Bounds; }
    float GetFade() const { return m_Fade; }
    float GetTargetFade() const { return m_TargetFade; }
    float GetFadeTime() const { return m_FadeTime; }
    bool GetResetParticles() const { return m_ResetParticles; }
    int GetSuspendCount() const { return m_SuspendCount; }
    const std::vector<Vector4f>& GetCollisionSpheres() const { return m_Spheres; }
    const std::vector<uint16_t>& GetRemap() const { return m_Remap; }
    const std::vector<uint16_t>& GetTriangles() const { return m_Triangles; }
    static constexpr uint32_t kMaxParticles = 65535;

private:
    SkinnedMeshRenderer* GetRenderer() const;
    Transform* GetRootBone() const;
    void CopyBoundsFromCloth();
    void BuildNormalAdjacency();
    void ReleaseKitCloth();
    void SetKitSpheres();

    float m_StretchingStiffness;
    float m_BendingStiffness;
    bool m_UseTethers;
    bool m_UseGravity;
    float m_Damping;
    Vector3f m_ExternalAcceleration;
    Vector3f m_RandomAcceleration;
    float m_WorldVelocityScale;
    float m_WorldAccelerationScale;
    float m_Friction;
    float m_CollisionMassScale;
    bool m_UseContinuousCollision;
    bool m_UseVirtualParticles;
    unsigned m_SolverFrequency;
    float m_SleepThreshold;
    std::vector<ClothConstrainCoefficients> m_Coefficients;
    std::vector<PPtr<CapsuleCollider>> m_CapsuleColliders;
    std::vector<SpherePair> m_SphereColliders;

    physx::PxCloth* m_Cloth = nullptr;
    physx::PxScene* m_Scene = nullptr;
    PPtr<Mesh> m_CachedMesh;
    uint32_t m_ParticleCount = 0;
    uint32_t m_MeshVertexCount = 0;
    dynamic_array<Vector3f> m_Vertices;
    std::vector<uint16_t> m_Triangles;
    std::vector<uint16_t> m_Remap;
    // Mesh vertex i is particle i for every vertex (a mesh without seams).
    bool m_RemapIsIdentity = false;
    std::vector<Vector3f> m_Normals;
    // The normals' sums: each triangle's normal (and a last one of −0), and per vertex the
    // triangles it takes part in, kNormalSlots each, while no vertex is in more.
    static constexpr size_t kNormalSlots = 8;
    std::vector<std::array<float, 4>> m_TriangleNormals;
    std::vector<uint32_t> m_NormalSlots;
    bool m_NormalsByVertex = false;
    std::vector<PPtr<SphereCollider>> m_UniqueSpheres;
    std::vector<std::pair<uint32_t, uint32_t>> m_Capsules;
    std::vector<Vector4f> m_Spheres;
    std::vector<physx::PxClothParticleMotionConstraint> m_ReadBackMotion;
    AABB m_Bounds;
    uint8_t* m_SkinnedPositions = nullptr;
    uint8_t* m_SkinnedNormals = nullptr;
    size_t m_SkinnedStride = 0;
    float m_Fade = 0.0f;
    float m_TargetFade = 1.0f;
    float m_FadeTime = 0.1f;
    int m_SuspendCount = 0;
    bool m_PutToSleepBySuspension = false;
    bool m_WakeAtNextLateUpdate = false;
    bool m_ResetParticles = true;
    bool m_HasFixedParticles = false;
    Vector3f m_LastRootPosition;
    BehaviourListNode m_LateUpdateNode;
};

// Whether the read-back's blend may take its 256-bit road where the processor has one (on by
// default); returns the previous setting. For tests of the four-lane road.
bool AllowWideClothBlend(bool allowed);
} // namespace Orvane

void RegisterClass_Cloth();
