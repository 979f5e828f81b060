#pragma once
// The reads of one engine object from outside bytes that the object fuzz targets share:
// streamed (either byte order) and checked against the class's own type tree, optionally
// marked as stored by version 1; and the write back that follows them.
#include "FuzzRequire.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"

#include <cstdlib>

namespace FuzzObjectReads
{
using FuzzRequire::Require;

// Streams the bytes through read(reader), one streamed reader attached for it.
template<bool kSwap, class Read>
inline void WithStreamedReader(const dynamic_array<uint8_t>& bytes, Read read)
{
    MemoryCacheReader cacher(bytes);
    StreamedBinaryRead<kSwap> reader(0);
    CachedReader& cache = reader.GetCachedReader();
    cache.InitRead(cacher, 0, bytes.size());
    read(reader);
    cache.End();
}

template<bool kSwap>
inline void StreamedRead(Object& object, const dynamic_array<uint8_t>& bytes)
{
    WithStreamedReader<kSwap>(bytes,
                              [&object](StreamedBinaryRead<kSwap>& reader) { object.VirtualRedirectTransfer(reader); });
}

// The class's own layout, as the checked read matches the bytes against it. storedVersion, when
// not 0, marks the data as written by that older version of the class.
inline void BuildTree(Object& object, int storedVersion, TypeTree& tree)
{
    ProxyTransfer proxy(tree, 0, &object, 0);
    object.VirtualRedirectTransfer(proxy);
    if (storedVersion != 0)
        tree.GetNode(0).m_Version = storedVersion;
}

// The checked read against a tree the caller keeps (a target that reads one class builds it once).
inline void SafeReadWithTree(Object& object, const dynamic_array<uint8_t>& bytes, bool swap, const TypeTree& tree)
{
    MemoryCacheReader cacher(bytes);
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(tree.Root(), 0, int64_t(bytes.size()), swap ? kSwapEndianess : kNoTransferInstructionFlags);
    cache.InitRead(cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    cache.End();
}

inline void SafeRead(Object& object, const dynamic_array<uint8_t>& bytes, bool swap, int storedVersion)
{
    TypeTree tree;
    BuildTree(object, storedVersion, tree);
    SafeReadWithTree(object, bytes, swap, tree);
}

// A plain transferable value (not an object) read from the streamed form.
template<bool kSwap, class T>
inline void StreamedReadValue(T& value, const dynamic_array<uint8_t>& bytes)
{
    WithStreamedReader<kSwap>(bytes, [&value](StreamedBinaryRead<kSwap>& reader) { value.Transfer(reader); });
}

// Selector bits 0-1: 0 streamed, 1 streamed byte-swapped, 2 checked, 3 checked byte-swapped.
inline void Read(Object& object, const dynamic_array<uint8_t>& bytes, int read, bool versionOne)
{
    if (read == 0)
        StreamedRead<false>(object, bytes);
    else if (read == 1)
        StreamedRead<true>(object, bytes);
    else
        SafeRead(object, bytes, read == 3, versionOne ? 1 : 0);
}

// Writes the object back in the streamed form: whatever a read accepted must write without
// reading past its own arrays.
inline void WriteBack(Object& object)
{
    dynamic_array<uint8_t> written;
    MemoryCacheWriter cacher(written);
    StreamedBinaryWrite<false> writer;
    CachedWriter& cache = writer.Init(0, BuildTargetSelection::NoTarget());
    cache.InitWrite(cacher);
    object.VirtualRedirectTransfer(writer);
    cache.CompleteWriting();
}
} // namespace FuzzObjectReads
