// The sorted hash sets: the combined hash does not depend on insertion order, repeated keys
// collapse, removal of the only key gives the zero hash, and the comparison lists exactly what
// std::set_difference lists on random key sets.
#include "Runtime/GI/SortedHashArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <set>
#include <vector>

namespace SortedHashArrayTests
{
// Most tests vary only the first word. The second defaults to 7 and is given where the order
// within equal first words matters.
Hash128 Key(uint64_t a, uint64_t b = 7)
{
    return Hash128(a, b);
}

// An element that carries more than its key. The payload shows which of several records with equal
// hashes was kept.
struct Record
{
    Hash128 hash;
    int payload = 0;
};

TEST(SortedHashArray, InsertionOrderDoesNotChangeTheCombinedHashAndEqualSetsCompareWithoutAWalk)
{
    gi::SortedHashArray<Hash128> a, b;
    for (uint64_t k : {5u, 1u, 9u})
        a.push_back(Key(k));
    for (uint64_t k : {9u, 5u, 1u})
        b.push_back(Key(k));
    // The sets are not sorted by hand first: three pushes in a different order must already give
    // the same combined hash.
    EXPECT_EQ(a.GetCombinedHash(), b.GetCombinedHash());
    EXPECT_NE(a.GetCombinedHash(), Hash128());
    gi::JobArray<Hash128, Hash128> result;
    EXPECT_EQ(gi::CompareHashes(a, b, result), 0u);
    EXPECT_TRUE(result.added.empty() && result.removed.empty());

    // The order of keys is the first word, then the second, each unsigned.
    b.push_back(Key(0xFFFFFFFFFFFFFFFFull, 0));
    // Shares its first word with Key(1), which is (1, 7), so only the second word can put it in
    // front.
    b.push_back(Key(1, 0));
    b.sort();
    EXPECT_EQ(b[0], Key(1, 0));
    EXPECT_EQ(b[1], Key(1));
    // As a signed number this first word would be -1 and sort to the front; unsigned it is the
    // largest and comes last of the five.
    EXPECT_EQ(b[4], Key(0xFFFFFFFFFFFFFFFFull, 0));
    EXPECT_NE(a.GetCombinedHash(), b.GetCombinedHash());
}

TEST(SortedHashArray, RepeatedKeysCollapseAndRemovingTheOnlyKeyGivesTheZeroHash)
{
    gi::SortedHashArray<Record> records;
    records.push_back(Record{Key(3), 1});
    records.push_back(Record{Key(3), 2});
    records.push_back(Record{Key(2), 3});
    // Lookup takes the bare key, not a record. The size is read after it: three pushes then count
    // as two.
    ASSERT_NE(records.find(Key(3)), records.end());
    EXPECT_EQ(records.size(), 2u);
    EXPECT_EQ(records.find(Key(3))->payload, 1) << "the first of equal keys stays";
    EXPECT_EQ(records.find(Key(4)), records.end());

    gi::SortedHashArray<Hash128> one;
    one.push_back(Key(8));
    const Hash128 withOne = one.GetCombinedHash();
    EXPECT_NE(withOne, Hash128());
    one.remove(Key(8));
    EXPECT_TRUE(one.empty());
    // An emptied set has the same combined hash as the default Hash128, so no trace of the removed
    // key is left.
    EXPECT_EQ(one.GetCombinedHash(), Hash128());
    one.remove(Key(8)); // absent: nothing happens
    EXPECT_TRUE(one.empty());
}

TEST(SortedHashArray, AnEmptyCurrentSetAgainstThreeWantedKeysListsThreeAdded)
{
    gi::SortedHashArray<Hash128> current;
    gi::SortedHashArray<Record> wanted;
    // Pushes keys 10, 9 and 8 with payloads 0, 1 and 2. In key order 8 comes first, which is why
    // the first added record has payload 2.
    for (int i = 0; i < 3; ++i)
        wanted.push_back(Record{Key(static_cast<uint64_t>(10 - i)), i});
    // The two sets may hold different element types: added holds elements of the wanted set,
    // removed those of the current one.
    gi::JobArray<Record, Hash128> result;
    EXPECT_EQ(gi::CompareHashes(current, wanted, result), 3u);
    ASSERT_EQ(result.added.size(), 3u);
    EXPECT_TRUE(result.removed.empty());
    EXPECT_EQ(result.added[0].payload, 2) << "in key order";
}

TEST(SortedHashArray, TheComparisonListsWhatSetDifferenceLists)
{
    // The fixed seed draws the same sets on every run, so a failing round number can be
    // reproduced.
    std::mt19937_64 random(209);
    for (int round = 0; round < 200; ++round)
    {
        std::set<Hash128> currentKeys, wantedKeys;
        gi::SortedHashArray<Hash128> current, wanted;
        // Between 0 and 39 draws, so empty sets also occur.
        const int n = static_cast<int>(random() % 40);
        for (int i = 0; i < n; ++i)
        {
            // A small key space so that the sets overlap and keys repeat.
            const auto slot = random() % 24;
            const Hash128 key = Key(slot, random() % 2);
            // Each key goes into the current set one time in two and, drawn separately, into the
            // wanted set two times in three. It can so end up in both, in one or in neither.
            if (random() % 2 == 0)
            {
                // The std::set takes the same keys as the array and serves as the reference: it
                // drops repeats and keeps the order by itself.
                currentKeys.insert(key);
                current.push_back(key);
            }
            if (random() % 3 != 0)
            {
                wantedKeys.insert(key);
                wanted.push_back(key);
            }
        }
        std::vector<Hash128> added, removed;
        // Added is what is wanted but not current; the second call swaps the arguments to get what
        // is current but no longer wanted.
        std::set_difference(wantedKeys.begin(), wantedKeys.end(), currentKeys.begin(), currentKeys.end(),
                            std::back_inserter(added));
        std::set_difference(currentKeys.begin(), currentKeys.end(), wantedKeys.begin(), wantedKeys.end(),
                            std::back_inserter(removed));
        gi::JobArray<Hash128, Hash128> result;
        const size_t count = gi::CompareHashes(current, wanted, result);
        EXPECT_EQ(count, added.size() + removed.size()) << round;
        // Comparing whole vectors checks the order and the absence of repeats as well as the
        // members.
        EXPECT_EQ(std::vector<Hash128>(result.added.begin(), result.added.end()), added) << round;
        EXPECT_EQ(std::vector<Hash128>(result.removed.begin(), result.removed.end()), removed) << round;
        // Holds in both directions: equal sets must have equal combined hashes, and different sets
        // different ones.
        EXPECT_EQ(current.GetCombinedHash() == wanted.GetCombinedHash(), currentKeys == wantedKeys) << round;
    }
}
} // namespace SortedHashArrayTests
