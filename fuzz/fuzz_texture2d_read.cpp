// 2D textures arrive in downloaded bundles: any bytes are read as a texture (streamed, byte-
// swapped, or checked against the class's own tree, optionally as version 1), then uploaded
// to a recording device and written back. Sizes, formats, mip and image counts and the byte
// count are all outside input; a refused read must leave the texture as it was.
// Input: one selector byte (bits 0-1 the read, bit 2 version 1, bits 3-4 the mip read back, bit 5
// rebuild the mips from level 0 as an apply does), then the texture's data.
#include "FuzzObjectReads.h"
#include "FuzzRecordingDevice.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Texture2dReadFuzz
{
void RegisterTextureClasses()
{
    RegisterClass_Texture();
    RegisterClass_Texture2D();
}

} // namespace Texture2dReadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Texture2dReadFuzz;
    RecordingGfxDevice* device = FuzzRecordingDevice::StartOnce(&RegisterTextureClasses);
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    auto* texture = static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
    FuzzObjectReads::Read(*texture, bytes, data[0] & 3, (data[0] & 4) != 0);
    if ((data[0] & 32) != 0)
        texture->RebuildMipMap();
    static std::vector<ColorRGBA32> pixels(256 * 256);
    texture->GetPixels32((data[0] >> 3) & 3, pixels.data(), static_cast<int>(pixels.size()));
    texture->UploadToGfxDevice();
    device->textureUploads.clear();
    device->samplerChanges.clear();
    device->ClearCalls();
    FuzzObjectReads::WriteBack(*texture);
    DestroySingleObject(texture);
    return 0;
}
