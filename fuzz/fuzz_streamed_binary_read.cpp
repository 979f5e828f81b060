// Object data from outside bytes read by the streamed readers (native and byte-swapped) into
// a class holding every value family: counts and sizes larger than the data must be refused
// before anything is allocated, and every read must stay inside the data.
// Input: one selector byte (bit 0 byte swapping, bit 1 read a sub-range), then the stream.
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static bool quiet = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        return true;
    }();
    (void)quiet;
    const uint8_t selector = data[0];
    // Reused: a fresh buffer per input would make the engine heap map and release a pool
    // every time.
    static dynamic_array<uint8_t> bytes;
    bytes.clear();
    bytes.assign(data + 1, data + size);
    serialize_test::AllFamilies object;
    MemoryCacheReader cacher(bytes);
    const size_t start = (selector & 2) && !bytes.empty() ? 1 : 0;
    const size_t length = bytes.size() - start;
    if (selector & 1)
    {
        StreamedBinaryRead<true> reader;
        reader.GetCachedReader().InitRead(cacher, start, length);
        reader.Transfer(object, "Base");
        reader.GetCachedReader().End();
    }
    else
    {
        StreamedBinaryRead<false> reader;
        reader.GetCachedReader().InitRead(cacher, start, length);
        reader.Transfer(object, "Base");
        reader.GetCachedReader().End();
    }
    return 0;
}
