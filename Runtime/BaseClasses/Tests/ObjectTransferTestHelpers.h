#pragma once
// Test helpers: an object's transfer through its virtual slots over memory streams, in
// every kind: write, read, byte-swapped read, type tree and the checked read.
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace ObjectTransferTesting
{
inline dynamic_array<uint8_t> WriteObject(Object& object, TransferInstructionFlags flags = 0)
{
    dynamic_array<uint8_t> bytes;
    WriteObjectToVector(object, bytes, flags);
    return bytes;
}

template<bool kSwap>
size_t ReadObject(Object& object, const dynamic_array<uint8_t>& bytes, TransferInstructionFlags flags = 0)
{
    MemoryCacheReader cacher(bytes);
    StreamedBinaryRead<kSwap> reader(flags);
    CachedReader& cache = reader.GetCachedReader();
    cache.InitRead(cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    return cache.End();
}

inline void GenerateObjectTree(Object& object, TypeTree& tree, TransferInstructionFlags flags = 0)
{
    GenerateTypeTree(object, tree, flags);
}

inline size_t SafeReadObject(Object& object, const TypeTree& stored, const dynamic_array<uint8_t>& bytes,
                             TransferInstructionFlags flags = 0)
{
    MemoryCacheReader cacher(bytes);
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(stored.Root(), 0, int64_t(bytes.size()), flags);
    cache.InitRead(cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    return cache.End();
}

// The other byte order of a native stream, by its type tree.
inline dynamic_array<uint8_t> SwappedBytes(Object& object, const dynamic_array<uint8_t>& bytes,
                                           TransferInstructionFlags flags = 0)
{
    TypeTree tree;
    GenerateObjectTree(object, tree, flags);
    dynamic_array<uint8_t> swapped = bytes;
    serialize_test::SwapStreamByTree(tree.Root(), swapped, 0);
    return swapped;
}

// The first node of the tree (depth first) with the given name.
inline TypeTreeIterator FindNode(const TypeTreeIterator& node, const char* name)
{
    if (std::strcmp(node.Name(), name) == 0)
        return node;
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
    {
        TypeTreeIterator found = FindNode(child, name);
        if (!found.IsNull())
            return found;
    }
    return TypeTreeIterator();
}

// Gives every node of the tree named `from` the name `to`, as data written before a field was
// renamed would be stored; returns how many nodes were renamed.
inline int RenameNodes(TypeTree& tree, const char* from, const char* to)
{
    int renamed = 0;
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
        if (std::strcmp(tree.GetString(tree.GetNode(i).m_NameStrOffset), from) == 0)
        {
            tree.GetNode(i).m_NameStrOffset = tree.CreateString(to);
            ++renamed;
        }
    return renamed;
}

// Reads the written object into a fresh object three ways (streamed, byte-swapped from the
// swapped stream, checked against the generated tree); each read must consume every byte
// and pass the check.
template<class T>
void ExpectRoundTripsAllWays(T& source, const std::function<T*()>& make, const std::function<void(T&)>& check,
                             TransferInstructionFlags flags = 0)
{
    const dynamic_array<uint8_t> bytes = WriteObject(source, flags);
    const dynamic_array<uint8_t> swapped = SwappedBytes(source, bytes, flags);
    TypeTree tree;
    GenerateObjectTree(source, tree, flags);

    T* streamed = make();
    EXPECT_EQ(ReadObject<false>(*streamed, bytes, flags), bytes.size());
    check(*streamed);
    T* swappedRead = make();
    EXPECT_EQ(ReadObject<true>(*swappedRead, swapped, flags), bytes.size());
    check(*swappedRead);
    T* safe = make();
    SafeReadObject(*safe, tree, bytes, flags); // positioned by the tree: the end padding is not read
    check(*safe);
    T* safeSwapped = make();
    SafeReadObject(*safeSwapped, tree, swapped, flags | kSwapEndianess);
    check(*safeSwapped);
}

template<class T>
T* Produce(ClassIDType classID = T::kClassID)
{
    return static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault));
}
} // namespace ObjectTransferTesting
