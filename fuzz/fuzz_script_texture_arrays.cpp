// Script arrays of any length given to the tile, face and level setters of sparse, cube and
// volume textures (the bytes may come from a download). Whatever the sizes, format, level, tile
// and array, a setter writes exactly one tile, face or level or nothing, and reads no byte past
// the array. Input: kind, format, log2 width, log2 height (and depth), level, tile x, tile y,
// log2 tile side, then the array's bytes.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/SparseTexture.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "fuzz/FuzzRecordingDevice.h"
#include "scripting-api/Cubemap.h"
#include "scripting-api/Graphics.h"
#include "scripting-api/SparseTexture.h"
#include "scripting-api/Texture.h"
#include "scripting-api/Texture3D.h"
#include "scripting-api/TexturePixelArrays.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace ScriptTextureArraysFuzz
{
// A format byte is reduced modulo the table length, so every byte selects an entry: 10 % 9 gives
// index 1, format 3.
constexpr int kFormats[] = {1, 3, 4, 5, 7, 13, 14, 10, 12};
// The kind functions index header[0] to header[7] without checking, so the entry point must refuse
// anything shorter than this.
constexpr size_t kHeader = 8;

void Configure(RecordingGfxDevice&)
{
    // Sparse textures and every format are reported as supported, so the capability table does not
    // narrow what the inputs can reach.
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.sparseTextures = 1;
    for (bool& supported : caps.supportsTextureFormat)
        supported = true;
}

void RegisterScriptTextures()
{
    RegisterManagedEngineAssembly();
    OrvaneEngine::Texture::Register();
    OrvaneEngine::Cubemap::Register();
    OrvaneEngine::Texture3D::Register();
    OrvaneEngine::SparseTexture::Register();
}

std::vector<OrvaneEngine::Color32> Colors32(const uint8_t* data, size_t size)
{
    std::vector<OrvaneEngine::Color32> colors;
    // Four bytes make one colour and a tail of one to three bytes is dropped: 10 bytes give 2
    // colours. Writing the bound as i + 4 <= size also holds for sizes below 4, where size - 4
    // would wrap around.
    for (size_t i = 0; i + 4 <= size; i += 4)
        colors.emplace_back(data[i], data[i + 1], data[i + 2], data[i + 3]);
    return colors;
}

std::vector<OrvaneEngine::Color> Colors(const uint8_t* data, size_t size)
{
    std::vector<OrvaneEngine::Color> colors;
    // Channels are scaled to 0..1, so a byte of 51 becomes 0.2.
    for (size_t i = 0; i + 4 <= size; i += 4)
        colors.emplace_back(data[i] / 255.0f, data[i + 1] / 255.0f, data[i + 2] / 255.0f, data[i + 3] / 255.0f);
    return colors;
}

// Must come after the last check, since the checks still query the texture. A refused construction
// returns earlier with nothing to destroy.
template<class Script>
void Destroy(Script& texture)
{
    ::Object* native = &texture.NativeTexture();
    DestroySingleObject(native);
}

void Sparse(RecordingGfxDevice& device, const uint8_t* header, const uint8_t* data, size_t size)
{
    // The low three bits give the tile width and the next three its height, each 1 to 128: 26
    // gives 1 << 2 by 1 << 3, a 4 by 8 tile. It is set before the texture is constructed, so tiles
    // may be larger than the texture.
    device.sparseTileSize = {1 << (header[7] % 8), 1 << ((header[7] / 8) % 8)};
    const int format = kFormats[header[1] % std::size(kFormats)];
    ScriptRef<OrvaneEngine::SparseTexture> sparse;
    try
    {
        sparse = Scripting::New<OrvaneEngine::SparseTexture>(1 << (header[2] % 8), 1 << (header[3] % 8), format, -1);
    }
    catch (const MonoException&)
    {
        return;
    }
    // The signed cast lets negative levels through to the setter: byte 255 becomes level -1.
    const int mip = static_cast<int8_t>(header[4]);
    // Drops whatever was recorded up to here, so the counts below cover the setter call alone.
    device.tileUploads.clear();
    if (header[0] & 1)
        sparse->UpdateTile(header[5] % 8, header[6] % 8, mip, Colors32(data, size));
    else
        sparse->UpdateTileRaw(header[5] % 8, header[6] % 8, mip, std::vector<uint8_t>(data, data + size));
    // No upload is a valid outcome, as tile, level or array length may be refused; a second upload
    // never is.
    if (device.tileUploads.size() > 1)
        abort();
    if (device.tileUploads.size() == 1 && (header[0] & 1) == 0)
    {
        // A raw upload is exactly the tile's bytes.
        const ::SparseTexture::Region tile = sparse->NativeRef().TileRegion(mip);
        if (device.tileUploads[0].dataSize !=
            CalculateImageSize(tile.width, tile.height, static_cast<TextureFormat>(format)))
            abort();
    }
    Destroy(*sparse);
}

void Cube(const uint8_t* header, const uint8_t* data, size_t size)
{
    const int format = kFormats[header[1] % std::size(kFormats)];
    ScriptRef<OrvaneEngine::Cubemap> cube;
    try
    {
        cube = Scripting::New<OrvaneEngine::Cubemap>(1 << (header[2] % 7), format, (header[0] & 2) != 0);
    }
    catch (const MonoException&)
    {
        return;
    }
    const int mip = static_cast<int8_t>(header[4]);
    // The remainder keeps its sign, so faces run from -7 to 7 and include values that name none of
    // a cube's six faces: byte 253 is -3 and stays -3.
    const auto face = static_cast<OrvaneEngine::CubemapFace>(static_cast<int8_t>(header[5]) % 8);
    const int side = OrvaneEngine::MipLevelSide(cube->get_width(), mip);
    cube->SetPixels(Colors(data, size), face, mip);
    // Checked whether or not the setter accepted the array: the getter must return a full face for
    // the level, 16 colours for a side of 4.
    if (cube->GetPixels(face, mip).size() != static_cast<size_t>(side) * side)
        abort();
    Destroy(*cube);
}

void Volume(const uint8_t* header, const uint8_t* data, size_t size)
{
    const int format = kFormats[header[1] % std::size(kFormats)];
    ScriptRef<OrvaneEngine::Texture3D> volume;
    try
    {
        // Each dimension is 1 to 16, which caps the volume at 4096 texels. Depth comes from
        // header[6], the byte Sparse uses for tile y.
        volume = Scripting::New<OrvaneEngine::Texture3D>(1 << (header[2] % 5), 1 << (header[3] % 5),
                                                         1 << (header[6] % 5), format, (header[0] & 2) != 0);
    }
    catch (const MonoException&)
    {
        return;
    }
    const int mip = static_cast<int8_t>(header[4]);
    // The level's size is taken before the write, because a setter may change the contents but not
    // the number of colours, whatever array length or level it is given.
    const size_t before = volume->GetPixels32(mip).size();
    if (header[0] & 4)
        volume->SetPixels(Colors(data, size), mip);
    else
        volume->SetPixels32(Colors32(data, size), mip);
    if (volume->GetPixels32(mip).size() != before)
        abort();
    Destroy(*volume);
}
} // namespace ScriptTextureArraysFuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace ScriptTextureArraysFuzz;
    // The device is started with its capabilities configured before the script texture classes are
    // registered.
    FuzzRecordingDevice::StartOnce(nullptr, &Configure);
    RegisterScriptTextures();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ScriptTextureArraysFuzz;
    RecordingGfxDevice* device = FuzzRecordingDevice::StartOnce(nullptr, &Configure);
    if (size < kHeader)
        return 0;
    const uint8_t* header = data;
    // The kind comes from the high four bits, leaving the low ones as flags for the chosen
    // function. For example 0x25 gives 2, a volume, with bit 2 set for SetPixels and bit 1 clear
    // for the last constructor argument.
    switch ((header[0] >> 4) % 3)
    {
    case 0:
        Sparse(*device, header, data + kHeader, size - kHeader);
        break;
    case 1:
        Cube(header, data + kHeader, size - kHeader);
        break;
    default:
        Volume(header, data + kHeader, size - kHeader);
        break;
    }
    // The recordings of this run are not needed by the next one.
    device->ClearCalls();
    // The device outlives the run, so these lists would otherwise keep growing from input to
    // input. Runs whose texture was refused get here too.
    device->textureUploads.clear();
    device->volumeUploads.clear();
    device->tileUploads.clear();
    device->samplerChanges.clear();
    device->deletedTextures.clear();
    device->freedTextureIDs.clear();
    return 0;
}
