// Texture data comes from assets: any format number, any size, any bytes. Sizes are never
// negative or short of the image; blits in every mode, clears, flips, placed copies and pixel
// reads and writes between any two formats stay inside both images, also through clipped
// views with odd row pitches; block formats decode inside their image.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/ImagePixelAccess.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace TextureImageFuzz
{
// The formats worth aiming at, so that most inputs pick a real one.
const int kFormats[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,  23,
                        30, 31, 32, 33, 34, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 1000};

TextureFormat PickFormat(uint8_t byte)
{
    if (byte & 0x80)
        return static_cast<TextureFormat>(byte & 0x7F);
    return static_cast<TextureFormat>(kFormats[byte % (sizeof(kFormats) / sizeof(kFormats[0]))]);
}

// A buffer with a guard byte after the view's last row.
struct Guarded
{
    std::vector<uint8_t> bytes;
    size_t used;
    Guarded(size_t size, uint8_t fill) : bytes(size + 1, fill), used(size) {}
    void Check() const
    {
        if (bytes[used] != 0x5A)
            __builtin_trap();
    }
};

void ExercisePixels(const uint8_t* data, int width, int height, TextureFormat format, int x, int y)
{
    (void)GetImagePixel(data, width, height, format, x & 1, x, y);
    (void)GetImagePixelBilinear(data, width, height, format, y & 1, x / 7.0f, y / 5.0f);
    ColorRGBAf block[4];
    ColorRGBA32 bytes[4];
    (void)GetImagePixelBlock(data, width, height, format, x, y, 2, 2, block);
    (void)GetImagePixelBlock(data, width, height, format, x, y, 1, 2, bytes);
}
// The block decoders with the bytes really given (often short of the blocks) and destinations
// narrower, wider or shorter than the image: nothing is read past the data or written past
// the destination, whose guard bytes stay as they were.
void ExerciseSizedDecode(TextureFormat format, int width, int height, int destWidth, int destHeight,
                         const uint8_t* data, size_t size)
{
    if (!IsCompressedTextureFormat(format))
        return;
    std::vector<uint8_t> source(data, data + size); // on the heap, so a read past it is caught
    const size_t pixels = static_cast<size_t>(destWidth) * destHeight;
    std::vector<uint8_t> destination(pixels * 4 + 16, 0x5A);
    const bool decoded = DecompressNativeTextureFormat(format, width, height, source.data(), source.size(), destWidth,
                                                       destHeight, destination.data());
    for (size_t i = pixels * 4; i < destination.size(); ++i)
        if (destination[i] != 0x5A)
            __builtin_trap();
    // Refused data leaves the destination untouched.
    if (!decoded)
        for (size_t i = 0; i < pixels * 4; ++i)
            if (destination[i] != 0x5A)
                __builtin_trap();
    if (decoded && size < static_cast<size_t>(CalculateImageSize(width, height, format)))
        __builtin_trap();
}

void RegisterTextureClasses()
{
    RegisterClass_Texture();
    RegisterClass_Texture2D();
}

// The same bytes as a texture's raw data: read back, written, and uploaded under each kind of
// NPOT support, which decodes, scales and pads them into the device's copies.
void ExerciseRawTextureData(TextureFormat format, int width, int height, uint8_t flags, const uint8_t* data,
                            size_t size)
{
    if (!IsValidTextureFormat(format))
        return;
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.maxTextureSize = 4096;
    caps.npotTexture = flags % 3;
    caps.compressedTexturesNeedPOT = (flags & 4) != 0;
    auto* texture = static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture->InitTexture(width, height, format, (flags & 8) ? Texture2D::kInitMipMaps : 0, 1, -1))
    {
        texture->SetUsageMode((flags & 16) ? 6 : 0);
        texture->LoadRawTextureData(data, size);
        static std::vector<ColorRGBA32> pixels(64 * 64);
        texture->GetPixels32((flags >> 5) & 3, pixels.data(), static_cast<int>(pixels.size()));
        texture->SetPixels32(0, pixels.data(), width * height);
        texture->UploadTexture(false);
    }
    DestroySingleObject(texture);
    // The device's records are emptied (their room kept), so runs allocate no lasting memory
    // and the leak check stays quiet.
    if (auto* device = static_cast<RecordingGfxDevice*>(GetUncheckedGfxDevice()))
    {
        device->textureUploads.clear();
        device->samplerChanges.clear();
        device->freedTextureIDs.clear();
        device->deletedTextures.clear();
        device->ClearCalls();
    }
}
} // namespace TextureImageFuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace TextureImageFuzz;
    SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
    InitializeObjectModel(&RegisterTextureClasses);
    static RecordingGfxDevice device;
    SetGfxDevice(&device);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace TextureImageFuzz;
    if (size < 10)
        return 0;
    const TextureFormat from = PickFormat(data[0]);
    const TextureFormat to = PickFormat(data[1]);
    const int width = data[2] % 33, height = data[3] % 33;
    const int clipX = static_cast<int8_t>(data[4]), clipY = static_cast<int8_t>(data[5]);
    const int mode = data[6] % 5;
    const int targetWidth = data[7] % 40 + 1, targetHeight = data[8] % 40 + 1;
    const int extraRow = data[9] % 5; // odd row pitches
    const ColorRGBA32 clearColor(data[2], data[3], data[4], data[5]);
    const int colorSpace = data[0] & 1;
    data += 10;
    size -= 10;
    ExerciseRawTextureData(from, width, height, static_cast<uint8_t>(mode * 37 + extraRow * 7 + targetWidth), data,
                           size);
    ExerciseSizedDecode(from, width, height, targetWidth, targetHeight, data, size);

    const int sourceBytes = CalculateImageSize(width, height, from);
    if (IsCompressedTextureFormat(from) && width > 0 && height > 0 && sourceBytes == 0 && from != 28 && from != 29)
        __builtin_trap();
    if (GetBytesFromTextureFormat(from) > 0 &&
        sourceBytes != (width > 0 && height > 0 ? width * height : 0) * GetBytesFromTextureFormat(from))
        __builtin_trap();
    if (static_cast<size_t>(sourceBytes) > size || sourceBytes == 0)
        return 0;
    if (IsCompressedTextureFormat(from))
    {
        // Decoded at the image's own size: nothing is written past width x height pixels.
        std::vector<uint8_t> decoded(static_cast<size_t>(width) * height * 4 + 1, 0);
        DecompressNativeTextureFormat(from, width, height, data, width, height, decoded.data());
        if (decoded.back() != 0)
            __builtin_trap();
        if (width % 4 == 0 && height % 4 == 0)
            ExercisePixels(data, width, height, from, clipX, clipY);
        return 0;
    }

    // The source with a pitch past its pixels and a copy on the heap, so any read past its
    // last row is a read past a block.
    const int pixelBytes = GetBytesFromTextureFormat(from);
    const int sourcePitch = width * pixelBytes + extraRow;
    std::vector<uint8_t> sourceCopy(static_cast<size_t>(sourcePitch) * height, 0);
    for (int row = 0; row < height; ++row)
        std::memcpy(sourceCopy.data() + static_cast<size_t>(row) * sourcePitch,
                    data + static_cast<size_t>(row) * width * pixelBytes, static_cast<size_t>(width) * pixelBytes);
    const ImageReference source(width, height, sourcePitch, from, sourceCopy.data());
    ExercisePixels(data, width, height, from, clipX, clipY);

    const int targetPixel = GetBytesFromTextureFormat(to);
    const int targetPitch = targetWidth * targetPixel + extraRow;
    Guarded target(static_cast<size_t>(targetPitch) * targetHeight, 0x5A);
    ImageReference whole(targetWidth, targetHeight, targetPitch, to, target.bytes.data());
    ImageReference clipped = whole.ClipImage(clipX, clipY, width, height);
    if (clipped.IsValid() && (clipped.GetWidth() > targetWidth || clipped.GetHeight() > targetHeight))
        __builtin_trap();

    clipped.BlitImage(source, colorSpace, mode);
    whole.BlitImage(source, 0, mode);
    whole.BlitImage(clipX, clipY, source);
    target.Check();
    whole.ClearImage(clearColor, mode & 3);
    clipped.FlipImageY();
    if (whole.IsValid())
        SetImagePixel(whole, clipX, clipY, mode & 1, ColorRGBAf(0.5f, -1.0f, 2.0f, 0.25f));
    if (targetPixel > 0 && whole.GetRowBytes() == targetWidth * targetPixel)
    {
        ColorRGBAf colors[4] = {};
        SetImagePixelBlock(target.bytes.data(), targetWidth, targetHeight, to, clipX, clipY, 2, 2, 4, colors);
    }
    target.Check();

    // An owning image reformatted from the source, and a mip chain in the source's format.
    Image image;
    image.ReformatImage(source, targetWidth, targetHeight, to, mode);
    if (pixelBytes > 0 && width > 0 && height > 0)
    {
        const int chain = CalculateImageMipMapSize(width, height, from);
        std::vector<uint8_t> levels(static_cast<size_t>(chain) + 16, 0);
        std::memcpy(levels.data(), data, static_cast<size_t>(sourceBytes));
        CreateMipMap(levels.data(), width, height, 1, from);
        PadImageBorder(image, clipX, clipY);
    }
    return 0;
}
