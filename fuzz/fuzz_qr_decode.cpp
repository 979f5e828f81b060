// The QR decode entry takes a camera texture's raw bytes with sizes the caller claims: any
// width, height and size must give a result code or a length, never an abort or a read past
// the buffer, and never a write past the 1024-byte output.
#include "PlatformDependent/iPhonePlayer/ZbarLib.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Most inputs are refused with a log line; silenced, a crash report stands out in the log.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 12)
        return 0;
    int32_t header[3];
    std::memcpy(header, data, sizeof(header));
    // Sizes in the header as they come; the pixels are the bytes that follow, so the claimed
    // size may exceed them only as far as the real buffer goes.
    const uint8_t* pixels = data + 12;
    const size_t available = size - 12;
    int32_t claimed = header[2];
    if (claimed > 0 && static_cast<size_t>(claimed) > available)
        claimed = static_cast<int32_t>(available);
    // Large images only cost time: the scan is linear in the pixels, which the buffer bounds.
    std::vector<uint8_t> copy(pixels, pixels + available);
    uint8_t out[kDecodeOutSize];
    const int32_t result = Decode(header[0], header[1], copy.data(), claimed, out);
    if (result < 0 || result > kDecodeOutSize)
        __builtin_trap();
    return 0;
}
