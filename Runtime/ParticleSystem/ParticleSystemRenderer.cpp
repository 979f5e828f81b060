#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"

ORVANE_IMPLEMENT_OBJECT(ParticleSystemRenderer, false)

ParticleSystemRenderer::ParticleSystemRenderer(MemLabelIdentifier label, ObjectCreationMode mode)
    : Renderer(kRendererParticleSystem, label, mode)
{
}

ParticleSystemRenderer::~ParticleSystemRenderer() = default;

void ParticleSystemRenderer::Reset()
{
    Super::Reset();
    m_RenderMode = kParticleSystemRenderModeBillboard;
    m_SortMode = 0;
    m_MinParticleSize = 0.0f;
    m_MaxParticleSize = 0.5f;
    m_CameraVelocityScale = 0.0f;
    m_VelocityScale = 0.0f;
    m_LengthScale = 2.0f;
    m_SortingFudge = 0.0f;
    m_NormalDirection = 1.0f;
    m_RenderAlignment = 0;
    m_Pivot = Vector3f(0.0f, 0.0f, 0.0f);
    for (PPtr<Mesh>& mesh : m_Mesh)
        mesh = PPtr<Mesh>();
    m_CachedMeshMaxExtent = 0.0f;
    m_WorldBounds = AABB();
}

void ParticleSystemRenderer::RendererBecameVisible()
{
    Super::RendererBecameVisible();
    if (Orvane::GameObject* go = GetGameObjectPtr())
        if (ParticleSystem* system = go->QueryComponent<ParticleSystem>())
            system->RendererBecameVisible();
}

void ParticleSystemRenderer::RendererBecameInvisible()
{
    Super::RendererBecameInvisible();
    if (Orvane::GameObject* go = GetGameObjectPtr())
        if (ParticleSystem* system = go->QueryComponent<ParticleSystem>())
            system->RendererBecameInvisible();
}

void ParticleSystemRenderer::Update(const AABB& worldBounds)
{
    m_WorldBounds = worldBounds;
    UpdateManagerState(true);
}

// The system's bounds are in world space already: the transform does not move them again.
void ParticleSystemRenderer::UpdateTransformInfo()
{
    Super::UpdateTransformInfo();
    m_TransformInfo.worldAABB = m_WorldBounds;
}

void ParticleSystemRenderer::UpdateLocalAABB()
{
    m_TransformInfo.localAABB = m_WorldBounds;
}

void ParticleSystemRenderer::Render(int, const ChannelAssigns&)
{
    // The geometry is built and drawn by the particle geometry jobs, not per subset.
}

// ---- stored form -------------------------------------------------------------------

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_SortMode, "m_SortMode");
    transfer.Transfer(m_MinParticleSize, "m_MinParticleSize");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_LengthScale, "m_LengthScale");
    transfer.Transfer(m_SortingFudge, "m_SortingFudge");
    transfer.Transfer(m_NormalDirection, "m_NormalDirection");
    transfer.Transfer(m_RenderAlignment, "m_RenderAlignment");
    transfer.Transfer(m_Pivot, "m_Pivot");
    transfer.Transfer(m_Mesh[0], "m_Mesh");
    transfer.Transfer(m_Mesh[1], "m_Mesh1");
    transfer.Transfer(m_Mesh[2], "m_Mesh2");
    transfer.Transfer(m_Mesh[3], "m_Mesh3");
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(ParticleSystemRenderer)

void RegisterClass_ParticleSystemRenderer()
{
    RegisterInitializeClassCallback(ParticleSystemRenderer::kClassID, &ParticleSystemRenderer::RegisterClass,
                                    &ParticleSystemRenderer::InitializeClass, nullptr,
                                    &ParticleSystemRenderer::CleanupClass);
}
