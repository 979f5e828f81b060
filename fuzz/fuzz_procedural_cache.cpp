// Procedural texture cache files are read back from disk, where anything may have changed
// them: any bytes are decoded as a cache file (checked only, then in full), and a decoded
// result is encoded again. Header, sizes and the LZ4 block are all outside input.
#include "Runtime/Graphics/Substance/ProceduralTextureCache.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        return true;
    }();
    (void)quiet;
    SubstanceTexture_ texture;
    (void)DecodeProceduralCacheFile(data, size, texture, true);
    if (DecodeProceduralCacheFile(data, size, texture, false))
    {
        const std::vector<uint8_t> again = EncodeProceduralCacheFile(texture);
        SubstanceTexture_ twice;
        if (DecodeProceduralCacheFile(again.data(), again.size(), twice, false))
            SubstanceSystem::OnFree(twice.buffer);
        SubstanceSystem::OnFree(texture.buffer);
    }
    return 0;
}
