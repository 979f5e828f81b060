/*
 * Turns an object's serialized state into data and back by sending different transfer functions
 * through its VirtualRedirectTransfer: one records the type tree, one writes bytes, one reads
 * them, one visits references. CopySerialized chains these steps: it checks the layouts, goes
 * through a temporary vector, then wakes the destination. The bytes are read back without a type
 * tree, so the reading object must have the same layout as the one that wrote them.
 */
#include "Runtime/Serialize/TransferUtility.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Utilities/LogAssert.h"

void GenerateTypeTree(Object& object, TypeTree& tree, TransferInstructionFlags flags)
{
    tree.Reset();
    // The class's size lets each native field record its byte offset.
    const Object::RTTI* rtti = Object::ClassIDToRTTI(object.GetClassID());
    ProxyTransfer proxy(tree, flags, &object, rtti != nullptr ? rtti->size : 0);
    object.VirtualRedirectTransfer(proxy);
}

void WriteObjectToVector(Object& object, dynamic_array<uint8_t>& data, TransferInstructionFlags flags)
{
    // The vector starts empty so that its final size can be compared with the writer's position.
    data.clear();
    MemoryCacheWriter cacher(data);
    StreamedBinaryWrite<false> writer;
    CachedWriter& cache = writer.Init(flags, BuildTargetSelection::NoTarget());
    cache.InitWrite(cacher);
    object.VirtualRedirectTransfer(writer);
    const size_t written = cache.GetPosition();
    // CompleteWriting runs first, so data.size() is the size after completion, while written was
    // taken before it.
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
    // Bytes left unread pass without an error; what is logged is a read past the end, and the
    // object keeps whatever it had read by then.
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
    // Without per-object trees an equal class ID already stands for an equal layout, so building
    // two trees is saved.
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
    // Woken last, once the copied values are in place.
    destination.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

namespace
{
// Collects strong references into a work list instead of recursing, so a long chain of
// objects cannot exhaust the stack.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(std::set<int>& out) : m_Out(out) {}

    int GenerateInstanceID(int instanceID, TransferMetaFlags metaFlags) override
    {
        // ID 0 refers to nothing. The ID is returned unchanged, so collecting asks for no new
        // reference.
        if ((metaFlags & kStrongPPtrMask) != 0 && instanceID != 0)
            m_Pending.push_back(instanceID);
        return instanceID;
    }

    void CollectFrom(int instanceID)
    {
        m_Pending.push_back(instanceID);
        while (!m_Pending.empty())
        {
            const int next = m_Pending.back();
            m_Pending.pop_back();
            Object* object = InstanceIDToObject(next);
            // Inserting before the references are visited ends cycles: with A pointing to B and B
            // back to A, the second A fails the insert and is skipped. IDs that resolve to no
            // object stay out of the set.
            if (object == nullptr || !m_Out.insert(next).second)
                continue;
            RemapPPtrTransfer transfer(0, false);
            transfer.SetGenerateIDFunctor(this);
            object->VirtualRedirectTransfer(transfer);
        }
    }

private:
    std::set<int>& m_Out;
    dynamic_array<int> m_Pending;
};
} // namespace

void CollectPPtrs(Object& object, std::set<int>& out)
{
    IDCollectorFunctor collector(out);
    collector.CollectFrom(object.GetInstanceID());
}
