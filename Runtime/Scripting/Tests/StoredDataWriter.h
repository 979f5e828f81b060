#pragma once
// Test helper: the type tree and stream of data as an older version of a class stored it,
// written from a stand-in struct with that version's Transfer.
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"

namespace ScriptingTesting
{
template<class T>
dynamic_array<uint8_t> WriteStoredData(T& data, const char* rootType, TypeTree& tree)
{
    ProxyTransfer proxy(tree, 0, &data, 0);
    proxy.BeginTransfer("Base", rootType, reinterpret_cast<char*>(&data), 0);
    data.Transfer(proxy);
    proxy.EndTransfer();
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite<false> writer;
    CachedWriter& cache = writer.Init(0, BuildTargetSelection::NoTarget());
    cache.InitWrite(cacher);
    data.Transfer(writer);
    cache.CompleteWriting();
    return bytes;
}
} // namespace ScriptingTesting
