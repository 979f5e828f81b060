// The GI scene mapping: appending another scene's table and cutting one out keep every
// cross-index, the renderer lookup by instance ID, terrain chunk lookups, the statically batched
// scale-and-offset, and the check that empties a stored table whose indices leave its arrays.
#include "Runtime/Camera/Testing/TestRenderer.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace EnlightenSceneMappingTests
{
// The second word is a nonzero constant, so even HashOf(0) differs from a hash of four zero words
// and can't pass for an unset one.
Hash128 HashOf(uint32_t value)
{
    return Hash128(value, 0x5a5a5a5au, 0u, 0u);
}

// A table of `renderersPerSystem.size()` systems in `atlases` atlases (system s in atlas
// s * atlases / systems), renderer entries named by instance IDs from `firstID` on.
EnlightenSceneMapping MakeMapping(const std::vector<int>& renderersPerSystem, int atlases, int firstID,
                                  uint32_t hashBase)
{
    EnlightenSceneMapping mapping;
    const int systems = static_cast<int>(renderersPerSystem.size());
    int id = firstID;
    for (int s = 0; s < systems; ++s)
    {
        EnlightenSystemInformation system;
        system.rendererIndex = static_cast<unsigned>(mapping.Renderers().size());
        system.rendererSize = static_cast<unsigned>(renderersPerSystem[s]);
        // Integer division spreads the systems in order: 3 systems over 2 atlases give 0, 0 and 1.
        // With no more atlases than systems, every atlas gets at least one system.
        system.atlasIndex = systems > 0 ? s * atlases / systems : 0;
        system.inputSystemHash = HashOf(hashBase + static_cast<uint32_t>(s));
        system.radiositySystemHash = HashOf(hashBase + 1000u + static_cast<uint32_t>(s));
        mapping.Systems().push_back(system);
        for (int r = 0; r < renderersPerSystem[s]; ++r)
        {
            EnlightenRendererInformation info;
            info.renderer.SetInstanceID(id++);
            info.systemId = s;
            // The ID was advanced two lines up, so the renderer with ID 100 carries HashOf(101).
            info.instanceHash = HashOf(static_cast<uint32_t>(id));
            mapping.Renderers().push_back(info);
        }
    }
    for (int a = 0; a < atlases; ++a)
    {
        EnlightenSystemAtlasInformation atlas;
        atlas.firstSystemId = a * systems / atlases;
        mapping.SystemAtlases().push_back(atlas);
    }
    // The arrays above were filled directly, so the lookup by instance ID has to be built from
    // them before a test can ask for a renderer.
    mapping.BuildRemapTables();
    return mapping;
}

// The invariants every change keeps: runs in system order naming their system, atlases in range.
void ExpectConsistent(const EnlightenSceneMapping& mapping, const char* when)
{
    EXPECT_EQ(mapping.CheckConsistency(), "") << when;
    // Holds the index at which the next system's run has to begin. Runs of 3, 2 and 2 must start
    // at 0, 3 and 5 and end at 7, which rules out both gaps and overlaps.
    unsigned next = 0;
    for (int s = 0; s < mapping.GetNumSystems(); ++s)
    {
        const EnlightenSystemInformation& system = mapping.GetSystems()[s];
        EXPECT_EQ(system.rendererIndex, next) << when << " system " << s;
        next = system.rendererIndex + system.rendererSize;
        // The second bound keeps a run that is too long from reading outside the array, so such a
        // table ends in a failed expectation and not in a bad access.
        for (unsigned r = system.rendererIndex; r < next && r < mapping.GetRenderers().size(); ++r)
            EXPECT_EQ(mapping.GetRenderers()[r].systemId, s) << when;
    }
    // The runs together cover the whole array, so no renderer is left behind the last one.
    EXPECT_EQ(next, mapping.GetRenderers().size()) << when;
    // The scene ranges have to tile the systems in the same way, each starting where the one
    // before it ended.
    int first = 0;
    for (const SceneRange& range : mapping.GetSceneRanges())
    {
        EXPECT_EQ(range.first, first) << when;
        first += range.count;
    }
    EXPECT_EQ(first, mapping.GetNumSystems()) << when;
}

// Appending adds the counts already present to the indices of the new entries, and erasing
// subtracts the counts removed from those behind. The run sizes differ, so a shift by the wrong
// count shows in the numbers.
TEST(EnlightenSceneMapping, AppendShiftsTheNewEntriesAndEraseShiftsTheOnesBehind)
{
    // 3 systems, 7 renderers, 2 atlases; then 2 systems over renderers 0-4 and atlases 0 and 1.
    EnlightenSceneMapping mapping = MakeMapping({3, 2, 2}, 2, 100, 0);
    mapping.SetSceneHandle(1);
    const EnlightenSceneMapping other = MakeMapping({3, 2}, 2, 200, 50);
    mapping.Append(2, other);

    ASSERT_EQ(mapping.GetNumSystems(), 5);
    // The first table has 7 renderers, so the appended runs at 0 and 3 move to 7 and 10. Atlas
    // indices 0 and 1 move by its 2 atlases to 2 and 3.
    EXPECT_EQ(mapping.GetSystems()[3].rendererIndex, 7u);
    EXPECT_EQ(mapping.GetSystems()[4].rendererIndex, 10u);
    EXPECT_EQ(mapping.GetSystems()[3].atlasIndex, 2);
    EXPECT_EQ(mapping.GetSystems()[4].atlasIndex, 3);
    EXPECT_EQ(mapping.GetRenderers()[7].systemId, 3);
    // The second appended atlas began at system 1 of its own table, and the 3 systems in front
    // make that 4.
    EXPECT_EQ(mapping.GetSystemAtlases()[3].firstSystemId, 4);
    ASSERT_EQ(mapping.GetSceneRanges().size(), 2u);
    EXPECT_EQ(mapping.GetSceneRanges()[1].sceneHandle, 2);
    EXPECT_EQ(mapping.GetSceneRanges()[1].first, 3);
    EXPECT_EQ(mapping.GetSceneRanges()[1].count, 2);
    EXPECT_EQ(mapping.GetRendererInformation(201)->systemId, 3) << "the lookup covers the appended renderers";
    ExpectConsistent(mapping, "after append");

    // The argument is a position in the scene ranges, not a scene handle: 0 removes the scene with
    // handle 1. The result tells holders of atlas indices how to follow: those from 2 on move down
    // by 2.
    const RemapLightmapIndex remap = mapping.Erase(0);
    EXPECT_EQ(remap.first, 2u);
    EXPECT_EQ(remap.shift, -2);
    ASSERT_EQ(mapping.GetNumSystems(), 2);
    EXPECT_EQ(mapping.GetSystems()[0].rendererIndex, 0u);
    EXPECT_EQ(mapping.GetSystems()[1].atlasIndex, 1);
    // This entry was at index 10 and named system 4. With 7 renderers and 3 systems gone it is at
    // 3 and names system 1.
    EXPECT_EQ(mapping.GetRenderers()[3].systemId, 1);
    EXPECT_EQ(mapping.GetSceneRanges()[0].first, 0);
    EXPECT_EQ(mapping.GetRendererInformation(100), nullptr) << "the erased scene's renderers are gone";
    // IDs 200 to 202 belong to the scene's first system, so 203 is in its second, whose hash was
    // made from 50 + 1.
    EXPECT_EQ(mapping.GetInputSystemHash(203), HashOf(51));
    ExpectConsistent(mapping, "after erase");

    // Nothing lies behind the last scene, so the remap starts at the largest unsigned value and
    // shifts by 0, which moves no index in use.
    const RemapLightmapIndex last = mapping.Erase(0);
    EXPECT_EQ(last.first, 0xFFFFFFFFu);
    EXPECT_EQ(last.shift, 0);
    EXPECT_EQ(mapping.GetNumSystems(), 0);
}

// The middle scene owns two neighbouring terrain entries. A removal loop that stepped on after
// each cut would pass over the second one.
TEST(EnlightenSceneMapping, EraseRemovesTheErasedScenesTerrainEntriesEvenTwoInARow)
{
    EnlightenSceneMapping mapping = MakeMapping({1, 1}, 1, 100, 0);
    mapping.SetSceneHandle(1);
    EnlightenSceneMapping other = MakeMapping({1, 1, 1, 1}, 1, 200, 10);
    for (int first : {0, 2})
    {
        EnlightenTerrainChunksInformation chunks;
        chunks.firstSystemId = first;
        chunks.numChunksInX = 2;
        chunks.numChunksInY = 1;
        other.TerrainChunks().push_back(chunks);
    }
    // The terrain entries must be in the table before it is appended, since the append is what
    // shifts their first systems from 0 and 2 to 2 and 4.
    mapping.Append(2, other);
    EnlightenSceneMapping third = MakeMapping({1, 1}, 1, 300, 20);
    EnlightenTerrainChunksInformation chunks;
    chunks.firstSystemId = 0;
    chunks.numChunksInX = 2;
    chunks.numChunksInY = 1;
    third.TerrainChunks().push_back(chunks);
    mapping.Append(3, third);
    ASSERT_EQ(mapping.GetTerrainChunks().size(), 3u);
    // The third scene's terrain starts behind 2 + 4 systems. Erasing the middle scene takes 4 of
    // them away, which leaves 2.
    EXPECT_EQ(mapping.GetTerrainChunks()[2].firstSystemId, 6);

    mapping.Erase(1);
    ASSERT_EQ(mapping.GetTerrainChunks().size(), 1u);
    EXPECT_EQ(mapping.GetTerrainChunks()[0].firstSystemId, 2);
    ExpectConsistent(mapping, "after erasing the terrains' scene");
    int systemId = -1, x = 0, y = 0;
    // Renderer 300 is the first of the third scene and so sits in the terrain's first system. The
    // call also hands back the chunk counts, 2 by 1.
    ASSERT_TRUE(mapping.GetTerrainMainChunkSystemId(systemId, 300, &x, &y));
    EXPECT_EQ(systemId, 2);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 1);
}

TEST(EnlightenSceneMapping, LookupsFindTheFirstEntryAndReportAbsence)
{
    EnlightenSceneMapping mapping = MakeMapping({2, 1}, 1, 100, 0);
    // A second entry naming renderer 100.
    mapping.Renderers()[2].renderer.SetInstanceID(100);
    // The ID was changed behind the lookup's back, so it is rebuilt. With two entries for 100, the
    // earlier one has to win.
    mapping.BuildRemapTables();
    EXPECT_EQ(mapping.GetRendererInformation(100), &mapping.GetRenderers()[0]);
    EXPECT_EQ(mapping.GetRendererInformation(555), nullptr);
    EXPECT_EQ(mapping.GetInstanceHash(555), Hash128());
    // The valid system IDs here are 0 and 1. One below and one past that range give null and a
    // size of 0 rather than an access outside the array.
    EXPECT_EQ(mapping.GetRenderersBegin(-1), nullptr);
    EXPECT_EQ(mapping.GetRenderersSize(2), 0);
    EXPECT_EQ(mapping.GetSystemIdFromInputSystemHash(HashOf(1)), 1);
    EXPECT_EQ(mapping.GetSystemIdFromInputSystemHash(HashOf(9)), -1);
    EXPECT_EQ(mapping.GetSystemAtlasForInputSystemHash(HashOf(9)), nullptr);
    EXPECT_EQ(mapping.GetSystemAtlas(nullptr), nullptr);
    dynamic_array<Hash128> radiosity;
    mapping.GetRadiositySystemHashes(radiosity);
    ASSERT_EQ(radiosity.size(), 2u);
    // There is one hash per system, in system order: MakeMapping made the second from 0 + 1000 +
    // 1.
    EXPECT_EQ(radiosity[1], HashOf(1001));
}

TEST(EnlightenSceneMapping, TerrainChunkFiveOfFourByTwoAndTheBatchedScaleAndOffset)
{
    // A terrain of 4 by 2 chunks takes eight systems, one per chunk. Only the first has a
    // renderer, with ID 100.
    EnlightenSceneMapping mapping = MakeMapping({1, 0, 0, 0, 0, 0, 0, 0}, 1, 100, 0);
    EnlightenTerrainChunksInformation chunks;
    chunks.numChunksInX = 4;
    chunks.numChunksInY = 2;
    mapping.TerrainChunks().push_back(chunks);
    Vector4f st(9, 9, 9, 9);
    ASSERT_TRUE(mapping.GetTerrainChunkUVST(st, 100, HashOf(5)));
    // Chunk 5 is in column 5 % 4 = 1 and row 5 / 4 = 1. The scale is (1/4, 1/2), and the offset is
    // column and row times that scale, again (0.25, 0.5).
    EXPECT_EQ(st, Vector4f(0.25f, 0.5f, 0.25f, 0.5f));
    Vector4f untouched(9, 9, 9, 9);
    // An unknown system hash and an unknown renderer both return false and leave the caller's
    // vector as it was.
    EXPECT_FALSE(mapping.GetTerrainChunkUVST(untouched, 100, HashOf(77)));
    EXPECT_FALSE(mapping.GetTerrainChunkUVST(untouched, 101, HashOf(5)));
    EXPECT_EQ(untouched, Vector4f(9, 9, 9, 9));
    int x = 0, y = 0;
    EXPECT_TRUE(mapping.GetTerrainNumChunks(x, y, HashOf(0)));
    EXPECT_EQ(x * 10 + y, 42);
    EXPECT_EQ(mapping.GetTerrainInstanceHash(100), mapping.GetRenderers()[0].instanceHash);

    EnlightenRendererInformation info;
    info.dynamicLightmapSTInSystem = Vector4f(0.2f, 0.2f, 0.1f, 0.1f);
    TestRenderer renderer;
    renderer.SetLightmapSTNoDirty(Vector4f(0.5f, 0.5f, 0.25f, 0.0f), kDynamicLightmap);
    EXPECT_EQ(EnlightenSceneMapping::GetDynamicLightmapSTInSystem(&renderer, info), info.dynamicLightmapSTInSystem)
        << "not batched";
    renderer.staticBatchIndex = 1;
    const Vector4f batched = EnlightenSceneMapping::GetDynamicLightmapSTInSystem(&renderer, info);
    // For a batched renderer its own scale and offset are taken out of the stored one: the scale
    // is 0.2 / 0.5 = 0.4, and the offsets are 0.1 - 0.25 * 0.4 = 0 and 0.1 - 0 * 0.4 = 0.1.
    EXPECT_FLOAT_EQ(batched.x, 0.4f);
    EXPECT_FLOAT_EQ(batched.y, 0.4f);
    // The subtraction can leave a rounding residue, and a comparison in units of the last place is
    // far too strict around zero.
    EXPECT_NEAR(batched.z, 0.0f, 1e-7f);
    EXPECT_FLOAT_EQ(batched.w, 0.1f);
}

TEST(EnlightenSceneMapping, AnySequenceOfAppendsAndErasesKeepsTheInvariants)
{
    // The fixed seed makes every run take the same steps, so a failure can be repeated.
    std::mt19937 random(193);
    for (int round = 0; round < 40; ++round)
    {
        EnlightenSceneMapping mapping;
        int nextHandle = 1;
        for (int step = 0; step < 12; ++step)
        {
            const int scenes = static_cast<int>(mapping.GetSceneRanges().size());
            if (scenes > 0 && random() % 3 == 0)
            {
                mapping.Erase(static_cast<int>(random() % static_cast<unsigned>(scenes)));
            }
            else
            {
                // Up to 3 systems with up to 3 renderers each, so scenes without systems and
                // systems without renderers both occur. A scene has at most 9 renderers, which
                // keeps the ID blocks of 100 per handle apart.
                std::vector<int> runs(random() % 4);
                for (int& run : runs)
                    run = static_cast<int>(random() % 4);
                // At least one atlas and no more than there are systems, because an atlas that no
                // system uses counts as a fault.
                const int atlases = runs.empty() ? 0 : 1 + static_cast<int>(random() % runs.size());
                mapping.Append(nextHandle, MakeMapping(runs, atlases, nextHandle * 100, 0));
                ++nextHandle;
            }
            ExpectConsistent(mapping, "random step");
            // Expectations don't end a test, so this stops at the first broken step before later
            // ones build on it.
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

TEST(EnlightenSceneMapping, TheConsistencyCheckNamesEachKindOfFault)
{
    struct Case
    {
        const char* name;
        void (*spoil)(EnlightenSceneMapping&);
    } cases[] = {
        {"run past the renderers", [](EnlightenSceneMapping& m) { m.Systems()[1].rendererSize = 9; }},
        {"atlas out of range", [](EnlightenSceneMapping& m) { m.Systems()[0].atlasIndex = 3; }},
        {"renderer's system", [](EnlightenSceneMapping& m) { m.Renderers()[0].systemId = -1; }},
        {"renderer outside every run",
         [](EnlightenSceneMapping& m) { m.Renderers().push_back(EnlightenRendererInformation()); }},
        {"renderer naming another system in a run", [](EnlightenSceneMapping& m) { m.Renderers()[1].systemId = 0; }},
        // An atlas no system uses would survive the cut-out of its scene.
        {"atlas no system uses",
         [](EnlightenSceneMapping& m) { m.SystemAtlases().push_back(EnlightenSystemAtlasInformation()); }},
        {"negative atlas size", [](EnlightenSceneMapping& m) { m.SystemAtlases()[0].atlasSize = -4; }},
        {"terrain past the systems",
         [](EnlightenSceneMapping& m)
         {
             // The product of the two counts is 2 to the power 32, which wraps to 0 in 32-bit
             // arithmetic. A check multiplying that way would take this for a terrain without
             // chunks.
             EnlightenTerrainChunksInformation chunks;
             chunks.numChunksInX = 0x10000;
             chunks.numChunksInY = 0x10000;
             m.TerrainChunks().push_back(chunks);
         }},
    };
    for (const Case& c : cases)
    {
        // Each case starts from a fresh table that passes the check, so the fault reported
        // afterwards comes from its own change alone.
        EnlightenSceneMapping mapping = MakeMapping({1, 1}, 1, 100, 0);
        EXPECT_EQ(mapping.CheckConsistency(), "") << c.name;
        c.spoil(mapping);
        EXPECT_NE(mapping.CheckConsistency(), "") << c.name;
    }
}
} // namespace EnlightenSceneMappingTests
