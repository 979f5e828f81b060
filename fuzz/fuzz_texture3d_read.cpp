// Volume and sparse textures arrive in downloaded bundles: any bytes are read as one
// (streamed, byte-swapped, or checked against the class's own tree, optionally as version 1),
// then awakened (a volume uploads to a recording device), its pixels read and written, its mips
// rebuilt and written back. Sizes, formats, mip counts and the data size are outside input; a
// volume whose data is not its mip chain must be refused before anything is allocated, and a
// sparse texture read must only store its values.
// Input: one selector byte (bits 0-1 the read, bit 2 version 1, bit 3 sparse), then the data.
#include "FuzzObjectReads.h"
#include "FuzzRecordingDevice.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/SparseTexture.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Texture3dReadFuzz
{
void RegisterVolumeClasses()
{
    RegisterClass_Texture();
    RegisterClass_Texture3D();
    RegisterClass_SparseTexture();
}

void ConfigureVolumeCaps(RecordingGfxDevice&)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.has3DTexture = true;
    caps.sparseTextures = 1;
    for (bool& supported : caps.supportsTextureFormat)
        supported = true;
}

void ExerciseVolume(Texture3D& texture, RecordingGfxDevice& device)
{
    texture.AwakeFromLoad(kDidLoadFromDisk);
    // The whole level fits in what a read accepted; large volumes would only make runs slow.
    if (texture.GetData() != nullptr && texture.GetDataSize() <= 64 * 1024)
    {
        static std::vector<ColorRGBA32> pixels;
        for (int mip = 0; mip <= texture.CountMipmaps(); ++mip)
        {
            const int w = std::max(texture.GetDataWidth() >> mip, 1), h = std::max(texture.GetDataHeight() >> mip, 1),
                      d = std::max(texture.GetDepth() >> mip, 1);
            pixels.assign(static_cast<size_t>(w) * h * d, ColorRGBA32(1, 2, 3, 4));
            texture.GetPixels32(pixels.data(), mip);
            texture.SetPixels32(static_cast<int>(pixels.size()), pixels.data(), mip);
        }
        texture.UpdateImageData(true);
    }
    device.volumeUploads.clear();
}
} // namespace Texture3dReadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Texture3dReadFuzz;
    RecordingGfxDevice* device = FuzzRecordingDevice::StartOnce(&RegisterVolumeClasses, &ConfigureVolumeCaps);
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    if (data[0] & 8)
    {
        auto* sparse = static_cast<SparseTexture*>(
            Object::Produce(SparseTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        FuzzObjectReads::Read(*sparse, bytes, data[0] & 3, (data[0] & 4) != 0);
        FuzzObjectReads::WriteBack(*sparse);
        DestroySingleObject(sparse);
    }
    else
    {
        auto* texture =
            static_cast<Texture3D*>(Object::Produce(Texture3D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        FuzzObjectReads::Read(*texture, bytes, data[0] & 3, (data[0] & 4) != 0);
        ExerciseVolume(*texture, *device);
        FuzzObjectReads::WriteBack(*texture);
        DestroySingleObject(texture);
    }
    device->samplerChanges.clear();
    device->ClearCalls();
    return 0;
}
