// Render textures arrive in downloaded bundles: any bytes are read as one (streamed, byte-
// swapped, or checked against the class's own tree, optionally as version 1), then awakened,
// created on a recording device that renders into textures, measured and released. Sizes,
// samples and formats are outside input; a refused read must leave the texture as it was.
// Input: one selector byte (bits 0-1 the read, bit 2 version 1), then the texture's data.
#include "FuzzObjectReads.h"
#include "FuzzRecordingDevice.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>

namespace RenderTextureReadFuzz
{
void RegisterRenderTextureClasses()
{
    RegisterClass_Texture();
    RegisterClass_RenderTexture();
}

// Every render-texture road open, so the reads reach creation and grabbing.
void ConfigureRenderTextureCaps(RecordingGfxDevice&)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasRenderToTexture = caps.hasRenderToCubemap = caps.hasMultiSample = true;
    caps.hasMipMappedRenderTextures = caps.hasNativeDepthTexture = caps.hasNativeShadow = true;
    caps.hasColorRenderTextureDepthSampling = true;
    // Small, so oversized requests take the halving road.
    caps.maxRenderTextureSize = 512;
    caps.npotRT = 1;
    for (int i = 0; i < GraphicsCaps::kRenderTextureFormatCount; ++i)
    {
        caps.supportsRenderTextureFormat[i] = true;
        caps.renderTextureSampleMasks[i] = caps.renderTextureSampleMasksSRGB[i] = 1 | 2 | 4;
    }
    for (uint32_t& mask : caps.depthSampleMasks)
        mask = 1 | 2 | 4 | 8;
    RenderTextureMap::Initialize();
}
} // namespace RenderTextureReadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace RenderTextureReadFuzz;
    RecordingGfxDevice* device =
        FuzzRecordingDevice::StartOnce(&RegisterRenderTextureClasses, &ConfigureRenderTextureCaps);
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    auto* texture =
        static_cast<RenderTexture*>(Object::Produce(RenderTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    FuzzObjectReads::Read(*texture, bytes, data[0] & 3, (data[0] & 4) != 0);
    texture->AwakeFromLoad(kDidLoadFromDisk);
    if (texture->Create())
    {
        RenderTexture::SetActive(texture, data[0] >> 3, -1, 0);
        texture->GrabPixels(-1, -1, 8, 8);
        RenderTexture::SetActive(nullptr, 0, -1, 0);
    }
    (void)texture->GetRuntimeMemorySize();
    DestroySingleObject(texture);
    device->ClearCalls();
    device->targetSetups.clear();
    device->samplerChanges.clear();
    return 0;
}
