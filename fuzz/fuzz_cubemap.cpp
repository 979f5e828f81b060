// Cubemaps arrive in downloaded bundles: any bytes are read as one (streamed, byte-swapped, or
// checked against the class's own tree, optionally as version 1), then awakened (which uploads
// to a recording device), their seams smoothed, their mips rebuilt and written back. Face
// sizes, image counts, formats and the source-texture list are outside input; a cube that is
// not six square power-of-two faces must be refused without reading past its pixels.
// Input: one selector byte (bits 0-1 the read, bit 2 version 1, bits 3-5 the seam width), then
// the cubemap's data.
#include "FuzzObjectReads.h"
#include "FuzzRecordingDevice.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>

namespace CubemapFuzz
{
void RegisterCubemapClasses()
{
    RegisterClass_Texture();
    RegisterClass_Texture2D();
    RegisterClass_Cubemap();
}

} // namespace CubemapFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace CubemapFuzz;
    RecordingGfxDevice* device = FuzzRecordingDevice::StartOnce(&RegisterCubemapClasses);
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    auto* cubemap = static_cast<Cubemap*>(Object::Produce(Cubemap::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    FuzzObjectReads::Read(*cubemap, bytes, data[0] & 3, (data[0] & 4) != 0);
    cubemap->AwakeFromLoad(kDidLoadFromDisk);
    // Large faces would only make each run slow, not reach other code.
    if (cubemap->GetDataWidth() <= 64)
    {
        cubemap->FixupEdges((data[0] >> 3) & 7);
        cubemap->RebuildMipMap();
        cubemap->UploadTexture(true);
    }
    device->textureUploads.clear();
    device->samplerChanges.clear();
    device->ClearCalls();
    FuzzObjectReads::WriteBack(*cubemap);
    DestroySingleObject(cubemap);
    return 0;
}
