/*
 * Deletion is split in two steps: CommitBatchDelete runs the first under the object creation lock,
 * and the second follows on the batch thread or, without one, in the same call. A batch crosses
 * the ring as a header with its slot count and then that many pointers; a count of zero tells the
 * thread to end. CreateBatchDelete reserves the slots directly in the ring, so a batch has to be
 * filled and committed before the next is opened or CleanupBatchDelete runs.
 */
#include "Runtime/Misc/BatchDelete.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <algorithm>
#include <cstring>

namespace
{
// With 8-byte pointers a full batch takes 8 + 256 * 8 = 2056 bytes, so the ring's 524288 bytes
// hold at most 255 of them.
constexpr uint32_t kBatchDeleteRingSize = 512 * 1024;

// The slot count is written as 8 bytes (count and padding) so that the address slots after
// it, 8 bytes each, stay aligned in the ring.
struct BatchDeleteHeader
{
    uint32_t count;
    uint32_t padding;
};

struct BatchDeleteThreadState
{
    Thread thread;
    ThreadedStreamBuffer stream;
};

BatchDeleteThreadState* gBatchDeleteState = nullptr;

// A small history of commit sizes for the tests.
uint32_t gCommitCount = 0;
uint32_t gCommitSizes[8] = {};

void* BatchDeleteThreadLoop(void* userData)
{
    auto* state = static_cast<BatchDeleteThreadState*>(userData);
    ThreadedStreamBuffer& stream = state->stream;
    for (;;)
    {
        BatchDeleteHeader header{};
        stream.ReadValueType(header);
        if (header.count == 0)
        {
            stream.ReadReleaseData();
            return nullptr;
        }
        auto* slots = static_cast<Object**>(stream.ReserveRead(header.count * sizeof(Object*)));
        if (slots != nullptr)
        {
            for (uint32_t i = 0; i < header.count; ++i)
            {
                // Null slots are IDs that did not resolve, or reserved slots the batch never
                // filled.
                if (slots[i] != nullptr)
                    delete_object_internal_step2(slots[i]);
            }
        }
        stream.ReadReleaseData();
    }
}
} // namespace

void InitializeBatchDelete()
{
    if (gBatchDeleteState != nullptr)
        return;
    auto* state = ORVANE_NEW(BatchDeleteThreadState, kMemManager)();
    state->stream.Create(ThreadedStreamBuffer::kModeThreaded, kBatchDeleteRingSize);
    state->thread.SetName("BatchDeleteObjects");
    state->thread.SetPriority(kBelowNormalPriority);
    if (!state->thread.Run(&BatchDeleteThreadLoop, state))
    {
        // Without the thread every commit deletes on the main thread.
        ORVANE_DELETE(state, kMemManager);
        return;
    }
    // Published only once the thread runs, because CreateBatchDelete takes a non-null state to
    // mean that something reads the ring.
    gBatchDeleteState = state;
}

void CleanupBatchDelete()
{
    BatchDeleteThreadState* state = gBatchDeleteState;
    if (state == nullptr)
        return;
    // The zero count queues behind the batches already submitted, so the thread finishes those
    // before it returns. The state may be deleted only after the wait, since the thread reads the
    // stream inside it.
    state->stream.WriteValueType(BatchDeleteHeader{0, 0});
    state->stream.WriteSubmitData();
    state->thread.WaitForExit(false);
    gBatchDeleteState = nullptr;
    ORVANE_DELETE(state, kMemManager);
}

bool IsBatchDeleteThreadRunning()
{
    return gBatchDeleteState != nullptr;
}

void CreateBatchDelete(BatchDelete& batch, uint32_t count)
{
    const uint32_t size = std::min<uint32_t>(count, BatchDelete::kMaxBatchSize);
    batch.reservedSize = size;
    batch.count = 0;
    batch.objects = batch.localSlots;
    // An empty batch must not reach the ring: its zero count would end the thread.
    if (gBatchDeleteState == nullptr || size == 0)
        return;
    ThreadedStreamBuffer& stream = gBatchDeleteState->stream;
    stream.WriteValueType(BatchDeleteHeader{size, 0});
    auto* slots = static_cast<Object**>(stream.ReserveWrite(size * sizeof(Object*)));
    if (slots != nullptr)
        batch.objects = slots;
}

void CommitBatchDelete(BatchDelete& batch)
{
    LockObjectCreation();
    for (uint32_t i = 0; i < batch.count; ++i)
    {
        if (batch.objects[i] != nullptr)
            delete_object_internal_step1(batch.objects[i]);
    }
    // The header already promised reservedSize slots, and the thread reads them all. With 10
    // reserved and 7 filled, slots 7 to 9 are set to null here.
    for (uint32_t i = batch.count; i < batch.reservedSize; ++i)
        batch.objects[i] = nullptr;
    UnlockObjectCreation();

    gCommitSizes[gCommitCount % 8] = batch.reservedSize;
    ++gCommitCount;

    if (batch.reservedSize == 0)
        return;
    // Slots in the batch itself mean it was opened without the ring, so it is finished below even
    // if a thread has started since.
    if (gBatchDeleteState != nullptr && batch.objects != batch.localSlots)
    {
        gBatchDeleteState->stream.WriteSubmitData();
        return;
    }
    for (uint32_t i = 0; i < batch.reservedSize; ++i)
    {
        if (batch.objects[i] != nullptr)
            delete_object_internal_step2(batch.objects[i]);
    }
}

void BatchDeleteObjectInternal(const int* instanceIDs, int count)
{
    while (count > 0)
    {
        // 600 IDs go out as batches of 256, 256 and 88.
        BatchDelete batch;
        CreateBatchDelete(batch, static_cast<uint32_t>(count));
        for (uint32_t i = 0; i < batch.reservedSize; ++i)
            batch.objects[i] = Object::IDToPointer(instanceIDs[i]);
        batch.count = batch.reservedSize;
        CommitBatchDelete(batch);
        instanceIDs += batch.reservedSize;
        count -= static_cast<int>(batch.reservedSize);
    }
}

uint32_t GetBatchDeleteCommitCountForTests()
{
    return gCommitCount;
}

uint32_t GetLastBatchDeleteSizeForTests(uint32_t back)
{
    if (back >= 8 || back >= gCommitCount)
        return 0;
    // The sizes wrap around after eight commits: after 10 commits, back = 0 reads entry 9 % 8 = 1.
    return gCommitSizes[(gCommitCount - 1 - back) % 8];
}
