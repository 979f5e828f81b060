// An image-folder camera's files are bytes from outside: any of them must decode to a frame
// whose pixels match its sizes, or be refused with a reason.
#include "Platform/Camera/ImageDecode.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CaptureFrame frame;
    std::string error;
    if (ImageDecode::DecodeToBGRA(data, size, frame, error))
    {
        if (frame.width <= 0 || frame.height <= 0 || frame.width > ImageDecode::kMaxImageSide ||
            frame.pixels.size() != static_cast<size_t>(frame.bytesPerRow) * frame.height)
            __builtin_trap();
    }
    else if (error.empty())
    {
        __builtin_trap();
    }
    return 0;
}
