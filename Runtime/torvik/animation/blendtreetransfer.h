#pragma once
// The stored form of blend trees and of the records every controller constant shares: a record
// behind each element of a pointer array ("OffsetPtr" holding "data"), counted arrays that are
// a "vector" in streamed forms and a count and an offset-pointer array in blobs, and value arrays.
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/BlobRead.h"
#include "Runtime/Serialize/BlobSize.h"
#include "Runtime/Serialize/BlobWrite.h"
#include "Runtime/torvik/animation/blendtree.h"
#include "Runtime/torvik/animation/clipmuscletransfer.h"

#include <cstddef>
#include <type_traits>

// ---- An element of a pointer array: "OffsetPtr" holding "data" ----

template<class T>
struct SerializeTraits<OffsetPtr<T>> : SerializeTraitsTorvikRecord<OffsetPtr<T>>
{
    static const char* GetTypeString(const void* = nullptr) { return "OffsetPtr"; }
    template<class TransferFunction>
    static void Transfer(OffsetPtr<T>& data, TransferFunction& transfer)
    {
        OffsetPtrRecordTransfer<T> record{data};
        SerializeTraits<OffsetPtrRecordTransfer<T>>::Transfer(record, transfer);
    }
    // The records of a pointer array that a reader fills (its fresh slots, not yet made): one
    // allocation for all of them, then each made with its creation defaults, named by its slot
    // and read, as one by one. False, with nothing made or read, when the blob allocator has no
    // run of that size; the caller then makes the slots and the records one by one.
    template<class TransferFunction>
    static bool ReadRecordRun(OffsetPtr<T>* slots, size_t count, TransferFunction& transfer)
    {
        auto* allocator = static_cast<torvik::memory::Allocator*>(transfer.GetUserData());
        if (allocator == nullptr || count > UINT32_MAX / sizeof(T))
            return false;
        void* memory = allocator->Allocate(uint32_t(count * sizeof(T)), uint32_t(alignof(T)));
        if (memory == nullptr)
            return false;
        T* records = static_cast<T*>(memory);
        for (size_t i = 0; i < count; ++i)
        {
            T* record = new (records + i) T();
            TorvikCreationDefaults<T>::Apply(*record);
            new (&slots[i]) OffsetPtr<T>();
            slots[i].Set(record);
            transfer.Transfer(*record, "data");
        }
        return true;
    }
};

template<class TransferFunction>
constexpr bool IsTorvikBlobTransfer()
{
    return std::is_same_v<TransferFunction, BlobWrite> || std::is_same_v<TransferFunction, BlobSize> ||
           std::is_same_v<TransferFunction, BlobRead>;
}

// The bytes one element takes in a blob.
template<class T>
uint32_t TorvikBlobElementSize(bool is64Bit)
{
    if constexpr (std::is_arithmetic_v<T>)
        return uint32_t(sizeof(T));
    else
    {
        T element{};
        return BlobSize::CalculateSize(element, is64Bit);
    }
}

// A count and its array: a "vector" in streamed forms, the count then an offset-pointer array
// in blobs.
template<class T, class TransferFunction>
void TransferCountedArray(OffsetPtr<T>& data, const char* name, uint32_t& count, TransferFunction& transfer)
{
    if constexpr (IsTorvikBlobTransfer<TransferFunction>())
    {
        transfer.Transfer(count, name);
        transfer.TransferArray(data, count, TorvikBlobElementSize<T>(transfer.Is64Bit()));
    }
    else
        TransferOffsetPtr(data, name, count, transfer);
}

TORVIK_SERIALIZE_RECORD(torvik::ValueArray, "ValueArray")
TORVIK_SERIALIZE_RECORD(torvik::animation::Blend1dDataConstant, "Blend1dDataConstant")
// Vector2f pairs keep the engine's own stored form ("Vector2f": "x", "y"); a specialisation here
// would change it for every file of a merged build unit that includes this header.
TORVIK_SERIALIZE_RECORD(torvik::animation::MotionNeighborList, "MotionNeighborList")
TORVIK_SERIALIZE_RECORD(torvik::animation::Blend2dDataConstant, "Blend2dDataConstant")
TORVIK_SERIALIZE_RECORD(torvik::animation::BlendDirectDataConstant, "BlendDirectDataConstant")
TORVIK_SERIALIZE_RECORD(torvik::animation::BlendTreeNodeConstant, "BlendTreeNodeConstant")
TORVIK_SERIALIZE_RECORD(torvik::animation::BlendTreeConstant, "BlendTreeConstant")

template<>
struct TorvikCreationDefaults<torvik::animation::BlendTreeNodeConstant>
{
    static void Apply(torvik::animation::BlendTreeNodeConstant& data)
    {
        data.m_BlendEventID = torvik::animation::kBlendTreeNoID;
        data.m_BlendEventYID = torvik::animation::kBlendTreeNoID;
        data.m_ClipID = torvik::animation::kBlendTreeNoID;
    }
};

template<class TransferFunction>
void SerializeTraits<torvik::ValueArray>::Transfer(torvik::ValueArray& data, TransferFunction& transfer)
{
    TransferCountedArray(data.m_BoolValues, "m_BoolValues", data.m_BoolCount, transfer);
    transfer.Align();
    TransferCountedArray(data.m_IntValues, "m_IntValues", data.m_IntCount, transfer);
    TransferCountedArray(data.m_FloatValues, "m_FloatValues", data.m_FloatCount, transfer);
    TransferCountedArray(data.m_PositionValues, "m_PositionValues", data.m_PositionCount, transfer);
    TransferCountedArray(data.m_QuaternionValues, "m_QuaternionValues", data.m_QuaternionCount, transfer);
    TransferCountedArray(data.m_ScaleValues, "m_ScaleValues", data.m_ScaleCount, transfer);
}

template<class TransferFunction>
void SerializeTraits<torvik::animation::Blend1dDataConstant>::Transfer(torvik::animation::Blend1dDataConstant& data,
                                                                       TransferFunction& transfer)
{
    TransferOffsetPtr(data.m_ChildThresholdArray, "m_ChildThresholdArray", data.m_ChildCount, transfer);
}

template<class TransferFunction>
void SerializeTraits<torvik::animation::MotionNeighborList>::Transfer(torvik::animation::MotionNeighborList& data,
                                                                      TransferFunction& transfer)
{
    TransferOffsetPtr(data.m_NeighborArray, "m_NeighborArray", data.m_Count, transfer);
}

template<class TransferFunction>
void SerializeTraits<torvik::animation::Blend2dDataConstant>::Transfer(torvik::animation::Blend2dDataConstant& data,
                                                                       TransferFunction& transfer)
{
    TransferOffsetPtr(data.m_ChildPositionArray, "m_ChildPositionArray", data.m_ChildCount, transfer);
    TransferOffsetPtr(data.m_ChildMagnitudeArray, "m_ChildMagnitudeArray", data.m_ChildMagnitudeCount, transfer);
    TransferOffsetPtr(data.m_ChildPairVectorArray, "m_ChildPairVectorArray", data.m_ChildPairVectorCount, transfer);
    TransferOffsetPtr(data.m_ChildPairAvgMagInvArray, "m_ChildPairAvgMagInvArray", data.m_ChildPairAvgMagInvCount,
                      transfer);
    TransferOffsetPtr(data.m_ChildNeighborListArray, "m_ChildNeighborListArray", data.m_ChildNeighborListCount,
                      transfer);
}

template<class TransferFunction>
void SerializeTraits<torvik::animation::BlendDirectDataConstant>::Transfer(
    torvik::animation::BlendDirectDataConstant& data, TransferFunction& transfer)
{
    TransferOffsetPtr(data.m_ChildBlendEventIDArray, "m_ChildBlendEventIDArray", data.m_ChildBlendEventIDCount,
                      transfer);
    transfer.Transfer(data.m_NormalizedBlendValues, "m_NormalizedBlendValues");
    transfer.Align();
}

template<class TransferFunction>
void SerializeTraits<torvik::animation::BlendTreeNodeConstant>::Transfer(torvik::animation::BlendTreeNodeConstant& data,
                                                                         TransferFunction& transfer)
{
    transfer.SetVersion(2);
    using Node = torvik::animation::BlendTreeNodeConstant;
    static_assert(offsetof(Node, m_BlendEventYID) - offsetof(Node, m_BlendType) == 2 * 4 &&
                      offsetof(Node, m_CycleOffset) - offsetof(Node, m_ClipID) == 2 * 4,
                  "two runs of three words");
    if (!TakeWordRun(transfer, &data.m_BlendType, 3))
    {
        transfer.Transfer(data.m_BlendType, "m_BlendType");
        transfer.Transfer(data.m_BlendEventID, "m_BlendEventID");
        transfer.Transfer(data.m_BlendEventYID, "m_BlendEventYID");
    }
    TransferOffsetPtr(data.m_ChildIndices, "m_ChildIndices", data.m_ChildCount, transfer);
    TransferOffsetPtrRecord(data.m_Blend1dData, "m_Blend1dData", transfer);
    TransferOffsetPtrRecord(data.m_Blend2dData, "m_Blend2dData", transfer);
    TransferOffsetPtrRecord(data.m_BlendDirectData, "m_BlendDirectData", transfer);
    if (!TakeWordRun(transfer, &data.m_ClipID, 3))
    {
        transfer.Transfer(data.m_ClipID, "m_ClipID");
        transfer.Transfer(data.m_Duration, "m_Duration");
        transfer.Transfer(data.m_CycleOffset, "m_CycleOffset");
    }
    transfer.Transfer(data.m_Mirror, "m_Mirror");
    transfer.Align();
    // Version 1 kept the thresholds in the node itself.
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        auto* allocator = static_cast<torvik::memory::Allocator*>(transfer.GetUserData());
        if (allocator != nullptr && transfer.IsOldVersion(1))
        {
            if (data.m_Blend1dData.IsNull())
                if (void* memory = allocator->Allocate(sizeof(torvik::animation::Blend1dDataConstant),
                                                       alignof(torvik::animation::Blend1dDataConstant)))
                    data.m_Blend1dData.Set(new (memory) torvik::animation::Blend1dDataConstant());
            if (!data.m_Blend1dData.IsNull())
                TransferOffsetPtr(data.m_Blend1dData->m_ChildThresholdArray, "m_ChildThresholdArray",
                                  data.m_Blend1dData->m_ChildCount, transfer);
        }
    }
}

template<class TransferFunction>
void SerializeTraits<torvik::animation::BlendTreeConstant>::Transfer(torvik::animation::BlendTreeConstant& data,
                                                                     TransferFunction& transfer)
{
    TransferOffsetPtr(data.m_NodeArray, "m_NodeArray", data.m_NodeCount, transfer);
}
