#pragma once
// Test helpers: an engine object through its own transfer slots over memory, as the
// persistent manager drives them.
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"

namespace BundleTesting
{
inline dynamic_array<uint8_t> WriteObject(Object& object)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite<false> writer;
    CachedWriter& cache = writer.Init(0, BuildTargetSelection::NoTarget());
    cache.InitWrite(cacher);
    object.VirtualRedirectTransfer(writer);
    cache.CompleteWriting();
    return bytes;
}

inline size_t ReadObject(const dynamic_array<uint8_t>& bytes, Object& object)
{
    MemoryCacheReader cacher(bytes);
    StreamedBinaryRead<false> reader(0);
    CachedReader& cache = reader.GetCachedReader();
    cache.InitRead(cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    return cache.End();
}

inline void ObjectTree(Object& object, TypeTree& tree)
{
    tree.Reset();
    ProxyTransfer proxy(tree, 0, reinterpret_cast<char*>(&object), 0);
    object.VirtualRedirectTransfer(proxy);
}

// Reads against a stored tree whose root is "Base" of the object's class.
inline size_t SafeReadObject(const TypeTree& stored, const dynamic_array<uint8_t>& bytes, Object& object)
{
    MemoryCacheReader cacher(bytes);
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(stored.Root(), 0, int64_t(bytes.size()), 0);
    cache.InitRead(cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    return cache.End();
}
} // namespace BundleTesting
