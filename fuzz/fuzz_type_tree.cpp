// Stored type trees from outside bytes, in both forms and both byte orders: a tree that is
// accepted must be walkable everywhere (names, children, siblings, parents, path search,
// compatibility) without leaving its buffers.
// Input: one selector byte (bits 0-3 pick the file version, bit 4 byte swapping), then the tree.
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace TypeTreeFuzz
{
const int kVersions[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
} // namespace TypeTreeFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace TypeTreeFuzz;
    static bool quiet = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        return true;
    }();
    (void)quiet;
    if (size < 1)
        return 0;
    const int version = kVersions[data[0] & 15];
    const bool swap = (data[0] & 16) != 0;
    const uint8_t* cursor = data + 1;
    // Reused: fresh arrays per input would make the engine heap map and release a pool
    // every time.
    static TypeTree tree;
    if (!ReadTypeTree(tree, cursor, data + size, version, swap))
        return 0;
    if (cursor < data + 1 || cursor > data + size)
        __builtin_trap();
    size_t lengths = 0;
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        TypeTreeIterator node(&tree, i);
        lengths += std::strlen(node.Name()) + std::strlen(node.Type());
        TypeTreeIterator child = node.Children();
        if (!child.IsNull())
            lengths += child.Last().GetIndex();
        TypeTreeIterator father = node.Father();
        if (!father.IsNull())
            lengths += father.GetIndex();
        lengths += node.ByteOffset() & 1;
    }
    if (!IsStreamedBinaryCompatible(tree.Root(), tree.Root()))
        __builtin_trap();
    FindAttributeInTypeTreeNoArrays(tree.Root(), "m_Name.Array.data");
    return lengths == SIZE_MAX;
}
