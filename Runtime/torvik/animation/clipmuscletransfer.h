#pragma once
// The stored form of a muscle clip and the records below it: one field list per record, visited
// in the same order by every transfer kind. Relative arrays come from the blob allocator in the
// transfer's user data; a record reached through a null relative pointer is made there first
// (a zero-filled one), so readers always read into memory and writers always write a record.
#include "Runtime/Serialize/OffsetPtrArrayTransfer.h"
#include "Runtime/Serialize/StaticArrayTransfer.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/torvik/animation/clipmuscle.h"
#include "Runtime/torvik/generic/valuearray.h"

#include <cstring>
#include <new>
#include <type_traits>

// ---- Plain records ----

// kBlockCopy: the record's memory is its stream form (values back to back, no padding, no
// relative pointers), so arrays of it are read and written natively as one block.
template<class T, bool kBlockCopy = false>
struct SerializeTraitsTorvikRecord
{
    using value_type = T;
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool IsArray() { return false; }
    static constexpr bool AllowTransferOptimization() { return kBlockCopy; }
    // The same holds for one record and in blobs: the streamed reader and the blob writer
    // copy such a record's memory as it stands when no byte is swapped.
    static constexpr bool kIsBlockRecord = kBlockCopy;
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool IsObjectReference() { return false; }
    static constexpr bool TolerateTypeMismatch() { return true; }
};

#define TORVIK_SERIALIZE_RECORD_TRAITS(Type, Name, BlockCopy)                                                          \
    template<>                                                                                                         \
    struct SerializeTraits<Type> : SerializeTraitsTorvikRecord<Type, BlockCopy>                                        \
    {                                                                                                                  \
        static const char* GetTypeString(const void* = nullptr) { return Name; }                                       \
        template<class TransferFunction>                                                                               \
        static void Transfer(Type& data, TransferFunction& transfer);                                                  \
    };
#define TORVIK_SERIALIZE_RECORD(Type, Name) TORVIK_SERIALIZE_RECORD_TRAITS(Type, Name, false)
#define TORVIK_SERIALIZE_BLOCK_RECORD(Type, Name)                                                                      \
    static_assert(std::is_trivially_copyable_v<Type>, "a block-copied record is plain bytes");                         \
    TORVIK_SERIALIZE_RECORD_TRAITS(Type, Name, true)

static_assert(sizeof(math::float4) == 16 && sizeof(math::trsX) == 48, "four and twelve floats");
static_assert(sizeof(torvik::ValueConstant) == 16 && sizeof(torvik::animation::ValueDelta) == 8, "plain words");
TORVIK_SERIALIZE_BLOCK_RECORD(math::float4, "float4")
TORVIK_SERIALIZE_BLOCK_RECORD(math::trsX, "xform")
TORVIK_SERIALIZE_RECORD(torvik::human::HumanGoal, "HumanGoal")
TORVIK_SERIALIZE_RECORD(torvik::hand::HandPose, "HandPose")
TORVIK_SERIALIZE_RECORD(torvik::human::HumanPose, "HumanPose")
TORVIK_SERIALIZE_RECORD(torvik::animation::StreamedClip, "StreamedClip")
TORVIK_SERIALIZE_RECORD(torvik::animation::DenseClip, "DenseClip")
TORVIK_SERIALIZE_RECORD(torvik::animation::ConstantClip, "ConstantClip")
TORVIK_SERIALIZE_BLOCK_RECORD(torvik::ValueConstant, "ValueConstant")
TORVIK_SERIALIZE_RECORD(torvik::ValueArrayConstant, "ValueArrayConstant")
TORVIK_SERIALIZE_RECORD(torvik::animation::Clip, "Clip")
TORVIK_SERIALIZE_BLOCK_RECORD(torvik::animation::ValueDelta, "ValueDelta")
TORVIK_SERIALIZE_RECORD(torvik::animation::ClipMuscleConstant, "ClipMuscleConstant")

// ---- A record behind a relative pointer ("OffsetPtr" holding "data") ----

// What a record holds when a reader makes it: zero, unless the record's stored form names other
// creation defaults (a checked read of older data then keeps them for the fields it lacks).
template<class T>
struct TorvikCreationDefaults
{
    static void Apply(T&) {}
};

template<class T>
struct OffsetPtrRecordTransfer
{
    OffsetPtr<T>& pointer;
};

template<class T>
struct SerializeTraits<OffsetPtrRecordTransfer<T>> : SerializeTraitsTorvikRecord<OffsetPtrRecordTransfer<T>>
{
    static const char* GetTypeString(const void* = nullptr) { return "OffsetPtr"; }
    template<class TransferFunction>
    static void Transfer(OffsetPtrRecordTransfer<T>& data, TransferFunction& transfer)
    {
        if (data.pointer.IsNull() && (TransferFunction::IsReading() || TransferFunction::IsWriting()))
        {
            auto* allocator = static_cast<torvik::memory::Allocator*>(transfer.GetUserData());
            void* memory =
                allocator != nullptr ? allocator->Allocate(uint32_t(sizeof(T)), uint32_t(alignof(T))) : nullptr;
            if (memory != nullptr)
            {
                T* record = new (memory) T();
                TorvikCreationDefaults<T>::Apply(*record);
                data.pointer.Set(record);
            }
        }
        if (!data.pointer.IsNull())
        {
            transfer.Transfer(*data.pointer.Get(), "data");
            return;
        }
        // Describing the layout (or no memory left): a default record stands in.
        T standIn{};
        TorvikCreationDefaults<T>::Apply(standIn);
        transfer.Transfer(standIn, "data");
    }
};

template<class T, class TransferFunction>
void TransferOffsetPtrRecord(OffsetPtr<T>& pointer, const char* name, TransferFunction& transfer)
{
    OffsetPtrRecordTransfer<T> record{pointer};
    transfer.Transfer(record, name);
}

// ---- Field lists ----

template<class TransferFunction>
void SerializeTraits<math::float4>::Transfer(math::float4& data, TransferFunction& transfer)
{
    // Lanes the stored data lacks keep their values.
    float lanes[4];
    data.store(lanes);
    if constexpr (std::is_same_v<TransferFunction, StreamedBinaryRead<false>>)
    {
        // Unswapped and unnamed, the four lanes are the stream's next 16 bytes: one read while
        // they lie in the reader's block (poses and axes are most of an avatar's bytes).
        if (const unsigned char* bytes = transfer.GetCachedReader().TakeInBlock(sizeof(lanes)))
        {
            std::memcpy(lanes, bytes, sizeof(lanes));
            data = math::float4::load(lanes);
            return;
        }
    }
    transfer.Transfer(lanes[0], "x");
    transfer.Transfer(lanes[1], "y");
    transfer.Transfer(lanes[2], "z");
    transfer.Transfer(lanes[3], "w");
    if (TransferFunction::IsReading())
        data = math::float4::load(lanes);
}

template<class TransferFunction>
void SerializeTraits<math::trsX>::Transfer(math::trsX& data, TransferFunction& transfer)
{
    transfer.Transfer(data.t, "t");
    transfer.Transfer(data.q, "q");
    transfer.Transfer(data.s, "s");
}

template<class TransferFunction>
void SerializeTraits<torvik::human::HumanGoal>::Transfer(torvik::human::HumanGoal& data, TransferFunction& transfer)
{
    transfer.Transfer(data.m_X, "m_X");
    transfer.Transfer(data.m_WeightT, "m_WeightT");
    transfer.Transfer(data.m_WeightR, "m_WeightR");
    transfer.Transfer(data.m_HintT, "m_HintT");
    transfer.Transfer(data.m_HintWeightT, "m_HintWeightT");
}

template<class TransferFunction>
void SerializeTraits<torvik::hand::HandPose>::Transfer(torvik::hand::HandPose& data, TransferFunction& transfer)
{
    transfer.Transfer(data.m_GrabX, "m_GrabX");
    TransferStaticArray(data.m_DoFArray, "m_DoFArray", transfer);
    transfer.Transfer(data.m_Override, "m_Override");
    transfer.Transfer(data.m_CloseOpen, "m_CloseOpen");
    transfer.Transfer(data.m_InOut, "m_InOut");
    transfer.Transfer(data.m_Grab, "m_Grab");
}

template<class TransferFunction>
void SerializeTraits<torvik::human::HumanPose>::Transfer(torvik::human::HumanPose& data, TransferFunction& transfer)
{
    transfer.Transfer(data.m_RootX, "m_RootX");
    transfer.Transfer(data.m_LookAtPosition, "m_LookAtPosition");
    transfer.Transfer(data.m_LookAtWeight, "m_LookAtWeight");
    TransferStaticArray(data.m_GoalArray, "m_GoalArray", transfer);
    transfer.Transfer(data.m_LeftHandPose, "m_LeftHandPose");
    transfer.Transfer(data.m_RightHandPose, "m_RightHandPose");
    TransferStaticArray(data.m_DoFArray, "m_DoFArray", transfer);
    TransferStaticArray(data.m_TDoFArray, "m_TDoFArray", transfer);
}

template<class TransferFunction>
void SerializeTraits<torvik::animation::StreamedClip>::Transfer(torvik::animation::StreamedClip& data,
                                                                TransferFunction& transfer)
{
    TransferOffsetPtr(data.data, "data", data.dataSize, transfer);
    transfer.Transfer(data.curveCount, "curveCount");
}

template<class TransferFunction>
void SerializeTraits<torvik::animation::DenseClip>::Transfer(torvik::animation::DenseClip& data,
                                                             TransferFunction& transfer)
{
    transfer.Transfer(data.m_FrameCount, "m_FrameCount");
    transfer.Transfer(data.m_CurveCount, "m_CurveCount");
    transfer.Transfer(data.m_SampleRate, "m_SampleRate");
    transfer.Transfer(data.m_BeginTime, "m_BeginTime");
    TransferOffsetPtr(data.m_SampleArray, "m_SampleArray", data.m_SampleArraySize, transfer);
}

template<class TransferFunction>
void SerializeTraits<torvik::animation::ConstantClip>::Transfer(torvik::animation::ConstantClip& data,
                                                                TransferFunction& transfer)
{
    TransferOffsetPtr(data.data, "data", data.curveCount, transfer);
}

template<class TransferFunction>
void SerializeTraits<torvik::ValueConstant>::Transfer(torvik::ValueConstant& data, TransferFunction& transfer)
{
    transfer.Transfer(data.m_ID, "m_ID");
    transfer.Transfer(data.m_TypeID, "m_TypeID");
    transfer.Transfer(data.m_Type, "m_Type");
    transfer.Transfer(data.m_Index, "m_Index");
}

template<class TransferFunction>
void SerializeTraits<torvik::ValueArrayConstant>::Transfer(torvik::ValueArrayConstant& data, TransferFunction& transfer)
{
    TransferOffsetPtr(data.m_ValueArray, "m_ValueArray", data.m_Count, transfer);
}

template<class TransferFunction>
void SerializeTraits<torvik::animation::Clip>::Transfer(torvik::animation::Clip& data, TransferFunction& transfer)
{
    transfer.Transfer(data.m_StreamedClip, "m_StreamedClip");
    transfer.Transfer(data.m_DenseClip, "m_DenseClip");
    transfer.Transfer(data.m_ConstantClip, "m_ConstantClip");
    TransferOffsetPtrRecord(data.m_Binding, "m_Binding", transfer);
}

template<class TransferFunction>
void SerializeTraits<torvik::animation::ValueDelta>::Transfer(torvik::animation::ValueDelta& data,
                                                              TransferFunction& transfer)
{
    transfer.Transfer(data.m_Start, "m_Start");
    transfer.Transfer(data.m_Stop, "m_Stop");
}

template<class TransferFunction>
void SerializeTraits<torvik::animation::ClipMuscleConstant>::Transfer(torvik::animation::ClipMuscleConstant& data,
                                                                      TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(data.m_DeltaPose, "m_DeltaPose");
    transfer.Transfer(data.m_StartX, "m_StartX");
    transfer.Transfer(data.m_LeftFootStartX, "m_LeftFootStartX");
    transfer.Transfer(data.m_RightFootStartX, "m_RightFootStartX");
    transfer.Transfer(data.m_AverageSpeed, "m_AverageSpeed");
    TransferOffsetPtrRecord(data.m_Clip, "m_Clip", transfer);
    transfer.Transfer(data.m_StartTime, "m_StartTime");
    transfer.Transfer(data.m_StopTime, "m_StopTime");
    transfer.Transfer(data.m_OrientationOffsetY, "m_OrientationOffsetY");
    transfer.Transfer(data.m_Level, "m_Level");
    transfer.Transfer(data.m_CycleOffset, "m_CycleOffset");
    transfer.Transfer(data.m_AverageAngularSpeed, "m_AverageAngularSpeed");
    TransferStaticArray(data.m_IndexArray, "m_IndexArray", transfer);
    TransferOffsetPtr(data.m_ValueArrayDelta, "m_ValueArrayDelta", data.m_ValueArrayDeltaCount, transfer);
    TransferOffsetPtr(data.m_ValueArrayReferencePose, "m_ValueArrayReferencePose", data.m_ValueArrayReferencePoseCount,
                      transfer);
    transfer.Transfer(data.m_Mirror, "m_Mirror");
    transfer.Transfer(data.m_LoopTime, "m_LoopTime");
    transfer.Transfer(data.m_LoopBlend, "m_LoopBlend");
    transfer.Transfer(data.m_LoopBlendOrientation, "m_LoopBlendOrientation");
    transfer.Transfer(data.m_LoopBlendPositionY, "m_LoopBlendPositionY");
    transfer.Transfer(data.m_LoopBlendPositionXZ, "m_LoopBlendPositionXZ");
    transfer.Transfer(data.m_KeepOriginalOrientation, "m_KeepOriginalOrientation");
    transfer.Transfer(data.m_KeepOriginalPositionY, "m_KeepOriginalPositionY");
    transfer.Transfer(data.m_KeepOriginalPositionXZ, "m_KeepOriginalPositionXZ");
    transfer.Transfer(data.m_HeightFromFeet, "m_HeightFromFeet");
    transfer.Align();
    // Version 1 kept looping in the loop-blend flag.
    if (transfer.IsVersionSmallerOrEqual(1))
        data.m_LoopTime = data.m_LoopBlend;
}

namespace torvik
{
namespace animation
{
// A muscle clip with the defaults a record keeps for what stored data lacks.
ClipMuscleConstant* CreateDefaultClipMuscleConstant(memory::Allocator& allocator);
} // namespace animation
} // namespace torvik
