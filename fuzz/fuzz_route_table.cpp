// The routing table is read as text from the kernel; any bytes must give a flag set, never a
// read past the text.
#include "Platform/Reachability/Reachability.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint32_t flags =
        Reachability::FlagsFromRouteTable(std::string_view(reinterpret_cast<const char*>(data), size));
    if (flags != 0 && flags != Reachability::kReachable)
        __builtin_trap();
    return 0;
}
