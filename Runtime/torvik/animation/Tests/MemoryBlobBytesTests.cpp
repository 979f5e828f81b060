// The bytes of the memory blobs the recorder and the controller playable keep, for every pointer
// width and byte order, pinned by size and digest: recorded frames and stored blobs must read the
// same whatever way the writer gets there. Every value differs from its neighbours and is not
// a palindrome of bytes, so a swapped or shifted field changes the digest.
#include "Runtime/Serialize/BlobSize.h"
#include "Runtime/Serialize/BlobWrite.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/torvik/Testing/ControllerBuilder.h"
#include "Runtime/torvik/animation/avatartransfer.h"
#include "Runtime/torvik/animation/controllertransfer.h"
#include "Runtime/torvik/memory/Allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace MemoryBlobBytesTests
{
namespace a = torvik::animation;

// Folds the bytes in order into one 64-bit number. The multiplication after each XOR carries
// earlier bytes into all later steps, so two exchanged bytes give another digest, not just a
// changed one. The products wrap modulo 2^64, which is defined for unsigned integers. The pinned
// table depends on both constants: changing either one invalidates every digest in it.
uint64_t Digest(const BlobWrite::container& bytes)
{
    uint64_t hash = 1469598103934665603ull; // FNV-1a
    for (uint8_t b : bytes)
        hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

// Serializes one record for a target and byte order into a fresh container, so nothing carries
// over from one row to the next.
template<class T>
BlobWrite::container WriteBlob(T& record, int target, bool swapped)
{
    BlobWrite::container data;
    BlobWrite blob(data, swapped ? TransferInstructionFlags(kSwapEndianess) : TransferInstructionFlags(0), target);
    // The size is worked out for the target's pointer width, not for that of the machine running
    // the test.
    blob.TransferRoot(record, BlobSize::CalculateSize(record, BlobWrite::IsBuildTarget64BitBlob(target)));
    return data;
}

// Steps the counter before using it, so a counter at 0 gives 1.37 first, then 1.74, and no value
// repeats within a record.
float Pattern(uint32_t& next)
{
    next += 1;
    return 1.0f + float(next) * 0.37f;
}

a::AvatarMemory PatternedAvatarMemory()
{
    a::AvatarMemory memory{};
    uint32_t next = 0;
    // Each transform draws 12 values, so the three take 36, the pivot 4 and the pivot weight the
    // 41st, 16.17.
    for (math::trsX* x : {&memory.m_AvatarX, &memory.m_LeftFootX, &memory.m_RightFootX})
    {
        for (math::float4* v : {&x->t, &x->q, &x->s})
            *v = math::float4(Pattern(next), Pattern(next), Pattern(next), Pattern(next));
    }
    memory.m_Pivot = math::float4(Pattern(next), Pattern(next), Pattern(next), Pattern(next));
    memory.m_PivotWeight = Pattern(next);
    memory.m_FirstEval = true;
    memory.m_SkeletonPoseOutputReady = false;
    return memory;
}

// Every stored field of the sample controller's memory set to a value of its own.
void Pattern(a::ControllerMemory& memory)
{
    // Starting at 100 makes the first value 38.37, above everything in the avatar record.
    uint32_t next = 100;
    for (uint32_t m = 0; m < memory.m_StateMachineCount; ++m)
    {
        torvik::statemachine::StateMachineMemory& machine = *memory.m_StateMachineMemory[m];
        for (uint32_t i = 0; i < machine.m_MotionSetCount; ++i)
            machine.m_MotionSetAutoWeightArray[i] = Pattern(next);
        // Depends on the machine's index, so the records of two state machines differ here too.
        machine.m_CurrentStateIndex = 2 + m;
        machine.m_NextStateIndex = 1;
        machine.m_ExitStateIndex = 0x01020304u;
        machine.m_TransitionIndex = -3;
        machine.m_TransitionSourceStateIndex = -1;
        machine.m_TransitionType = 0x00050006u;
        // The order of this list decides which value each field gets. Reordering it changes the
        // controller digests even if the writer stays the same.
        for (float* f : {&machine.m_CurrentStatePreviousTime, &machine.m_NextStatePreviousTime,
                         &machine.m_CurrentStateDuration, &machine.m_NextStateDuration, &machine.m_ExitStateDuration,
                         &machine.m_CurrentStateSpeedModifier, &machine.m_NextStateSpeedModifier,
                         &machine.m_ExitStateSpeedModifier, &machine.m_TransitionStartTime, &machine.m_TransitionTime,
                         &machine.m_TransitionDuration, &machine.m_TransitionOffset})
            *f = Pattern(next);
        // The flags alternate, so exchanging two neighbours of this list shows in the digest.
        machine.m_InInterruptedTransition = true;
        machine.m_InTransition = false;
        machine.m_InDynamicTransition = true;
        machine.m_ActiveGotoState = false;
        machine.m_FixedTransition = true;
    }
    for (uint32_t i = 0; i < memory.m_LayerCount; ++i)
        memory.m_LayerWeights[i] = Pattern(next);
    torvik::ValueArray& values = *memory.m_Values;
    for (uint32_t i = 0; i < values.m_BoolCount; ++i)
        values.m_BoolValues[i] = i % 3 == 1;
    // The index is unsigned, so the product wraps instead of overflowing. The first two values are
    // 0x010202FD and 0x02040601.
    for (uint32_t i = 0; i < values.m_IntCount; ++i)
        values.m_IntValues[i] = int32_t(0x01020304 * (i + 1)) - 7;
    for (uint32_t i = 0; i < values.m_FloatCount; ++i)
        values.m_FloatValues[i] = Pattern(next);
    // The braced list needs one common pair type, so this loop compiles only while the three
    // arrays share an element type.
    for (const auto& [count, array] : {std::pair{values.m_PositionCount, values.m_PositionValues.Get()},
                                       std::pair{values.m_QuaternionCount, values.m_QuaternionValues.Get()},
                                       std::pair{values.m_ScaleCount, values.m_ScaleValues.Get()}})
        for (uint32_t i = 0; i < count; ++i)
            array[i] = math::float4(Pattern(next), Pattern(next), Pattern(next), Pattern(next));
    memory.m_FirstEval = false;
    memory.m_InPlayback = true;
}

// One row of the pinned table: which record to write, how, and the size and digest expected.
struct Expected
{
    const char* record;
    int target;
    bool swapped;
    size_t size;
    uint64_t digest;
};

TEST(MemoryBlobBytes, EveryRecordWritesTheSameBytesForEachWidthAndByteOrder)
{
    a::AvatarMemory avatar = PatternedAvatarMemory();
    // Both the controller constant and its memory come from this allocator, so it has to outlive
    // the loop over the table.
    torvik::memory::ChainedAllocator allocator(64 * 1024);
    a::ControllerConstant* controller = torvik_testing::SampleController(allocator);
    a::ControllerMemory* controllerMemory = a::CreateControllerMemory(*controller, allocator);
    ASSERT_NE(controllerMemory, nullptr);
    Pattern(*controllerMemory);
    // An empty value array and no layers: null arrays.
    a::ControllerMemory bare{};
    // The bare record only points at this local, which must therefore stay alive until the last
    // blob is written.
    torvik::ValueArray noValues{};
    bare.m_Values.Set(&noValues);

    // Written by the field-by-field writer before any copying of runs.
    const Expected table[] = {
        {"avatar", -2, false, 176, 0x38ae8a8f9f499688ull},
        {"avatar", -2, true, 176, 0x8a94e97d6462bc20ull},
        {"avatar", 19, false, 176, 0x38ae8a8f9f499688ull},
        {"avatar", 19, true, 176, 0x8a94e97d6462bc20ull},
        {"controller", -2, false, 208, 0xe9de59f4204def54ull},
        {"controller", -2, true, 208, 0x871a8bf8c5a84a18ull},
        {"controller", 19, false, 248, 0x0cef9af1849d1d18ull},
        {"controller", 19, true, 248, 0x51c787c3f05b5194ull},
        {"bare", -2, false, 80, 0xad73a9e42a9fbf53ull},
        {"bare", -2, true, 80, 0x7a43a68501789f73ull},
        {"bare", 19, false, 112, 0xf4a42927ca6ec6d3ull},
        {"bare", 19, true, 112, 0x3b4d2f9e334f7993ull},
    };
    // The avatar rows agree between the two targets in size and digest, while the controller grows
    // from 208 to 248 bytes and the bare record from 80 to 112. Swapping the byte order changes
    // digests but no size.
    for (const Expected& e : table)
    {
        const std::string name = std::string(e.record) + " " + std::to_string(e.target) + (e.swapped ? " swapped" : "");
        SCOPED_TRACE(name);
        const std::string record = e.record;
        // A name other than the first two falls through to the bare record, so a new kind of row
        // needs its own branch here.
        const BlobWrite::container bytes = record == "avatar"       ? WriteBlob(avatar, e.target, e.swapped)
                                           : record == "controller" ? WriteBlob(*controllerMemory, e.target, e.swapped)
                                                                    : WriteBlob(bare, e.target, e.swapped);
        // A wrong size points to the layout; a right size with a wrong digest points to a value,
        // its place or its byte order.
        EXPECT_EQ(bytes.size(), e.size);
        EXPECT_EQ(Digest(bytes), e.digest);
    }
}
} // namespace MemoryBlobBytesTests
