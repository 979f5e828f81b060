/*
 * Builds, loads, checks and searches the flat pre-order node array that describes a serialized
 * layout. A tree comes either from AddChild and the Assign calls, or from ReadTypeTree, which
 * picks the blob or the node-by-node form by version. Parent and sibling links are not stored: the
 * iterators work them out from the levels of neighbouring nodes, so the node order and the levels
 * must stay consistent. Names are offsets resolved through GetString, and changes to the nodes
 * drop the cached subtree ends.
 */
#include "Runtime/Serialize/TypeTree.h"

#include "Runtime/Utilities/CommonString.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <string>

using namespace Orvane;

namespace
{
const int kMaxChildCount = 5000;
const int kMaxDepth = 49; // 50 levels, the root being level 0

// A fresh node has index -1, so it has no slot in the byte offset array. Its name offsets of 0
// point into the tree's own buffer: they resolve to null while that buffer is empty, and otherwise
// to the first string in it, until real names are assigned.
TypeTreeNode MakeNode(uint8_t level)
{
    TypeTreeNode node;
    node.m_Version = 1;
    node.m_Level = level;
    node.m_IsArray = 0;
    node.m_TypeStrOffset = 0;
    node.m_NameStrOffset = 0;
    node.m_ByteSize = -1;
    node.m_Index = -1;
    node.m_MetaFlag = 0;
    return node;
}

// T must be 2 or 4 bytes wide; whatever is not 2 takes the 32-bit swap. For example 0x0A000000
// becomes 0x0000000A.
template<class T>
T SwapBytes(T value)
{
    if constexpr (sizeof(T) == 2)
        return T(__builtin_bswap16(uint16_t(value)));
    else
        return T(__builtin_bswap32(uint32_t(value)));
}

// Reads one stored 32-bit integer; false when fewer than 4 bytes remain.
bool ReadInt(const uint8_t*& cursor, const uint8_t* end, bool swap, int32_t& out)
{
    if (end - cursor < 4)
        return false;
    // Copied bytewise because the cursor follows strings of varying length and need not be
    // aligned. A failed read leaves the cursor where it was.
    std::memcpy(&out, cursor, 4);
    cursor += 4;
    if (swap)
        out = SwapBytes(out);
    return true;
}

// Takes the text up to the next NUL and steps past it. With no NUL left, the rest of the data is
// the text and the cursor stops at end, so a following ReadInt fails. The returned pointer lives
// in out and is valid until out changes.
const char* ReadCString(const uint8_t*& cursor, const uint8_t* end, std::string& out)
{
    const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(cursor, 0, size_t(end - cursor)));
    const uint8_t* stop = nul ? nul : end;
    out.assign(reinterpret_cast<const char*>(cursor), size_t(stop - cursor));
    cursor = nul ? nul + 1 : end;
    return out.c_str();
}
} // namespace

bool TypeTreeStringEquals(const char* stored, const char* text)
{
    if (stored == nullptr || text == nullptr)
        return stored == text;
    // Comparing pointers spares the character comparison. It relies on each text being in the
    // common buffer once.
    if (CommonString::IsInBuffer(stored) && CommonString::IsInBuffer(text))
        return stored == text;
    return std::strcmp(stored, text) == 0;
}

// ---- TypeTree -------------------------------------------------------------------------

TypeTree::TypeTree(MemLabelIdentifier label) : m_Nodes(label), m_StringBuffer(label), m_ByteOffsets(label)
{
    m_Nodes.push_back(MakeNode(0));
}

// The root is put back at once, so Root() can be dereferenced on an empty tree as well.
void TypeTree::Reset()
{
    m_SubtreeEnds.Invalidate();
    m_Nodes.clear();
    m_StringBuffer.clear();
    m_ByteOffsets.clear();
    m_Nodes.push_back(MakeNode(0));
}

const uint32_t* TypeTree::GetSubtreeEnds() const
{
    return m_SubtreeEnds.Get(m_Nodes);
}

const uint32_t* TypeTree::SubtreeEndCache::Get(const dynamic_array<TypeTreeNode>& nodes) const
{
    // The acquire pairs with the release store below: a thread that sees the flag set also sees
    // the finished array and needs no lock.
    if (m_Ready.load(std::memory_order_acquire))
        return m_Ends.data();
    std::lock_guard<std::mutex> hold(m_Lock);
    // Asked again under the lock, since another thread may have built the array while this one
    // waited.
    if (!m_Ready.load(std::memory_order_relaxed))
    {
        // One pass with a stack of open nodes: a node's subtree ends at the first later node
        // that is not deeper.
        const size_t count = nodes.size();
        m_Ends.resize_uninitialized(count);
        dynamic_array<uint32_t> open(kMemTempAlloc);
        for (size_t i = 0; i < count; ++i)
        {
            const uint8_t level = nodes[i].m_Level;
            // Levels 0, 1, 2, 1 give ends 4, 3, 3, 4: node 3 closes nodes 2 and 1, and the root
            // and node 3 stay open to the end. Each node is pushed and popped at most once, so the
            // pass is linear.
            while (!open.empty() && nodes[open.back()].m_Level >= level)
            {
                m_Ends[open.back()] = uint32_t(i);
                open.pop_back();
            }
            open.push_back(uint32_t(i));
        }
        for (uint32_t index : open)
            m_Ends[index] = uint32_t(count);
        m_Ready.store(true, std::memory_order_release);
    }
    return m_Ends.data();
}

TypeTreeIterator TypeTree::Root() const
{
    return TypeTreeIterator(this, 0);
}

// The new node goes to the end of the array, so the parent must be the last node or one of its
// ancestors. With levels 0, 1, 1, a child added to node 1 would land after node 2 and be read as
// that node's child. Iterators hold indices, so they survive the array's growth.
TypeTreeIterator TypeTree::AddChild(const TypeTreeIterator& parent)
{
    m_SubtreeEnds.Invalidate();
    m_Nodes.push_back(MakeNode(uint8_t(parent.GetNode().m_Level + 1)));
    return TypeTreeIterator(this, m_Nodes.size() - 1);
}

uint32_t TypeTree::CreateString(const char* text)
{
    if (const char* common = GetCommonStringTable().FindCommonString(text))
        return uint32_t(common - CommonString::BufferBegin) | kTypeTreeCommonStringBit;
    const size_t length = std::strlen(text);
    const char* buffer = m_StringBuffer.data();
    // Walks the buffer string by string, so a match starts at a string's beginning and not at the
    // tail of a longer one. With "ab" and "c" stored, "c" gives 3, and a new "de" is appended at
    // 5, growing the buffer from 5 to 8 bytes.
    for (size_t at = 0; at < m_StringBuffer.size();)
    {
        const size_t here = std::strlen(buffer + at);
        if (here == length && std::memcmp(buffer + at, text, length) == 0)
            return uint32_t(at);
        at += here + 1;
    }
    const size_t at = m_StringBuffer.size();
    m_StringBuffer.resize_uninitialized(at + length + 1);
    std::memcpy(m_StringBuffer.data() + at, text, length + 1);
    return uint32_t(at);
}

void TypeTree::AssignTypeString(const TypeTreeIterator& node, const char* text)
{
    // Written past GetNode on purpose for the cache: a name does not move subtree ends, so they
    // stay valid.
    m_Nodes[node.GetIndex()].m_TypeStrOffset = CreateString(text);
}

void TypeTree::AssignNameString(const TypeTreeIterator& node, const char* text)
{
    m_Nodes[node.GetIndex()].m_NameStrOffset = CreateString(text);
}

void TypeTree::AssignByteOffset(const TypeTreeIterator& node, uint32_t offset)
{
    const int32_t index = node.GetNode().m_Index;
    // Offsets are kept by m_Index, not by position in the node array; a node without an index has
    // nowhere to store one.
    if (index < 0)
        return;
    // Slots skipped by the growth are marked unassigned: setting index 3 in an empty array makes
    // four entries, the first three of them unassigned.
    if (m_ByteOffsets.size() < size_t(index) + 1)
        m_ByteOffsets.resize_initialized(size_t(index) + 1, kTypeTreeUnassignedByteOffset);
    m_ByteOffsets[index] = offset;
}

const char* TypeTree::GetString(uint32_t offset) const
{
    if (offset & kTypeTreeCommonStringBit)
    {
        const uint32_t at = offset & ~kTypeTreeCommonStringBit;
        // The bound check covers the start of the string; that it also ends inside the buffer
        // rests on the final NUL, which ValidateBlob checks for the tree's own buffer.
        return at < CommonString::kBufferSize ? CommonString::BufferBegin + at : nullptr;
    }
    return offset < m_StringBuffer.size() ? m_StringBuffer.data() + offset : nullptr;
}

bool TypeTree::BlobRead(const uint8_t*& cursor, const uint8_t* end, int version, bool swapEndian)
{
    int32_t nodeCount = 0;
    int32_t stringSize = 0;
    const uint8_t* at = cursor;
    if (!ReadInt(at, end, swapEndian, nodeCount) || !ReadInt(at, end, swapEndian, stringSize))
        return false;
    if (nodeCount <= 0 || stringSize < 0)
        return false;
    // Widened to 64 bits before multiplying, because a large stored count times 24 would wrap in
    // 32. Two nodes and 10 string bytes need 2 x 24 + 10 = 58 bytes after the 8-byte header.
    const uint64_t needed = uint64_t(nodeCount) * sizeof(TypeTreeNode) + uint64_t(stringSize);
    if (needed > uint64_t(end - at))
        return false;

    // The failures above leave the tree as it was; from here on its former contents are gone, even
    // if validation then fails.
    m_SubtreeEnds.Invalidate();
    m_Nodes.resize_uninitialized(size_t(nodeCount));
    std::memcpy(m_Nodes.data(), at, size_t(nodeCount) * sizeof(TypeTreeNode));
    at += size_t(nodeCount) * sizeof(TypeTreeNode);
    m_StringBuffer.resize_uninitialized(size_t(stringSize));
    if (stringSize > 0)
        std::memcpy(m_StringBuffer.data(), at, size_t(stringSize));
    at += stringSize;
    // The blob holds no memory offsets, and those of the former tree would belong to other fields.
    m_ByteOffsets.clear();

    if (swapEndian)
    {
        // Level and array flag are single bytes and need no swap. This has to precede
        // ValidateBlob, which follows the name offsets.
        for (TypeTreeNode& node : m_Nodes)
        {
            node.m_Version = SwapBytes(node.m_Version);
            node.m_TypeStrOffset = SwapBytes(node.m_TypeStrOffset);
            node.m_NameStrOffset = SwapBytes(node.m_NameStrOffset);
            node.m_ByteSize = SwapBytes(node.m_ByteSize);
            node.m_Index = SwapBytes(node.m_Index);
            node.m_MetaFlag = SwapBytes(node.m_MetaFlag);
        }
    }
    if (!ValidateBlob())
        return false;
    // The caller's cursor moves only on success, to the byte after the string buffer.
    cursor = at;
    return true;
}

// A stored blob is taken apart only if every walk over it stays inside it: one root at
// level 0, every later node one level below some earlier one, every name inside its buffer
// and NUL-terminated there.
bool TypeTree::ValidateBlob() const
{
    if (m_Nodes.empty() || m_Nodes[0].m_Level != 0)
        return false;
    if (!m_StringBuffer.empty() && m_StringBuffer.back() != 0)
        return false;
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        const TypeTreeNode& node = m_Nodes[i];
        // A step down may be one level at most, while a step up may be of any size: 0, 1, 2, 1
        // passes, 0, 2 does not. Level 0 after the first node would be a second root.
        if (i > 0 && (node.m_Level == 0 || node.m_Level > m_Nodes[i - 1].m_Level + 1))
            return false;
        if (GetString(node.m_TypeStrOffset) == nullptr || GetString(node.m_NameStrOffset) == nullptr)
            return false;
    }
    return true;
}

// ---- Node-by-node form -------------------------------------------------------------------

static bool ReadNodeRecursive(TypeTree& tree, size_t nodeIndex, const uint8_t*& cursor, const uint8_t* end, int version,
                              bool swap, int depth);

// Here the cursor advances as nodes are read, so after a failure it stands where reading stopped,
// and the tree keeps the nodes read so far.
bool ReadTypeTreeNodes(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int version, bool swap)
{
    tree.Reset();
    return ReadNodeRecursive(tree, 0, cursor, end, version, swap, 0);
}

// Reads one node in full, then its children depth first, which yields the pre-order that AddChild
// needs.
static bool ReadNodeRecursive(TypeTree& tree, size_t nodeIndex, const uint8_t*& cursor, const uint8_t* end, int version,
                              bool swap, int depth)
{
    std::string text;
    uint32_t typeOffset = tree.CreateString(ReadCString(cursor, end, text));
    const uint32_t sint32 =
        uint32_t(CommonString::gLiteral_SInt32 - CommonString::BufferBegin) | kTypeTreeCommonStringBit;
    const uint32_t uint32 =
        uint32_t(CommonString::gLiteral_UInt32 - CommonString::BufferBegin) | kTypeTreeCommonStringBit;
    // Old files named the 32-bit integers by their width.
    if (typeOffset == sint32)
        typeOffset = uint32_t(CommonString::gLiteral_int - CommonString::BufferBegin) | kTypeTreeCommonStringBit;
    else if (typeOffset == uint32)
        typeOffset =
            uint32_t(CommonString::gLiteral_unsigned_int - CommonString::BufferBegin) | kTypeTreeCommonStringBit;
    const uint32_t nameOffset = tree.CreateString(ReadCString(cursor, end, text));

    // These defaults stand for what a version does not store: version 3 has neither index nor meta
    // flags, so they stay -1 and 0.
    int32_t byteSize = 0, index = -1, isArray = 0, nodeVersion = 1, metaFlags = 0, skipped = 0, childCount = 0;
    if (!ReadInt(cursor, end, swap, byteSize))
        return false;
    if (version == 3)
    {
        if (!ReadInt(cursor, end, swap, isArray) || !ReadInt(cursor, end, swap, nodeVersion))
            return false;
    }
    else
    {
        // Version 2 has one more integer ahead of the index; it is read to keep the cursor in step
        // and then dropped.
        if (version == 2 && !ReadInt(cursor, end, swap, skipped))
            return false;
        if (!ReadInt(cursor, end, swap, index) || !ReadInt(cursor, end, swap, isArray) ||
            !ReadInt(cursor, end, swap, nodeVersion) || !ReadInt(cursor, end, swap, metaFlags))
            return false;
    }
    if (!ReadInt(cursor, end, swap, childCount))
        return false;

    // The reference must be filled before the children are added, since AddChild can move the node
    // array.
    TypeTreeNode& node = tree.GetNode(nodeIndex);
    node.m_TypeStrOffset = typeOffset;
    node.m_NameStrOffset = nameOffset;
    node.m_ByteSize = byteSize;
    node.m_Index = index;
    node.m_IsArray = uint8_t(isArray);
    node.m_Version = int16_t(nodeVersion);
    node.m_MetaFlag = uint32_t(metaFlags);

    // The unsigned comparison catches negative counts too: -1 becomes 4294967295 and exceeds 5000.
    // The depth limit bounds the recursion on malformed data.
    if (uint32_t(childCount) > uint32_t(kMaxChildCount) || depth > kMaxDepth)
    {
        ErrorString("Fatal error while reading file. Header is invalid!");
        return false;
    }
    for (int32_t i = 0; i < childCount; ++i)
    {
        const TypeTreeIterator child = tree.AddChild(TypeTreeIterator(&tree, nodeIndex));
        if (!ReadNodeRecursive(tree, child.GetIndex(), cursor, end, version, swap, depth + 1))
            return false;
    }
    return true;
}

bool ReadTypeTree(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int version, bool swapEndian)
{
    const bool blob = version == 10 || version >= 12;
    if (blob)
        return tree.BlobRead(cursor, end, version, swapEndian);
    return ReadTypeTreeNodes(tree, cursor, end, version, swapEndian);
}

// ---- Iterator ----------------------------------------------------------------------------

uint32_t TypeTreeIterator::ByteOffset() const
{
    const int32_t index = GetNode().m_Index;
    const dynamic_array<uint32_t>& offsets = m_Tree->GetByteOffsets();
    if (index < 0 || size_t(index) >= offsets.size())
        return kTypeTreeUnassignedByteOffset;
    return offsets[index];
}

TypeTreeIterator TypeTreeIterator::Children() const
{
    const size_t next = m_Index + 1;
    // In pre-order a first child can only be the very next node; if that one is not a level
    // deeper, the node is a leaf.
    if (next < m_Tree->GetNodeCount() && m_Tree->GetNode(next).m_Level == GetNode().m_Level + 1)
        return TypeTreeIterator(m_Tree, next);
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Next() const
{
    const uint8_t level = GetNode().m_Level;
    // Deeper nodes belong to this node's own subtree and are passed over; a shallower one ends the
    // parent. In levels 0, 1, 2, 1, node 1 leads to node 3, while node 2 has no sibling.
    for (size_t i = m_Index + 1; i < m_Tree->GetNodeCount(); ++i)
    {
        const uint8_t here = m_Tree->GetNode(i).m_Level;
        if (here == level)
            return TypeTreeIterator(m_Tree, i);
        if (here < level)
            break;
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Father() const
{
    const uint8_t level = GetNode().m_Level;
    if (level == 0)
        return TypeTreeIterator();
    // The nearest earlier node one level up is the parent, because a later candidate would have
    // started a subtree of its own.
    for (size_t i = m_Index; i-- > 0;)
        if (m_Tree->GetNode(i).m_Level == level - 1)
            return TypeTreeIterator(m_Tree, i);
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Last() const
{
    TypeTreeIterator last = *this;
    for (TypeTreeIterator i = Next(); !i.IsNull(); i = i.Next())
        last = i;
    return last;
}

// ---- Queries -----------------------------------------------------------------------------

bool IsStreamedBinaryCompatible(const TypeTreeIterator& a, const TypeTreeIterator& b)
{
    const TypeTreeNode& na = a.GetNode();
    const TypeTreeNode& nb = b.GetNode();
    if (na.m_ByteSize != nb.m_ByteSize || na.m_Version != nb.m_Version)
        return false;
    if (!TypeTreeStringEquals(a.Name(), b.Name()) || !TypeTreeStringEquals(a.Type(), b.Type()))
        return false;
    // Of the meta flags only this bit takes part. Differences in the other bits, in m_Index or in
    // m_IsArray do not make layouts incompatible.
    if ((na.m_MetaFlag & 0x4000u) != (nb.m_MetaFlag & 0x4000u))
        return false;
    TypeTreeIterator ca = a.Children();
    TypeTreeIterator cb = b.Children();
    for (; !ca.IsNull() && !cb.IsNull(); ca = ca.Next(), cb = cb.Next())
        if (!IsStreamedBinaryCompatible(ca, cb))
            return false;
    // The loop stops at the shorter list, so both must be used up; otherwise one side has extra
    // children.
    return ca.IsNull() && cb.IsNull();
}

size_t FindTypeTreeSeperator(const char* text)
{
    const char* dot = std::strchr(text, '.');
    return dot ? size_t(dot - text) : std::strlen(text);
}

TypeTreeIterator FindAttributeInTypeTreeNoArrays(const TypeTreeIterator& node, const char* path)
{
    const size_t length = FindTypeTreeSeperator(path);
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
    {
        const char* name = child.Name();
        // The length is compared first, so a path part "pos" does not match a child named
        // "position".
        if (name == nullptr || std::strlen(name) != length || std::memcmp(name, path, length) != 0)
            continue;
        // For "a.b" the child "a" is found and the search goes on below it with "b". The first
        // child that matches decides: if "b" is missing there, later siblings are not tried.
        if (path[length] == '.')
            return FindAttributeInTypeTreeNoArrays(child, path + length + 1);
        return child;
    }
    return TypeTreeIterator();
}
