#include "Runtime/Graphics/RenderBufferManager.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderingLifecycle.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/ActiveColorSpace.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>

namespace
{
RenderBufferManager* gRenderBufferManager = nullptr;

// Hidden, not saved, not unloaded with the scene.
constexpr int kTempBufferHideFlags = 61;

bool IsPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// A non-positive side comes from the viewport: 0 or more the whole side, -n an n-th of it.
int SideFromViewport(int requested, int viewport)
{
    return requested >= 0 ? viewport : viewport / -requested;
}
} // namespace

RenderTexture* RenderBufferManager::TakeFreeTexture(int width, int height, DepthBufferFormat depthFormat,
                                                    RenderTextureFormat colorFormat, TextureDimension dimension,
                                                    bool srgb, int antiAliasing, uint32_t flags)
{
    const bool poolDepth = (flags & kRBPoolDepthOption) != 0;
    for (auto it = m_FreeTextures.begin(); it != m_FreeTextures.end(); ++it)
    {
        RenderTexture* texture = it->second;
        // A texture destroyed behind the pool's back stays listed until it is collected.
        if (texture == nullptr)
            continue;
        // Compared as the texture keeps it: a device in gamma space stores no sRGB mode.
        if (texture->GetDepthFormat() != depthFormat || texture->GetColorFormat() != colorFormat ||
            texture->GetDimension() != dimension ||
            texture->GetSRGBReadWrite() != RenderTexture::StoredSRGBReadWrite(srgb, colorFormat) ||
            texture->GetAntiAliasing() != antiAliasing || texture->GetPoolDepthFlag() != poolDepth ||
            texture->GetWidth() != width || texture->GetHeight() != height)
            continue;
        m_FreeTextures.erase(it);
        m_TakenTextures.insert(PPtr<RenderTexture>(texture));
        // Whoever used it last may have changed how it samples.
        texture->SetAnisoLevel(0);
        texture->SetMipMapBias(0.0f);
        texture->SetFilterAndWrapMode(kTexFilterBilinear, kTexWrapClamp);
        texture->ApplySettings();
        const bool later = (flags & kRBCreatedLater) != 0;
        texture->SetDiscardOnCreate(later);
        if (later)
            texture->DiscardContents();
        return texture;
    }
    return nullptr;
}

RenderTexture* RenderBufferManager::GetTempBuffer(int width, int height, DepthBufferFormat depthFormat,
                                                  RenderTextureFormat colorFormat, uint32_t flags,
                                                  RenderTextureReadWrite readWrite, int antiAliasing)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (colorFormat == kRTFormatDefault)
        colorFormat = device ? device->GetDefaultRTFormat() : kRTFormatARGB32;
    else if (colorFormat == kRTFormatDefaultHDR)
        colorFormat = device ? device->GetDefaultHDRRTFormat() : kRTFormatARGBHalf;
    const RenderTextureFormat hdrFormat = device ? device->GetDefaultHDRRTFormat() : kRTFormatARGBHalf;
    const bool wantsSRGB = readWrite == kRTReadWriteSRGB ||
                           (readWrite == kRTReadWriteDefault && GetActiveColorSpace() == kLinearColorSpace);
    const bool srgb = wantsSRGB && colorFormat != hdrFormat;

    const bool cube = (flags & kRBCubemap) != 0;
    if (width <= 0 || height <= 0)
    {
        const Camera* camera = GetRenderManager().GetCurrentCamera();
        if (cube || camera == nullptr)
            return nullptr;
        const Rectf viewport = camera->GetCameraRect(false);
        // One non-positive side sizes both sides from the viewport.
        width = SideFromViewport(width, static_cast<int>(viewport.width));
        height = SideFromViewport(height, static_cast<int>(viewport.height));
    }
    if (antiAliasing != 1 && antiAliasing != 2 && antiAliasing != 4 && antiAliasing != 8)
        return nullptr;
    if (cube && (width != height || !IsPowerOfTwo(width)))
        return nullptr;

    const TextureDimension dimension = cube ? kTexDimCUBE : kTexDim2D;
    if (RenderTexture* reused =
            TakeFreeTexture(width, height, depthFormat, colorFormat, dimension, srgb, antiAliasing, flags))
        return reused;

    ++m_CreatedCount;
    auto* texture =
        static_cast<RenderTexture*>(Object::Produce(RenderTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
    texture->Reset();
    texture->SetHideFlags(kTempBufferHideFlags);
    char name[64];
    std::snprintf(name, sizeof(name), "TempBuffer %d %ix%i", m_CreatedCount, width, height);
    texture->SetName(name);
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(colorFormat);
    texture->SetDepthFormat(depthFormat);
    texture->SetDimension(dimension);
    texture->SetSRGBReadWrite(srgb);
    texture->SetAntiAliasing(antiAliasing);
    texture->SetPoolDepthFlag((flags & kRBPoolDepthOption) != 0);
    texture->SetDiscardOnCreate((flags & kRBCreatedLater) != 0);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    if ((flags & kRBCreatedLater) == 0)
        texture->Create();
    m_TakenTextures.insert(PPtr<RenderTexture>(texture));
    return texture;
}

void RenderBufferManager::ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    auto it = m_TakenTextures.find(PPtr<RenderTexture>(texture));
    if (it == m_TakenTextures.end())
    {
        ErrorStringObject("Attempting to release RenderTexture that were not gotten as a temp buffer",
                          texture->GetInstanceID());
        return;
    }
    m_TakenTextures.erase(it);
    m_FreeTextures.emplace_back(m_Frame, PPtr<RenderTexture>(texture));
}

void RenderBufferManager::GarbageCollect(int maximumAge)
{
    ++m_Frame;
    for (auto it = m_FreeTextures.begin(); it != m_FreeTextures.end();)
    {
        const int age = m_Frame - it->first;
        if (age <= maximumAge && age >= 0)
        {
            ++it;
            continue;
        }
        if (RenderTexture* texture = it->second)
            DestroySingleObject(texture);
        it = m_FreeTextures.erase(it);
    }
}

void RenderBufferManager::Cleanup()
{
    for (const PPtr<RenderTexture>& taken : m_TakenTextures)
        if (RenderTexture* texture = taken)
            DestroySingleObject(texture);
    for (const auto& entry : m_FreeTextures)
        if (RenderTexture* texture = entry.second)
            DestroySingleObject(texture);
    m_TakenTextures.clear();
    m_FreeTextures.clear();
}

void RenderBufferManager::InitRenderBufferManager()
{
    if (gRenderBufferManager == nullptr)
        gRenderBufferManager = new RenderBufferManager();
}

void RenderBufferManager::CleanupRenderBufferManager()
{
    delete gRenderBufferManager;
    gRenderBufferManager = nullptr;
}

RenderBufferManager& GetRenderBufferManager()
{
    return *gRenderBufferManager;
}

RenderBufferManager* GetRenderBufferManagerPtr()
{
    return gRenderBufferManager;
}
