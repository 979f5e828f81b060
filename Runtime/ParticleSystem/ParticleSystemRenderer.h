#pragma once
// ParticleSystemRenderer: the renderer a particle system's game object carries. It holds how
// particles are drawn (billboards, stretched, mesh, ...) and the world bounds the system hands
// it after every step, which the renderer scene culls with. Becoming invisible may cull the
// system's simulation.
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Math/Vector3.h"

class Mesh;

enum ParticleSystemRenderMode
{
    kParticleSystemRenderModeBillboard = 0,
    kParticleSystemRenderModeStretch = 1,
    kParticleSystemRenderModeHorizontalBillboard = 2,
    kParticleSystemRenderModeVerticalBillboard = 3,
    kParticleSystemRenderModeMesh = 4,
};

class ParticleSystemRenderer : public Renderer
{
    ORVANE_DECLARE_OBJECT(ParticleSystemRenderer, Renderer, 199, "ParticleSystemRenderer")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    ParticleSystemRenderer(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ParticleSystemRenderer() override;

    void Reset() override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    // The system's world bounds after a step or a transform change; the scene culls with them.
    void Update(const AABB& worldBounds);
    const AABB& GetWorldBounds() const { return m_WorldBounds; }

    int GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int mode) { m_RenderMode = static_cast<uint16_t>(mode); }
    float GetVelocityScale() const { return m_VelocityScale; }
    void SetVelocityScale(float scale) { m_VelocityScale = scale; }
    float GetLengthScale() const { return m_LengthScale; }
    void SetLengthScale(float scale) { m_LengthScale = scale; }
    const Vector3f& GetPivot() const { return m_Pivot; }
    void SetPivot(const Vector3f& pivot) { m_Pivot = pivot; }
    // The largest bounds extent among the meshes drawn in mesh mode (0 without meshes).
    float GetCachedMeshMaxExtent() const { return m_CachedMeshMaxExtent; }
    void SetCachedMeshMaxExtent(float extent) { m_CachedMeshMaxExtent = extent; }

    static void InitializeClass() {}
    static void CleanupClass() {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    uint16_t m_RenderMode = kParticleSystemRenderModeBillboard;
    uint16_t m_SortMode = 0;
    float m_MinParticleSize = 0.0f;
    float m_MaxParticleSize = 0.5f;
    float m_CameraVelocityScale = 0.0f;
    float m_VelocityScale = 0.0f;
    float m_LengthScale = 2.0f;
    float m_SortingFudge = 0.0f;
    float m_NormalDirection = 1.0f;
    int m_RenderAlignment = 0;
    Vector3f m_Pivot = Vector3f(0.0f, 0.0f, 0.0f);
    PPtr<Mesh> m_Mesh[4];
    float m_CachedMeshMaxExtent = 0.0f;
    AABB m_WorldBounds;
};

void RegisterClass_ParticleSystemRenderer();
