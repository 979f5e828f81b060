/*
 * Draws the lights of the pre-pass and deferred paths one at a time over the camera's depth and
 * stencil. RenderDeferredLights sets up the device, sends the additional lights and then the main
 * light through RenderLightDeferred, and puts matrices and wireframe back. For each light that
 * function sets the constants, obtains a shadow map, binds the light target, may mark the light's
 * volume in the stencil, and then draws one or two passes. The order matters, since rendering a
 * shadow map takes over the target and the matrices. The small decision functions choose shape,
 * faces and stencil test from the light alone, and the pre-pass light buffer is kept in
 * LightPassTarget for the lights that follow.
 */
#include "Runtime/Camera/RenderLoops/DeferredLightPass.h"

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightUtil.h"
#include "Runtime/Camera/PersistentShadowMaps.h"
#include "Runtime/Camera/RenderLoops/ForwardShadowMap.h"
#include "Runtime/Camera/Shadows.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
GfxStencilState StencilEqualKeep(uint32_t readMask)
{
    GfxStencilState s;
    s.stencilEnable = 1;
    s.readMask = static_cast<uint8_t>(readMask);
    s.writeMask = 0xFF;
    s.stencilFuncFront = s.stencilFuncBack = kFuncEqual;
    return s;
}

// Device matrices around the lights, restored after each shadow map and at the end.
struct SavedMatrices
{
    Matrix4x4f world, view, projection;
    void Save(GfxDevice& device)
    {
        world = device.GetWorldMatrix();
        view = device.GetViewMatrix();
        projection = device.GetProjectionMatrix();
    }
    void Restore(GfxDevice& device) const
    {
        device.SetWorldMatrix(world);
        device.SetViewMatrix(view);
        device.SetProjectionMatrix(projection);
    }
};

// The deferred path calls this for every light, so the bind is skipped when both surfaces are
// already active, as they are when no shadow map was rendered in between.
void SetActiveIfDifferent(RenderTexture* color, RenderTexture* depthOwner)
{
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* colorSurface = color != nullptr ? color->GetColorSurface() : nullptr;
    RenderSurfaceBase* depthSurface = depthOwner != nullptr ? depthOwner->GetDepthSurface() : nullptr;
    if (device.GetActiveRenderColorSurface(0) == colorSurface && device.GetActiveRenderDepthSurface() == depthSurface)
        return;
    RenderTexture* textures[1] = {color};
    RenderTexture::SetActive(1, &colorSurface, depthSurface, textures, 0, -1, 0);
}

// Binds one texture's colour with another's depth and stencil. This is how the lights test against
// the scene's stencil while writing to a buffer that has no depth of its own.
void SetActiveOver(RenderTexture* color, RenderTexture* depthOwner, uint32_t flags)
{
    RenderSurfaceBase* colorSurface = color != nullptr ? color->GetColorSurface() : nullptr;
    RenderTexture* textures[1] = {color};
    RenderTexture::SetActive(1, &colorSurface, depthOwner != nullptr ? depthOwner->GetDepthSurface() : nullptr,
                             textures, 0, -1, flags);
}

// The pre-pass light buffer: made by the first light drawn, cleared to "no light".
void CreatePrePassLightBuffer(LightPassTarget& target, const RenderLoopContext& context)
{
    const RenderTextureFormat format = target.hdr ? kRTFormatDefaultHDR : kRTFormatARGB32;
    RenderTexture* buffer = GetDeferredTempTexture(0, 0, kDepthFormatNone, format, kRTReadWriteLinear, "Light Buffer");
    if (buffer == nullptr)
        return;
    // Registered at once, so it goes back to the pool whatever happens later in the frame.
    AddRenderLoopTempBuffer(context.renderLoop, 8, buffer);
    // Once this is set, later lights draw into the same buffer. If no texture was available it
    // stays null and the next light tries again.
    target.lightTarget = buffer;
    SetActiveOver(buffer, target.cameraTarget, 4);
    // The neutral start for each kind of blending: 0 where lights are added, 1 where they are
    // multiplied.
    const float clear = target.hdr ? 0.0f : 1.0f;
    GetGfxDevice().Clear(1, ColorRGBAf(clear, clear, clear, clear), 1.0f, 0);
}
} // namespace

// ---- Decisions ----

LightPassStencil CalculateLightPassStencil(int bakeCategory, uint32_t lightMask, bool marked, int passIndex)
{
    LightPassStencil out;
    // With a bake category, the first pass requires the no-lightmap bit to be set and the second
    // requires it to be clear. Category 1 has only the first pass, so it never lights a
    // lightmapped object. With category 0 the bit is not tested at all.
    const uint32_t base = kStencilObject | (passIndex == 0 && bakeCategory != 0 ? kStencilNoLightmap : 0u);
    // A light baked in part (category 2) lights each object once: its first pass the objects
    // without lightmaps, in full; its second the lightmapped ones, fading out towards the
    // distance where their lightmap takes over. Both passes test the no-lightmap bit for that.
    uint32_t readMask = (bakeCategory != 0 ? kStencilObject | kStencilNoLightmap : kStencilObject) | lightMask;
    // The light mask bits are read but not put in the reference, so a pixel passes only where all
    // of them are 0.
    uint32_t reference = base;
    out.state = StencilEqualKeep(readMask);
    if (marked)
    {
        readMask |= kStencilLightVolume;
        reference |= kStencilLightVolume;
        out.state.readMask = static_cast<uint8_t>(readMask);
        out.state.writeMask = kStencilLightVolume;
        // The light draw clears the mark wherever it touches a pixel, whether the tests pass or
        // fail, so the next light starts without leftovers. The write mask keeps the other stencil
        // bits out of reach.
        out.state.stencilPassOpFront = out.state.stencilFailOpFront = out.state.stencilZFailOpFront = kStencilOpZero;
        out.state.stencilPassOpBack = out.state.stencilFailOpBack = out.state.stencilZFailOpBack = kStencilOpZero;
    }
    out.reference = static_cast<int>(reference);
    return out;
}

bool LightDrawnAsQuad(const ActiveLight& light)
{
    // A volume cut by both the near and the far plane has neither its front nor its back faces
    // complete, so a quad stands in for it. A directional light has no volume at all.
    return light.light->m_Type == kLightDirectional || (light.intersectsNear && light.intersectsFar);
}

// Marking needs both the front and the back faces, hence no cut by either plane. It also needs a
// single light pass: the first pass clears the marks, so the second pass of a category 2 light
// would find none.
bool ShouldMarkLightVolume(const ActiveLight& light, int bakeCategory)
{
    const int type = light.light->m_Type;
    return (type == kLightSpot || type == kLightPoint) && bakeCategory == 0 && !light.intersectsNear &&
           !light.intersectsFar;
}

bool LightDrawnFromInside(const ActiveLight& light)
{
    const int type = light.light->m_Type;
    return (type == kLightSpot || type == kLightPoint) && light.intersectsNear && !light.intersectsFar;
}

// Quality level 1 turns any kind of shadow into a hard one, while a light without shadows stays
// without. Other levels keep the light's own type.
int ShadowTypeForKeywords(int qualityShadows, int lightShadowType)
{
    return qualityShadows == 1 && lightShadowType != kShadowNone ? kShadowHard : lightShadowType;
}

// Products apply from right to left, starting with world to light space. For an unknown type it
// returns false and leaves out untouched, and the caller then sends no matrix.
bool CalculateDeferredLightMatrix(const SharedLightData& light, Matrix4x4f& out)
{
    Matrix4x4f translate;
    translate.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
    switch (light.m_Type)
    {
    case kLightPoint:
        out = light.m_WorldToLocal;
        return true;
    case kLightDirectional:
    {
        // Maps one cookie size to 0..1 around the light's axis: with size 10, a local x of 5 gives
        // 5 * 0.1 + 0.5 = 1 and -5 gives 0. A size of 0 puts everything at the centre instead of
        // dividing by zero.
        const float s = light.m_CookieSize != 0.0f ? 1.0f / light.m_CookieSize : 0.0f;
        Matrix4x4f scale;
        scale.SetScale(Vector3f(s, s, 0.0f));
        out = translate * scale * light.m_WorldToLocal;
        return true;
    }
    case kLightSpot:
    {
        Matrix4x4f projection;
        projection.SetPerspectiveCotan(light.m_CotanHalfSpotAngle, 0.0f, light.m_Range);
        Matrix4x4f scale;
        scale.SetScale(Vector3f(-0.5f, -0.5f, 1.0f));
        // The translation acts after the projection, so it adds half of w, which becomes an offset
        // of 0.5 once the shader divides by w.
        out = translate * projection * scale * light.m_WorldToLocal;
        return true;
    }
    default:
        return false;
    }
}

const ChannelAssigns* SetRenderStateForStencilMarking(GfxDevice& device, ShaderPassContext& context, uint32_t layerMask,
                                                      uint32_t reference)
{
    Orvane::Material* material = Orvane::Material::GetDefault();
    // The pass is set first because it brings its own render states; the blend, raster, depth and
    // stencil states below replace them. The channels are null when there is no default material.
    const ChannelAssigns* channels = material != nullptr ? material->SetPassSlow(0, context) : nullptr;
    GfxBlendState blend;
    blend.renderTargetWriteMask = 0;
    device.SetBlendState(device.CreateBlendState(blend));
    GfxRasterState raster;
    raster.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(raster));
    GfxDepthState depth;
    depth.depthWrite = 0;
    depth.depthFunc = kFuncLEqual;
    device.SetDepthState(device.CreateDepthState(depth));
    GfxStencilState stencil;
    stencil.stencilEnable = 1;
    stencil.readMask = 0xFF;
    stencil.writeMask = kStencilLightVolume;
    stencil.stencilFuncFront = stencil.stencilFuncBack = layerMask == 0 ? kFuncAlways : kFuncNotEqual;
    // The bit flips for each face that lies behind the scene. A surface inside the volume hides
    // only the back face, one flip, and is marked. A surface in front hides both, two flips, and
    // one beyond hides none, so neither is. Both faces must therefore be drawn, which is why
    // culling is off.
    stencil.stencilZFailOpFront = stencil.stencilZFailOpBack = kStencilOpInvert;
    device.SetStencilState(device.CreateStencilState(stencil), static_cast<int>(reference | layerMask));
    return channels;
}

// ---- One light ----

void RenderLightDeferred(const RenderLoopContext& context, const LightingContext& lighting, int qualityShadows,
                         LightPassTarget& target, const DeviceStencilState* noStencil, const Vector4f& shadowFade,
                         const LightingLayers& layers, ShaderPassContext& passContext)
{
    GfxDevice& device = GetGfxDevice();
    const ActiveLight& active = *lighting.light;
    const SharedLightData& light = *active.light;
    Orvane::Material* material = target.material;
    Camera& camera = *context.camera;

    const int bake = LightBakeCategory(light);
    SetupLightShaderKeyword(light, passContext);
    Matrix4x4f lightMatrix;
    if (CalculateDeferredLightMatrix(light, lightMatrix))
        SetBuiltinMatrix(device, "_LightMatrix0", lightMatrix);
    AssignCookieToMaterial(light, material);
    const bool asQuad = LightDrawnAsQuad(active);
    ShaderPropertySheet& props = passContext.properties;
    props.SetFloat(Prismel::FastPropertyName("_LightAsQuad"), asQuad ? 1.0f : 0.0f);
    const Vector3f& p = light.m_WorldPosition;
    const float range = light.m_Range;
    // The w is the inverse squared range, so a shader can scale a squared distance without a root:
    // a range of 10 gives 0.01. A zero range gives 0.
    props.SetVector(Prismel::FastPropertyName("_LightPos"),
                    Vector4f(p.x, p.y, p.z, range != 0.0f ? 1.0f / (range * range) : 0.0f));
    const Vector3f& d = light.m_WorldDirection;
    props.SetVector(Prismel::FastPropertyName("_LightDir"), Vector4f(d.x, d.y, d.z, 0.0f));
    props.SetVector(Prismel::FastPropertyName("_LightColor"), ColorToShaderVector(light.m_VertexLight.color));
    material->SetTexture(Prismel::FastPropertyName("_LightTextureB0"), builtintex::GetAttenuationTexture());

    // Taken before the shadow map, whose rendering changes both matrices; they are set back before
    // the light is drawn.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    RenderTexture* releaseAfter = nullptr;
    RenderTexture* releaseScreenSpace = nullptr;
    const bool useShadows =
        qualityShadows != 0 && (lighting.shadowMapJob != nullptr || lighting.cachedShadowMap != nullptr);
    if (useShadows)
    {
        const int shadowType = ShadowTypeForKeywords(qualityShadows, light.m_Shadows.m_Type);
        SetShadowsKeywords(passContext, light.m_Type, shadowType, false, true);
        device.SetViewMatrix(context.worldToCamera);
        // The previous light's stencil test must not apply to the shadow casters.
        device.SetStencilState(noStencil, 0);
        ShadowCachingData data;
        const bool fresh = lighting.cachedShadowMap == nullptr;
        if (!fresh)
        {
            data = *lighting.cachedShadowMap;
            // No casters are rendered for a cached map, so the light's position and inverse range
            // are set here, 0.1 for a range of 10.
            if (light.m_Type == kLightPoint)
                SetBuiltinVector(device, "_LightPositionRange", Vector4f(p.x, p.y, p.z, 1.0f / range));
        }
        else
        {
            device.IgnoreNextUnresolveOnCurrentRenderTarget();
            // Rendering the job fills its result (matrices, cascades, split spheres): taken after.
            RenderTexture* rendered = RenderShadowMapsForCamera(camera, lighting.shadowMapJob, passContext);
            data = lighting.shadowMapJob->result;
            data.shadowMap = rendered;
        }
        const bool stereo = camera.GetStereoEnabled();
        if (data.shadowMap != nullptr)
        {
            // The share of light left in full shadow: a strength of 0.8 gives 0.2.
            SetBuiltinVector(device, "_LightShadowData", Vector4f(1.0f - light.m_Shadows.m_Strength, 0, 0, 0));
            if (light.m_Type == kLightSpot || light.m_Type == kLightDirectional)
                SetBuiltinMatrix(device, "_World2Shadow", data.shadowMatrices[0]);
            if (light.m_Type == kLightDirectional)
            {
                SetCascadedShadowShaderParams(data.shadowMatrices, data.cascadeCount, data.splitDistances,
                                              data.splitSphereCentersAndSquaredRadii, passContext);
                if (fresh || stereo)
                {
                    RenderTexture* screenSpace =
                        ComputeScreenSpaceShadowMap(camera, light, data.shadowMap, shadowType, passContext);
                    // Outside stereo the screen-space result replaces the light's own map, and is
                    // what gets cached, so a cached one isn't computed again. In stereo the
                    // light's own map stays in data, and the screen-space texture is made on each
                    // call and released at the end.
                    if (!stereo)
                        data.shadowMap = screenSpace;
                    else
                        releaseScreenSpace = screenSpace;
                }
            }
        }
        if (fresh && data.shadowMap != nullptr)
        {
            // A freshly rendered map gets exactly one owner: the cache, or this function, which
            // releases it after the draws. Without stereo, it is kept only if there are shadow
            // receivers, and for a directional light only with screen-space shadows.
            const bool store = stereo || (target.hasShadowReceivers &&
                                          !(light.m_Type == kLightDirectional && !GetUseScreenSpaceShadows()));
            if (store)
                StoreShadowMapInCache(context.shadowMapCache, data, light.m_OwnerInstanceID);
            else
                releaseAfter = data.shadowMap;
        }
        Texture* map = data.shadowMap;
        const float w = map != nullptr ? static_cast<float>(map->GetDataWidth()) : 1.0f;
        const float h = map != nullptr ? static_cast<float>(map->GetDataHeight()) : 1.0f;
        // Half a texel towards each corner: for a map 1024 wide, x is about 0.00049 either way. A
        // missing map counts as 1 by 1, which avoids dividing by zero.
        SetBuiltinVector(device, "_ShadowOffsets0", Vector4f(-0.5f / w, -0.5f / h, 0, 0));
        SetBuiltinVector(device, "_ShadowOffsets1", Vector4f(0.5f / w, -0.5f / h, 0, 0));
        SetBuiltinVector(device, "_ShadowOffsets2", Vector4f(-0.5f / w, 0.5f / h, 0, 0));
        SetBuiltinVector(device, "_ShadowOffsets3", Vector4f(0.5f / w, 0.5f / h, 0, 0));
        material->SetTexture(Prismel::FastPropertyName("_ShadowMapTexture"), map);
        device.SetProjectionMatrix(savedProjection);
        device.SetViewMatrix(savedView);
        SetClippingPlaneShaderProps(device);
        device.SetBackfaceMode(false);
        // The shadow map took the target: the light's own target comes back.
        if (target.prePass)
            SetActiveOver(target.lightTarget != nullptr ? target.lightTarget : target.cameraTarget, target.cameraTarget,
                          0);
    }
    else
    {
        SetNoShadowsKeywords(passContext);
        material->SetTexture(Prismel::FastPropertyName("_ShadowMapTexture"), nullptr);
    }

    // Made only now because rendering a shadow map would have unbound it.
    if (target.prePass && target.lightTarget == nullptr)
        CreatePrePassLightBuffer(target, context);
    if (!target.prePass)
        SetActiveIfDifferent(target.lightTarget, target.cameraTarget);

    const int passes = bake == 2 ? 2 : 1;
    const uint32_t lightMask = LightMask(light.m_CullingMask, layers);
    const bool marked = ShouldMarkLightVolume(active, bake);
    const ChannelAssigns* channels = nullptr;
    if (marked)
    {
        channels = SetRenderStateForStencilMarking(device, passContext, lightMask, kStencilObject | kStencilNoLightmap);
        RenderLightGeom(context, active, p, light.m_LocalToWorld, false, channels);
        // Marking turned colour writes off; a default blend state ends that before the light
        // itself is drawn.
        GfxBlendState blend;
        device.SetBlendState(device.CreateBlendState(blend));
    }
    if (!target.prePass)
    {
        // HDR lights are summed, 0.2 + 0.3 = 0.5. Otherwise the target is multiplied by each
        // light's output, 0.5 * 0.25 = 0.125. The pre-pass path sets no blend factors here and
        // picks a material pass below instead.
        material->SetFloat(Prismel::FastPropertyName("_SrcBlend"), target.hdr ? kBlendOne : kBlendDstColor);
        material->SetFloat(Prismel::FastPropertyName("_DstBlend"), target.hdr ? kBlendOne : kBlendZero);
    }
    const bool inside = LightDrawnFromInside(active);
    const float strength = 1.0f - light.m_Shadows.m_Strength;
    for (int pass = 0; pass < passes; ++pass)
    {
        // The last two values of shadowFade go to one constant per pass: to the shadow data in the
        // first, to the lightmap fade in the second. The other constant gets zeros there.
        if (pass == 0)
        {
            SetBuiltinVector(device, "orvane_LightmapFade", Vector4f(shadowFade.x, shadowFade.y, 0, 0));
            SetBuiltinVector(device, "_LightShadowData", Vector4f(strength, shadowFade.y, shadowFade.z, shadowFade.w));
        }
        else
        {
            SetBuiltinVector(device, "orvane_LightmapFade", shadowFade);
            SetBuiltinVector(device, "_LightShadowData", Vector4f(strength, shadowFade.y, 0, 0));
        }
        const int materialPass = target.prePass && target.hdr ? 1 : 0;
        // Comes after the constants and before the stencil, raster and depth states, which must
        // replace those of the material's pass.
        channels = material->SetPassSlow(materialPass, passContext);
        const LightPassStencil stencil = CalculateLightPassStencil(bake, lightMask, marked, pass);
        device.SetStencilState(device.CreateStencilState(stencil.state), stencil.reference);
        GfxRasterState raster;
        // When the near plane cuts the volume its front faces are incomplete, so the back faces
        // are drawn, and only where the scene lies in front of them. Otherwise front faces are
        // drawn where the scene lies behind them.
        raster.cullMode = inside ? kCullFront : kCullBack;
        device.SetRasterState(device.CreateRasterState(raster));
        GfxDepthState depth;
        depth.depthWrite = 0;
        depth.depthFunc = inside ? kFuncGreater : kFuncLEqual;
        device.SetDepthState(device.CreateDepthState(depth));
        RenderLightGeom(context, active, p, light.m_LocalToWorld, asQuad, channels);
    }
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool != nullptr)
    {
        // Released only now because the passes above still sample these textures.
        if (releaseAfter != nullptr)
            pool->ReleaseTempBuffer(releaseAfter);
        if (releaseScreenSpace != nullptr)
            pool->ReleaseTempBuffer(releaseScreenSpace);
    }
}

void RenderDeferredLights(const RenderLoopContext& context, ActiveLightingContext& lights, LightPassTarget& target,
                          const Vector4f& shadowFade, const LightingLayers& layers)
{
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& passContext = GetDefaultPassContext();
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Without quality settings the level counts as 0 and no light gets shadows.
    const int shadows = quality != nullptr ? quality->GetCurrent().shadows : 0;
    InitLightMeshes();
    // In wireframe the quads and volumes would light only the pixels along their edges, so it is
    // off until the lights are done.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    device.SetBackfaceMode(false);
    GfxStencilState off;
    off.stencilEnable = 0;
    const DeviceStencilState* noStencil = device.CreateStencilState(off);
    SavedMatrices saved;
    saved.Save(device);
    device.SetWorldMatrix(Matrix4x4f::identity);
    context.camera->ExecuteCommandBuffers(6, passContext);
    // Entries without a light are skipped. The target is passed by reference, so a light buffer
    // made by one light serves the rest, including the main light drawn last.
    for (const LightingContext& light : lights.lights)
        if (light.light != nullptr && light.light->light != nullptr)
            RenderLightDeferred(context, light, shadows, target, noStencil, shadowFade, layers, passContext);
    if (lights.mainLight.light != nullptr && lights.mainLight.light->light != nullptr)
        RenderLightDeferred(context, lights.mainLight, shadows, target, noStencil, shadowFade, layers, passContext);
    // The last light may have left its shadow keywords on in the shared context, where later draws
    // would pick them up.
    SetNoShadowsKeywords(passContext);
    if (target.prePass)
        SetBuiltinVector(device, "orvane_LightmapFade", Vector4f(shadowFade.x, shadowFade.y, 1.0f, 1.0f));
    device.SetStencilState(noStencil, 0);
    if (!target.prePass)
        context.camera->ExecuteCommandBuffers(7, passContext);
    saved.Restore(device);
    device.SetWireframe(wireframe);
}
