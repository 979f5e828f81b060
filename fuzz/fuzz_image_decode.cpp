// Downloaded image bytes: the PNG and JPEG decoders must refuse anything broken without
// reading or writing past their buffers.
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/TextureImageLoad.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<Image> image = DecodePNGOrJPEG(data, size);
    if (image != nullptr && image->GetWidth() * image->GetHeight() > 0)
    {
        volatile uint8_t last = image->GetImageData()[image->GetWidth() * image->GetHeight() * 4 - 1];
        (void)last;
    }
    return 0;
}
