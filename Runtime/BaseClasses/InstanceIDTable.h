#pragma once
// InstanceIDTable: the table from instance ID to object. Its layout is that of a dense hash map
// with open addressing: a power-of-two array of (ID, object) slots, the bucket of an ID its
// hash masked by the bucket count minus one, collisions probed at growing steps (+1, +2, +3,
// ...), -1 marking an empty slot and -2 an erased one. Walks visit the slots in array order.
//
// Finding needs no lock, so the loading thread and the main thread can look objects up while
// either creates them: writers (inserting, erasing, walking) take the table's mutex and bump
// a version counter around every change, and a reader that saw the version move retries, or
// after a few tries looks up under the mutex. An array a reader may still be probing is never
// freed while the table lives: erased slots are purged in place, and arrays outgrown are kept
// until the table goes (each is half the next, so together they take less than the live one).
//
// The array is sized for every object a game may load (half a million slots at start), while a
// tool, a test or a scene at start holds a few: a walk reads a two-level bitmap of the live
// slots (one bit a slot, one summary bit per 64), so it costs the live entries plus one word per
// 4,096 slots, not the whole array, and still visits in array order.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

class Object;

class InstanceIDTable
{
public:
    enum : int32_t
    {
        kEmptyKey = -1,
        kErasedKey = -2,
    };

    // Buckets for expectedObjects at most half full.
    explicit InstanceIDTable(size_t expectedObjects);
    ~InstanceIDTable();
    InstanceIDTable(const InstanceIDTable&) = delete;
    InstanceIDTable& operator=(const InstanceIDTable&) = delete;

    // Any thread, no lock. Null for an ID that is not in the table.
    Object* Find(int instanceID) const;
    // Any thread, no lock; a hint that changes nothing: starts fetching the ID's home slot, so
    // a walk over many IDs can ask a few ahead and overlap the cache misses of its finds and
    // inserts instead of waiting for each in turn.
    void Prefetch(int instanceID) const;
    // Keeps an entry that is there already; IDs -1 and -2 cannot be entered. False when
    // nothing was entered.
    bool Insert(int instanceID, Object* object);
    // Insert of entryAt(0) .. entryAt(count - 1), each an (ID, object) pair, in that order
    // under one hold of the mutex; readers still see one change at a time. Tells how many
    // were entered and the change count the table had when the last was.
    struct InsertEachResult
    {
        size_t entered;
        uint32_t changes;
    };
    template<class EntryAt>
    InsertEachResult InsertEach(size_t count, EntryAt&& entryAt)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        size_t entered = 0;
        for (size_t i = 0; i < count; ++i)
        {
            const auto [instanceID, object] = entryAt(i);
            entered += InsertLocked(instanceID, object) ? 1 : 0;
        }
        return {entered, m_Version.load(std::memory_order_relaxed)};
    }
    // Any thread, no lock: a count that moves with every insert and erase (odd while one is
    // under way). While it still equals what a writer last saw, no entry has changed since.
    uint32_t Changes() const { return m_Version.load(std::memory_order_acquire); }
    // Only the entry of this very object goes.
    bool Erase(int instanceID, const Object* object);
    size_t Size() const;
    size_t BucketCount() const;
    // Robert Jenkins' 32-bit integer hash of the ID; the bucket is it masked by the count - 1.
    static size_t Hash(int instanceID);

    // Calls visit(object) for every entry in array order, under the mutex, until it returns
    // false. visit must not change the table.
    template<class Visit>
    void ForEach(Visit&& visit) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const Buckets& buckets = *m_Buckets.load(std::memory_order_relaxed);
        for (size_t group = 0; group < buckets.summaryWords; ++group)
        {
            for (uint64_t words = buckets.summary[group]; words != 0; words &= words - 1)
            {
                const size_t word = group * 64 + size_t(__builtin_ctzll(words));
                for (uint64_t bits = buckets.live[word]; bits != 0; bits &= bits - 1)
                {
                    const size_t i = word * 64 + size_t(__builtin_ctzll(bits));
                    if (!visit(buckets.slots[i].object.load(std::memory_order_relaxed)))
                        return;
                }
            }
        }
    }

private:
    struct Slot
    {
        std::atomic<int32_t> key;
        std::atomic<Object*> object;
    };
    // One slot array; its count never changes, so a reader holding it may probe it safely.
    // The live bits are the writers' and the walks' only (under the mutex): bit i of live is set
    // while slot i holds an entry, bit w of summary while live word w has any bit set.
    struct Buckets
    {
        size_t count;
        Slot* slots;
        size_t liveWords;
        uint64_t* live;
        size_t summaryWords;
        uint64_t* summary;
    };

    static Buckets* MakeBuckets(size_t count);
    static void FreeBuckets(Buckets* buckets);
    static void MarkLive(Buckets& buckets, size_t slot);
    static void MarkNotLive(Buckets& buckets, size_t slot);
    // The slot holding the ID, or -1; also where it would be entered (the first erased slot
    // on its probe path, else the empty slot that ends it).
    static ptrdiff_t FindSlot(const Buckets& buckets, int instanceID, size_t* insertAt);
    // Writers, under the mutex.
    bool InsertLocked(int instanceID, Object* object);
    void BeginChange();
    void EndChange();
    // Before an entry is added: with erased and live slots filling half the array, the live
    // entries are entered again in array order, into an array twice as large when they fill
    // more than a quarter of it, else into the same array (which drops the erased slots).
    void MakeRoomForOne();

    std::atomic<Buckets*> m_Buckets{nullptr};
    std::atomic<uint32_t> m_Version{0}; // odd while a writer changes the table
    mutable std::mutex m_Mutex;
    size_t m_Live = 0;
    size_t m_Erased = 0;
    std::vector<Buckets*> m_Outgrown; // smaller arrays, kept for readers still in them
};
