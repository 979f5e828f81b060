// Downloaded image bytes: the PNG and JPEG decoders must refuse anything broken without
// reading or writing past their buffers, and a texture load of any bytes ends with the
// decoded image or the 8 x 8 error picture.
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureImageLoad.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>

namespace ImageDecodeFuzz
{
Texture2D& FuzzTexture()
{
    static Texture2D* texture =
        static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemTexture, kCreateObjectDefault));
    return *texture;
}
} // namespace ImageDecodeFuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace ImageDecodeFuzz;
    SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
    InitializeObjectModel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ImageDecodeFuzz;
    std::unique_ptr<Image> image = DecodePNGOrJPEG(data, size);
    if (image != nullptr)
    {
        if (!image->IsValid())
            __builtin_trap();
        const size_t bytes = static_cast<size_t>(image->GetRowBytes()) * image->GetHeight();
        volatile uint8_t last = image->GetImageData()[bytes - 1];
        (void)last;
    }
    Texture2D& texture = FuzzTexture();
    if (!LoadMemoryBufferIntoTexture(texture, data, size, 0, (size & 1) != 0))
        __builtin_trap(); // only a texture that cannot take pixels fails
    const bool errorPicture =
        texture.GetDataWidth() == 8 && texture.GetDataHeight() == 8 && texture.GetDataFormat() == kTexFormatRGB24;
    if (image == nullptr && !errorPicture)
        __builtin_trap();
    if (image != nullptr &&
        (texture.GetDataWidth() != image->GetWidth() || texture.GetDataHeight() != image->GetHeight()))
        __builtin_trap();
    return 0;
}
