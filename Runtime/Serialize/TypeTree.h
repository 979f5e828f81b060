#pragma once
// TypeTree: the serialised layout of one class as a pre-order array of nodes (a node's
// children follow it, one level deeper), a buffer of the names that are not common strings,
// and the byte offset of each field in memory. A name offset with bit 31 set points into
// the common-string buffer instead of the tree's own buffer.
//
// The node record is also the stored record of the blob form: 24 bytes, layout fixed.
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

struct TypeTreeNode
{
    int16_t m_Version;
    uint8_t m_Level;
    uint8_t m_IsArray;
    uint32_t m_TypeStrOffset;
    uint32_t m_NameStrOffset;
    int32_t m_ByteSize;
    int32_t m_Index;
    uint32_t m_MetaFlag;
};
static_assert(sizeof(TypeTreeNode) == 24, "the stored node record is 24 bytes");

enum : uint32_t
{
    kTypeTreeCommonStringBit = 0x80000000u,
    kTypeTreeUnassignedByteOffset = 0xFFFFFFFFu,
};

class TypeTreeIterator;

class TypeTree
{
public:
    explicit TypeTree(MemLabelIdentifier label = kMemTypeTree);

    TypeTreeIterator Root() const;
    TypeTreeIterator AddChild(const TypeTreeIterator& parent);

    void AssignTypeString(const TypeTreeIterator& node, const char* text);
    void AssignNameString(const TypeTreeIterator& node, const char* text);
    // Offset of text: the common entry (bit 31 set), else an equal string already in the
    // buffer, else the text appended to it.
    uint32_t CreateString(const char* text);
    void AssignByteOffset(const TypeTreeIterator& node, uint32_t offset);

    // The stored forms. False on a malformed tree (the tree is then unusable).
    bool BlobRead(const uint8_t*& cursor, const uint8_t* end, int version, bool swapEndian);

    // Resolves a name offset; null when it lies outside its buffer.
    const char* GetString(uint32_t offset) const;

    size_t GetNodeCount() const { return m_Nodes.size(); }
    // A node given out to change may change its level: the subtree ends are made again.
    TypeTreeNode& GetNode(size_t index)
    {
        m_SubtreeEnds.Invalidate();
        return m_Nodes[index];
    }
    const TypeTreeNode& GetNode(size_t index) const { return m_Nodes[index]; }
    // Per node, the index just past its subtree (the next node not deeper than it), one for
    // every node. Made on first use and kept until the tree changes, so the many readers of one
    // stored layout (every object of a class in a file) share one pass; readers on several
    // threads may ask at once. Valid while the tree is not changed.
    const uint32_t* GetSubtreeEnds() const;
    const dynamic_array<char>& GetStringBuffer() const { return m_StringBuffer; }
    const dynamic_array<uint32_t>& GetByteOffsets() const { return m_ByteOffsets; }

    // Back to a new tree: the root alone.
    void Reset();

private:
    bool ValidateBlob() const;

    // Made lazily behind a lock; a copy of the tree starts without it.
    class SubtreeEndCache
    {
    public:
        SubtreeEndCache() : m_Ends(kMemTypeTree) {}
        SubtreeEndCache(const SubtreeEndCache&) : m_Ends(kMemTypeTree) {}
        SubtreeEndCache& operator=(const SubtreeEndCache&)
        {
            Invalidate();
            return *this;
        }
        void Invalidate() { m_Ready.store(false, std::memory_order_relaxed); }
        const uint32_t* Get(const dynamic_array<TypeTreeNode>& nodes) const;

    private:
        mutable std::mutex m_Lock;
        mutable std::atomic<bool> m_Ready{false};
        mutable dynamic_array<uint32_t> m_Ends;
    };

    dynamic_array<TypeTreeNode> m_Nodes;
    dynamic_array<char> m_StringBuffer;
    dynamic_array<uint32_t> m_ByteOffsets;
    SubtreeEndCache m_SubtreeEnds;
};

class TypeTreeIterator
{
public:
    TypeTreeIterator() = default;
    TypeTreeIterator(const TypeTree* tree, size_t index) : m_Tree(tree), m_Index(index) {}

    bool IsNull() const { return m_Tree == nullptr; }
    explicit operator bool() const { return m_Tree != nullptr; }

    const TypeTreeNode& GetNode() const { return m_Tree->GetNode(m_Index); }
    const char* Name() const { return m_Tree->GetString(GetNode().m_NameStrOffset); }
    const char* Type() const { return m_Tree->GetString(GetNode().m_TypeStrOffset); }
    uint32_t ByteOffset() const;

    TypeTreeIterator Children() const;
    TypeTreeIterator Next() const;
    TypeTreeIterator Father() const;
    TypeTreeIterator Last() const;

    const TypeTree* GetTree() const { return m_Tree; }
    size_t GetIndex() const { return m_Index; }
    bool operator==(const TypeTreeIterator& o) const { return m_Tree == o.m_Tree && m_Index == o.m_Index; }
    bool operator!=(const TypeTreeIterator& o) const { return !(*this == o); }

private:
    const TypeTree* m_Tree = nullptr;
    size_t m_Index = 0;
};

// Name comparison of stored names: two common strings are equal only as the same entry;
// otherwise the characters decide. Null equals only null.
bool TypeTreeStringEquals(const char* stored, const char* text);

// Blob form for versions 10 and 12-15, node by node for 0-9 and 11.
bool ReadTypeTree(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int version, bool swapEndian);
bool IsStreamedBinaryCompatible(const TypeTreeIterator& a, const TypeTreeIterator& b);
TypeTreeIterator FindAttributeInTypeTreeNoArrays(const TypeTreeIterator& node, const char* path);
// Position of the first '.' in the text, or its length.
size_t FindTypeTreeSeperator(const char* text);
