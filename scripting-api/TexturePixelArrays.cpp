/*
 * Works out mip level sides and checks script array lengths, so that setters can refuse a mismatch
 * before writing.
 */
#include "scripting-api/TexturePixelArrays.h"

#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace OrvaneEngine
{
int MipLevelSide(int side, int mip)
{
    return mip >= 0 && mip < 31 ? std::max(1, side >> mip) : 1;
}

bool PixelArrayMatches(const char* what, const char* part, size_t length, int64_t texels, int instanceID)
{
    // A negative count is ruled out first, because the unsigned cast would turn it into a huge
    // length.
    if (texels >= 0 && length == static_cast<uint64_t>(texels))
        return true;
    ErrorStringObject(Format("%s failed: array of size %zu does not match the %lld texels of the %s", what, length,
                             static_cast<long long>(texels), part)
                          .c_str(),
                      instanceID);
    return false;
}
} // namespace OrvaneEngine
