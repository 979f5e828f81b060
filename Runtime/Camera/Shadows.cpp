#include "Runtime/Camera/Shadows.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <cmath>
#include <limits>

namespace
{
// Read while the global managers carry no graphics settings (tests, tools).
bool s_UseScreenSpaceShadows = false;

const QualitySettings::QualitySetting* CurrentQuality()
{
    QualitySettings* settings = GetQualitySettingsPtr();
    if (settings == nullptr || settings->GetQualitySettings().empty())
        return nullptr;
    return &settings->GetCurrent();
}

void SetBit(ShaderKeywordSet& set, int keyword, bool on)
{
    if (on)
        set.Enable(keyword);
    else
        set.Disable(keyword);
}

float FirstColumnLength(const Matrix4x4f& m)
{
    return std::sqrt(m.Get(0, 0) * m.Get(0, 0) + m.Get(1, 0) * m.Get(1, 0) + m.Get(2, 0) * m.Get(2, 0));
}
} // namespace

// ---- The per-camera cache ----

ShadowMapCache* CreateShadowMapCache()
{
    return new ShadowMapCache();
}

void DestroyShadowMapCache(ShadowMapCache* cache)
{
    delete cache;
}

void ClearShadowMapCache(ShadowMapCache* cache)
{
    if (cache == nullptr)
        return;
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    for (auto& entry : cache->maps)
        if (pool != nullptr && entry.second.shadowMap != nullptr)
            pool->ReleaseTempBuffer(entry.second.shadowMap);
    cache->maps.clear();
}

ShadowCachingData* FindShadowMapInCache(ShadowMapCache* cache, int lightInstanceID)
{
    if (cache == nullptr)
        return nullptr;
    auto it = cache->maps.find(lightInstanceID);
    return it != cache->maps.end() ? &it->second : nullptr;
}

void StoreShadowMapInCache(ShadowMapCache* cache, const ShadowCachingData& data, int lightInstanceID)
{
    if (cache != nullptr)
        cache->maps.emplace(lightInstanceID, data);
}

// ---- Renders ----

ShadowMapJobHeader* PrepareShadowMaps(const CullResults&, const ActiveLight&, const MinMaxAABB&)
{
    return nullptr;
}

RenderTexture* RenderShadowMaps(ShadowMapJobHeader* header, ShaderPassContext&)
{
    return header != nullptr ? header->texture : nullptr;
}

RenderTexture* ComputeScreenSpaceShadowMap(const Camera& camera, const SharedLightData&, RenderTexture* shadowMap,
                                           int shadowType, ShaderPassContext& context)
{
    SetShadowsKeywords(context, kLightDirectional, shadowType, false, false);
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    RenderTexture* mask = nullptr;
    if (pool != nullptr)
        mask = pool->GetTempBuffer(-1, -1, kDepthFormatNone, kRTFormatARGB32, 0, kRTReadWriteLinear, 1);
    if (mask != nullptr)
    {
        mask->SetName("Screenspace ShadowMap");
        RenderTexture::SetActive(mask, 0, -1, 0);
        GetGfxDevice().Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 1.0f, 0.0f), 1.0f, 0);
    }
    if (!camera.GetStereoEnabled() && pool != nullptr && shadowMap != nullptr)
        pool->ReleaseTempBuffer(shadowMap);
    SetShadowsKeywords(context, kLightDirectional, shadowType, true, true);
    return mask;
}

// ---- Settings and keywords ----

bool GetSoftShadowsEnabled()
{
    const QualitySettings::QualitySetting* quality = CurrentQuality();
    return quality != nullptr && quality->shadows >= 2 && GetQualitySettings().GetShadowDistanceForRendering() > 0.0f;
}

void SetShadowsKeywords(ShaderPassContext& context, int lightType, int shadowType, bool screenSpace, bool softAllowed)
{
    ShaderKeywordSet& k = context.keywords;
    k.Disable(kKeywordShadowsOff);
    k.Disable(kKeywordShadowsNative);
    SetBit(k, kKeywordShadowsSoft, shadowType == kShadowSoft && softAllowed);
    const QualitySettings::QualitySetting* quality = CurrentQuality();
    const bool stableFit = quality != nullptr && quality->shadowProjection == 1;
    SetBit(k, kKeywordShadowsSplitSpheres, lightType == kLightDirectional && shadowType != kShadowNone && stableFit);

    k.Disable(kKeywordShadowsDepth);
    k.Disable(kKeywordShadowsScreen);
    k.Disable(kKeywordShadowsCube);
    const bool nativeShadows = GetGraphicsCaps().hasNativeShadow;
    if (screenSpace)
    {
        k.Enable(kKeywordShadowsScreen);
        SetBit(k, kKeywordShadowsNative, nativeShadows && !GetUseScreenSpaceShadows());
    }
    else if (lightType == kLightPoint)
    {
        k.Enable(kKeywordShadowsCube);
    }
    else
    {
        k.Enable(kKeywordShadowsDepth);
        SetBit(k, kKeywordShadowsNative, nativeShadows);
    }
}

void SetNoShadowsKeywords(ShaderPassContext& context)
{
    for (int keyword = kKeywordShadowsOff; keyword <= kKeywordShadowsSingleCascade; ++keyword)
        context.keywords.Disable(keyword);
    context.keywords.Enable(kKeywordShadowsOff);
}

void SetCascadedShadowShaderParams(const Matrix4x4f* worldToShadow, int cascadeCount, const float* splitDistances,
                                   const Vector4f* splitSpheres, ShaderPassContext& context)
{
    GfxDevice& device = GetGfxDevice();
    SetBuiltinMatrix(device, "_World2Shadow1", worldToShadow[1]);
    SetBuiltinMatrix(device, "_World2Shadow2", worldToShadow[2]);
    SetBuiltinMatrix(device, "_World2Shadow3", worldToShadow[3]);
    SetBuiltinVector(device, "_LightSplitsNear",
                     Vector4f(splitDistances[0], splitDistances[1], splitDistances[2], splitDistances[3]));
    SetBuiltinVector(device, "_LightSplitsFar",
                     Vector4f(splitDistances[1], splitDistances[2], splitDistances[3], splitDistances[4]));
    static const char* const kSpheres[4] = {"orvane_ShadowSplitSpheres0", "orvane_ShadowSplitSpheres1",
                                            "orvane_ShadowSplitSpheres2", "orvane_ShadowSplitSpheres3"};
    for (int i = 0; i < 4; ++i)
        SetBuiltinVector(device, kSpheres[i], splitSpheres[i]);
    SetBuiltinVector(device, "orvane_ShadowSplitSqRadii",
                     Vector4f(splitSpheres[0].w, splitSpheres[1].w, splitSpheres[2].w, splitSpheres[3].w));
    const float first = FirstColumnLength(worldToShadow[0]) + 1e-6f;
    Vector4f scales(1.0f, 1.0f, 1.0f, 1.0f);
    scales.y = first / (FirstColumnLength(worldToShadow[1]) + 1e-6f);
    scales.z = first / (FirstColumnLength(worldToShadow[2]) + 1e-6f);
    scales.w = first / (FirstColumnLength(worldToShadow[3]) + 1e-6f);
    SetBuiltinVector(device, "orvane_ShadowCascadeScales", scales);
    SetBit(context.keywords, kKeywordShadowsSingleCascade, cascadeCount <= 1);
}

void CalculateLightShadowFade(const Camera& camera, float strength, float shadowDistance, float fadeDistance,
                              Vector4f& out)
{
    out.x = 1.0f - strength;
    if (fadeDistance > 0.0f && shadowDistance > 0.0f)
    {
        const float band = 0.2f * shadowDistance;
        out.y = camera.GetFar() / shadowDistance;
        out.z = 1.0f / band;
        out.w = -(fadeDistance - band) / band;
        return;
    }
    out.y = std::numeric_limits<float>::infinity();
    out.z = 0.0f;
    out.w = 1.0f;
}

bool GetUseScreenSpaceShadows()
{
    if (const GraphicsSettings* settings = GetGraphicsSettingsPtr())
        return settings->GetShaderSettings().useScreenSpaceShadows;
    return s_UseScreenSpaceShadows;
}

void SetUseScreenSpaceShadows(bool use)
{
    if (GraphicsSettings* settings = GetGraphicsSettingsPtr())
        settings->GetShaderSettings().useScreenSpaceShadows = use;
    else
        s_UseScreenSpaceShadows = use;
}
