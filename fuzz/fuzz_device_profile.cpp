// The device profile (--device FILE) and /proc/meminfo are texts from outside: any bytes must give
// facts within their bounds, never a read past the text.
#include "Platform/Application/DeviceProfile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    DeviceFacts facts;
    std::vector<std::string> errors;
    const bool taken = DeviceProfile::Apply(text, facts, &errors);
    if (taken != errors.empty() || facts.cpuCount < 0 || facts.screenWidth < 0 || facts.screenWidth > 16384 ||
        !(facts.screenScale >= 0 && facts.screenScale <= 16))
        __builtin_trap();
    if (DeviceProfile::MemTotalMBFromMeminfo(text) < 0)
        __builtin_trap();
    return 0;
}
