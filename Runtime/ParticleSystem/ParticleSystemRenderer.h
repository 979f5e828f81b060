#pragma once
// ParticleSystemRenderer: the renderer a particle system's game object carries. It holds how
// particles are drawn (billboards, stretched, flat, upright or mesh particles, the sort, the
// on-screen size limits, normals, alignment and pivot, up to four meshes) and the world bounds
// the system hands it after every step, which the renderer scene culls with. It owns no
// geometry: the geometry jobs build it per camera into the device's dynamic buffer from a copy
// of the settings block, and Render / RenderMultiple draw what they built.
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometry.h"
#include "Runtime/ParticleSystem/ParticleSystemSort.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

class Camera;
class Mesh;
class MeshVertexFormat;
class ParticleSystem;

enum ParticleSystemRenderMode
{
    kParticleSystemRenderModeBillboard = 0,
    kParticleSystemRenderModeStretch = 1,
    kParticleSystemRenderModeHorizontalBillboard = 2,
    kParticleSystemRenderModeVerticalBillboard = 3,
    kParticleSystemRenderModeMesh = 4,
};

enum ParticleSystemRenderSpace
{
    kParticleRenderSpaceView = 0,
    kParticleRenderSpaceWorld = 1,
    kParticleRenderSpaceLocal = 2,
};

constexpr int kMaxParticleMeshes = 4;
constexpr int kMaxParticleMeshChunks = 8;

// The settings block: embedded in the renderer and copied into every geometry job, so a job
// never reads the live component. A copy takes every field but the mesh user nodes, which
// stay with their owner.
struct ParticleSystemRendererData
{
    ParticleSystemRendererData() = default;
    ParticleSystemRendererData(const ParticleSystemRendererData& other) { CopySettings(other); }
    ParticleSystemRendererData& operator=(const ParticleSystemRendererData& other)
    {
        if (this != &other)
            CopySettings(other);
        return *this;
    }

    uint16_t m_RenderMode = kParticleSystemRenderModeBillboard;
    uint16_t m_SortMode = kParticleSortModeNone;
    float m_MinParticleSize = 0.0f;
    float m_MaxParticleSize = 0.5f;
    float m_CameraVelocityScale = 0.0f;
    float m_VelocityScale = 0.0f;
    float m_LengthScale = 2.0f;
    float m_SortingFudge = 0.0f;
    float m_NormalDirection = 1.0f;
    int m_RenderAlignment = kParticleRenderSpaceView;
    Vector3f m_Pivot = Vector3f(0.0f, 0.0f, 0.0f);
    float m_CachedMeshMaxExtent = 0.0f;
    Mesh* m_CachedMeshes[kMaxParticleMeshes] = {nullptr, nullptr, nullptr, nullptr};
    ListNode<Object> m_MeshUserNodes[kMaxParticleMeshes];

private:
    void CopySettings(const ParticleSystemRendererData& other);
};

// What a mesh-particle job lays out: the meshes it reads, the output layout and the chunks the
// particles are cut into so that no chunk reaches 16-bit index range.
struct ParticleSystemTempMeshData
{
    uint16_t meshCount = 0;
    uint16_t vertexStride = 0;
    uint16_t texCoordCount = 0;
    uint16_t chunkCount = 0;
    int maxMeshVertexCount = 0;
    int normalTangentMask = 0;
    uint32_t channelMask = 0;
    // The single-stream format of channelMask with the raised dimensions; the draw asks it
    // for the declaration of the shader's channels.
    MeshVertexFormat* vertexFormat = nullptr;
    ParticleMeshVertexLayout layout;
    int chunkEndParticle[kMaxParticleMeshChunks] = {};
    int chunkEndVertex[kMaxParticleMeshChunks] = {};
    int chunkEndIndex[kMaxParticleMeshChunks] = {};
    ParticleMeshData meshes[kMaxParticleMeshes];
};

// Where this renderer's geometry was last built and for which camera.
struct ParticleSystemDrawState
{
    DynamicVBOChunkHandle chunk;
    uint32_t vertexByteOffset = 0;
    uint32_t indexByteOffset = 0;
    int particleCount = 0;
    Matrix4x4f particleToWorld;
    ParticleSystemTempMeshData meshData;
    Matrix4x4f worldToClip;
    int cullingMask = 0;
};

class ParticleSystemRenderer : public Renderer
{
    ORVANE_DECLARE_OBJECT(ParticleSystemRenderer, Renderer, 199, "ParticleSystemRenderer")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    ParticleSystemRenderer(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ParticleSystemRenderer() override;

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;
    void UpdateRenderer() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    bool AllowsBatching() const override { return true; }
    void RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels) override;
    float GetSortingFudge() const override { return m_Data.m_SortingFudge; }

    // The system's world bounds after a step or a transform change; the scene culls with them.
    void Update(const AABB& worldBounds);
    const AABB& GetWorldBounds() const { return m_WorldBounds; }

    // ---- settings (scripts set them unclamped; CheckConsistency clamps on load) ----
    const ParticleSystemRendererData& GetData() const { return m_Data; }
    int GetRenderMode() const { return m_Data.m_RenderMode; }
    void SetRenderMode(int mode) { m_Data.m_RenderMode = static_cast<uint16_t>(mode); }
    int GetSortMode() const { return m_Data.m_SortMode; }
    void SetSortMode(int mode) { m_Data.m_SortMode = static_cast<uint16_t>(mode); }
    float GetMinParticleSize() const { return m_Data.m_MinParticleSize; }
    void SetMinParticleSize(float size) { m_Data.m_MinParticleSize = size; }
    float GetMaxParticleSize() const { return m_Data.m_MaxParticleSize; }
    void SetMaxParticleSize(float size) { m_Data.m_MaxParticleSize = size; }
    float GetCameraVelocityScale() const { return m_Data.m_CameraVelocityScale; }
    void SetCameraVelocityScale(float scale) { m_Data.m_CameraVelocityScale = scale; }
    float GetVelocityScale() const { return m_Data.m_VelocityScale; }
    void SetVelocityScale(float scale) { m_Data.m_VelocityScale = scale; }
    float GetLengthScale() const { return m_Data.m_LengthScale; }
    void SetLengthScale(float scale) { m_Data.m_LengthScale = scale; }
    void SetSortingFudge(float fudge) { m_Data.m_SortingFudge = fudge; }
    float GetNormalDirection() const { return m_Data.m_NormalDirection; }
    void SetNormalDirection(float direction) { m_Data.m_NormalDirection = direction; }
    int GetRenderAlignment() const { return m_Data.m_RenderAlignment; }
    void SetRenderAlignment(int alignment) { m_Data.m_RenderAlignment = alignment; }
    const Vector3f& GetPivot() const { return m_Data.m_Pivot; }
    void SetPivot(const Vector3f& pivot) { m_Data.m_Pivot = pivot; }
    // The largest bounds extent among the meshes drawn in mesh mode (0 without meshes).
    float GetCachedMeshMaxExtent() const { return m_Data.m_CachedMeshMaxExtent; }
    void SetCachedMeshMaxExtent(float extent) { m_Data.m_CachedMeshMaxExtent = extent; }

    // ---- meshes ----
    // Slot 0 is "m_Mesh", 1 to 3 "m_Mesh1" to "m_Mesh3"; setting one rebuilds the cache.
    PPtr<Mesh> GetMesh(int slot) const { return m_Mesh[slot]; }
    void SetMesh(int slot, PPtr<Mesh> mesh);
    Mesh* GetCachedMesh(int entry) const { return m_Data.m_CachedMeshes[entry]; }
    const dynamic_array<uint16_t>& GetCachedMeshIndices(int entry) const { return m_CachedMeshIndices[entry]; }
    // Rebuilds the packed cache of usable meshes from the four slots.
    void UpdateCachedMesh();
    // The mesh is going away: its entries empty (the others stay where they are).
    void OnDidDeleteMesh(Mesh* mesh);

    // ---- per camera ----
    // Main thread: the camera's and the system's half of the frame data.
    void PrepareForRender(ParticleSystem& system, const Camera& camera, float farPlaneWidth,
                          ParticleSystemParticles& particles, ParticleSystemTempData& temp) const;
    // The meshes, output layout and chunks of this renderer's mesh particles.
    void PrepareForMeshRender(ParticleSystemTempMeshData& meshData, const ParticleSystem& system) const;
    ParticleSystemDrawState& GetDrawState() { return m_Draw; }
    const ParticleSystemDrawState& GetDrawState() const { return m_Draw; }
    // Settings a job may not trust: an unknown sort mode draws unsorted and an unknown render
    // mode as billboards, each told once per renderer.
    void WarnAboutOutOfRangeModes();

    static void InitializeClass();
    static void CleanupClass() {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void UnlinkMeshUsers();

    ParticleSystemRendererData m_Data;
    PPtr<Mesh> m_Mesh[kMaxParticleMeshes];
    dynamic_array<uint16_t> m_CachedMeshIndices[kMaxParticleMeshes];
    AABB m_WorldBounds;
    ParticleSystemDrawState m_Draw;
    bool m_WarnedSortMode = false;
    bool m_WarnedRenderMode = false;
};

void RegisterClass_ParticleSystemRenderer();
