// The remapper against a plain model: IDs handed out once and kept, both directions agree,
// and removing single IDs or whole files leaves every other mapping findable, with keys laid
// out to collide (runs of one file, other files' runs, local IDs far apart and beyond 32 bits).
#include "Runtime/Serialize/Remapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace RemapperTesting
{
struct Model
{
    std::map<std::pair<int, int64_t>, int> toID;
    std::map<int, std::pair<int, int64_t>> toIdentifier;
};

SerializedObjectIdentifier Identifier(int file, int64_t local)
{
    SerializedObjectIdentifier identifier;
    identifier.serializedFileIndex = file;
    identifier.localIdentifierInFile = local;
    return identifier;
}

void ExpectSame(Remapper& remapper, const Model& model)
{
    ASSERT_EQ(remapper.GetMappedCount(), model.toIdentifier.size());
    const int highest = remapper.GetHighestInstanceID();
    for (const auto& [id, key] : model.toIdentifier)
    {
        SerializedObjectIdentifier out;
        ASSERT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(id, out)) << id;
        EXPECT_EQ(out.serializedFileIndex, key.first) << id;
        EXPECT_EQ(out.localIdentifierInFile, key.second) << id;
        EXPECT_EQ(remapper.GetOrGenerateMemoryID(Identifier(key.first, key.second)), id);
    }
    EXPECT_EQ(remapper.GetHighestInstanceID(), highest); // nothing new handed out
}

TEST(Remapper, MappingsSurviveGrowthRemovalAndWholeFileRemovalAgainstAModel)
{
    // Runs of consecutive local IDs in four files, the same runs in each (so the keys differ
    // only by file), local IDs spaced by large powers of two (one home slot in small tables),
    // and 64-bit ones.
    std::vector<std::pair<int, int64_t>> keys;
    for (int file = 0; file < 4; ++file)
        for (int64_t local = 1; local <= 700; ++local)
            keys.push_back({file, local});
    for (int64_t i = 1; i <= 300; ++i)
    {
        keys.push_back({1, i << 20});
        keys.push_back({2, (i << 40) + 3});
        keys.push_back({3, -i * 16});
    }
    std::mt19937 random(7);
    std::shuffle(keys.begin(), keys.end(), random);

    Remapper remapper;
    Model model;
    SerializedObjectIdentifier out;
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const auto& key = keys[i];
        const int id = remapper.GetOrGenerateMemoryID(Identifier(key.first, key.second));
        ASSERT_EQ(id, int(2 * (i + 1)));
        EXPECT_EQ(remapper.GetOrGenerateMemoryID(Identifier(key.first, key.second)), id);
        model.toID[key] = id;
        model.toIdentifier[id] = key;
        // Every third one goes again at once, the one before it later.
        if (i % 3 == 2)
        {
            remapper.Remove(id);
            model.toID.erase(key);
            model.toIdentifier.erase(id);
            EXPECT_FALSE(remapper.InstanceIDToSerializedObjectIdentifier(id, out));
            EXPECT_EQ(out.serializedFileIndex, -1);
        }
    }
    ExpectSame(remapper, model);
    for (size_t i = 1; i < keys.size(); i += 3)
    {
        const int id = int(2 * (i + 1));
        remapper.Remove(id);
        model.toID.erase(keys[i]);
        model.toIdentifier.erase(id);
    }
    remapper.Remove(999999); // never handed out
    ExpectSame(remapper, model);

    std::vector<int> removed;
    remapper.RemoveCompletePathID(2, removed);
    std::vector<int> expectedRemoved;
    for (auto it = model.toIdentifier.begin(); it != model.toIdentifier.end();)
    {
        if (it->second.first != 2)
        {
            ++it;
            continue;
        }
        expectedRemoved.push_back(it->first);
        model.toID.erase(it->second);
        it = model.toIdentifier.erase(it);
    }
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, expectedRemoved);
    ExpectSame(remapper, model);

    // A removed key is named anew.
    const int fresh = remapper.GetOrGenerateMemoryID(Identifier(keys[2].first, keys[2].second));
    EXPECT_EQ(fresh, int(2 * (keys.size() + 1)));

    // File -1 names no file.
    EXPECT_EQ(remapper.GetOrGenerateMemoryID(Identifier(-1, 5)), 0);
}

TEST(Remapper, AnActiveRangeAnswersByArithmeticBesideTheMappedIDs)
{
    Remapper remapper;
    const int mapped = remapper.GetOrGenerateMemoryID(Identifier(0, 3));
    remapper.SetActiveRange(100, 120, 1);
    EXPECT_EQ(remapper.GetOrGenerateMemoryID(Identifier(1, 5)), 110);
    SerializedObjectIdentifier out;
    ASSERT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(110, out));
    EXPECT_EQ(out.serializedFileIndex, 1);
    EXPECT_EQ(out.localIdentifierInFile, 5);
    ASSERT_TRUE(remapper.InstanceIDToSerializedObjectIdentifier(mapped, out));
    EXPECT_EQ(out.localIdentifierInFile, 3);
    EXPECT_EQ(remapper.GetMappedCount(), 1u);
    remapper.SetActiveRange(0, 0, -1);
    EXPECT_FALSE(remapper.InstanceIDToSerializedObjectIdentifier(110, out));
}
} // namespace RemapperTesting
