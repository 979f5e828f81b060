/*
 * Chooses a camera's skybox material and draws it around the camera. RenderSkybox sets the world
 * matrix and, outside the perspective stereo case, a projection of its own, then has SetupSun
 * publish the light values before any pass is set. It then draws either one cube face per pass or
 * the whole cube once per pass, and both routes end in DrawSkyboxBuffer with vertex buffers from
 * SkyboxGenerator. The work goes through the shared graphics device and the default pass context,
 * so the order of these steps matters.
 */
#include "Runtime/Camera/Skybox.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightUtil.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SkyboxMeshGenerator.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <cstring>

ORVANE_IMPLEMENT_OBJECT(Skybox, false)

int Skybox::m_DisableSun = 0;

void RegisterClass_Skybox()
{
    RegisterInitializeClassCallback(Skybox::kClassID, &Skybox::RegisterClass, nullptr, nullptr, nullptr);
}

Skybox::Skybox(MemLabelIdentifier label, ObjectCreationMode mode) : Behaviour(label, mode) {}

void Skybox::SetMaterial(Orvane::Material* material)
{
    m_CustomSkybox = material;
}

Orvane::Material* Skybox::GetMaterial() const
{
    return m_CustomSkybox;
}

template<class TransferFunction>
void Skybox::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CustomSkybox, "m_CustomSkybox", kSimpleEditorMask);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Skybox)

Orvane::Material* GetCameraSkyboxMaterial(const Camera& camera)
{
    // The camera's own component wins only if it is present, enabled and has a material. Failing
    // any of these, the scene-wide render settings supply the material, so disabling the component
    // does not remove the sky. The result can be null, which RenderSkybox accepts.
    if (Orvane::GameObject* go = camera.GetGameObjectPtr())
        if (Skybox* skybox = go->QueryComponent<Skybox>())
            if (skybox->GetEnabled())
                if (Orvane::Material* material = skybox->GetMaterial())
                    return material;
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

// ---- The renderer ----

namespace
{
// Copies the bits instead of casting the pointer, which would break the aliasing rules. Spelling
// the constants as bits fixes the exact float, with no decimal rounding.
float FromBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

// Null when the material has no shader or the shader has no runtime form; callers test the result
// once instead of each link.
Prismel::SubShader* ActiveSubShader(Orvane::Material& material)
{
    Shader* shader = material.GetShader();
    Prismel::IntShader* runtime = shader != nullptr ? shader->GetPrismelShader() : nullptr;
    return runtime != nullptr ? runtime->GetActiveSubShaderPtr() : nullptr;
}

void DrawSkyboxBuffer(GfxBuffer* buffer, MeshVertexFormat* format, uint32_t stride, uint32_t first, uint32_t count,
                      const ChannelAssigns& channels)
{
    if (buffer == nullptr || format == nullptr || count == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    MeshBuffers buffers;
    buffers.vertexStreamCount = 1;
    buffers.vertexStreams[0].buffer = buffer;
    buffers.vertexStreams[0].stride = stride;
    // The default streams must cover vertices counted from the start of the buffer, not just the
    // drawn ones: the last face starts at 30 and draws 6, so 36 are needed.
    if (!AddDefaultStreamsToMeshBuffers(device, buffers, first + count, channels.sourceMask, format->GetChannelMask()))
        return;
    VertexDeclaration* declaration = format->GetVertexDeclaration(channels.sourceMask);
    if (declaration == nullptr)
        return;
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    range.firstVertex = first;
    range.vertexCount = count;
    // The stream count is read back from buffers, not assumed to be 1, because the default streams
    // were added to the same structure.
    device.DrawBuffers(nullptr, buffers.vertexStreams, buffers.vertexStreamCount, &range, 1, declaration, channels);
}
} // namespace

void Skybox::RenderSkybox(Orvane::Material* material, const Camera& camera)
{
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    DeviceMVPMatricesState saved(device);

    const float nearPlane = camera.GetNear();
    const float farPlane = camera.GetFar();
    IVRDevice* vr = GetIVRDevice();
    Matrix4x4f world;
    if (camera.GetStereoEnabled() && vr != nullptr && !vr->GetIsParallelProjection())
    {
        // The eye's own projection stays: the cube's corners sit just inside its far plane.
        const float scale = farPlane * 0.99f * 0.57735026f;
        // 0.57735026 is 1 / sqrt(3), which turns a corner distance into a half edge. With a far
        // plane of 1000 the scale is about 571.6, and a corner at (1, 1, 1) lands 990 from the
        // camera.
        world.SetScale(Vector3f(scale, scale, scale));
        world.SetPosition(camera.GetPosition());
        device.SetWorldMatrix(world);
    }
    else
    {
        // A hundredth of the camera's near distance, so 0.3 becomes 0.003. The same value must go
        // into the camera's projection and the depth term below.
        const float skyNear = nearPlane * 0.01f;
        Matrix4x4f projection = Matrix4x4f::identity;
        if (!camera.GetOrthographic())
            camera.GetSkyboxProjectionMatrix(skyNear, projection);
        // An infinite far plane whose depths stay just inside the far end of the range.
        projection.Get(2, 2) = FromBits(0xBF7FFFEFu);
        projection.Get(3, 2) = -1.0f;
        // With w = -z, depth at distance d is about 0.999999 - 1.999999 * skyNear / d. That is -1
        // at skyNear and approaches 0.999999 far away, so it stays below 1 at every distance.
        projection.Get(2, 3) = FromBits(0xBFFFFFF8u) * skyNear;
        // Ten times the far distance would be clipped by the camera's own projection; it works
        // here because the matrix above has no far plane.
        const float scale = farPlane * 10.0f;
        world.SetScale(Vector3f(scale, scale, scale));
        world.SetPosition(camera.GetPosition());
        device.SetWorldMatrix(world);
        device.SetProjectionMatrix(projection);
    }

    SetupSun(camera, device);
    Prismel::SubShader* sub = ActiveSubShader(*material);
    Shader* shader = material->GetShader();
    Prismel::IntShader* runtime = shader != nullptr ? shader->GetPrismelShader() : nullptr;
    const bool lighting = runtime != nullptr && runtime->GetHasLightingPasses();
    // Exactly six passes without lighting passes means one pass per cube face. A six-pass shader
    // that has lighting passes takes the other route, as does a missing subshader, for which
    // RenderAllFaces returns at once.
    if (sub != nullptr && material->GetPassCount() == 6 && !lighting)
    {
        for (int face = 0; face < 6; ++face)
            RenderSingleFace(material, face);
    }
    else
    {
        RenderAllFaces(material);
    }
}

void Skybox::SetupSun(const Camera&, GfxDevice& device)
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    Light* sun = settings != nullptr ? settings->GetSun() : nullptr;
    Transform* transform = sun != nullptr && sun->GetGameObjectPtr() != nullptr
                               ? sun->GetGameObjectPtr()->QueryComponent<Transform>()
                               : nullptr;
    if (sun == nullptr || transform == nullptr)
    {
        // Without a usable sun the shader still gets a valid direction but a black colour, so
        // values from earlier draws do not linger.
        SetBuiltinVector(device, "_WorldSpaceLightPos0", Vector4f(0.0f, 0.0f, -1.0f, 0.0f));
        SetBuiltinVector(device, "_LightColor0", Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    }
    else
    {
        // The light's backward axis, pointing towards the sun: a light shining straight down, (0,
        // -1, 0), gives (0, 1, 0). The w of 0 marks a direction, not a position.
        const Vector3f d = transform->TransformDirection(Vector3f(0.0f, 0.0f, -1.0f));
        SetBuiltinVector(device, "_WorldSpaceLightPos0", Vector4f(d.x, d.y, d.z, 0.0f));
        // m_DisableSun blackens the colour but leaves the direction in place. The colour comes
        // from the vertex record, so it is whatever CalculateVertexLightData last stored,
        // intensity included.
        const Vector4f color = m_DisableSun != 0 ? Vector4f(0.0f, 0.0f, 0.0f, 0.0f)
                                                 : ColorToShaderVector(sun->GetLightData().m_VertexLight.color);
        SetBuiltinVector(device, "_LightColor0", color);
    }
    ShaderPassContext& context = GetDefaultPassContext();
    // Zero vertex lights and zero ambient harmonics replace what scene rendering may have left
    // behind, so neither tints the sky.
    SetupVertexLightShaderParams(0, nullptr, context);
    SphericalHarmonicsL2 ambient;
    ambient.SetZero();
    ApplyBuiltinInstanceProperty writer;
    writer.Init(device);
    SetSHConstants(writer, ambient);
    if (writer.HasPendingProperties())
        writer.PerformFlushProperties();
}

void Skybox::RenderSingleFace(Orvane::Material* material, int face)
{
    // The face number serves as both the pass index and the vertex block index, so it is checked
    // against six and against the subshader's pass count. A face that cannot be drawn is skipped
    // without affecting the others.
    Prismel::SubShader* sub = material != nullptr ? ActiveSubShader(*material) : nullptr;
    if (sub == nullptr || face < 0 || face >= 6 || face >= sub->GetPassCount())
        return;
    Prismel::Pass* pass = sub->GetPass(face);
    if (pass == nullptr || pass->GetPassType() != Prismel::Pass::kPassNormal)
        return;
    const ChannelAssigns* channels = material->SetPassFast(pass, GetDefaultPassContext(), material->GetShader(), face);
    if (channels == nullptr)
        return;
    // Each face owns six consecutive vertices, two triangles: face 2 draws vertices 12 to 17.
    DrawSkyboxBuffer(SkyboxGenerator::GetSixFaceSkyboxVB(), SkyboxGenerator::GetSixFaceSkyboxVertexFormat(),
                     sizeof(SixFaceSkyboxVertex), static_cast<uint32_t>(6 * face), 6, *channels);
}

void Skybox::RenderAllFaces(Orvane::Material* material)
{
    Prismel::SubShader* sub = material != nullptr ? ActiveSubShader(*material) : nullptr;
    if (sub == nullptr)
        return;
    GfxBuffer* buffer = SkyboxGenerator::GetCubemapSkyboxVB();
    const int count = SkyboxGenerator::GetCubemapSkyboxVertexCount();
    // The index is used on both the subshader and the material, so the smaller count bounds it.
    const int passes = std::min(sub->GetPassCount(), material->GetPassCount());
    for (int i = 0; i < passes; ++i)
    {
        Prismel::Pass* pass = sub->GetPass(i);
        if (pass == nullptr || pass->GetPassType() != Prismel::Pass::kPassNormal)
            continue;
        const int mode = pass->GetLightMode();
        // Passes with other light modes are left out. Each pass that remains draws the whole cube,
        // so a shader with two accepted passes draws it twice, in pass order.
        if (mode != Prismel::kPassAlways && mode != Prismel::kPassVertex && mode != Prismel::kPassForwardBase)
            continue;
        const ChannelAssigns* channels = material->SetPassFast(pass, GetDefaultPassContext(), material->GetShader(), i);
        if (channels == nullptr)
            continue;
        DrawSkyboxBuffer(buffer, SkyboxGenerator::GetCubemapSkyboxVertexFormat(), sizeof(CubemapSkyboxVertex), 0,
                         static_cast<uint32_t>(count), *channels);
    }
}
