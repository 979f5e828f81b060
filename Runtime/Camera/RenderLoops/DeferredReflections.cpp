/*
 * Builds a screen-sized reflections texture from the default reflection and the scene's probes,
 * then merges it into the emission target. The default is drawn first over the whole screen; the
 * probes follow from least to most important, each blended over what is there through its box
 * volume or, when that spans the view depth, a full-screen quad. Pass 0 of the material draws the
 * reflections and pass 1 merges them. Both steps hand their inputs over through the shared pass
 * context and the material's blend factors, so these must be set before each SetPassSlow.
 */
#include "Runtime/Camera/RenderLoops/DeferredReflections.h"

#include "Runtime/Camera/ReflectionProbes.h"

#include "Runtime/Camera/RenderLoops/DeferredLightPass.h"
#include "Runtime/Camera/RenderLoops/DeferredLightingUtils.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace
{
// The scene's probes and default reflection from the reflection probe manager.
void QueryScene(DeferredReflectionScene& scene)
{
    ReflectionProbes* manager = GetReflectionProbesPtr();
    if (manager == nullptr)
        return;
    scene.defaultTexture = manager->GetDefaultTexture();
    scene.defaultHDRDecode = manager->CalculateHDRDecodeValuesForDefaultTexture();
    for (const ReflectionProbe* probe : manager->GetProbes())
    {
        // A probe without a texture has nothing to sample, so it never reaches the sorting or the
        // drawing.
        if (probe == nullptr || probe->GetTexture() == nullptr)
            continue;
        DeferredReflectionProbe entry;
        entry.importance = probe->m_Importance;
        entry.globalBounds = probe->GetGlobalAABB();
        entry.blendDistance = probe->m_BlendDistance;
        entry.boxProjection = probe->m_BoxProjection;
        entry.position = probe->GetWorldPosition();
        entry.texture = probe->GetTexture();
        entry.hdrDecode = probe->CalculateHDRDecodeValues();
        scene.probes.push_back(entry);
    }
}

// The six values are the device's built-in parameters too: a program binds these names as
// built-ins, whose values come from the device and never from a property sheet, so without
// this the reflection pass samples no cube with a zero decode (black).
void WriteBuiltinProbeValues(Texture* cube, const Vector4f& hdr, const Vector4f& boxMin, const Vector4f& boxMax,
                             const Vector4f& position, const Vector4f& blend)
{
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    int index = -1;
    // A name the device does not know as a built-in is skipped here; the property sheet copy made
    // by SetProbeValues then remains its only source.
    if (IsTexEnvBuiltinParam("orvane_SpecCube0", &index) && index >= 0)
    {
        Prismel::FastPropertyName name;
        name.index = static_cast<int>(Prismel::kBuiltinTexEnvBits | static_cast<uint32_t>(index));
        values.GetWritableTexEnvParam(index).SetTextureInfo(cube != nullptr ? cube->GetTextureID() : TextureID(),
                                                            kTexDimCUBE, name);
    }
    // One probe is drawn at a time, so the second probe's position slot is free to carry the blend
    // distance, in its w.
    const std::pair<const char*, const Vector4f*> vectors[] = {{"orvane_SpecCube0_HDR", &hdr},
                                                               {"orvane_SpecCube0_BoxMin", &boxMin},
                                                               {"orvane_SpecCube0_BoxMax", &boxMax},
                                                               {"orvane_SpecCube0_ProbePosition", &position},
                                                               {"orvane_SpecCube1_ProbePosition", &blend}};
    for (const auto& [vectorName, value] : vectors)
        if (IsVectorBuiltinParam(vectorName, &index) && index >= 0)
            values.GetWritableVectorParam(index) = *value;
}

// Writes each value twice, to the device's built-ins and to the property sheet, so the pass finds
// it whichever way its program binds the name. Both copies must change together, or a probe would
// be drawn with another one's values.
void SetProbeValues(ShaderPassContext& context, Texture* cube, const Vector4f& hdr, const Vector4f& boxMin,
                    const Vector4f& boxMax, const Vector4f& position, const Vector4f& blend)
{
    WriteBuiltinProbeValues(cube, hdr, boxMin, boxMax, position, blend);
    ShaderPropertySheet& props = context.properties;
    props.SetTexture(Prismel::FastPropertyName("orvane_SpecCube0"), cube);
    props.SetVector(Prismel::FastPropertyName("orvane_SpecCube0_HDR"), hdr);
    props.SetVector(Prismel::FastPropertyName("orvane_SpecCube0_BoxMin"), boxMin);
    props.SetVector(Prismel::FastPropertyName("orvane_SpecCube0_BoxMax"), boxMax);
    props.SetVector(Prismel::FastPropertyName("orvane_SpecCube0_ProbePosition"), position);
    props.SetVector(Prismel::FastPropertyName("orvane_SpecCube1_ProbePosition"), blend);
}

void SetBlend(Orvane::Material* material, int src, int dst)
{
    material->SetFloat(Prismel::FastPropertyName("_SrcBlend"), static_cast<float>(src));
    material->SetFloat(Prismel::FastPropertyName("_DstBlend"), static_cast<float>(dst));
}

// Without half-float support an HDR camera falls through to the same choices as an LDR one: 10-bit
// colour if supported, else ARGB32, which is returned unchecked.
RenderTextureFormat ReflectionsFormat(bool hdr)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (hdr && caps.supportsRenderTextureFormat[kRTFormatARGBHalf])
        return kRTFormatARGBHalf;
    if (caps.supportsRenderTextureFormat[kRTFormatA2R10G10B10])
        return kRTFormatA2R10G10B10;
    return kRTFormatARGB32;
}
} // namespace

// Orders by rising importance, then by falling squared extent, because later draws cover earlier
// ones: at equal importance, extents of (5,5,5) give 75 and go before (1,1,1) with 3, so the small
// probe ends on top. A null counts as importance 1 with no extent.
bool ReflProbeSorter(const DeferredReflectionProbe* a, const DeferredReflectionProbe* b)
{
    const int ia = a != nullptr ? a->importance : 1;
    const int ib = b != nullptr ? b->importance : 1;
    if (ia != ib)
        return ia < ib;
    const Vector3f ea = a != nullptr ? a->globalBounds.GetExtent() : Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f eb = b != nullptr ? b->globalBounds.GetExtent() : Vector3f(0.0f, 0.0f, 0.0f);
    const float la = ea.x * ea.x + ea.y * ea.y + ea.z * ea.z;
    const float lb = eb.x * eb.x + eb.y * eb.y + eb.z * eb.z;
    return la > lb;
}

// The drawn volume includes the blend distance, while boxMin and boxMax keep the probe's own box,
// so the shader can tell the blend zone from the inside.
ReflectionProbeDraw CalculateReflectionProbeDraw(const DeferredReflectionProbe& probe, const Vector3f& cameraPosition,
                                                 const Vector3f& cameraForward, float nearPlane, float farPlane)
{
    ReflectionProbeDraw out;
    const float b = probe.blendDistance;
    const Vector3f c = probe.globalBounds.GetCenter();
    const Vector3f e = probe.globalBounds.GetExtent();
    const Vector3f grown(e.x + b, e.y + b, e.z + b);
    Matrix4x4f translate, scale;
    translate.SetTranslate(c);
    // The scale is the full size, twice the grown extent: extent 4 with blend distance 1 gives 10.
    scale.SetScale(Vector3f(2.0f * grown.x, 2.0f * grown.y, 2.0f * grown.z));
    out.volume = translate * scale;
    out.boxMin = Vector4f(c.x - e.x, c.y - e.y, c.z - e.z, 1.0f);
    out.boxMax = Vector4f(c.x + e.x, c.y + e.y, c.z + e.z, 1.0f);
    out.probePosition =
        Vector4f(probe.position.x, probe.position.y, probe.position.z, probe.boxProjection ? 1.0f : 0.0f);
    // The floor of 0.001 keeps the value above zero for probes with no blend distance.
    out.blendDistance = Vector4f(0.0f, 0.0f, 0.0f, b > 0.001f ? b : 0.001f);
    // The plane tests use the sphere around the grown box, so they err towards reaching a plane.
    // Grown extents (3,4,12) give r = 13: with near 0.3 and far 1000, a centre at depth 20 spans 7
    // to 33 and reaches neither, while one at depth 10 starts at -3 and reaches the near plane.
    const float r = std::sqrt(grown.x * grown.x + grown.y * grown.y + grown.z * grown.z);
    const Vector3f offset(c.x - cameraPosition.x, c.y - cameraPosition.y, c.z - cameraPosition.z);
    const float z = offset.x * cameraForward.x + offset.y * cameraForward.y + offset.z * cameraForward.z;
    out.reachesFar = z + r >= 0.999f * farPlane;
    out.reachesNear = z - r <= 1.001f * nearPlane;
    return out;
}

// Returns null after a warning when the pool has no texture; AddReflectionsToEmission accepts that
// null. The material is left with the blend factors of the probes.
RenderTexture* RenderDeferredReflections(const RenderLoopContext& context, Orvane::Material* material,
                                         RenderTexture* target, bool hdr)
{
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& passContext = GetDefaultPassContext();
    Camera& camera = *context.camera;
    const RenderTextureFormat format = ReflectionsFormat(hdr);
    RenderTexture* reflections =
        GetDeferredTempTexture(0, 0, kDepthFormatNone, format, kRTReadWriteDefault, "Deferred Reflections");
    if (reflections == nullptr)
    {
        char message[64];
        std::snprintf(message, sizeof(message), "Failed to create RenderTexture with format %d",
                      static_cast<int>(format));
        WarningString(message);
        return nullptr;
    }
    AddRenderLoopTempBuffer(context.renderLoop, 14, reflections);
    RenderTexture* textures[1] = {reflections};
    // The target's depth surface is bound along with the new colour texture because the volumes
    // below test against its depth and stencil.
    SetActiveTargets(1, textures, target != nullptr ? target->GetDepthSurface() : nullptr, 0);
    device.Clear(1, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    device.SetBackfaceMode(false);
    camera.ExecuteCommandBuffers(21, passContext);

    // Forward along the view: the view matrix's third row, negated (the view looks down -z).
    const Matrix4x4f& view = context.worldToCamera;
    Vector3f forward(-view.Get(2, 0), -view.Get(2, 1), -view.Get(2, 2));
    // A degenerate view matrix gives a zero direction, which puts each probe at depth 0 rather
    // than at a meaningless one.
    if (std::sqrt(forward.x * forward.x + forward.y * forward.y + forward.z * forward.z) < Vector3f::epsilon)
        forward = Vector3f(0.0f, 0.0f, 0.0f);
    const float n = camera.GetNear();
    const float f = camera.GetFar();

    GfxRasterState frontCull;
    frontCull.cullMode = kCullFront;
    const DeviceRasterState* frontCullState = device.CreateRasterState(frontCull);
    // Neither depth state writes: each probe has to test against the scene's depth, not against an
    // earlier volume.
    GfxDepthState greater;
    greater.depthWrite = 0;
    greater.depthFunc = kFuncGreater;
    const DeviceDepthState* greaterState = device.CreateDepthState(greater);
    GfxDepthState always;
    always.depthWrite = 0;
    always.depthFunc = kFuncAlways;
    const DeviceDepthState* alwaysState = device.CreateDepthState(always);
    GfxStencilState off;
    off.stencilEnable = 0;
    const DeviceStencilState* stencilOff = device.CreateStencilState(off);
    device.SetStencilState(stencilOff, 0);

    DeferredReflectionScene scene;
    QueryScene(scene);
    Texture* defaultTexture =
        scene.defaultTexture != nullptr ? scene.defaultTexture : static_cast<Texture*>(builtintex::GetBlackCube());
    const float inf = std::numeric_limits<float>::infinity();
    // The infinite box leaves no point outside the default reflection, and One with Zero
    // overwrites the target, so the probes blend over a known base. The depth test passes
    // everywhere and the stencil is off, so background pixels get it too.
    SetProbeValues(passContext, defaultTexture, scene.defaultHDRDecode, Vector4f(-inf, -inf, -inf, 1.0f),
                   Vector4f(inf, inf, inf, 1.0f), Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 1));
    passContext.properties.SetFloat(Prismel::FastPropertyName("_LightAsQuad"), 1.0f);
    SetBlend(material, kBlendOne, kBlendZero);
    const ChannelAssigns* channels = material->SetPassSlow(0, passContext);
    device.SetDepthState(alwaysState);
    RenderFullScreenQuad(context, channels, 0.0f, 1.0f, 0.0f, 1.0f, n * 1.001f);

    // The pointers refer into scene.probes, which must not grow or shrink until the loop is done.
    std::vector<const DeferredReflectionProbe*> order;
    order.reserve(scene.probes.size());
    for (const DeferredReflectionProbe& probe : scene.probes)
        order.push_back(&probe);
    std::stable_sort(order.begin(), order.end(), ReflProbeSorter);
    // The alpha from the shader weighs a probe against what is already there: 0.25 keeps three
    // quarters of the earlier reflection.
    SetBlend(material, kBlendSrcAlpha, kBlendOneMinusSrcAlpha);
    InitLightMeshes();
    Mesh* cube = GetLightMesh(kLightMeshCube);
    const ChannelAssigns volumeChannels = VolumeMeshChannels();
    for (const DeferredReflectionProbe* probe : order)
    {
        const ReflectionProbeDraw draw = CalculateReflectionProbeDraw(*probe, context.cameraPosition, forward, n, f);
        SetProbeValues(passContext, probe->texture, probe->hdrDecode, draw.boxMin, draw.boxMax, draw.probePosition,
                       draw.blendDistance);
        const bool quad = draw.reachesNear && draw.reachesFar;
        passContext.properties.SetFloat(Prismel::FastPropertyName("_LightAsQuad"), quad ? 1.0f : 0.0f);
        // Only a volume clear of both planes is certain to have its front and back faces
        // unclipped, which marking its pixels in the stencil relies on.
        const bool marked = !draw.reachesNear && !draw.reachesFar;
        if (marked && cube != nullptr)
        {
            // Drawn with the volume channels, as the light volumes are: the marking must not
            // depend on the default material yielding channels.
            SetRenderStateForStencilMarking(device, passContext, 0, kStencilObject);
            DrawUtil::DrawMesh(volumeChannels, *cube, draw.volume, -1);
            GfxBlendState blend;
            device.SetBlendState(device.CreateBlendState(blend));
        }
        channels = material->SetPassSlow(0, passContext);
        if (quad)
        {
            RenderFullScreenQuad(context, channels, 0.0f, 1.0f, 0.0f, 1.0f, n * 1.001f);
            continue;
        }
        // The camera may be inside this volume, where its front faces can be clipped away. Its
        // back faces are drawn instead, where they lie behind the scene's surface. The states are
        // set after SetPassSlow so that the pass's own do not replace them.
        if (draw.reachesNear)
        {
            device.SetRasterState(frontCullState);
            device.SetDepthState(greaterState);
        }
        // Unmarked volumes test only the object bit. Marked ones need the volume bit as well: 0xD0
        // masked with 0x90 gives 0x90 and passes, while 0xC0 gives 0x80 and fails.
        GfxStencilState objects;
        objects.stencilEnable = 1;
        objects.readMask = marked ? 0x90 : 0x80;
        objects.writeMask = marked ? 0x10 : 0xFF;
        objects.stencilFuncFront = objects.stencilFuncBack = kFuncEqual;
        if (marked)
        {
            // Zero on each outcome, limited by the write mask 0x10, takes the mark away and leaves
            // the object's bits: 0xD0 becomes 0xC0. A mark left behind would let the next probe
            // light pixels outside its own volume.
            objects.stencilPassOpFront = objects.stencilFailOpFront = objects.stencilZFailOpFront = kStencilOpZero;
            objects.stencilPassOpBack = objects.stencilFailOpBack = objects.stencilZFailOpBack = kStencilOpZero;
        }
        device.SetStencilState(device.CreateStencilState(objects), marked ? 0x90 : 0x80);
        if (cube != nullptr && channels != nullptr)
            DrawUtil::DrawMesh(volumeChannels, *cube, draw.volume, -1);
    }
    // Command buffers that run next must not inherit the last probe's stencil test.
    device.SetStencilState(stencilOff, 0);
    camera.ExecuteCommandBuffers(22, passContext);
    return reflections;
}

// The reflections texture is sampled while emission is the render target, so the two must be
// different textures. A shader without a second pass leaves emission as it was.
void AddReflectionsToEmission(const RenderLoopContext& context, Orvane::Material* material, RenderTexture* reflections,
                              RenderTexture* emission, bool hdr)
{
    // Without a reflections texture there is nothing to add.
    if (material == nullptr || reflections == nullptr)
        return;
    Shader* shader = material->GetShader();
    const Prismel::IntShader* runtime = shader != nullptr ? shader->GetPrismelShader() : nullptr;
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0 || runtime->GetSubShader(0).GetPassCount() < 2)
        return;
    // HDR adds source and destination. LDR multiplies them, which amounts to adding if both hold 2
    // to the minus light: 0.5 times 0.25 is 0.125, exponents 1 and 2 making 3.
    SetBlend(material, hdr ? kBlendOne : kBlendDstColor, hdr ? kBlendOne : kBlendZero);
    ShaderPassContext& passContext = GetDefaultPassContext();
    passContext.properties.SetTexture(Prismel::FastPropertyName("_CameraReflectionsTexture"), reflections);
    // The last probe may have left this at 0 in the shared context.
    passContext.properties.SetFloat(Prismel::FastPropertyName("_LightAsQuad"), 1.0f);
    RenderTexture::SetActive(emission, 0, -1, 0);
    const ChannelAssigns* channels = material->SetPassSlow(1, passContext);
    RenderFullScreenQuad(context, channels, 0.0f, 1.0f, 0.0f, 1.0f, context.camera->GetNear() * 1.001f);
}
