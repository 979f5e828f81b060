// Object data from outside bytes read by the safe reader against a stored type tree from
// the same bytes: any tree the tree reader accepts and any data must be read without
// leaving the data, without unbounded allocation and without unbounded walking.
// Input: one selector byte (bit 0 swapped data), a blob-form tree, then the object data.
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool initialized = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeStdConverters();
        RegisterAllowNameConversion("AllFamilies", "m_OldInt", "m_Int");
        return true;
    }();
    (void)initialized;
    if (size < 1)
        return 0;
    const bool swap = (data[0] & 1) != 0;
    const uint8_t* cursor = data + 1;
    // Reused for the same reason as the data buffer: its arrays keep their storage.
    static TypeTree tree;
    if (!ReadTypeTree(tree, cursor, data + size, 15, swap))
        return 0;
    // Reused: a fresh buffer per input would make the engine heap map and release a pool
    // every time.
    static dynamic_array<uint8_t> bytes;
    bytes.clear();
    bytes.assign(cursor, data + size);
    serialize_test::AllFamilies object;
    serialize_test::SafeReadFromBytes(tree, bytes, object, swap ? kSwapEndianess : kNoTransferInstructionFlags);
    return 0;
}
