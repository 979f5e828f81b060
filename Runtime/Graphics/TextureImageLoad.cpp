#include "Runtime/Graphics/TextureImageLoad.h"

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Jobs/JobSystem.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace
{
// What a header declares is checked against the bytes behind it before the image exists: a
// few bytes must not make us allocate and clear a gigabyte.
bool IsPlausibleSize(uint64_t width, uint64_t height, uint64_t leastEncodedBytes, size_t size)
{
    return width != 0 && height != 0 && width <= uint64_t(kMaxDecodedImageSize) &&
           height <= uint64_t(kMaxDecodedImageSize) && width * height <= kMaxDecodedPixels && size >= leastEncodedBytes;
}

uint64_t LeastPNGBytes(uint64_t width, uint64_t height)
{
    const uint64_t rows = height * (1 + (width + 7) / 8); // filter byte and one bit a pixel
    return rows / 1032;
}

uint64_t LeastJPEGBytes(uint64_t width, uint64_t height)
{
    return ((width + 7) / 8) * ((height + 7) / 8) / 8;
}

std::unique_ptr<Image> DecodePNG(const void* data, size_t size)
{
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size))
        return nullptr;
    if (!IsPlausibleSize(png.width, png.height, LeastPNGBytes(png.width, png.height), size))
    {
        png_image_free(&png);
        return nullptr;
    }
    png.format = PNG_FORMAT_RGBA;
    auto image = std::make_unique<Image>(static_cast<int>(png.width), static_cast<int>(png.height), kImageFormatRGBA32);
    // A negative stride stores the rows bottom-up, as images are kept.
    int stride = -static_cast<int>(PNG_IMAGE_ROW_STRIDE(png));
    if (!png_image_finish_read(&png, nullptr, image->GetImageData(), stride, nullptr))
    {
        png_image_free(&png);
        return nullptr;
    }
    return image;
}

struct JPEGError
{
    jpeg_error_mgr manager;
    jmp_buf jump;
};

void OnJPEGError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JPEGError*>(info->err)->jump, 1);
}

void OnJPEGMessage(j_common_ptr) {}

// Everything the jump can skip lives outside this function's frame.
bool DecodeJPEGInto(jpeg_decompress_struct& info, size_t size, std::unique_ptr<Image>& image)
{
    jpeg_read_header(&info, TRUE);
    if (!IsPlausibleSize(info.image_width, info.image_height, LeastJPEGBytes(info.image_width, info.image_height),
                         size))
        return false;
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    image = std::make_unique<Image>(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                                    kImageFormatRGBA32);
    while (info.output_scanline < info.output_height)
    {
        JSAMPROW row = image->GetPixel(0, static_cast<int>(info.output_height - 1 - info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

std::unique_ptr<Image> DecodeJPEG(const void* data, size_t size)
{
    jpeg_decompress_struct info;
    JPEGError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnJPEGError;
    error.manager.output_message = OnJPEGMessage;
    std::unique_ptr<Image> image;
    jpeg_create_decompress(&info);
    if (setjmp(error.jump) != 0)
    {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    jpeg_mem_src(&info, static_cast<const unsigned char*>(data), static_cast<unsigned long>(size));
    bool ok = DecodeJPEGInto(info, size, image);
    jpeg_destroy_decompress(&info);
    return ok ? std::move(image) : nullptr;
}

// Magenta and black squares: what a texture shows when its bytes would not decode.
std::shared_ptr<Image> MakeErrorPicture()
{
    auto image = std::make_shared<Image>(8, 8, kImageFormatRGBA32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            uint8_t* pixel = image->GetPixel(x, y);
            bool magenta = ((x / 4) + (y / 4)) % 2 == 0;
            pixel[0] = magenta ? 255 : 0;
            pixel[1] = 0;
            pixel[2] = magenta ? 255 : 0;
            pixel[3] = 255;
        }
    return image;
}

// What touches the object's users runs on the main thread; the device upload joins it with
// the texture module.
void AwakeTextureOnMainThread(void* data)
{
    static_cast<Texture2D*>(data)->AwakeFromLoad(kDidLoadThreaded);
}
} // namespace

std::unique_ptr<Image> DecodePNGOrJPEG(const void* data, size_t size)
{
    if (data == nullptr || size < 4)
        return nullptr;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    if (size >= 8 && png_sig_cmp(bytes, 0, 8) == 0)
        return DecodePNG(data, size);
    if (bytes[0] == 0xFF && bytes[1] == 0xD8)
        return DecodeJPEG(data, size);
    return nullptr;
}

bool LoadMemoryBufferIntoTexture(Texture2D& texture, const void* data, size_t size, int, bool markNonReadable)
{
    std::shared_ptr<Image> image = DecodePNGOrJPEG(data, size);
    bool decoded = image != nullptr;
    if (!decoded)
        image = MakeErrorPicture();
    texture.InitTexture(image->GetWidth(), image->GetHeight());
    texture.SetIsReadable(!markNonReadable);
    texture.SetReadableImage(std::move(image));
    return decoded;
}

Texture2D* CreateTextureFromCode()
{
    auto* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemTexture, kCreateObjectDefault));
    if (texture != nullptr)
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return texture;
}

Texture2D* CreateTextureFromBufferOnBackgroundThread(const void* data, size_t size, bool nonReadable)
{
    std::shared_ptr<Image> image = DecodePNGOrJPEG(data, size);
    if (image == nullptr)
        return nullptr;
    auto* texture =
        static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemTexture, kCreateObjectFromNonMainThread));
    if (texture == nullptr)
        return nullptr;
    texture->InitTexture(image->GetWidth(), image->GetHeight());
    texture->SetIsReadable(!nonReadable);
    texture->SetReadableImage(std::move(image));
    JobFence fence;
    ScheduleJobInternal(fence, AwakeTextureOnMainThread, texture, kMainThreadJobPriority);
    CompleteFenceInternal(fence);
    return texture;
}
