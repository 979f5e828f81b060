/*
 * Drives the wind manager through a frame's steps and checks the winds, the renderers' times and
 * the shader sheets that result. TickWind picks the wind for a box, marks it used and advances the
 * caller's times; Update then sets the manager's time and steers the winds that were used since
 * the last one. The fill functions write a wind's table and a renderer's times into a property
 * sheet. The manager is a singleton holding the time and the wind lists, so the fixture destroys
 * it before and after each test. Order matters: a wind nobody asked for is not steered by the next
 * Update.
 */
#include "Runtime/Terrain/SpeedTreeWindManager.h"

#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"
#include "Runtime/Terrain/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/WindZone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace SpeedTreeWindManagerTests
{
namespace
{
// Shader fixture: the object model and the property-name table.
class SpeedTreeWindManagerTest : public ShaderTesting::ShaderTest
{
protected:
    void SetUp() override
    {
        ShaderTest::SetUp();
        DestroySpeedTreeWindManager();
    }
    void TearDown() override
    {
        // The manager goes before the base fixture takes down the object model that its winds
        // belong to.
        DestroySpeedTreeWindManager();
        ShaderTest::TearDown();
    }

    // A loaded asset whose curves all read 1 (so increments equal dt), with quick responses.
    SpeedTreeWindAsset& MakeAsset()
    {
        SpeedTreeWindAsset& asset = *ObjectTransferTesting::Produce<SpeedTreeWindAsset>();
        SpeedTreeWind& wind = asset.GetWind();
        for (auto& curve : wind.m_sParams.m_afOscillation)
            for (float& point : curve)
                point = 1.0f;
        wind.m_sParams.m_fStrengthResponse = 0.2f;
        wind.m_sParams.m_fDirectionResponse = 0.2f;
        // Runs after the curves and responses are written, so the asset wakes with these values as
        // it would after a real load.
        asset.AwakeFromLoad(kDefaultAwakeFromLoad);
        return asset;
    }

    static WindZone& MakeZone(int mode, const Vector3f& position, float strength)
    {
        // The zone is not handed to the manager anywhere: creating the component is enough for the
        // manager to find it.
        Orvane::GameObject& go = CreateGameObject("Zone", "Transform", "WindZone", nullptr);
        go.GetComponentTransform().SetPosition(position);
        WindZone& zone = *go.QueryComponent<WindZone>();
        zone.SetMode(mode);
        zone.SetWindMain(strength);
        return zone;
    }

    static AABB Box(const Vector3f& at) { return AABB(at, Vector3f(1.0f, 1.0f, 1.0f)); }
};

std::vector<float> SheetFloats(const ShaderPropertySheet& sheet)
{
    // Reads the sheet's whole value buffer as floats in layout order: "_WindEnabled" at index 0,
    // then four floats for each vector. The pointer belongs to the sheet, so the values are copied
    // out.
    const float* values = reinterpret_cast<const float*>(sheet.GetValueData());
    return std::vector<float>(values, values + sheet.GetValueBufferSize() / sizeof(float));
}

TEST_F(SpeedTreeWindManagerTest, NoZonesGiveNoWindAndAnEmptySheetIsNotRefilled)
{
    SpeedTreeWindAsset& asset = MakeAsset();
    SpeedTreeWindManager& manager = SpeedTreeWindManager::GetInstance();
    manager.Update(0.5f);
    SpeedTreeLocalWind* local = nullptr;
    SpeedTreeWindTimes times;
    // A leftover time, to show that a request that finds no wind clears it.
    times.m_Times[2] = 4.0f;
    EXPECT_EQ(manager.TickWind(times, local, Box(Vector3f(0, 0, 0)), asset), nullptr);
    EXPECT_EQ(local, nullptr);
    EXPECT_EQ(times.m_Times[2], 0.0f); // no wind resets the times

    for (bool globalOnly : {false, true})
    {
        ShaderPropertySheet* sheet = ORVANE_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
        SpeedTreeWindManager::PrepareWindProperties(*sheet, globalOnly);
        // One float and 3 vectors, or one float and 15 vectors. That gives the 1 + 3 × 4 = 13 and
        // 1 + 15 × 4 = 61 floats expected below.
        EXPECT_EQ(sheet->GetPropertyCount(), globalOnly ? 4 : 16);
        // Garbage left by an earlier frame is cleared by the first empty fill.
        sheet->SetFloat(Prismel::FastPropertyName("_WindEnabled"), 1.0f);
        // The skip counter is static and keeps growing across sheets and tests, so only its change
        // is checked. The first empty fill has to write zeros and is not a skip; the second finds
        // the sheet already empty and is.
        const uint64_t skips = SpeedTreeWindManager::GetEmptySheetSkipCount();
        SpeedTreeWindManager::FillWindProperties(*sheet, globalOnly, nullptr, times);
        EXPECT_EQ(SpeedTreeWindManager::GetEmptySheetSkipCount(), skips);
        for (float value : SheetFloats(*sheet))
            EXPECT_EQ(value, 0.0f);
        EXPECT_EQ(SheetFloats(*sheet).size(), globalOnly ? 13u : 61u);
        SpeedTreeWindManager::FillWindProperties(*sheet, globalOnly, nullptr, times);
        EXPECT_EQ(SpeedTreeWindManager::GetEmptySheetSkipCount(), skips + 1);
        sheet->Release(kMemShader);
    }
}

TEST_F(SpeedTreeWindManagerTest, FilledSheetsCarryTheTableAndEachTreesTimes)
{
    SpeedTreeWindAsset& asset = MakeAsset();
    MakeZone(WindZone::Directional, Vector3f(0, 0, 0), 0.8f);
    SpeedTreeWindManager& manager = SpeedTreeWindManager::GetInstance();
    SpeedTreeLocalWind* local = nullptr;
    SpeedTreeWindTimes a, b;
    const AABB box = Box(Vector3f(0, 0, 0));
    // Frame 1 draws (marks used); the next updates step it.
    ASSERT_EQ(manager.TickWind(a, local, box, asset), &asset.GetWind());
    // This update moves the time from 0 to 1 and leaves increments of 1. The second one at the
    // same time finds the wind unused and keeps them, so the request after it adds 1 to a's times.
    manager.Update(1.0f);
    manager.Update(1.0f); // nobody drew: only the time
    ASSERT_EQ(manager.TickWind(a, local, box, asset), &asset.GetWind());
    manager.Update(1.5f);
    const SpeedTreeWind& wind = asset.GetWind();
    // The time went from 1 to 1.5 and the curves read 1, so the increment is 0.5.
    EXPECT_FLOAT_EQ(wind.m_afTimeIncrements[0], 0.5f);
    EXPECT_FLOAT_EQ(wind.m_vTargetDirection.z, 1.0f); // the zone's forward axis
    EXPECT_FLOAT_EQ(wind.m_fTargetStrength, 0.8f);

    // Two renderers, each asking twice in the frame: one increment each.
    for (SpeedTreeWindTimes* times : {&a, &b, &a, &b})
        manager.TickWind(*times, local, box, asset);
    EXPECT_FLOAT_EQ(a.m_Times[0], 1.5f); // 1 from its request in the frame at time 1
    EXPECT_FLOAT_EQ(b.m_Times[9], 0.5f);
    EXPECT_EQ(a.m_LastUpdateTime, 1.5f);

    ShaderPropertySheet* full = ORVANE_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
    ShaderPropertySheet* globalOnly = ORVANE_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
    SpeedTreeWindManager::PrepareWindProperties(*full, false);
    // A value no other time has, so that its place in the sheet can be recognised below.
    a.m_Times[5] = 7.0f;
    SpeedTreeWindManager::FillWindProperties(*full, false, &wind, a);
    const std::vector<float> values = SheetFloats(*full);
    EXPECT_EQ(values[0], 1.0f);
    for (int i = 0; i < 60; ++i)
    {
        // These ten slots hold the renderer's own times instead of the table's values, so trees
        // sharing one wind can be at different points of their sway.
        const bool timeSlot =
            i == 4 || i == 8 || i == 10 || i == 32 || i == 36 || i == 42 || i == 44 || i == 48 || i == 54 || i == 56;
        if (!timeSlot)
        {
            EXPECT_EQ(values[1 + i], wind.GetShaderTable()[i]) << i;
        }
    }
    // Slot 42 is 10 × 4 + 2, the z of the eleventh vector; the 1 skips "_WindEnabled".
    EXPECT_EQ(values[1 + 42], 7.0f); // t5 in "_ST_WindLeaf1Twitch".z
    EXPECT_EQ(values[1 + 4], 1.5f);  // t0 in "_ST_WindGlobal".x
    const uint32_t hash = full->GetHash();
    full->ComputeHash();
    EXPECT_EQ(full->GetHash(), hash); // the fill re-hashed

    // The target sheet was never prepared, so the 13 floats show that this call lays it out as
    // well as filling it.
    SpeedTreeWindManager::FillGlobalWindOnlyPropertiesFrom(*globalOnly, *full);
    const std::vector<float> global = SheetFloats(*globalOnly);
    ASSERT_EQ(global.size(), 13u);
    EXPECT_EQ(global[0], 1.0f);
    EXPECT_EQ(global[1 + 2], values[1 + 2]);  // "_ST_WindVector".z
    // The renderer's time is not carried over: the full sheet has 1.5 here and this one has 0.
    EXPECT_EQ(global[1 + 4], 0.0f);           // "_ST_WindGlobal".x
    EXPECT_EQ(global[1 + 5], values[1 + 5]);  // "_ST_WindGlobal".y
    // The small sheet keeps its three vectors back to back, so its third, at 8, is the seventh of
    // the full sheet, at 24.
    EXPECT_EQ(global[1 + 8], values[1 + 24]); // "_ST_WindBranchAdherences".x
    full->Release(kMemShader);
    globalOnly->Release(kMemShader);
}

TEST_F(SpeedTreeWindManagerTest, RegistrationAndIdleWinds)
{
    SpeedTreeWindAsset& asset = MakeAsset();
    SpeedTreeWindManager& manager = SpeedTreeWindManager::GetInstance();
    manager.RegisterGlobalWind(asset.GetWind());
    EXPECT_EQ(manager.GetGlobalWinds().size(), 1u);
    // Unregistering a wind that is not in the list must leave the list alone.
    SpeedTreeWind stranger;
    manager.UnregisterGlobalWind(stranger);
    EXPECT_EQ(manager.GetGlobalWinds().size(), 1u);

    SpeedTreeWind& wind = asset.GetWind();
    // No request has marked this wind used, so the update brings its clock to 3 but does not steer
    // it: neither this direction nor the strength of 0.5 takes effect.
    wind.SetDirectionAndStrength(Vector4f(0.0f, 0.0f, 1.0f, 0.5f));
    manager.Update(3.0f);
    EXPECT_DOUBLE_EQ(wind.m_dLastTime, 3.0);
    EXPECT_EQ(wind.m_vDirection, Vector3f(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(wind.m_fStrength, 0.0f);
}

TEST_F(SpeedTreeWindManagerTest, LocalWindFollowsTheZoneAndIsDroppedOnceSettled)
{
    SpeedTreeWindAsset& asset = MakeAsset();
    MakeZone(WindZone::Directional, Vector3f(0, 0, 0), 0.5f);
    MakeZone(WindZone::Spherical, Vector3f(0, 0, 0), 1.0f);
    MakeZone(WindZone::Spherical, Vector3f(500, 0, 0), 0.0f); // no strength: no local wind
    SpeedTreeWindManager& manager = SpeedTreeWindManager::GetInstance();
    SpeedTreeWindTimes times;

    SpeedTreeLocalWind* quiet = nullptr;
    manager.TickWind(times, quiet, Box(Vector3f(500, 0, 3)), asset);
    EXPECT_EQ(quiet, nullptr);

    // The global wind first settles onto the directional zone.
    SpeedTreeLocalWind* scratch = nullptr;
    // The request must come before each update, or the wind would count as unused and never
    // settle. The box lies outside both spheres, so scratch stays out of their reach. A settled
    // global wind is needed because the local wind starts as a copy of it.
    for (int frame = 1; frame <= 20; ++frame)
    {
        manager.TickWind(times, scratch, Box(Vector3f(900, 0, 0)), asset);
        manager.Update(0.1f * float(frame));
    }
    const SpeedTreeWind& global = asset.GetWind();
    ASSERT_FALSE(global.InTransition());

    SpeedTreeLocalWind* local = nullptr;
    const AABB inside = Box(Vector3f(5, 0, 0));
    SpeedTreeWind* drawn = manager.TickWind(times, local, inside, asset);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(drawn, &local->wind);
    ASSERT_EQ(manager.GetLocalWinds().size(), 1u);
    // Starting from the global state lets the tree turn toward the zone without a jump; the
    // targets alone differ at first.
    EXPECT_EQ(local->wind.m_dLastTime, global.m_dLastTime); // the global wind's whole state
    EXPECT_EQ(local->wind.m_vDirection, global.m_vDirection);
    // Toward the sum: (0, 0, 0.5) + the sphere's push along +x (to a point above the box's centre).
    EXPECT_GT(local->wind.m_vTargetDirection.x, 0.5f);
    EXPECT_GT(local->wind.m_fTargetStrength, 0.5f);

    // Out of the zone it turns back and is deleted by the first request that finds it settled.
    float time = 2.0f;
    int frames = 0;
    // The limit of 200 frames ends the loop if the wind never settles. TickWind takes the pointer
    // by reference and nulls it when it deletes the wind, which is what stops the loop normally.
    while (local != nullptr && frames < 200)
    {
        manager.Update(time += 0.1f);
        drawn = manager.TickWind(times, local, Box(Vector3f(900, 0, 0)), asset);
        ++frames;
    }
    EXPECT_EQ(local, nullptr);
    EXPECT_EQ(drawn, &asset.GetWind());
    EXPECT_TRUE(manager.GetLocalWinds().empty());
    // The wind must outlive the first frame outside the zone, as it turns back gradually.
    EXPECT_GT(frames, 1);
}

TEST_F(SpeedTreeWindManagerTest, ThousandLocalWindsLeaveThePoolBounded)
{
    SpeedTreeWindAsset& asset = MakeAsset();
    MakeZone(WindZone::Spherical, Vector3f(0, 0, 0), 1.0f);
    SpeedTreeWindManager& manager = SpeedTreeWindManager::GetInstance();
    std::vector<SpeedTreeLocalWind*> slots(1000, nullptr);
    size_t bubbles = 0;
    for (int round = 0; round < 3; ++round)
    {
        // All requests use the same box and asset, yet each slot gets its own wind: a local wind
        // belongs to the caller's pointer, not to a place.
        for (SpeedTreeLocalWind*& slot : slots)
            manager.GetWind(Box(Vector3f(1, 0, 0)), slot, asset);
        EXPECT_EQ(manager.GetLocalWinds().size(), 1000u);
        // Strictly rising addresses mean that the list is sorted and holds no wind twice, whatever
        // order the pool hands them out in.
        for (size_t i = 1; i < manager.GetLocalWinds().size(); ++i)
            EXPECT_LT(manager.GetLocalWinds()[i - 1], manager.GetLocalWinds()[i]);
        for (SpeedTreeLocalWind*& slot : slots)
        {
            // The pointer is passed by value here, so the slot must be nulled by hand; otherwise
            // the next round would pass a dangling pointer to GetWind.
            manager.DeleteLocalWind(slot);
            slot = nullptr;
        }
        EXPECT_TRUE(manager.GetLocalWinds().empty());
        if (round == 0)
            bubbles = SpeedTreeLocalWind::s_PoolAllocator->GetBubbleCount();
        // The first round sets the mark, and later rounds must reuse the freed blocks without
        // growing the pool.
        EXPECT_EQ(SpeedTreeLocalWind::s_PoolAllocator->GetBubbleCount(), bubbles);
    }
    // The + 1 allows for a last, partly filled bubble.
    EXPECT_LE(bubbles, 1000u / SpeedTreeLocalWind::s_PoolSize + 1);
    // Deleting null must do nothing; the test passes by getting past this line.
    manager.DeleteLocalWind(nullptr);
}

TEST_F(SpeedTreeWindManagerTest, TheFramesWindStepUsesTheTimeManagersTime)
{
    SpeedTreeWindAsset& asset = MakeAsset();
    MakeZone(WindZone::Directional, Vector3f(0, 0, 0), 0.6f);
    auto* time =
        static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    time->Reset();
    // The frame callback takes no arguments and reads its time from the manager in this context
    // slot.
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    SpeedTreeWindManager& manager = SpeedTreeWindManager::GetInstance();
    ASSERT_NE(gPlayerLoopCallbacks.WindUpdate, nullptr);

    SpeedTreeLocalWind* local = nullptr;
    SpeedTreeWindTimes times;
    // Marks the wind used; without it the callback would move the clock but not steer the wind.
    manager.TickWind(times, local, Box(Vector3f(0, 0, 0)), asset);
    time->SetTimesForTests(2.25, 2.0);
    gPlayerLoopCallbacks.WindUpdate();
    EXPECT_EQ(manager.GetCurrentTime(), 2.25f);
    EXPECT_DOUBLE_EQ(asset.GetWind().m_dLastTime, 2.25);
    EXPECT_FLOAT_EQ(asset.GetWind().m_fTargetStrength, 0.6f); // drawn, so it was steered
    // The step is measured from the wind's own last time, which was 0, so it is 2.25 and not 2.25
    // − 2.0 = 0.25.
    EXPECT_FLOAT_EQ(asset.GetWind().m_afTimeIncrements[0], 2.25f);
    // The slot is cleared first, so the context never points to a destroyed manager.
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    DestroySingleObject(time);
}
} // namespace
} // namespace SpeedTreeWindManagerTests
