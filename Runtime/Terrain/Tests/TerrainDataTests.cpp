/*
 * Tests the terrain asset: who is told of a change, how a stored heightmap is checked on load, and
 * how trees and detail maps are edited and validated. Listener components append what they hear to
 * one shared log, which a test clears, fills by acting on the asset and then compares. s_Watched
 * and s_OnHeard let the listener inspect the asset or run test code in the middle of a
 * notification. Damaged assets are made by swapping the heightmap record in a good asset's bytes,
 * which relies on that record ending the stream. SetUp and TearDown start and stop an object model
 * around every test.
 */
#include "Runtime/Terrain/TerrainData.h"

#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/Testing/TerrainDataBuilder.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace TerrainDataTests
{
namespace
{
// What a listener saw of the asset at the moment it was told.
struct Heard
{
    // Name of the game object that heard the message, which is how a test tells several users
    // apart.
    std::string user;
    int flags;
    int terrainDirty; // the terrain component's remembered flags then, -1 without one
    int width;        // the asset's grid then
    // Stays 0, like width, when s_Watched is null; a test that checks either one has to set
    // s_Watched first.
    size_t samples;
};
// One log for all listeners, so the order of its entries is the order in which users were told.
std::vector<Heard>& Log()
{
    static std::vector<Heard> s_Log;
    return s_Log;
}
// Must point at a live asset whenever a message can arrive, since the listener reads its
// heightmap. Tests set it just before the call of interest and null it straight after.
TerrainData* s_Watched = nullptr;
// Run by the listener at the moment it is told, while the asset is in that state.
std::function<void(int flags)> s_OnHeard;

// A plain receiver of "OnTerrainChanged", as a collider is.
class TerrainChangeListener : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(TerrainChangeListener, Orvane::Component, 250, "TerrainChangeListener")
public:
    TerrainChangeListener(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode) {}
    static void InitializeClass();
};
ORVANE_IMPLEMENT_OBJECT(TerrainChangeListener, false)

void OnTerrainChanged(void* receiver, int, MessageData& data)
{
    // The handler is registered under this class's ID, so the receiver is a TerrainChangeListener
    // and the cast from void* holds.
    auto& self = *static_cast<TerrainChangeListener*>(receiver);
    Terrain* terrain = self.GetGameObject().QueryComponent<Terrain>();
    // The flags are read during the message, so they show what the Terrain component on the same
    // object had already taken in by then. They are -1 on an object without that component.
    Heard heard{self.GetGameObject().GetName(), data.GetInt(), terrain ? terrain->GetDirtyFlags() : -1, 0, 0};
    if (s_Watched != nullptr)
    {
        heard.width = s_Watched->GetHeightmap().GetWidth();
        heard.samples = s_Watched->GetHeightmap().GetHeightSamples().size();
    }
    // Logged before the callback runs, so s_OnHeard finds this message as the last entry.
    Log().push_back(heard);
    if (s_OnHeard)
        s_OnHeard(heard.flags);
}

// The message is declared with an int parameter, which is what lets the handler call GetInt on its
// data.
void TerrainChangeListener::InitializeClass()
{
    Orvane::GameObject::RegisterMessageHandler(kClassID, kTerrainChanged, &OnTerrainChanged, MessageIdentifier::kInt);
}

// Passed to StartObjectModel. Giving InitializeClass along with RegisterClass is what gets the
// message handler installed; without it the listener would exist but hear nothing.
void RegisterClasses()
{
    ObjectModelTesting::RegisterTestClasses();
    RegisterInitializeClassCallback(TerrainChangeListener::kClassID, &TerrainChangeListener::RegisterClass,
                                    &TerrainChangeListener::InitializeClass, nullptr, nullptr);
}

class TerrainDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Log().clear();
        s_Watched = nullptr;
        ObjectModelTesting::StartObjectModel(&RegisterClasses);
    }
    void TearDown() override
    {
        // Destroying the assets below sends messages again. By now a test's locals are gone, so a
        // callback that captured them by reference must be dropped first, and the watched pointer
        // may be stale as well.
        s_Watched = nullptr;
        s_OnHeard = nullptr;
        // Assets go first, through their clean-up, while their users are whole (the model's
        // stop deletes objects in no order and without that protocol).
        dynamic_array<Object*> assets(kMemTempAlloc);
        // The assets are gathered into a list before the first one is destroyed, so the search
        // does not run over a changing set of objects.
        Object::FindObjectsOfType(TerrainData::kClassID, assets, false);
        for (Object* asset : assets)
            DestroySingleObject(asset);
        ObjectModelTesting::StopObjectModel();
        // The destruction messages have filled the log once more, and it is a static that outlives
        // the test.
        Log().clear();
    }

    // The reference stays valid until the test destroys the asset or TearDown does, so tests need
    // not delete it.
    static TerrainData& Produce() { return *ObjectTransferTesting::Produce<TerrainData>(); }
    // A game object with a terrain component showing the asset, listening too.
    static Orvane::GameObject& TerrainUser(const char* name, TerrainData& data)
    {
        // The component names end with a null pointer, which closes the variable argument list.
        Orvane::GameObject& go = CreateGameObject(name, "Transform", "Terrain", "TerrainChangeListener", nullptr);
        go.QueryComponent<Terrain>()->SetTerrainData(&data);
        data.AddUser(&go);
        return go;
    }
    // A game object that only listens, as one with a terrain collider.
    static Orvane::GameObject& ColliderUser(const char* name, TerrainData& data)
    {
        // Without a Terrain component the log shows -1 for this user's remembered flags, as in
        // "collider:2/-1 ".
        Orvane::GameObject& go = CreateGameObject(name, "Transform", "TerrainChangeListener", nullptr);
        data.AddUser(&go);
        return go;
    }
};

// Writes an entry as name:flags/remembered flags plus a trailing space. Expected strings need that
// last space too: one tree change heard by a collider reads "collider:2/-1 ".
std::string Describe(const std::vector<Heard>& log)
{
    std::string text;
    for (const Heard& h : log)
        text += h.user + ":" + std::to_string(h.flags) + "/" + std::to_string(h.terrainDirty) + " ";
    return text;
}

// ---- The heightmap's stored form, written by hand ----

struct StoredGrid
{
    // The members follow the order of the stored record. There are width x height samples, so 33 x
    // 33 gives 1089.
    std::vector<int16_t> heights;
    // Kept per patch, with two bounds to every error: the flat 33 x 33 grid has 5 errors and 10
    // bounds.
    std::vector<float> errors, bounds;
    int width = 33, height = 33;
    float thickness = 1.0f;
    int levels = 1;
    float scale[3] = {1.0f, 1.0f, 1.0f};
};

// Appends the value's raw bytes in the machine's own byte order, so T has to be trivially
// copyable.
template<class T>
void Put(dynamic_array<uint8_t>& out, const T& value)
{
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// Writes a 32-bit count, the values, then zeros up to a multiple of four. For 1089 heights that is
// 4 + 2178 = 2182 bytes, padded to 2184. The padding counts from the start of out, so it matches
// the asset's stream only if the record starts there on a multiple of four.
template<class T>
void PutArray(dynamic_array<uint8_t>& out, const std::vector<T>& values)
{
    Put(out, int32_t(values.size()));
    for (const T& v : values)
        Put(out, v);
    while (out.size() % 4 != 0)
        out.push_back(0);
}

// This order is the stored layout itself, and the round-trip test compares it with what the asset
// writes. A field added to the heightmap's stored form has to be added here, in StoredGrid and in
// GridOf.
dynamic_array<uint8_t> GridBytes(const StoredGrid& grid)
{
    dynamic_array<uint8_t> out;
    PutArray(out, grid.heights);
    PutArray(out, grid.errors);
    PutArray(out, grid.bounds);
    Put(out, grid.width);
    Put(out, grid.height);
    Put(out, grid.thickness);
    Put(out, grid.levels);
    for (float s : grid.scale)
        Put(out, s);
    return out;
}

// Copies everything, so the result can be damaged or kept for comparison without touching the
// asset.
StoredGrid GridOf(const Heightmap& map)
{
    StoredGrid grid;
    grid.heights.assign(map.GetHeightSamples().begin(), map.GetHeightSamples().end());
    grid.errors.assign(map.GetPrecomputedErrors().begin(), map.GetPrecomputedErrors().end());
    grid.bounds.assign(map.GetMinMaxPatchHeights().begin(), map.GetMinMaxPatchHeights().end());
    grid.width = map.GetWidth();
    grid.height = map.GetHeightResolution();
    grid.thickness = map.GetThickness();
    grid.levels = map.GetLevels();
    grid.scale[0] = map.GetScale().x;
    grid.scale[1] = map.GetScale().y;
    grid.scale[2] = map.GetScale().z;
    return grid;
}

// The asset's stored bytes with its heightmap record replaced.
dynamic_array<uint8_t> WithGrid(TerrainData& data, const StoredGrid& grid)
{
    // The asset's own record is built again just to learn its length, and that many bytes are cut
    // from the end. The new record may be longer or shorter, since nothing follows it.
    const dynamic_array<uint8_t> whole = ObjectTransferTesting::WriteObject(data);
    const dynamic_array<uint8_t> own = GridBytes(GridOf(data.GetHeightmap()));
    dynamic_array<uint8_t> out;
    out.assign(whole.begin(), whole.end() - ptrdiff_t(own.size()));
    const dynamic_array<uint8_t> replaced = GridBytes(grid);
    out.insert(out.end(), replaced.begin(), replaced.end());
    return out;
}

// The damaged grids the load check must catch, from a valid 65 x 65 grid.
struct GridCase
{
    const char* name;
    // Applied to a copy of the good grid, so the cases do not build on one another.
    std::function<void(StoredGrid&)> damage;
    bool flat;           // shown as the flat 33 x 33 grid
    bool scaleReset;     // with the scale set back to (1, 1, 1)
    size_t errorEntries; // logged
};

std::vector<GridCase> GridCases()
{
    // The lambda that uses it captures it by value, because the table outlives this function.
    const float nan = std::nanf("");
    // Three outcomes are covered. A bad size, level count, sample count or scale gives the flat
    // grid, and a bad scale is reset as well. Wrong patch arrays leave the heights alone and are
    // computed afresh. All but the valid case log one error.
    return {
        {"valid", [](StoredGrid&) {}, false, false, 0},
        {"side_100",
         [](StoredGrid& g)
         {
             // The height array is resized to match, so the sample count is right and the side
             // alone is at fault.
             g.width = g.height = 100;
             g.heights.resize(100 * 100);
         },
         true, false, 1},
        {"not_square", [](StoredGrid& g) { g.height = 33; }, true, false, 1},
        {"levels_0", [](StoredGrid& g) { g.levels = 0; }, true, false, 1},
        {"levels_12", [](StoredGrid& g) { g.levels = 12; }, true, false, 1},
        {"levels_max", [](StoredGrid& g) { g.levels = INT_MAX; }, true, false, 1},
        {"levels_negative", [](StoredGrid& g) { g.levels = -3; }, true, false, 1},
        {"heights_truncated", [](StoredGrid& g) { g.heights.pop_back(); }, true, false, 1},
        {"heights_empty", [](StoredGrid& g) { g.heights.clear(); }, true, false, 1},
        {"scale_nan", [nan](StoredGrid& g) { g.scale[1] = nan; }, true, true, 1},
        {"scale_infinite", [](StoredGrid& g) { g.scale[0] = INFINITY; }, true, true, 1},
        {"scale_negative", [](StoredGrid& g) { g.scale[2] = -2.0f; }, true, true, 1},
        {"scale_zero", [](StoredGrid& g) { g.scale[0] = 0.0f; }, true, true, 1},
        {"errors_short", [](StoredGrid& g) { g.errors.resize(3); }, false, false, 1},
        {"bounds_long", [](StoredGrid& g) { g.bounds.resize(g.bounds.size() + 2); }, false, false, 1},
        {"patches_empty",
         [](StoredGrid& g)
         {
             // Both arrays are missing, yet one error is expected and not two.
             g.errors.clear();
             g.bounds.clear();
         },
         false, false, 1},
    };
}

// Makes a new asset at every call. The three lengths differ, so a mix-up of axes would show in the
// stored scale.
TerrainData& Sinusoid65()
{
    return TerrainTesting::BuildTerrainData(65, Vector3f(64.0f, 30.0f, 128.0f),
                                            TerrainTesting::Sinusoid(0.4f, 1.0f, 2.0f, 64));
}

// ---- Users ----

TEST_F(TerrainDataTest, UsersAreKeptOnceInAscendingInstanceIDOrder)
{
    TerrainData& data = Produce();
    Orvane::GameObject* objects[4];
    for (Orvane::GameObject*& go : objects)
        go = &ObjectModelTesting::MakeGameObject("user");
    // Added out of order and twice.
    EXPECT_TRUE(data.GetUsers().empty());
    // Six calls for four objects, so two of them must have no effect.
    for (int i : {2, 0, 3, 0, 1, 2})
        data.AddUser(objects[i]);
    // The expected order is worked out by sorting the IDs, so the test does not assume that
    // objects made later get higher ones.
    std::vector<int> expected;
    for (Orvane::GameObject* go : objects)
        expected.push_back(go->GetInstanceID());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(std::vector<int>(data.GetUsers().begin(), data.GetUsers().end()), expected);

    Orvane::GameObject& stranger = ObjectModelTesting::MakeGameObject("stranger");
    EXPECT_FALSE(data.HasUser(&stranger));
    // Removing an object that is not a user, or null, changes nothing.
    data.RemoveUser(&stranger);
    EXPECT_EQ(data.GetUsers().size(), 4u);
    EXPECT_FALSE(data.HasUser(nullptr));
    data.RemoveUser(nullptr);
    EXPECT_EQ(data.GetUsers().size(), 4u);

    data.RemoveUser(objects[3]);
    EXPECT_FALSE(data.HasUser(objects[3]));
    EXPECT_TRUE(data.HasUser(objects[0]));
    // Null is kept as a user like any other: three are left after the removal, and null makes
    // four, still in sorted order.
    data.AddUser(nullptr);
    EXPECT_TRUE(data.HasUser(nullptr));
    EXPECT_EQ(data.GetUsers().size(), 4u);
    EXPECT_TRUE(std::is_sorted(data.GetUsers().begin(), data.GetUsers().end()));
}

// ---- Notification ----

TEST_F(TerrainDataTest, UsersHearEveryFlagTerrainComponentFirstInInstanceIDOrder)
{
    TerrainData& data = Produce();
    Orvane::GameObject& collider = ColliderUser("collider", data);
    Orvane::GameObject& terrain = TerrainUser("terrain", data);
    Orvane::GameObject& gone = ColliderUser("gone", data);
    // Destroyed after it was added, so the list holds a user that no longer resolves to an object.
    DestroyObjectHighLevel(&gone);
    ASSERT_EQ(data.GetUsers().size(), 3u); // a destroyed user stays, and is skipped
    // Users are told in ID order and the test does not control which object has the lower ID, so
    // the expected text is built for either case.
    const bool terrainFirst = terrain.GetInstanceID() < collider.GetInstanceID();
    auto expect = [&](int flags, int dirty)
    {
        const std::string t = "terrain:" + std::to_string(flags) + "/" + std::to_string(dirty) + " ";
        const std::string c = "collider:" + std::to_string(flags) + "/-1 ";
        return terrainFirst ? t + c : c + t;
    };
    // The remembered flags add up; flushing everything drops them.
    struct Step
    {
        int flags, dirty;
    };
    // The flags are OR-ed together: 1, then 1|2 = 3, 3|4 = 7 and 7|16 = 23. Flag 8 flushes
    // everything and leaves 0, after which 256 and 1 give 257. The steps share one asset, so their
    // order matters.
    const Step steps[] = {{1, 1}, {2, 3}, {4, 7}, {16, 23}, {8, 0}, {256, 256}, {1, 257}};
    for (const Step& step : steps)
    {
        Log().clear();
        data.NotifyUsers(step.flags);
        EXPECT_EQ(Describe(Log()), expect(step.flags, step.dirty)) << step.flags;
    }
    // A changed tree reaches the terrain component's tree path, not its flags; the message says 2.
    Log().clear();
    // The remembered flags stay at 257 from the last step; had the tree change been added to them,
    // they would read 259.
    data.NotifyUsersOnTreeUpdated(7);
    EXPECT_EQ(Describe(Log()), expect(2, 257));
}

TEST_F(TerrainDataTest, HeightmapChangesTellUsersWhatChanged)
{
    TerrainData& data = Produce();
    ColliderUser("collider", data);
    Heightmap& map = data.GetHeightmap();
    const float values[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    struct Change
    {
        const char* name;
        std::function<void()> apply;
        std::vector<int> flags;
    };
    // The changes run in order on one heightmap. "same thickness" is silent because the entry
    // before it has already set 3. "heights refused" starts at 32 and is 2 wide, past the 33
    // samples of a row, so nobody is told.
    const Change changes[] = {
        {"heights", [&] { map.SetHeights(1, 2, 2, 2, values, 4, false); }, {1}},
        {"heights delayed", [&] { map.SetHeights(1, 2, 2, 2, values, 4, true); }, {4}},
        {"heights refused", [&] { map.SetHeights(32, 2, 2, 2, values, 4, false); }, {}},
        {"size", [&] { map.SetSize(Vector3f(100.0f, 20.0f, 100.0f)); }, {1}},
        {"thickness", [&] { map.SetThickness(3.0f); }, {1}},
        {"same thickness", [&] { map.SetThickness(3.0f); }, {}},
        {"resolution", [&] { map.SetResolution(65); }, {1}},
    };
    for (const Change& change : changes)
    {
        CapturedLog captured;
        Log().clear();
        change.apply();
        // A list and not a single value, so that a change that told users twice, or not at all,
        // would fail as well.
        std::vector<int> heard;
        for (const Heard& h : Log())
            heard.push_back(h.flags);
        EXPECT_EQ(heard, change.flags) << change.name;
    }
}

// ---- Loading and clean-up ----

TEST_F(TerrainDataTest, LoadingChecksTheGridThenFlushesEveryUser)
{
    TerrainData& source = Sinusoid65();
    // Taken from a heightmap the engine computed itself, so its errors and bounds are what a
    // recomputation has to reproduce.
    const StoredGrid good = GridOf(source.GetHeightmap());
    for (const GridCase& c : GridCases())
    {
        StoredGrid grid = good;
        c.damage(grid);
        const dynamic_array<uint8_t> bytes = WithGrid(source, grid);
        TerrainData& loaded = Produce();
        Orvane::GameObject& user = TerrainUser("terrain", loaded);
        // Gives the terrain component a remembered flag beforehand. Without it, the 0 expected
        // after loading would hold even if nothing had been dropped.
        user.QueryComponent<Terrain>()->OnTerrainChanged(TerrainData::kChangedHeightmap);
        // This puts the damaged grid into the asset as it is; the check under test comes with
        // AwakeFromLoad.
        ObjectTransferTesting::ReadObject<false>(loaded, bytes);
        // Cleared after the read, so the single entry expected below comes from AwakeFromLoad.
        Log().clear();
        s_Watched = &loaded;
        CapturedLog captured;
        loaded.AwakeFromLoad(kDidLoadFromDisk);
        s_Watched = nullptr;

        // The user hears "flush everything" once, with its remembered flags dropped, and by
        // then the grid is one it can read.
        ASSERT_EQ(Log().size(), 1u) << c.name;
        EXPECT_EQ(Log()[0].flags, TerrainData::kChangedFlushEverything) << c.name;
        EXPECT_EQ(Log()[0].terrainDirty, 0) << c.name;
        // Taken inside the notification, so a square, full sample array here shows that the grid
        // was repaired before users were told. A listener that rebuilds at once would otherwise
        // read past a short array.
        EXPECT_EQ(Log()[0].samples, size_t(Log()[0].width) * size_t(Log()[0].width)) << c.name;
        EXPECT_EQ(captured.Entries(), c.errorEntries) << c.name << ": " << captured.Text();

        const Heightmap& map = loaded.GetHeightmap();
        if (c.flat)
        {
            EXPECT_EQ(map.GetWidth(), 33) << c.name;
            EXPECT_EQ(map.GetHeightResolution(), 33) << c.name;
            EXPECT_EQ(map.GetLevels(), 1) << c.name;
            EXPECT_EQ(map.GetPrecomputedErrors().size(), 5u) << c.name;
            EXPECT_EQ(map.GetMinMaxPatchHeights().size(), 10u) << c.name;
            EXPECT_EQ(map.GetInterpolatedHeight(0.3f, 0.7f), 0.0f) << c.name;
            EXPECT_TRUE(captured.Contains("'Terrain'")) << c.name; // names the asset
            // The scale is checked just for the cases that damage it; for the other flat cases
            // this test says nothing about it.
            if (c.scaleReset)
            {
                EXPECT_EQ(map.GetScale(), Vector3f(1.0f, 1.0f, 1.0f)) << c.name;
            }
            continue;
        }
        // Kept as stored; missing patch arrays come back exactly as they were computed.
        const StoredGrid after = GridOf(map);
        // Compared with the undamaged grid, not the stored one. These cases alter at most the
        // errors and bounds, so equality means the heights were kept and the patch arrays were
        // rebuilt to the same floats.
        EXPECT_EQ(after.heights, good.heights) << c.name;
        EXPECT_EQ(after.errors, good.errors) << c.name;
        EXPECT_EQ(after.bounds, good.bounds) << c.name;
        EXPECT_EQ(map.GetInterpolatedHeight(0.3f, 0.7f), source.GetHeightmap().GetInterpolatedHeight(0.3f, 0.7f))
            << c.name;
    }
}

TEST_F(TerrainDataTest, DestroyingTellsUsersWhileTheStoresAreWhole)
{
    TerrainData& data = Sinusoid65();
    ColliderUser("collider", data);
    // Lets the listener record the grid during the destruction message. A width of 65 and 4225
    // samples show that the heightmap had not been released by then.
    s_Watched = &data;
    DestroySingleObject(&data);
    // The asset is gone after the call, so the pointer must not survive it.
    s_Watched = nullptr;
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].flags, TerrainData::kChangedWillBeDestroyed);
    EXPECT_EQ(Log()[0].width, 65);
    EXPECT_EQ(Log()[0].samples, 65u * 65u);
}

TEST_F(TerrainDataTest, ShutDownDeletesEveryTerrainAsset)
{
    Produce();
    Sinusoid65();
    TerrainData& watched = Produce();
    ColliderUser("collider", watched);
    // Runs the shutdown callbacks directly, while the object model is still up. TearDown then
    // finds no terrain assets left to destroy.
    GlobalCallbacks::Get().shutdownBeforeCleanupAllObjects.Invoke();
    dynamic_array<Object*> left(kMemTempAlloc);
    Object::FindObjectsOfType(TerrainData::kClassID, left, false);
    EXPECT_TRUE(left.empty());
    // Three assets are deleted but one has a user, hence one message.
    ASSERT_EQ(Log().size(), 1u); // deleted through the destruction protocol
    EXPECT_EQ(Log()[0].flags, TerrainData::kChangedWillBeDestroyed);
}

// ---- Stored form ----

TEST_F(TerrainDataTest, StoredFormRoundTripsByteForByte)
{
    TerrainData& source = Sinusoid65();
    TreeInstance tree;
    tree.position = Vector3f(0.25f, 0.5f, 0.75f);
    tree.widthScale = 1.5f;
    // Four different channel values, so a swapped channel would fail the comparison.
    tree.color = ColorRGBA32(10, 20, 30, 40);
    tree.index = 1;
    source.GetTreeDatabase().GetInstances().push_back(tree);
    // The tree's index is 1, so two prototypes are needed for it to name an existing one.
    source.GetTreeDatabase().GetTreePrototypes().push_back(TreePrototype());
    source.GetTreeDatabase().GetTreePrototypes().push_back(TreePrototype());
    source.GetTreeDatabase().GetTreePrototypes()[1].bendFactor = 0.25f;
    DetailPrototype detail;
    detail.noiseSpread = 3.5f;
    detail.renderMode = 1;
    source.GetDetailDatabase().GetDetailPrototypes().push_back(detail);
    source.GetDetailDatabase().m_WavingGrassSpeed = 0.125f;

    const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(source);
    // The heightmap record ends the stream, in exactly its stored layout.
    const dynamic_array<uint8_t> grid = GridBytes(GridOf(source.GetHeightmap()));
    // Guards the pointer arithmetic in the next check, which would start before the buffer if the
    // stream were shorter than the record.
    ASSERT_GE(bytes.size(), grid.size());
    EXPECT_EQ(0, std::memcmp(bytes.data() + bytes.size() - grid.size(), grid.data(), grid.size()));

    // The second argument supplies a fresh asset to read into, and the last one holds the checks
    // made on an asset that was read back.
    ObjectTransferTesting::ExpectRoundTripsAllWays<TerrainData>(
        source, [] { return &Produce(); },
        [&](TerrainData& read)
        {
            // Writing the read asset again and comparing bytes also covers the fields that have no
            // check of their own below.
            const dynamic_array<uint8_t> again = ObjectTransferTesting::WriteObject(read);
            EXPECT_TRUE(again.size() == bytes.size() && std::memcmp(again.data(), bytes.data(), bytes.size()) == 0);
            ASSERT_EQ(read.GetTreeDatabase().GetInstances().size(), 1u);
            EXPECT_EQ(read.GetTreeDatabase().GetInstances()[0].color, tree.color);
            EXPECT_EQ(read.GetTreeDatabase().GetTreePrototypes()[1].bendFactor, 0.25f);
            EXPECT_EQ(read.GetDetailDatabase().GetDetailPrototypes()[0].renderMode, 1);
            EXPECT_EQ(read.GetDetailDatabase().m_WavingGrassSpeed, 0.125f);
            EXPECT_EQ(read.GetHeightmap().GetHeightSamples().size(), 65u * 65u);
        });
}

TEST_F(TerrainDataTest, TreeFieldsSitInsideTheDetailRecord)
{
    TerrainData& data = Produce();
    TypeTree tree;
    ObjectTransferTesting::GenerateObjectTree(data, tree);
    std::vector<std::string> top;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
    {
        top.push_back(child.Name());
        if (std::strcmp(child.Name(), "m_Name") != 0)
        {
            // Every top-level field other than the name must carry a hide-in-editor flag.
            EXPECT_NE(child.GetNode().m_MetaFlag & kHideInEditorMask, 0u) << child.Name();
        }
    }
    // The order counts as well as the names: m_Heightmap comes last, and WithGrid depends on that
    // when it cuts the record off the end.
    EXPECT_EQ(top, (std::vector<std::string>{"m_Name", "m_SplatDatabase", "m_DetailDatabase", "m_Heightmap"}));

    const TypeTreeIterator detail = ObjectTransferTesting::FindNode(tree.Root(), "m_DetailDatabase");
    EXPECT_EQ(detail.GetNode().m_Version, 2);
    std::vector<std::string> fields;
    for (TypeTreeIterator child = detail.Children(); !child.IsNull(); child = child.Next())
        fields.push_back(child.Name());
    // m_TreeInstances and m_TreePrototypes are stored between the grass settings and the preload
    // list, although the code reaches them through a separate tree database. Moving them would
    // change the stored layout.
    EXPECT_EQ(fields, (std::vector<std::string>{"m_Patches", "m_DetailPrototypes", "m_PatchCount", "m_PatchSamples",
                                                "m_RandomRotations", "WavingGrassTint", "m_WavingGrassStrength",
                                                "m_WavingGrassAmount", "m_WavingGrassSpeed", "m_TreeInstances",
                                                "m_TreePrototypes", "m_PreloadTextureAtlasData"}));
}

// Writes the seeds of the terrain asset fuzz target (run by hand with
// --gtest_also_run_disabled_tests and ORVANE_FUZZ_CORPUS set to the fuzz/corpus folder).
TEST_F(TerrainDataTest, DISABLED_WriteFuzzSeeds)
{
    const char* corpus = std::getenv("ORVANE_FUZZ_CORPUS");
    ASSERT_NE(corpus, nullptr);
    // A seed is one selector byte followed by the asset's stream. fopen does not create folders,
    // so terrain_data must exist already. A failed ASSERT leaves this lambda but not the test, so
    // later seeds are still tried.
    auto writeSeed = [corpus](const std::string& name, uint8_t selector, const dynamic_array<uint8_t>& bytes)
    {
        const std::string path = std::string(corpus) + "/terrain_data/" + name;
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        std::fwrite(&selector, 1, 1, file);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    };
    // Streamed and checked reads of every seed; the small ones byte-swapped too.
    auto writeAll = [&](const std::string& name, TerrainData& source, const dynamic_array<uint8_t>& bytes, bool swap)
    {
        // The selector values add up: 1 stands for swapped, 2 for checked and 4 for v1. So a
        // checked, swapped read is 3 and a checked v1 read is 6.
        writeSeed(name, 0, bytes);
        writeSeed(name + "-checked", 2, bytes);
        if (!swap)
            return;
        const dynamic_array<uint8_t> swapped = ObjectTransferTesting::SwappedBytes(source, bytes);
        writeSeed(name + "-swapped", 1, swapped);
        writeSeed(name + "-checked-swapped", 3, swapped);
        writeSeed(name + "-checked-v1", 6, bytes);
    };

    TerrainData& flat = Produce();
    writeAll("grid33", flat, ObjectTransferTesting::WriteObject(flat), true);
    TerrainData& waves = TerrainTesting::BuildTerrainData(129, Vector3f(256.0f, 40.0f, 256.0f),
                                                          TerrainTesting::Sinusoid(0.45f, 2.0f, 1.0f, 128));
    writeAll("grid129", waves, ObjectTransferTesting::WriteObject(waves), false);
    TerrainData& big = TerrainTesting::BuildTerrainData(1025, Vector3f(1024.0f, 100.0f, 1024.0f),
                                                        TerrainTesting::Ramp(0.0f, 1.0f, 1024));
    // Written in one variant, as its heights alone take 1025 x 1025 x 2 = 2,101,250 bytes.
    writeSeed("grid1025", 0, ObjectTransferTesting::WriteObject(big));
    // Two grids of 33 samples lie side by side, which is why the wave is laid out to a last index
    // of 64.
    const auto pair = TerrainTesting::BuildTerrainPair(33, Vector3f(32.0f, 10.0f, 32.0f),
                                                       TerrainTesting::Sinusoid(0.3f, 1.0f, 1.0f, 64));
    writeSeed("pair-left", 0, ObjectTransferTesting::WriteObject(*pair.first));
    writeSeed("pair-right", 0, ObjectTransferTesting::WriteObject(*pair.second));

    TerrainData& source = Sinusoid65();
    const StoredGrid good = GridOf(source.GetHeightmap());
    for (const GridCase& c : GridCases())
    {
        StoredGrid grid = good;
        c.damage(grid);
        writeAll(std::string("grid65-") + c.name, source, WithGrid(source, grid), false);
    }
    // The stream ends inside the height array.
    dynamic_array<uint8_t> cut = ObjectTransferTesting::WriteObject(source);
    // Drops the whole heightmap record and keeps its first 1000 bytes: the 4-byte count, still
    // saying 4225, and 498 heights.
    cut.resize_uninitialized(cut.size() - GridBytes(good).size() + 1000);
    writeAll("grid65-cut-in-heights", source, cut, false);

    // A detail record with patches, prototypes and the tree fields inside it.
    TerrainData& rich = Sinusoid65();
    TreeInstance tree;
    tree.position = Vector3f(0.5f, 0.2f, 0.5f);
    tree.index = 0;
    rich.GetTreeDatabase().GetInstances().push_back(tree);
    tree.index = 5; // names a prototype that does not exist
    rich.GetTreeDatabase().GetInstances().push_back(tree);
    rich.GetTreeDatabase().GetTreePrototypes().push_back(TreePrototype());
    rich.GetDetailDatabase().GetDetailPrototypes().push_back(DetailPrototype());
    rich.GetDetailDatabase().GetDetailPrototypes().push_back(DetailPrototype());
    writeAll("grid65-details-and-trees", rich, ObjectTransferTesting::WriteObject(rich), true);

    // Painted detail maps, then each way a stored map can be broken.
    struct DetailSeed
    {
        const char* name;
        std::function<void(TerrainData&)> damage;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The entries start from a 4 x 4 map of 8 x 8 patches with two painted layers. "patches-short"
    // therefore has 15 patches where 16 are needed, and "counts-short" leaves 10 counts in a patch
    // that held 64 for each of its two layers.
    const DetailSeed detailSeeds[] = {
        {"painted", [](TerrainData&) {}},
        {"count-0", [](TerrainData& d) { d.GetDetailDatabase().SetMapForTests(0, 8); }},
        {"count-negative", [](TerrainData& d) { d.GetDetailDatabase().SetMapForTests(-1, 8); }},
        {"count-10001", [](TerrainData& d) { d.GetDetailDatabase().SetMapForTests(10001, 8); }},
        {"count-max", [](TerrainData& d) { d.GetDetailDatabase().SetMapForTests(INT_MAX, 8); }},
        {"samples-0", [](TerrainData& d) { d.GetDetailDatabase().SetMapForTests(4, 0); }},
        {"samples-7", [](TerrainData& d) { d.GetDetailDatabase().SetMapForTests(4, 7); }},
        {"samples-1001", [](TerrainData& d) { d.GetDetailDatabase().SetMapForTests(4, 1001); }},
        {"counts-short",
         [](TerrainData& d) { d.GetDetailDatabase().GetPatchesForTests()[5].numberOfObjects.resize_initialized(10); }},
        {"patches-short", [](TerrainData& d) { d.GetDetailDatabase().GetPatchesForTests().resize_initialized(15); }},
        {"layer-index-200",
         [](TerrainData& d)
         {
             DetailPatch& patch = d.GetDetailDatabase().GetPatchesForTests()[0];
             // The 64 extra counts go with the new index, so the array sizes agree and the layer
             // number is what does not fit.
             patch.layerIndices.push_back(200);
             patch.numberOfObjects.resize_initialized(patch.numberOfObjects.size() + 64, 9);
         }},
        {"trees-nan",
         [nan, inf](TerrainData& d)
         {
             TreeInstance t;
             t.position = Vector3f(nan, 0.5f, inf);
             t.widthScale = nan;
             t.heightScale = -inf;
             t.index = -1;
             d.GetTreeDatabase().GetInstances().push_back(t);
         }},
        {"preload-long",
         [](TerrainData& d)
         {
             // Three entries against two detail prototypes.
             for (int i = 0; i < 3; ++i)
                 d.GetDetailDatabase().GetPreloadTextureAtlasData().push_back(PPtr<Texture2D>());
         }},
        {"mesh-prototype",
         [](TerrainData& d)
         {
             DetailPrototype p;
             p.prototype = &ObjectModelTesting::MakeGameObject("rock");
             p.usePrototypeMesh = 1;
             p.renderMode = 1;
             d.GetDetailDatabase().GetDetailPrototypes().push_back(p);
         }},
    };
    for (const DetailSeed& seed : detailSeeds)
    {
        // Built anew for every seed, since the damage stays in the asset.
        TerrainData& painted = TerrainTesting::BuildTerrainData(33, Vector3f(32.0f, 10.0f, 32.0f),
                                                                TerrainTesting::Sinusoid(0.3f, 1.0f, 1.0f, 32));
        DetailDatabase& details = painted.GetDetailDatabase();
        dynamic_array<DetailPrototype> prototypes(kMemTempAlloc);
        prototypes.push_back(DetailPrototype());
        prototypes.push_back(DetailPrototype());
        prototypes.back().renderMode = 0;
        // Prototypes and resolution come before painting: SetLayer refuses a layer without a
        // prototype and a map of zero resolution.
        details.SetDetailPrototypes(prototypes);
        details.SetDetailResolution(32, 8);
        std::vector<int> counts(32 * 32);
        for (size_t i = 0; i < counts.size(); ++i)
            counts[i] = int(i % 5);
        // Layer 0 covers the whole map, and the next call adds layer 1 to the four middle patches.
        // Some patches thus hold one layer and some two.
        details.SetLayer(0, 0, 32, 32, 0, counts.data(), counts.size());
        details.SetLayer(8, 8, 16, 16, 1, counts.data(), counts.size());
        // Runs after painting, because SetLayer needs an intact map and would not let these states
        // arise.
        seed.damage(painted);
        // The names are compared as strings, since == on two char pointers would compare
        // addresses.
        writeAll(std::string("details-") + seed.name, painted, ObjectTransferTesting::WriteObject(painted),
                 std::string(seed.name) == "painted" || std::string(seed.name) == "mesh-prototype");
    }
}

// ---- Tree instances ----

TreeInstance TreeAt(float x, float y, float z, int index)
{
    // Positions are fractions of the terrain's size, not metres; scales and colour keep their
    // defaults.
    TreeInstance tree;
    tree.position = Vector3f(x, y, z);
    tree.index = index;
    return tree;
}

// Writes a tree as index@x with four characters of x, so 0.6 becomes "0.60". The order of the text
// is the order of the array.
std::string Indices(const TreeDatabase& trees)
{
    std::string text;
    for (const TreeInstance& tree : trees.GetInstances())
        text += std::to_string(tree.index) + "@" + std::to_string(tree.position.x).substr(0, 4) + " ";
    return text;
}

TEST_F(TerrainDataTest, AddingATreeChecksItsPrototypePutsItOnTheGroundAndTellsUsers)
{
    // Flat ground 10 high on a terrain 600 high: a tree added at y 0.7 lands at 1/60.
    TerrainData& data = TerrainTesting::BuildTerrainData(33, Vector3f(64.0f, 600.0f, 64.0f),
                                                         TerrainTesting::Flat(10.0f / 600.0f));
    ColliderUser("collider", data);
    TreeDatabase& trees = data.GetTreeDatabase();
    // Indices 0 to 2 are valid, so the cases -1 and 3 lie just outside at either end.
    trees.GetTreePrototypes().resize_initialized(3);
    struct Case
    {
        int index;
        bool added;
        const char* error;
    };
    const Case cases[] = {{-1, false, "Cannot add tree instance: invalid prototype index -1"},
                          {3, false, "Cannot add tree instance: invalid prototype index 3"},
                          {2, true, nullptr}};
    for (const Case& c : cases)
    {
        Log().clear();
        CapturedLog log;
        EXPECT_EQ(trees.AddTree(TreeAt(0.5f, 0.7f, 0.25f, c.index)), c.added) << c.index;
        if (c.error != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.error)) << c.index;
            // A refused tree sends no message, so users do not rebuild for nothing.
            EXPECT_TRUE(Log().empty()) << c.index;
        }
        else
            EXPECT_EQ(Describe(Log()), "collider:2/-1 ");
    }
    ASSERT_EQ(trees.GetInstances().size(), 1u);
    // The given y of 0.7 is replaced by the ground height, 10 / 600. The tolerance allows for
    // heights being stored as 16-bit integers.
    EXPECT_NEAR(trees.GetInstances()[0].position.y, 1.0f / 60.0f, 1e-5f);
}

TEST_F(TerrainDataTest, RemovingTreesTakesThoseInTheCircleOfThePrototypeAndKeepsTheOrder)
{
    TerrainData& data = Produce();
    ColliderUser("collider", data);
    TreeDatabase& trees = data.GetTreeDatabase();
    trees.GetTreePrototypes().resize_initialized(3);
    struct Case
    {
        const char* name;
        // Measured in x and z; the tree's height plays no part, as a Vector2f has no room for it.
        Vector2f centre;
        float radius;
        // -1 means trees of every prototype.
        int prototype;
        int removed;
        const char* left;
    };
    // Trees: 0@0.5, 2@0.5, 1@0.6 (0.1 away along x), 2@0.9.
    const Case cases[] = {
        {"radius 0 takes only trees exactly there", Vector2f(0.5f, 0.5f), 0.0f, -1, 2, "1@0.60 2@0.90 "},
        {"prototype 2 leaves the others in the circle", Vector2f(0.5f, 0.5f), 0.2f, 2, 1, "0@0.50 1@0.60 2@0.90 "},
        {"all prototypes in the circle", Vector2f(0.5f, 0.5f), 0.2f, -1, 3, "2@0.90 "},
        {"nothing inside changes nothing", Vector2f(0.1f, 0.1f), 0.05f, -1, 0, "0@0.50 2@0.50 1@0.60 2@0.90 "},
    };
    for (const Case& c : cases)
    {
        // The trees are put straight into the array, past AddTree, so they are not moved to the
        // ground and no message is sent. The log is then cleared and holds what RemoveTrees
        // causes.
        trees.GetInstances().clear();
        for (const TreeInstance& tree : {TreeAt(0.5f, 0, 0.5f, 0), TreeAt(0.5f, 0, 0.5f, 2), TreeAt(0.6f, 0, 0.5f, 1),
                                         TreeAt(0.9f, 0, 0.5f, 2)})
            trees.GetInstances().push_back(tree);
        Log().clear();
        // A radius of 0 removes two trees because the circle includes its edge: a distance of 0 is
        // not greater than 0.
        EXPECT_EQ(trees.RemoveTrees(c.centre, c.radius, c.prototype), c.removed) << c.name;
        EXPECT_EQ(Indices(trees), c.left) << c.name;
        // One message is sent for the whole call, even when three trees go, and none when nothing
        // was removed.
        EXPECT_EQ(Describe(Log()), c.removed > 0 ? "collider:2/-1 " : "") << c.name;
    }
}

TEST_F(TerrainDataTest, ValidationClampsPositionsZeroesNonFiniteValuesAndDropsUnknownPrototypes)
{
    TerrainData& data = Produce();
    TreeDatabase& trees = data.GetTreeDatabase();
    // Indices 0 and 1 are valid, so three of the six trees below (5, -3 and 5) have to go.
    trees.GetTreePrototypes().resize_initialized(2);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    TreeInstance scaled = TreeAt(0.5f, 0.5f, 0.5f, 1);
    scaled.widthScale = inf;
    scaled.heightScale = nan;
    for (const TreeInstance& tree : {TreeAt(-0.5f, 2.0f, 0.25f, 0), TreeAt(0.1f, 0, 0.1f, 5), TreeAt(nan, inf, -inf, 1),
                                     TreeAt(0.2f, 0, 0.2f, -3), scaled, TreeAt(0.3f, 0, 0.3f, 5)})
        trees.GetInstances().push_back(tree);
    CapturedLog log;
    trees.ValidateTrees();
    // One error per removed prototype index, ascending, and one for the non-finite values.
    EXPECT_EQ(log.Entries(), 3u);
    const std::string messages = log.Text();
    const size_t minus3 = messages.find("Tree removed: invalid prototype -3");
    const size_t five = messages.find("Tree removed: invalid prototype 5");
    ASSERT_NE(minus3, std::string::npos);
    ASSERT_NE(five, std::string::npos);
    EXPECT_LT(minus3, five);
    // Two trees named prototype 5, but the message appears once. The search starts one past the
    // first hit so as not to find that one again.
    EXPECT_EQ(messages.find("Tree removed: invalid prototype 5", five + 1), std::string::npos);
    const dynamic_array<TreeInstance>& left = trees.GetInstances();
    ASSERT_EQ(left.size(), 3u);
    // Finite values are clamped to the range 0 to 1: -0.5 becomes 0 and 2 becomes 1.
    EXPECT_EQ(left[0].position, Vector3f(0.0f, 1.0f, 0.25f));
    // Non-finite values become 0 and are not clamped; plain clamping would have turned the
    // infinite y into 1.
    EXPECT_EQ(left[1].position, Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(left[2].widthScale, 0.0f);
    EXPECT_EQ(left[2].heightScale, 0.0f);
}

TEST_F(TerrainDataTest, TreeEditsTellUsersWithTheirFlags)
{
    TerrainData& data = Produce();
    ColliderUser("collider", data);
    TreeDatabase& trees = data.GetTreeDatabase();
    trees.GetTreePrototypes().resize_initialized(1);
    trees.GetInstances().push_back(TreeAt(0.5f, 0.5f, 0.5f, 0));
    struct Step
    {
        const char* name;
        std::function<void()> apply;
        const char* heard;
    };
    // Edits to instances are heard as 2, changes to prototypes as the flush, 8. "set tree" writes
    // back the same values and is still announced.
    const Step steps[] = {
        {"set tree", [&] { trees.SetTree(0, TreeAt(0.5f, 0.5f, 0.5f, 0)); }, "collider:2/-1 "},
        {"update instances", [&] { trees.UpdateTreeInstances(); }, "collider:2/-1 "},
        {"re-ground", [&] { trees.RecalculateTreePositions(); }, "collider:2/-1 "},
        // The prefab is missing: an error, and the users still flush everything.
        {"refresh", [&] { trees.RefreshPrototypes(); }, "collider:8/-1 "},
        {"set prototypes", [&] { trees.SetTreePrototypes(trees.GetTreePrototypes()); }, "collider:8/-1 "},
    };
    for (const Step& step : steps)
    {
        Log().clear();
        CapturedLog log;
        step.apply();
        EXPECT_EQ(Describe(Log()), step.heard) << step.name;
    }
    // The unusable prototype keeps its place in the runtime list, so a tree's index still finds
    // the right entry.
    ASSERT_EQ(trees.GetPrototypes().size(), 1u);
    EXPECT_EQ(trees.GetPrototypes()[0]->kind, TreeDatabase::Prototype::kNotUsable);
    CapturedLog log;
    // Logs that the call is not available here and leaves the list as it was.
    trees.RemoveTreePrototype(0);
    EXPECT_TRUE(log.Contains("only implemented in editor"));
    EXPECT_EQ(trees.GetTreePrototypes().size(), 1u);
}

// ---- Detail map ----

TEST_F(TerrainDataTest, DetailResolutionsGiveTheClampedGridOrAreRefused)
{
    TerrainData& data = Produce();
    DetailDatabase& details = data.GetDetailDatabase();
    struct Case
    {
        int resolution, perPatch, count, samples;
        bool refused;
    };
    // The count is resolution / perPatch before perPatch is clamped: 50 / 3 = 16, while the
    // samples rise to 8. A perPatch of 0 or less gives an empty map. 9000 / 2 = 4500 patches a
    // side is refused, and 32768 / 8 = 4096 is still accepted.
    const Case cases[] = {{1024, 16, 64, 16, false}, {50, 3, 16, 8, false},  {100, 0, 0, 8, false},
                          {100, -4, 0, 8, false},    {9000, 2, 0, 8, true},  {20000, 1, 0, 8, true},
                          {4096 * 8, 8, 4096, 8, false}};
    for (const Case& c : cases)
    {
        // Back to an empty map of 8 samples first, which is the state a refused call must leave
        // behind.
        details.SetDetailResolution(0, 8);
        CapturedLog log;
        details.SetDetailResolution(c.resolution, c.perPatch);
        EXPECT_EQ(details.GetPatchCount(), c.count) << c.resolution << "/" << c.perPatch;
        EXPECT_EQ(details.GetResolutionPerPatch(), c.samples) << c.resolution << "/" << c.perPatch;
        EXPECT_EQ(details.GetPatches().size(), size_t(c.count) * size_t(c.count));
        EXPECT_EQ(log.Entries(), c.refused ? 1u : 0u) << c.resolution << "/" << c.perPatch;
    }
    // A resolution change empties every count.
    details.SetDetailResolution(32, 8);
    details.GetDetailPrototypes().resize_initialized(1);
    const std::vector<int> ones(16 * 16, 1);
    ASSERT_TRUE(details.SetLayer(0, 0, 16, 16, 0, ones.data(), ones.size()));
    EXPECT_FALSE(details.IsPatchEmpty(0, 0));
    // The same values as before, and the counts are still thrown away: callers cannot repeat this
    // call without losing what was painted.
    details.SetDetailResolution(32, 8);
    EXPECT_TRUE(details.IsPatchEmpty(0, 0));
}

TEST_F(TerrainDataTest, SetLayerClampsMarksOnlyChangedPatchesAndDropsEmptiedLayers)
{
    TerrainData& data = Produce();
    ColliderUser("collider", data);
    DetailDatabase& details = data.GetDetailDatabase();
    details.SetDetailResolution(32, 8); // 4 x 4 patches of 8
    details.GetDetailPrototypes().resize_initialized(3);
    // Patch (1, 1) already holds 7 at its first sample.
    const int seven = 7;
    // Done before s_OnHeard is set, so this first notice is not among those collected.
    ASSERT_TRUE(details.SetLayer(8, 8, 1, 1, 2, &seven, 1));
    std::vector<std::string> dirtyAtNotice;
    // The dirty marks have to be read during the notice, because they are cleared again by the
    // time SetLayer returns.
    s_OnHeard = [&](int flags)
    {
        std::string text = std::to_string(flags) + ":";
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                if (details.IsPatchDirty(x, y))
                    text += " " + std::to_string(x) + "," + std::to_string(y);
        dirtyAtNotice.push_back(text);
    };
    // A 2 x 2 block across patches (0,0), (1,0), (0,1), (1,1); the (1, 1) sample writes 7 again.
    const int block[] = {300, -5, 0, 7};
    ASSERT_TRUE(details.SetLayer(7, 7, 2, 2, 2, block, 4));
    EXPECT_EQ(dirtyAtNotice, std::vector<std::string>({"16: 0,0"}));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_FALSE(details.IsPatchDirty(x, y));
    // Filled with -1, which no stored count can be, so cells that GetLayer leaves alone can be
    // recognised.
    int read[4] = {-1, -1, -1, -1};
    ASSERT_TRUE(details.GetLayer(7, 7, 2, 2, 2, read, 4));
    // (1,0) and (0,1) wrote only zeros: the layer left them and their cells keep the caller's -1.
    EXPECT_EQ(std::vector<int>(read, read + 4), std::vector<int>({255, -1, -1, 7}));
    EXPECT_TRUE(details.IsPatchEmpty(1, 0));
    EXPECT_TRUE(details.IsPatchEmpty(0, 1));
    int layers[3] = {};
    EXPECT_EQ(details.GetSupportedLayers(0, 0, 32, 32, layers), 1);
    EXPECT_EQ(layers[0], 2);
    // With a null array the call just counts, so a caller can size its array first.
    EXPECT_EQ(details.GetSupportedLayers(0, 0, 32, 32, nullptr), 1);
    // Zeros over the whole layer remove it from every patch.
    const std::vector<int> zeros(32 * 32, 0);
    ASSERT_TRUE(details.SetLayer(0, 0, 32, 32, 2, zeros.data(), zeros.size()));
    EXPECT_EQ(details.GetSupportedLayers(0, 0, 32, 32, nullptr), 0);
    EXPECT_TRUE(details.IsPatchEmpty(0, 0));
    EXPECT_TRUE(details.IsPatchEmpty(1, 1));
}

TEST_F(TerrainDataTest, DetailLayerCallsRefuseBadArgumentsAndChangeNothing)
{
    TerrainData& data = Produce();
    DetailDatabase& details = data.GetDetailDatabase();
    details.GetDetailPrototypes().resize_initialized(2);
    const int one = 1;
    int out = -1;
    struct Case
    {
        const char* name;
        std::function<bool()> call;
        const char* error;
    };
    // Run before any resolution is set. GetSupportedLayers returns a count, and comparing it with
    // 0 turns "no layers" into the same false as the other calls.
    const Case zeroMap[] = {
        {"set on zero map", [&] { return details.SetLayer(0, 0, 1, 1, 0, &one, 1); }, "Terrain has zero detail resolution"},
        {"get on zero map", [&] { return details.GetLayer(0, 0, 1, 1, 0, &out, 1); }, "Terrain has zero detail resolution"},
        {"layers on zero map", [&] { return details.GetSupportedLayers(0, 0, 1, 1, nullptr) != 0; },
         "Terrain has zero detail resolution"},
    };
    for (const Case& c : zeroMap)
    {
        CapturedLog log;
        EXPECT_FALSE(c.call()) << c.name;
        EXPECT_TRUE(log.Contains(c.error)) << c.name;
    }
    details.SetDetailResolution(16, 8);
    // Layer 2 equals the number of prototypes and is the first index out of range. The huge
    // block's area does not fit an int, so it must be refused by a check that does not rely on an
    // int product.
    const Case bad[] = {
        {"layer -1", [&] { return details.SetLayer(0, 0, 1, 1, -1, &one, 1); },
         "Detail index out of bounds in DetailDatabase.SetLayers"},
        {"layer = count", [&] { return details.SetLayer(0, 0, 1, 1, 2, &one, 1); },
         "Detail index out of bounds in DetailDatabase.SetLayers"},
        {"short buffer", [&] { return details.SetLayer(0, 0, 2, 2, 0, &one, 1); }, "does not fit the 1 values"},
        {"negative width", [&] { return details.GetLayer(0, 0, -2, 2, 0, &out, 1); }, "does not fit"},
        {"huge block", [&] { return details.GetLayer(0, 0, INT_MAX, INT_MAX, 0, &out, 1); }, "does not fit"},
    };
    for (const Case& c : bad)
    {
        CapturedLog log;
        EXPECT_FALSE(c.call()) << c.name;
        EXPECT_TRUE(log.Contains(c.error)) << c.name << ": " << log.Text();
        // No layer may appear after a refused call, so nothing was written before the arguments
        // were checked.
        EXPECT_EQ(details.GetSupportedLayers(0, 0, 16, 16, nullptr), 0) << c.name;
    }
    EXPECT_EQ(out, -1);
}

TEST_F(TerrainDataTest, DetailLayersMatchADenseMapOverRandomRectangles)
{
    TerrainData& data = Produce();
    DetailDatabase& details = data.GetDetailDatabase();
    details.SetDetailResolution(40, 10); // 4 x 4 patches of 10, a 40 x 40 map
    details.GetDetailPrototypes().resize_initialized(3);
    const int side = 40;
    // The plain model the patches are compared with: cell (x, y) of a layer is at layer * 1600 + y
    // * 40 + x.
    std::vector<int> dense(size_t(3 * side * side), 0);
    // A fixed start value gives the same rectangles on every run, so a failing step can be reached
    // again.
    uint32_t state = 12345;
    auto next = [&](int range)
    {
        state = state * 1664525u + 1013904223u;
        // The lowest 8 bits are shifted out, because in a generator that wraps at a power of two
        // they repeat after short periods.
        return int((state >> 8) % uint32_t(range));
    };
    for (int step = 0; step < 300; ++step)
    {
        // Rectangles may start before the map or reach past it.
        const int x0 = next(56) - 8, y0 = next(56) - 8, w = next(20), h = next(20), layer = next(3);
        // Width or height can be 0; SetLayer has to accept such an empty block and still return
        // true.
        std::vector<int> values(size_t(w * h));
        // About a quarter of the values are zeros, which lets layers empty out and leave patches.
        // The rest run from -50 to 349, so both ends of the clamp to 0 to 255 are met.
        for (int& v : values)
            v = next(4) == 0 ? 0 : next(400) - 50;
        ASSERT_TRUE(details.SetLayer(x0, y0, w, h, layer, values.data(), values.size()));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (x0 + x >= 0 && y0 + y >= 0 && x0 + x < side && y0 + y < side)
                    dense[size_t(layer * side * side + (y0 + y) * side + x0 + x)] =
                        std::clamp(values[size_t(y * w + x)], 0, 255);
        const int rx = next(50) - 5, ry = next(50) - 5, rw = next(25), rh = next(25), rl = next(3);
        // -7 marks cells that were not written, as stored counts are never negative.
        std::vector<int> read(size_t(rw * rh), -7);
        ASSERT_TRUE(details.GetLayer(rx, ry, rw, rh, rl, read.data(), read.size()));
        for (int y = 0; y < rh; ++y)
            for (int x = 0; x < rw; ++x)
            {
                const int mx = rx + x, my = ry + y;
                const int got = read[size_t(y * rw + x)];
                if (mx < 0 || my < 0 || mx >= side || my >= side)
                {
                    // Cells outside the map must be left as the caller had them, not set to 0.
                    ASSERT_EQ(got, -7) << step;
                    continue;
                }
                const int want = dense[size_t(rl * side * side + my * side + mx)];
                // A patch without the layer leaves the cell; the layer is absent only if all its counts are 0.
                ASSERT_TRUE(got == want || (got == -7 && want == 0)) << step << " at " << mx << "," << my;
            }
    }
}

TEST_F(TerrainDataTest, ValidationDropsDetailLayersOfMissingPrototypesAndResetsBrokenMaps)
{
    TerrainData& data = Produce();
    DetailDatabase& details = data.GetDetailDatabase();
    details.SetDetailResolution(16, 8);
    details.GetDetailPrototypes().resize_initialized(5);
    const std::vector<int> ones(16 * 16, 1);
    // Painted out of order, so the ascending order of the errors below cannot come from the order
    // of painting.
    for (int layer : {4, 1, 3})
        ASSERT_TRUE(details.SetLayer(0, 0, 16, 16, layer, ones.data(), ones.size()));
    // Shortens the list directly, which leaves layers 3 and 4 in the patches without a prototype.
    details.GetDetailPrototypes().resize_initialized(2);
    {
        CapturedLog log;
        details.ValidateDetails();
        // The map has 2 x 2 patches and all four held both layers, yet there is one error per
        // layer and not one per patch.
        EXPECT_EQ(log.Entries(), 2u);
        const size_t three = log.Text().find("Detail removed: invalid detail layer 3");
        const size_t four = log.Text().find("Detail removed: invalid detail layer 4");
        ASSERT_NE(three, std::string::npos);
        ASSERT_NE(four, std::string::npos);
        EXPECT_LT(three, four);
    }
    int layers[5] = {};
    EXPECT_EQ(details.GetSupportedLayers(0, 0, 16, 16, layers), 1);
    EXPECT_EQ(layers[0], 1);
    int value = 0;
    // Reads the last sample of the last patch. Dropping the counts of layers 3 and 4 must leave
    // those of layer 1 in their proper place.
    ASSERT_TRUE(details.GetLayer(15, 15, 1, 1, 1, &value, 1));
    EXPECT_EQ(value, 1);

    // A stored map whose count arrays do not fit its samples is reset empty with one error.
    const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(data);
    TerrainData& read = Produce();
    {
        ObjectTransferTesting::ReadObject<false>(read, bytes);
        // One extra count in the last of the four patches, so its array no longer matches its
        // layers at 64 counts apiece. The cast is needed because GetPatches gives read-only
        // access.
        const_cast<DetailPatch&>(read.GetDetailDatabase().GetPatches()[3]).numberOfObjects.push_back(1);
        CapturedLog log;
        read.GetDetailDatabase().ValidateLoadedMap();
        EXPECT_EQ(log.Count("was reset empty"), 1u) << log.Text();
        // The whole map goes, not just the patch that does not fit.
        EXPECT_EQ(read.GetDetailDatabase().GetPatchCount(), 0);
        EXPECT_TRUE(read.GetDetailDatabase().GetPatches().empty());
    }
}
} // namespace
} // namespace TerrainDataTests
