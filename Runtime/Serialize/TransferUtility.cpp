#include "Runtime/Serialize/TransferUtility.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Utilities/LogAssert.h"

void GenerateTypeTree(Object& object, TypeTree& tree, TransferInstructionFlags flags)
{
    tree.Reset();
    ProxyTransfer proxy(tree, flags, &object, 0);
    object.VirtualRedirectTransfer(proxy);
}

void WriteObjectToVector(Object& object, dynamic_array<uint8_t>& data, TransferInstructionFlags flags)
{
    data.clear();
    MemoryCacheWriter cacher(data);
    StreamedBinaryWrite<false> writer;
    CachedWriter& cache = writer.Init(flags, BuildTargetSelection::NoTarget());
    cache.InitWrite(cacher);
    object.VirtualRedirectTransfer(writer);
    const size_t written = cache.GetPosition();
    if (!cache.CompleteWriting() || written != data.size())
        ErrorString("Error while writing serialized data.");
}

void ReadObjectFromVector(Object& object, const dynamic_array<uint8_t>& data, TransferInstructionFlags flags)
{
    MemoryCacheReader cacher(data);
    StreamedBinaryRead<false> reader(flags, nullptr, object.GetMemoryLabel());
    CachedReader& cache = reader.GetCachedReader();
    cache.InitRead(cacher, 0, data.size());
    object.VirtualRedirectTransfer(reader);
    // The cached reader stops at the end of the data and remembers that it tried to pass it.
    const bool outOfBounds = cache.IsOutOfBounds();
    if (cache.End() > data.size() || outOfBounds)
        ErrorString("Error while reading serialized data.");
}

void CopySerialized(Object& source, Object& destination)
{
    const TransferInstructionFlags kCloning = kIsCloningObject;
    if (source.GetClassID() != destination.GetClassID())
    {
        ErrorString("Source and Destination Types do not match");
        return;
    }
    if (source.GetNeedsPerObjectTypeTree())
    {
        TypeTree sourceTree, destinationTree;
        GenerateTypeTree(source, sourceTree, kCloning);
        GenerateTypeTree(destination, destinationTree, kCloning);
        if (!IsStreamedBinaryCompatible(sourceTree.Root(), destinationTree.Root()))
        {
            ErrorString("Source and Destination Types do not match");
            return;
        }
    }
    dynamic_array<uint8_t> data;
    WriteObjectToVector(source, data, kCloning);
    ReadObjectFromVector(destination, data, kCloning);
    destination.AwakeFromLoad(AwakeFromLoadMode(4));
}
