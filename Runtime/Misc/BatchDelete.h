#pragma once
// Batch deletion: objects leave the object registry on the main thread in batches of up to
// 256 and are destroyed and freed on the "BatchDeleteObjects" thread, so that destructors and
// freeing cost the main thread nothing. Without the thread (never started, or it could not
// start) a commit runs both deletion steps on the main thread, so a full ring never blocks.
#include <cstdint>

class Object;

// One open batch. Its slots lie in the batch thread's stream, or in the batch itself when
// there is no thread.
struct BatchDelete
{
    enum : uint32_t
    {
        kMaxBatchSize = 256
    };
    uint32_t reservedSize = 0;
    uint32_t count = 0;
    Object** objects = nullptr;
    Object* localSlots[kMaxBatchSize];
};

// Start and stop the batch thread (engine initialisation and clean-up).
void InitializeBatchDelete();
void CleanupBatchDelete();
bool IsBatchDeleteThreadRunning();

// Opens a batch of min(count, 256) slots.
void CreateBatchDelete(BatchDelete& batch, uint32_t count);
// Removes the batch's objects from the registry and hands them on for destruction.
void CommitBatchDelete(BatchDelete& batch);
// Deletes objects by instance ID in batches; IDs that no longer resolve become null slots.
void BatchDeleteObjectInternal(const int* instanceIDs, int count);

// Tests: the number of batches committed so far and the slot count of each of the last ones.
uint32_t GetBatchDeleteCommitCountForTests();
uint32_t GetLastBatchDeleteSizeForTests(uint32_t back);
