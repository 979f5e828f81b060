// The Content-Range value of a resumed package download. An accepted value is a whole
// "bytes first-last/size": its start is the number before the dash, never negative, and a
// value it accepts never starts with anything but "bytes ".
#include "game/Global/PackageManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const std::string value(reinterpret_cast<const char*>(data), size);
    const int64_t start = PackageManager::ParseContentRangeStart(value);
    if (start < -1)
        std::abort();
    if (start >= 0)
    {
        const size_t dash = value.find('-');
        if (value.compare(0, 6, "bytes ") != 0 || dash == std::string::npos || dash == 6 ||
            std::strtoll(value.substr(6, dash - 6).c_str(), nullptr, 10) != start)
            std::abort();
    }
    return 0;
}
