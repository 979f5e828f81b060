/*
 * Checks the reference counting behind WeakPtr, where handles share a record that points at the
 * target and can outlive it. The caller of Create owns the first reference and has to release it,
 * while each non-empty handle holds one more. A target that goes away clears its record first and
 * then releases it, after which the handles read null. Expected counts include the creator's
 * reference until that is released.
 */
#include "Runtime/Utilities/WeakPtr.h"

#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
struct Target
{
    int value = 42;
};

using TargetRecord = WeakPtr<Target>::SharedData;

TEST(WeakPtr, RecordStartsWithTheCreatorsReferenceAndKeepsItsLabel)
{
    Target target;
    TargetRecord* record = TargetRecord::Create(&target, kMemAudio);
    EXPECT_EQ(record->GetRefCount(), 1);
    EXPECT_EQ(record->GetMemoryLabel(), kMemAudio);
    EXPECT_EQ(record->GetTarget(), &target);
    record->Release();
}

TEST(WeakPtr, HandlesCountTheirReferencesAndTheLastReleaseFreesTheRecord)
{
    Target target;
    TargetRecord* record = TargetRecord::Create(&target, kMemAudio);
    {
        WeakPtr<Target> a(record);
        EXPECT_EQ(record->GetRefCount(), 2);
        WeakPtr<Target> b(a);
        EXPECT_EQ(record->GetRefCount(), 3);
        WeakPtr<Target> c(std::move(b));
        EXPECT_EQ(record->GetRefCount(), 3) << "a move hands the reference over";
        EXPECT_EQ(b.GetSharedData(), nullptr);
        // Both handles already share this record, so a gains one reference and drops one. The
        // second assignment, through the alias, is a plain self-assignment.
        a = c;
        const auto& same = a;
        a = same;
        EXPECT_EQ(record->GetRefCount(), 3) << "assigning the same record changes nothing";
        c.Reset();
        EXPECT_EQ(record->GetRefCount(), 2);
        EXPECT_EQ(a.Get(), &target);
    }
    EXPECT_EQ(record->GetRefCount(), 1);
    // The target lets go last here; the sanitizers check that exactly this frees the record.
    record->ClearTarget();
    record->Release();
}

TEST(WeakPtr, HandlesOutliveTheirTargetAndReadNull)
{
    Target* target = new Target;
    TargetRecord* record = TargetRecord::Create(target, kMemAudio);
    WeakPtr<Target> handle(record);
    WeakPtr<Target> copy = handle;
    EXPECT_EQ(copy.Get()->value, 42);

    // The target goes away first: it clears its record and drops its own reference.
    record->ClearTarget();
    // The count falls from 3 to 2 here, and the two handles keep the record alive after the target
    // is deleted.
    record->Release();
    delete target;
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_EQ(copy.Get(), nullptr);
    EXPECT_EQ(handle.GetSharedData()->GetRefCount(), 2);
}

TEST(WeakPtr, AssigningOverTheLastReferenceOfAnotherRecordFreesIt)
{
    Target first, second;
    // The pointer from Create is not kept, so the creator's reference has to be released through
    // the handle.
    WeakPtr<Target> handle(TargetRecord::Create(&first, kMemAudio));
    handle.GetSharedData()->Release(); // only the handle holds the first record now
    TargetRecord* record = TargetRecord::Create(&second, kMemAudio);
    WeakPtr<Target> other(record);
    // The handle gives up the last reference to the first record. The second record then counts
    // its creator, other and handle, which makes 3.
    handle = other;
    EXPECT_EQ(handle.Get(), &second);
    EXPECT_EQ(record->GetRefCount(), 3);
    handle = WeakPtr<Target>();
    EXPECT_EQ(handle.Get(), nullptr);
    EXPECT_EQ(record->GetRefCount(), 2);
    record->Release();
}

// Handles copied and dropped on several threads at once: the count must come back exactly.
void* CopyAndDropHandles(void* userData)
{
    const WeakPtr<Target>& source = *static_cast<const WeakPtr<Target>*>(userData);
    for (int i = 0; i < 20000; ++i)
    {
        // The move passes the copy's reference on, so each pass adds one reference and drops one
        // when both locals go out of scope.
        WeakPtr<Target> copy(source);
        WeakPtr<Target> moved(std::move(copy));
    }
    return nullptr;
}

TEST(WeakPtrThreaded, ConcurrentCopiesLeaveTheCountUnchanged)
{
    Target target;
    TargetRecord* record = TargetRecord::Create(&target, kMemAudio);
    const WeakPtr<Target> source(record);
    Thread threads[4];
    for (Thread& t : threads)
        ASSERT_TRUE(t.Run(CopyAndDropHandles, const_cast<WeakPtr<Target>*>(&source)));
    // The threads read source and record from this stack frame, so they must end before the count
    // is read. What remains is the creator's reference and the one held by source.
    for (Thread& t : threads)
        t.WaitForExit(false);
    EXPECT_EQ(record->GetRefCount(), 2);
    record->Release();
}
} // namespace
