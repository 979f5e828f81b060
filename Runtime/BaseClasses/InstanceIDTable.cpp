#include "Runtime/BaseClasses/InstanceIDTable.h"

#include "Runtime/Allocator/MemoryMacros.h"

#include <cstring>
#include <new>
#include <utility>

namespace
{
constexpr size_t kInstanceIDTableMinimumBuckets = 4;
// Lookups that saw the version move this often wait for the writer on its mutex instead.
constexpr int kInstanceIDTableOptimisticLookups = 4;

struct InstanceIDTableEntry
{
    int32_t key;
    Object* object;
};
} // namespace

InstanceIDTable::InstanceIDTable(size_t expectedObjects)
{
    // As many buckets as keep the expected objects below half of them.
    size_t count = kInstanceIDTableMinimumBuckets;
    while (expectedObjects >= count / 2)
        count *= 2;
    m_Buckets.store(MakeBuckets(count), std::memory_order_release);
}

InstanceIDTable::~InstanceIDTable()
{
    FreeBuckets(m_Buckets.load(std::memory_order_relaxed));
    for (Buckets* buckets : m_Outgrown)
        FreeBuckets(buckets);
}

// Cheap, and mixes the low bits of the sequential, step-2 run-time IDs well enough for a
// power-of-two bucket mask.
size_t InstanceIDTable::Hash(int instanceID)
{
    uint32_t a = static_cast<uint32_t>(instanceID);
    a = (a + 0x7ed55d16u) + (a << 12);
    a = (a ^ 0xc761c23cu) ^ (a >> 19);
    a = (a + 0x165667b1u) + (a << 5);
    a = (a + 0xd3a2646cu) ^ (a << 9);
    a = (a + 0xfd7046c5u) + (a << 3);
    a = (a ^ 0xb55a4f09u) ^ (a >> 16);
    return a;
}

InstanceIDTable::Buckets* InstanceIDTable::MakeBuckets(size_t count)
{
    Buckets* buckets = ORVANE_NEW(Buckets, kMemSTL)();
    buckets->count = count;
    buckets->slots = static_cast<Slot*>(ORVANE_MALLOC_ALIGNED(kMemSTL, count * sizeof(Slot), 64));
    for (size_t i = 0; i < count; ++i)
    {
        new (&buckets->slots[i].key) std::atomic<int32_t>(kEmptyKey);
        new (&buckets->slots[i].object) std::atomic<Object*>(nullptr);
    }
    buckets->liveWords = (count + 63) / 64;
    buckets->live = static_cast<uint64_t*>(ORVANE_MALLOC(kMemSTL, buckets->liveWords * sizeof(uint64_t)));
    std::memset(buckets->live, 0, buckets->liveWords * sizeof(uint64_t));
    buckets->summaryWords = (buckets->liveWords + 63) / 64;
    buckets->summary = static_cast<uint64_t*>(ORVANE_MALLOC(kMemSTL, buckets->summaryWords * sizeof(uint64_t)));
    std::memset(buckets->summary, 0, buckets->summaryWords * sizeof(uint64_t));
    return buckets;
}

void InstanceIDTable::MarkLive(Buckets& buckets, size_t slot)
{
    const size_t word = slot / 64;
    buckets.live[word] |= uint64_t(1) << (slot % 64);
    buckets.summary[word / 64] |= uint64_t(1) << (word % 64);
}

void InstanceIDTable::MarkNotLive(Buckets& buckets, size_t slot)
{
    const size_t word = slot / 64;
    buckets.live[word] &= ~(uint64_t(1) << (slot % 64));
    if (buckets.live[word] == 0)
        buckets.summary[word / 64] &= ~(uint64_t(1) << (word % 64));
}

void InstanceIDTable::FreeBuckets(Buckets* buckets)
{
    if (buckets == nullptr)
        return;
    ORVANE_FREE(kMemSTL, buckets->slots);
    ORVANE_FREE(kMemSTL, buckets->live);
    ORVANE_FREE(kMemSTL, buckets->summary);
    ORVANE_DELETE(buckets, kMemSTL);
}

ptrdiff_t InstanceIDTable::FindSlot(const Buckets& buckets, int instanceID, size_t* insertAt)
{
    const size_t mask = buckets.count - 1;
    size_t bucket = Hash(instanceID) & mask;
    size_t firstErased = SIZE_MAX;
    // Bounded by the array size: a reader probing while a writer changes the array still
    // ends (and then retries).
    for (size_t probes = 1; probes <= buckets.count; ++probes)
    {
        const int32_t key = buckets.slots[bucket].key.load(std::memory_order_acquire);
        if (key == instanceID)
            return static_cast<ptrdiff_t>(bucket);
        if (key == kEmptyKey)
        {
            if (insertAt != nullptr)
                *insertAt = firstErased != SIZE_MAX ? firstErased : bucket;
            return -1;
        }
        if (key == kErasedKey && firstErased == SIZE_MAX)
            firstErased = bucket;
        bucket = (bucket + probes) & mask;
    }
    if (insertAt != nullptr)
        *insertAt = firstErased;
    return -1;
}

// ---- Readers ----

// A sequence lock: the slots are read between two reads of the version, and the result counts
// only when the version was even and did not move. Slots are stored with release and loaded
// with acquire: a reader that sees any store of a change also sees that change's odd version
// at its second read, and the second read cannot move before the slot loads.
Object* InstanceIDTable::Find(int instanceID) const
{
    if (instanceID == kEmptyKey || instanceID == kErasedKey)
        return nullptr;
    for (int attempt = 0; attempt < kInstanceIDTableOptimisticLookups; ++attempt)
    {
        const uint32_t before = m_Version.load(std::memory_order_acquire);
        if ((before & 1) != 0)
            continue;
        const Buckets& buckets = *m_Buckets.load(std::memory_order_acquire);
        const ptrdiff_t slot = FindSlot(buckets, instanceID, nullptr);
        Object* object = slot < 0 ? nullptr : buckets.slots[slot].object.load(std::memory_order_acquire);
        if (m_Version.load(std::memory_order_relaxed) == before)
            return object;
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    const Buckets& buckets = *m_Buckets.load(std::memory_order_relaxed);
    const ptrdiff_t slot = FindSlot(buckets, instanceID, nullptr);
    return slot < 0 ? nullptr : buckets.slots[slot].object.load(std::memory_order_relaxed);
}

void InstanceIDTable::Prefetch(int instanceID) const
{
    // Arrays are never freed while the table lives, so even an outgrown one is safe to touch.
    const Buckets* buckets = m_Buckets.load(std::memory_order_acquire);
    __builtin_prefetch(&buckets->slots[Hash(instanceID) & (buckets->count - 1)]);
}

size_t InstanceIDTable::Size() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Live;
}

size_t InstanceIDTable::BucketCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Buckets.load(std::memory_order_relaxed)->count;
}

// ---- Writers ----

void InstanceIDTable::BeginChange()
{
    // The slot stores that follow are releases: none of them is seen before this.
    m_Version.store(m_Version.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void InstanceIDTable::EndChange()
{
    m_Version.store(m_Version.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

bool InstanceIDTable::Insert(int instanceID, Object* object)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return InsertLocked(instanceID, object);
}

bool InstanceIDTable::InsertLocked(int instanceID, Object* object)
{
    if (instanceID == kEmptyKey || instanceID == kErasedKey)
        return false;
    // As the dense map does, room is made before looking: an insert of an ID that is there
    // already may still rearrange the table.
    MakeRoomForOne();
    Buckets& buckets = *m_Buckets.load(std::memory_order_relaxed);
    size_t insertAt = SIZE_MAX;
    if (FindSlot(buckets, instanceID, &insertAt) >= 0 || insertAt == SIZE_MAX)
        return false;
    Slot& slot = buckets.slots[insertAt];
    BeginChange();
    if (slot.key.load(std::memory_order_relaxed) == kErasedKey)
        --m_Erased;
    slot.object.store(object, std::memory_order_release);
    slot.key.store(instanceID, std::memory_order_release);
    MarkLive(buckets, insertAt);
    ++m_Live;
    EndChange();
    return true;
}

bool InstanceIDTable::Erase(int instanceID, const Object* object)
{
    if (instanceID == kEmptyKey || instanceID == kErasedKey)
        return false;
    std::lock_guard<std::mutex> lock(m_Mutex);
    Buckets& buckets = *m_Buckets.load(std::memory_order_relaxed);
    const ptrdiff_t found = FindSlot(buckets, instanceID, nullptr);
    if (found < 0 || buckets.slots[found].object.load(std::memory_order_relaxed) != object)
        return false;
    BeginChange();
    buckets.slots[found].key.store(kErasedKey, std::memory_order_release);
    MarkNotLive(buckets, size_t(found));
    --m_Live;
    ++m_Erased;
    EndChange();
    return true;
}

void InstanceIDTable::MakeRoomForOne()
{
    Buckets* current = m_Buckets.load(std::memory_order_relaxed);
    if (m_Live + m_Erased + 1 <= current->count / 2)
        return;

    std::vector<InstanceIDTableEntry> entries;
    entries.reserve(m_Live);
    for (size_t i = 0; i < current->count; ++i)
    {
        const int32_t key = current->slots[i].key.load(std::memory_order_relaxed);
        if (key != kEmptyKey && key != kErasedKey)
            entries.push_back({key, current->slots[i].object.load(std::memory_order_relaxed)});
    }

    const bool grow = m_Live + 1 > current->count / 4;
    Buckets* target = grow ? MakeBuckets(current->count * 2) : current;
    BeginChange();
    if (!grow)
    {
        for (size_t i = 0; i < current->count; ++i)
            current->slots[i].key.store(kEmptyKey, std::memory_order_release);
        std::memset(current->live, 0, current->liveWords * sizeof(uint64_t));
        std::memset(current->summary, 0, current->summaryWords * sizeof(uint64_t));
    }
    const size_t mask = target->count - 1;
    for (const InstanceIDTableEntry& entry : entries)
    {
        size_t bucket = Hash(entry.key) & mask;
        for (size_t probes = 1; target->slots[bucket].key.load(std::memory_order_relaxed) != kEmptyKey; ++probes)
            bucket = (bucket + probes) & mask;
        target->slots[bucket].object.store(entry.object, std::memory_order_release);
        target->slots[bucket].key.store(entry.key, std::memory_order_release);
        MarkLive(*target, bucket);
    }
    m_Erased = 0;
    if (grow)
    {
        m_Buckets.store(target, std::memory_order_release);
        m_Outgrown.push_back(current);
    }
    EndChange();
}
