// Texture data comes from assets: any format number, any size, any bytes. Sizes are never
// negative or short of the image, and a converting blit between any two formats stays inside
// both images, also through a clipped view; block formats decode inside their image.
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Image/TextureFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    const TextureFormat from = static_cast<TextureFormat>(data[0]);
    const TextureFormat to = static_cast<TextureFormat>(data[1]);
    const int width = data[2] % 33, height = data[3] % 33;
    const int clipX = static_cast<int8_t>(data[4]), clipY = static_cast<int8_t>(data[5]);
    data += 6;
    size -= 6;

    const size_t sourceBytes = CalculateImageSize(width, height, from);
    if (IsCompressedTextureFormat(from) && width > 0 && height > 0 && sourceBytes == 0)
        __builtin_trap();
    if (GetBytesFromTextureFormat(from) > 0 &&
        sourceBytes !=
            static_cast<size_t>(width > 0 && height > 0 ? width * height : 0) * GetBytesFromTextureFormat(from))
        __builtin_trap();
    if (sourceBytes > size || sourceBytes == 0)
        return 0;
    if (IsCompressedTextureFormat(from))
    {
        // Decoded at the image's own size: nothing is written past width x height pixels.
        std::vector<uint8_t> decoded(static_cast<size_t>(width) * height * 4 + 1, 0);
        DecompressNativeTextureFormat(from, width, height, data, width, height, decoded.data());
        if (decoded.back() != 0)
            __builtin_trap();
        return 0;
    }
    if (!CanBlitTextureFormat(from))
        return 0;

    const ImageReference source(width, height, static_cast<int>(GetRowBytesFromWidthAndFormat(width, from)), from,
                                const_cast<uint8_t*>(data));
    const int targetWidth = (width * 3) / 2 + 1, targetHeight = height / 2 + 1;
    std::vector<uint8_t> target(CalculateImageSize(targetWidth, targetHeight, to) + 1, 0);
    ImageReference whole(targetWidth, targetHeight, static_cast<int>(GetRowBytesFromWidthAndFormat(targetWidth, to)),
                         to, target.data());
    ImageReference clipped = whole.ClipImage(clipX, clipY, width, height);
    if (clipped.IsValid() && (clipped.GetWidth() > targetWidth || clipped.GetHeight() > targetHeight))
        __builtin_trap();
    clipped.BlitImage(source);
    whole.BlitImage(source);
    if (target.back() != 0)
        __builtin_trap();
    return 0;
}
