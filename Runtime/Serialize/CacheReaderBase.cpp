#include "Runtime/Serialize/CacheReaderBase.h"

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

const unsigned char* CacheReaderBase::GetAddressOfMemory() const
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

unsigned char* CacheWriterBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}

void ReadFileCache(CacheReaderBase& cacher, void* data, unsigned long position, unsigned long size)
{
    if (size == 0)
        return;
    const unsigned long blockSize = cacher.GetCacheSize();
    const unsigned long first = position / blockSize;
    const unsigned long last = (position + size - 1) / blockSize;
    unsigned char* out = static_cast<unsigned char*>(data);
    for (unsigned long k = first; k <= last; ++k)
    {
        unsigned char* begin = nullptr;
        unsigned char* end = nullptr;
        cacher.LockCacheBlock(k, &begin, &end);
        const unsigned long blockStart = k * blockSize;
        const unsigned long validEnd = blockStart + static_cast<unsigned long>(end - begin);
        const unsigned long from = std::max(position, blockStart);
        const unsigned long to = std::min(position + size, validEnd);
        if (begin != nullptr && from < to)
            std::memcpy(out + (from - position), begin + (from - blockStart), to - from);
        cacher.UnlockCacheBlock(k);
    }
}
