#pragma once
// Test fixture of render textures on the recording device: a device that renders into
// textures (every format, sample counts by mask), the surface map, and render textures made
// and awakened as creators from code do. Over any fixture that brings the object model up.
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <string>
#include <vector>

namespace RenderTextureTesting
{
// Every format renderable, every sample count in `samples` (bit value = count).
inline void SetRenderTextureCaps(GraphicsCaps& caps, int maxSize, uint32_t samples = 1 | 2 | 4 | 8)
{
    caps.hasRenderToTexture = true;
    caps.hasRenderToCubemap = true;
    caps.maxRenderTextureSize = maxSize;
    caps.npotRT = 1;
    caps.hasMultiSample = true;
    caps.hasMultiSampleAutoResolve = false;
    caps.hasMipMappedRenderTextures = true;
    caps.hasNativeDepthTexture = true;
    caps.hasNativeShadow = true;
    caps.hasColorRenderTextureDepthSampling = true;
    caps.hasStencil = true;
    for (int i = 0; i < GraphicsCaps::kRenderTextureFormatCount; ++i)
    {
        caps.supportsRenderTextureFormat[i] = true;
        caps.renderTextureSampleMasks[i] = samples;
        caps.renderTextureSampleMasksSRGB[i] = samples;
    }
    for (uint32_t& mask : caps.depthSampleMasks)
        mask = 1 | 2 | 4 | 8;
}

template<class Base>
class RenderTextureFixture : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        m_SavedCaps = GetGraphicsCaps();
        SetRenderTextureCaps(GetGraphicsCaps(), 4096);
        SetGfxDevice(&m_Device);
        RenderTextureMap::Initialize();
    }
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        // What a test left alive goes, surfaces and all, while the device and map exist.
        for (int id : m_Made)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        Base::TearDown();
        RenderTextureMap::Cleanup();
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = m_SavedCaps;
    }
    RenderTexture* Make(int width, int height, bool awake = true)
    {
        auto* texture = static_cast<RenderTexture*>(
            Object::Produce(RenderTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->SetWidth(width);
        texture->SetHeight(height);
        if (awake)
            texture->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Made.push_back(texture->GetInstanceID());
        return texture;
    }
    // The journal lines that start with the prefix.
    std::vector<std::string> Lines(const std::string& prefix) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : m_Device.Calls())
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }

    RecordingGfxDevice m_Device;
    GraphicsCaps m_SavedCaps;
    std::vector<int> m_Made;
};
} // namespace RenderTextureTesting
