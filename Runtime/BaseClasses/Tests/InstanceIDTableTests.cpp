// The instance-ID table against the dense hash map it is laid out like, and finding while
// another thread creates and destroys.
#include "Runtime/BaseClasses/InstanceIDTable.h"

#include <gtest/gtest.h>
#include <sparsehash/dense_hash_map>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

namespace
{
struct InstanceIDTableTestHash
{
    size_t operator()(int key) const { return InstanceIDTable::Hash(key); }
};
using ReferenceDenseMap = google::dense_hash_map<int, Object*, InstanceIDTableTestHash>;

// Objects are never touched: any distinct address serves.
Object* FakeTableObject(int n)
{
    return reinterpret_cast<Object*>(uintptr_t(0x10000) + uintptr_t(n) * 16);
}

std::vector<Object*> TableWalkOrder(const InstanceIDTable& table)
{
    std::vector<Object*> order;
    table.ForEach(
        [&](Object* object)
        {
            order.push_back(object);
            return true;
        });
    return order;
}

std::vector<Object*> TableWalkOrder(const ReferenceDenseMap& map)
{
    std::vector<Object*> order;
    for (const auto& entry : map)
        order.push_back(entry.second);
    return order;
}

TEST(InstanceIDTable, SlotsAndWalkOrderAreThoseOfTheDenseHashMap)
{
    auto makeReference = [](size_t expected)
    {
        ReferenceDenseMap map(expected);
        map.set_empty_key(InstanceIDTable::kEmptyKey);
        map.set_deleted_key(InstanceIDTable::kErasedKey);
        map.set_resizing_parameters(0.0f, 0.5f);
        return map;
    };
    EXPECT_EQ(InstanceIDTable(0x20000).BucketCount(), makeReference(0x20000).bucket_count());

    // A smaller table behaves the same and is quicker to fill.
    InstanceIDTable table(1000);
    ReferenceDenseMap reference = makeReference(1000);
    ASSERT_EQ(table.BucketCount(), 2048u);
    ASSERT_EQ(reference.bucket_count(), 2048u);

    // Inserts of new and present IDs, erases of present and absent ones and of the wrong
    // object: erased slots are reused the same way on both sides.
    std::mt19937 random(17);
    std::vector<int> live;
    int nextID = -12;
    int nextObject = 0;
    auto insertNew = [&]
    {
        Object* object = FakeTableObject(++nextObject);
        EXPECT_TRUE(table.Insert(nextID, object));
        reference.insert(std::make_pair(nextID, object));
        live.push_back(nextID);
        nextID -= 2;
    };
    for (int step = 0; step < 1500; ++step)
    {
        const int choice = int(random() % 10);
        if (choice < 6 || live.empty())
        {
            insertNew();
            continue;
        }
        const size_t index = random() % live.size();
        const int id = live[index];
        if (choice == 6)
        {
            EXPECT_FALSE(table.Insert(id, FakeTableObject(-1))); // the first entry stays
            reference.insert(std::make_pair(id, FakeTableObject(-1)));
            continue;
        }
        if (choice == 7)
        {
            EXPECT_FALSE(table.Erase(id, FakeTableObject(-1)));
            continue;
        }
        EXPECT_TRUE(table.Erase(id, reference[id]));
        reference.erase(id);
        live[index] = live.back();
        live.pop_back();
    }
    ASSERT_EQ(table.Size(), reference.size());
    EXPECT_EQ(TableWalkOrder(table), TableWalkOrder(reference));
    for (int id : {live.front(), live.back(), nextID, -1, -2})
        EXPECT_EQ(table.Find(id), reference.count(id) ? reference[id] : nullptr) << id;

    // Growing past half the buckets rehashes in walk order into twice as many.
    while (table.BucketCount() == 2048)
        insertNew();
    EXPECT_EQ(table.BucketCount(), reference.bucket_count());
    EXPECT_EQ(TableWalkOrder(table), TableWalkOrder(reference));
    EXPECT_FALSE(table.Insert(-1, FakeTableObject(1)));
    EXPECT_FALSE(table.Insert(-2, FakeTableObject(1)));
}

TEST(InstanceIDTable, CreatingAndDestroyingDoesNotGrowTheTable)
{
    // Erased slots are purged in place once they fill the table, so churn costs no memory.
    InstanceIDTable table(1000);
    const size_t buckets = table.BucketCount();
    int id = -12;
    for (int round = 0; round < 20; ++round)
    {
        const int first = id;
        for (int i = 0; i < 400; ++i, id -= 2)
            ASSERT_TRUE(table.Insert(id, FakeTableObject(i)));
        for (int i = 0, erase = first; i < 400; ++i, erase -= 2)
            ASSERT_TRUE(table.Erase(erase, FakeTableObject(i)));
    }
    EXPECT_EQ(table.BucketCount(), buckets);
    EXPECT_EQ(table.Size(), 0u);
    ASSERT_TRUE(table.Insert(id, FakeTableObject(1)));
    EXPECT_EQ(table.Find(id), FakeTableObject(1));
}

TEST(InstanceIDTable, WalksSeeExactlyTheLiveEntriesAfterChurnPurgeAndGrowth)
{
    // Tables of a few slots (less than one bitmap word) and of many words, through erases, the
    // in-place purge and growth: each walk sees every live entry once and nothing else. (The
    // purge keeps the array where the dense map would double it, so only the set is compared.)
    const auto sortedWalk = [](const InstanceIDTable& table)
    {
        std::vector<Object*> order = TableWalkOrder(table);
        std::sort(order.begin(), order.end());
        return order;
    };
    for (const size_t expected : {size_t(0), size_t(40), size_t(3000)})
    {
        InstanceIDTable table(expected);
        std::mt19937 random(unsigned(expected) + 5);
        std::vector<int> live;
        int id = 2;
        const auto liveObjects = [&]
        {
            std::vector<Object*> objects;
            for (int each : live)
                objects.push_back(FakeTableObject(each));
            std::sort(objects.begin(), objects.end());
            return objects;
        };
        for (int step = 0; step < 6000; ++step)
        {
            // Mostly erasing once the table holds a few hundred, so both purges and growth occur.
            const bool erase = !live.empty() && random() % 100 < (live.size() > 300 ? 70u : 35u);
            if (erase)
            {
                const size_t index = random() % live.size();
                ASSERT_TRUE(table.Erase(live[index], FakeTableObject(live[index])));
                live[index] = live.back();
                live.pop_back();
            }
            else
            {
                ASSERT_TRUE(table.Insert(id, FakeTableObject(id)));
                live.push_back(id);
                id += 2;
            }
            if (step % 250 == 0 || live.size() < 3)
            {
                ASSERT_EQ(sortedWalk(table), liveObjects()) << expected << " step " << step;
            }
        }
        EXPECT_EQ(sortedWalk(table), liveObjects()) << expected;
        while (!live.empty())
        {
            ASSERT_TRUE(table.Erase(live.back(), FakeTableObject(live.back())));
            live.pop_back();
        }
        EXPECT_TRUE(TableWalkOrder(table).empty()) << expected;
    }
}

TEST(InstanceIDTable, FindingWhileAnotherThreadCreatesAndDestroys)
{
    InstanceIDTable table(64);
    constexpr int kStable = 200;
    for (int i = 0; i < kStable; ++i)
        table.Insert(1000 + 2 * i, FakeTableObject(i));
    std::atomic<bool> stop{false};
    // Inserts and erases enough to grow and purge the table several times meanwhile.
    std::thread writer(
        [&]
        {
            int id = -12;
            for (int round = 0; round < 200; ++round)
            {
                const int first = id;
                for (int i = 0; i < 500; ++i, id -= 2)
                    table.Insert(id, FakeTableObject(100000 + i));
                for (int i = 0, erase = first; i < 500; ++i, erase -= 2)
                    table.Erase(erase, FakeTableObject(100000 + i));
            }
            stop = true;
        });
    int wrong = 0;
    int lookups = 0;
    while (!stop || lookups < 1000)
    {
        const int i = lookups % kStable;
        wrong += table.Find(1000 + 2 * i) == FakeTableObject(i) ? 0 : 1;
        wrong += table.Find(1001 + 2 * i) == nullptr ? 0 : 1; // never entered
        ++lookups;
    }
    writer.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(table.Size(), size_t(kStable));
}
} // namespace
