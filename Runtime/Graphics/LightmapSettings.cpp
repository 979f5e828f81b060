#include "Runtime/Graphics/LightmapSettings.h"

#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ActiveColorSpace.h"

namespace
{
LightmapSettings* s_LightmapSettings = nullptr;
}

LightmapSettings* GetLightmapSettingsPtr()
{
    return s_LightmapSettings;
}

void SetLightmapSettingsPtr(LightmapSettings* settings)
{
    s_LightmapSettings = settings;
}

LightProbes* LightmapSettings::GetLightProbes() const
{
    return m_LightProbes;
}

void LightmapSettings::SetLightProbesAsset(LightProbes* probes)
{
    m_LightProbes = probes;
}

void LightmapSettings::SetLightmaps(const dynamic_array<LightmapData>& lightmaps)
{
    if (&lightmaps != &m_Lightmaps)
        m_Lightmaps = lightmaps;
    Rebuild();
}

namespace
{
TextureID TextureIDOrBlack(Texture2D* texture)
{
    return texture != nullptr ? texture->GetTextureID() : builtintex::GetBlackTextureID();
}
} // namespace

void LightmapSettings::Rebuild()
{
    m_LightmapTextures.resize_uninitialized(m_Lightmaps.size());
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    {
        m_LightmapTextures[i].lightmap = TextureIDOrBlack(m_Lightmaps[i].m_Lightmap);
        m_LightmapTextures[i].indirect = TextureIDOrBlack(m_Lightmaps[i].m_IndirectLightmap);
    }
}

const LightmapTexturePair& LightmapSettings::GetLightmapTextures(unsigned index) const
{
    return index < m_LightmapTextures.size() ? m_LightmapTextures[index] : m_EmptyLightmapTextures;
}

void LightmapSettings::SetDynamicGILightmapTextures(const RealtimeLightmapIDData* data, size_t count)
{
    m_DynamicGILightmapTextures.clear();
    if (data == nullptr)
        return;
    m_DynamicGILightmapTextures.assign(data, data + count);
}

const RealtimeLightmapIDData& LightmapSettings::GetDynamicGILightmapTextures(unsigned index) const
{
    return index < m_DynamicGILightmapTextures.size() ? m_DynamicGILightmapTextures[index]
                                                      : m_EmptyDynamicGILightmapTextures;
}

Vector4f LightmapSettings::GetLightmapDecodeValues() const
{
    Texture2D* first = m_Lightmaps.empty() ? nullptr : static_cast<Texture2D*>(m_Lightmaps[0].m_Lightmap);
    if (first == nullptr)
        return GetTextureDecodeValues(0, 0);
    const int colorSpace = GetActiveColorSpace() == kLinearColorSpace ? first->GetStoredColorSpace() : 0;
    return GetTextureDecodeValues(first->GetUsageMode(), colorSpace);
}

Vector4f LightmapSettings::GetRealtimeLightmapDecodeValues() const
{
    return GetActiveColorSpace() == kLinearColorSpace ? Vector4f(5.0f, 1.0f, 0.0f, 0.0f)
                                                      : Vector4f(5.0f, 0.454545468f, 0.0f, 0.0f);
}

void LightmapSettings::Reset()
{
    m_LightmapsMode = kCombinedDirectionalLightmapsMode;
    m_RuntimeCPUUsage = 25;
    m_GISettings.Reset();
}
