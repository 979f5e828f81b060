/*
 * Redraws renderers the camera has already culled with a material thrown from the projector's
 * transform. AddToManager registers the object under a queue taken from its material; when that
 * queue comes up, RenderRenderable has SetupProjectorSettings turn clip planes, lens and transform
 * into matrices. It then walks the camera's visible nodes, drops those outside its own frustum or
 * on ignored layers, and draws the rest again. CheckConsistency has to run on loaded values first,
 * since the matrix code divides by the clip range without testing it.
 */
#include "Runtime/Camera/Projector.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Utilities/BitField.h"

#include <cmath>

ORVANE_IMPLEMENT_OBJECT(Projector, false)

void RegisterClass_Projector()
{
    RegisterInitializeClassCallback(Projector::kClassID, &Projector::RegisterClass, &Projector::InitializeClass,
                                    nullptr, nullptr);
}

namespace
{
// The product applies b first and a second, so a chain reads from right to left: Mul(Mul(A, B), C)
// takes a point through C, then B, then A.
Matrix4x4f Mul(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrices4x4(&a, &b, &out);
    return out;
}

Matrix4x4f Scale(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}

Matrix4x4f Translate(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

// Values this close to zero would make a singular projection.
float AwayFromZero(float v)
{
    constexpr float kMin = 1e-8f;
    if (std::fabs(v) >= kMin)
        return v;
    return v < 0.0f ? -kMin : kMin;
}

// A slot is drawn unless its material's shader says it ignores projectors.
bool SlotIgnoresProjectors(const BaseRenderer& renderer, int slot)
{
    // A missing material, shader or runtime shader counts as not ignoring, so such a slot is still
    // drawn.
    Orvane::Material* material = renderer.GetMaterial(slot);
    Shader* shader = material != nullptr ? material->GetShaderPPtr() : nullptr;
    const Prismel::IntShader* runtime = shader != nullptr ? shader->GetPrismelShader() : nullptr;
    return runtime != nullptr && runtime->GetIgnoreProjector();
}
} // namespace

Projector::Projector(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    Projector::Reset();
}

Projector::~Projector()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCameraRenderable(this);
}

void Projector::Reset()
{
    Super::Reset();
    m_NearClipPlane = 0.1f;
    m_FarClipPlane = 100.0f;
    m_FieldOfView = 60.0f;
    m_AspectRatio = 1.0f;
    m_Orthographic = false;
    m_OrthographicSize = 10.0f;
    m_IgnoreLayers = 0;
}

void Projector::InitializeClass()
{
    RegisterAllowNameConversion(GetClassStringStatic(), "m_IsOrthoGraphic", "m_Orthographic");
    RegisterAllowNameConversion(GetClassStringStatic(), "m_OrthoGraphicSize", "m_OrthographicSize");
}

// The finite tests come first because a comparison with NaN is false: a NaN near plane would pass
// the < 0.01 test below unchanged.
void Projector::CheckConsistency()
{
    Super::CheckConsistency();
    // Stored non-finite values would poison every matrix; they take the defaults.
    if (!std::isfinite(m_NearClipPlane))
        m_NearClipPlane = 0.1f;
    if (!std::isfinite(m_FarClipPlane))
        m_FarClipPlane = 100.0f;
    if (!std::isfinite(m_FieldOfView))
        m_FieldOfView = 60.0f;
    if (!std::isfinite(m_AspectRatio))
        m_AspectRatio = 1.0f;
    if (!std::isfinite(m_OrthographicSize))
        m_OrthographicSize = 10.0f;
    if (m_Orthographic)
    {
        // An orthographic volume may start behind the projector or run backwards, so just the gap
        // is guarded and its direction kept. With near 5, a far of 5.005 becomes 5.01 and a far of
        // 4.995 becomes 4.99; equal planes are treated as forward.
        const float d = m_FarClipPlane - m_NearClipPlane;
        if (std::fabs(d) < 0.01f)
            m_FarClipPlane = m_NearClipPlane + (d < 0.0f ? -0.01f : 0.01f);
    }
    else
    {
        // Perspective needs near above zero and far beyond it. Near is settled first because far
        // is measured from it: near -3 and far 0 end as 0.01 and 0.02.
        if (m_NearClipPlane < 0.01f)
            m_NearClipPlane = 0.01f;
        if (m_FarClipPlane < m_NearClipPlane + 0.01f)
            m_FarClipPlane = m_NearClipPlane + 0.01f;
    }
    m_FieldOfView = AwayFromZero(m_FieldOfView);
    m_AspectRatio = AwayFromZero(m_AspectRatio);
    m_OrthographicSize = AwayFromZero(m_OrthographicSize);
}

Orvane::Material* Projector::GetMaterial() const
{
    return m_Material;
}

void Projector::SetMaterial(Orvane::Material* material)
{
    m_Material = material;
}

void Projector::AddToManager()
{
    RenderManager& manager = GetRenderManager();
    // Removing first makes a repeated call move the projector to its current queue instead of
    // listing it twice. The queue is read here, at registration: a material at 2000 goes to 2501,
    // one at 3000 stays there, and no material gives 2501.
    manager.RemoveCameraRenderable(this);
    Orvane::Material* material = m_Material;
    int queue = kDefaultQueue;
    if (material != nullptr)
    {
        queue = material->GetActualRenderQueue();
        if (queue == 2000)
            queue = kDefaultQueue;
    }
    manager.AddCameraRenderable(this, queue);
}

void Projector::RemoveFromManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCameraRenderable(this);
}

Matrix4x4f Projector::CalculateProjectionMatrix() const
{
    Matrix4x4f m;
    if (m_Orthographic)
        m.SetOrtho(-m_OrthographicSize * m_AspectRatio, m_OrthographicSize * m_AspectRatio, -m_OrthographicSize,
                   m_OrthographicSize, m_NearClipPlane, m_FarClipPlane);
    else
        m.SetPerspective(m_FieldOfView, m_AspectRatio, m_NearClipPlane, m_FarClipPlane);
    return m;
}

void Projector::SetupProjectorSettings(Orvane::Material* material, ProjectorRenderSettings& settings)
{
    const Matrix4x4f projection = CalculateProjectionMatrix();
    // The projector looks along its local +z while the projection matrices expect the view along
    // -z, hence the flip before projecting.
    const Matrix4x4f flipZ = Scale(1.0f, 1.0f, -1.0f);
    Matrix4x4f worldToLocal = Matrix4x4f::identity;
    Orvane::GameObject* go = GetGameObjectPtr();
    // Without a transform the identity leaves the projector at the world origin, facing +z. The
    // transform's scale is left out, so scaling the object does not resize the projection.
    if (Transform* transform = go != nullptr ? go->QueryComponentTransform() : nullptr)
        worldToLocal = transform->GetWorldToLocalMatrixNoScale();

    // Read from the right: world to local, x and y halved, z flipped, projected, then shifted by
    // 0.5. Halving brings the projected range -1..1 to -0.5..0.5 and the shift to 0..1, so a point
    // on the axis lands at 0.5, 0.5 after the divide by w.
    settings.projectorMatrix =
        Mul(Mul(Mul(Mul(Translate(0.5f, 0.5f, 0.0f), projection), flipZ), Scale(0.5f, 0.5f, 1.0f)), worldToLocal);
    // The first row takes z: the projective x becomes the depth along the projector.
    Matrix4x4f takeZ = Matrix4x4f::identity;
    takeZ.SetRow(0, Vector4f(0.0f, 0.0f, 1.0f, 0.0f));
    const float invFar = 1.0f / m_FarClipPlane;
    settings.distanceMatrix = Mul(Mul(takeZ, Scale(invFar, invFar, invFar)), worldToLocal);
    const float invRange = 1.0f / (m_FarClipPlane - m_NearClipPlane);
    // The near plane is subtracted before scaling: with near 10 and far 110, z = 10 gives 0, 60
    // gives 0.5 and 110 gives 1.
    settings.clipMatrix = Mul(Mul(Mul(takeZ, Scale(invRange, invRange, invRange)),
                                  Translate(-m_NearClipPlane, -m_NearClipPlane, -m_NearClipPlane)),
                              worldToLocal);
    settings.material = material;
    settings.subShaderIndex = 0;
    Shader* shader = material != nullptr ? material->GetShaderPPtr() : nullptr;
    const Prismel::IntShader* runtime = shader != nullptr ? shader->GetPrismelShader() : nullptr;
    settings.passCount =
        runtime != nullptr && runtime->GetSubShaderCount() > 0 ? runtime->GetSubShader(0).GetPassCount() : 0;
    settings.frustumMatrix = Mul(Mul(projection, flipZ), worldToLocal);
}

void Projector::RenderRenderable(const CullResults& results, ShaderPassContext& context)
{
    Orvane::Material* material = m_Material;
    if (material == nullptr || results.shaderReplaceData.replacementShader != nullptr)
        return;
    Camera* camera = GetRenderManager().GetCurrentCamera();
    Orvane::GameObject* go = GetGameObjectPtr();
    if (camera == nullptr || go == nullptr)
        return;
    const unsigned int layer = go->GetLayer();
    // The projector's own layer decides whether this camera shows it: layer 8 tests bit 0x100.
    // Layers from 32 up are refused before the shift, which would be undefined for them.
    if (layer >= 32 || (static_cast<uint32_t>(camera->GetCullingMask()) & (1u << layer)) == 0)
        return;

    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    ProjectorRenderSettings settings;
    SetupProjectorSettings(material, settings);
    Plane planes[6];
    // frustumMatrix starts from world space, so the planes do too and can be tested against the
    // nodes' world boxes directly.
    ExtractProjectionPlanes(settings.frustumMatrix, planes);

    for (const VisibleNode& node : results.nodes)
    {
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr || !IntersectAABBFrustumFull(node.transformInfo.worldAABB, planes))
            continue;
        const int rendererLayer = renderer->GetLayer();
        if (rendererLayer >= 0 && rendererLayer < 32 && (m_IgnoreLayers & (1u << rendererLayer)) != 0)
            continue;
        // Must precede the read: a renderer moved since its last update would otherwise be
        // projected on with an old world matrix.
        renderer->UpdateTransformInfoIfDirty();
        const TransformInfo& info = renderer->GetCachedTransformInfo();
        const Matrix4x4f& world = info.worldMatrix;
        // The world matrix is folded in, so the shader can feed object-space vertices straight to
        // these three.
        SetBuiltinMatrix(device, "_Projector", Mul(settings.projectorMatrix, world));
        SetBuiltinMatrix(device, "_ProjectorDistance", Mul(settings.distanceMatrix, world));
        SetBuiltinMatrix(device, "_ProjectorClip", Mul(settings.clipMatrix, world));
        SetupObjectMatrix(world, static_cast<int>(info.transformType));
        for (int pass = 0; pass < settings.passCount; ++pass)
        {
            const ChannelAssigns* channels = material->SetPassSlow(pass, context, settings.subShaderIndex, true);
            if (channels == nullptr)
                continue;
            for (int slot = 0; slot < renderer->GetMaterialCount(); ++slot)
                if (!SlotIgnoresProjectors(*renderer, slot))
                    renderer->Render(renderer->GetSubsetIndex(slot), *channels);
        }
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

template<class TransferFunction>
void Projector::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_NearClipPlane, "m_NearClipPlane");
        transfer.Transfer(m_FarClipPlane, "m_FarClipPlane");
        transfer.Transfer(m_FieldOfView, "m_FieldOfView");
        transfer.Transfer(m_AspectRatio, "m_AspectRatio");
        transfer.Transfer(m_Orthographic, "m_Orthographic");
        transfer.Align();
        transfer.Transfer(m_OrthographicSize, "m_OrthographicSize");
    }
    transfer.Transfer(m_Material, "m_Material");
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        // The mask travels as a BitField and is copied back, because a read fills the wrapper and
        // not the member.
        BitField ignore(m_IgnoreLayers);
        transfer.Transfer(ignore, "m_IgnoreLayers");
        m_IgnoreLayers = ignore.m_Bits;
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Projector)
