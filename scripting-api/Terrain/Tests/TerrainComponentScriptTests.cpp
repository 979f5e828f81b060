// The terrain asset made from a script and what it paints with, the terrain component, its
// collider and the tree component, through the engine's terrain module: prototype defaults and
// round trips, arrays that cross whole, the legacy specular colour kept in bytes, the older
// distance name, and the active terrain list.
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/DynamicsModule.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/TerrainPhysics/TerrainCollider.h"
#include "Runtime/TerrainPhysics/TerrainPhysicsModule.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/RendererFaceSupport.h"
#include "scripting-api/Terrain/Terrain.h"
#include "scripting-api/Terrain/TerrainCollider.h"
#include "scripting-api/Terrain/TerrainData.h"
#include "scripting-api/Terrain/Tree.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace TerrainComponentScriptTests
{
using OrvaneEngine::ObjectRef;
using OrvaneEngine::TerrainRef;
using ScriptTerrainData = OrvaneEngine::TerrainData;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

// Takes the native game object behind the script face and wraps its Terrain component in a face. A
// reference with nothing behind it passes null on to FaceOf instead of being dereferenced, so
// callers assert on the result before using it.
TerrainRef TerrainOn(const OrvaneEngine::GameObjectRef& go)
{
    // Neither static_cast checks the type at run time, so the reference has to be one to a real
    // game object.
    auto* native = static_cast<Orvane::GameObject*>(static_cast<::Object*>(go.GetCachedPtr()));
    return OrvaneEngine::FaceOf<TerrainRef>(native != nullptr ? native->QueryComponent<::Terrain>() : nullptr);
}

// Fixture for tests that need the terrain module but no physics. Each test destroys the assets and
// game objects it makes before TearDown runs.
class TerrainComponentScriptTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        // Has to be read before InitializeModule_Terrain, because it records whether a terrain
        // manager existed before this test. Read afterwards, it would no longer tell the two cases
        // apart.
        m_OwnsManager = GetITerrainManager() == nullptr;
        InitializeModule_Terrain();
    }
    void TearDown() override
    {
        // The module is cleaned up only when this fixture started it, and before the base fixture
        // goes down; a manager that was there earlier is left running.
        if (m_OwnsManager)
            CleanupModule_Terrain();
        ScriptingApiTest::TearDown();
    }

    // The caller owns the native asset behind the returned reference and ends its test with
    // DestroySingleObject on it.
    ScriptRef<ScriptTerrainData> NewAsset(int resolution)
    {
        ScriptRef<ScriptTerrainData> data = ScriptTerrainData::Create();
        data->set_heightmapResolution(resolution);
        return data;
    }

    bool m_OwnsManager = false;
};

TEST_F(TerrainComponentScriptTest, AnAssetMadeFromAScriptStartsEmptyAndTakesItsSizes)
{
    ScriptRef<ScriptTerrainData> data = ScriptTerrainData::Create();
    ASSERT_NE(data->Native().GetInstanceID(), 0);
    // The smallest grid, flat.
    const int smallest = data->get_heightmapWidth();
    EXPECT_EQ(data->get_heightmapHeight(), smallest);
    // The width read from the asset serves as both extents, so this covers every sample of the
    // grid without fixing what the smallest size is.
    for (float h : data->GetHeights(0, 0, smallest, smallest).values)
        ASSERT_EQ(h, 0.0f);
    // Goes up to 65 and back down to 33, so both growing and shrinking are exercised; the scale
    // check below depends on ending at 33.
    data->set_heightmapResolution(65);
    EXPECT_EQ(data->get_heightmapResolution(), 65);
    data->set_heightmapResolution(33);
    EXPECT_EQ(data->get_heightmapWidth(), 33);
    // With 33 samples, the 64 units in x give 64 / 32 = 2 units per cell, the scale expected
    // below.
    data->set_size(OrvaneEngine::Vector3(64.0f, 10.0f, 32.0f));
    EXPECT_EQ(data->get_size().x, 64.0f);
    EXPECT_EQ(data->get_size().z, 32.0f);
    // 33 samples span 32 cells.
    EXPECT_FLOAT_EQ(data->get_heightmapScale().x, 2.0f);

    // Capturing starts after the valid writes, so the count covers just the two bad ones. Each
    // non-finite value logs one entry, raises nothing and leaves the earlier value: the width
    // stays 64 although only x was NaN.
    CapturedLog log;
    data->set_size(OrvaneEngine::Vector3(std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f));
    data->set_thickness(std::numeric_limits<float>::infinity());
    EXPECT_EQ(log.Entries(), 2u);
    EXPECT_EQ(data->get_size().x, 64.0f);
    EXPECT_TRUE(std::isfinite(data->get_thickness()));
    DestroySingleObject(&data->Native());
}

TEST_F(TerrainComponentScriptTest, PrototypesHaveTheirDefaultsAndCrossWhole)
{
    const ScriptRef<OrvaneEngine::DetailPrototype> detail = Scripting::New<OrvaneEngine::DetailPrototype>();
    EXPECT_EQ(detail->get_renderMode(), OrvaneEngine::DetailRenderMode::Grass);
    EXPECT_EQ(detail->get_minWidth(), 1.0f);
    EXPECT_EQ(detail->get_maxWidth(), 2.0f);
    EXPECT_EQ(detail->get_minHeight(), 1.0f);
    EXPECT_EQ(detail->get_maxHeight(), 2.0f);
    EXPECT_EQ(detail->get_noiseSpread(), 0.1f);
    EXPECT_EQ(detail->get_bendFactor(), 0.1f);
    // Colour channels are floats from 0 to 1, so multiplying by 255 compares them in byte steps:
    // 249 here is about 0.976 as a float.
    EXPECT_NEAR(detail->get_healthyColor().g * 255.0f, 249.0f, 1e-3);
    EXPECT_NEAR(detail->get_dryColor().r * 255.0f, 205.0f, 1e-3);
    EXPECT_FALSE(detail->get_usePrototypeMesh());
    detail->set_usePrototypeMesh(true);
    // The flag is a bool to scripts but is held as an integer in the object, hence the comparison
    // with 1.
    EXPECT_EQ(detail->usePrototypeMesh, 1);

    const ScriptRef<OrvaneEngine::SplatPrototype> splat = Scripting::New<OrvaneEngine::SplatPrototype>();
    EXPECT_EQ(splat->get_tileSize().x, 15.0f);
    EXPECT_EQ(splat->get_tileSize().y, 15.0f);
    // Metallic is set before the specular colour on purpose of the check below: both share one
    // four-component field, and only in this order would a colour write that overwrote the fourth
    // component be noticed.
    splat->set_metallic(0.75f);
    // The colour's alpha is dropped and the metallic value kept in the fourth component.
    splat->set_specular(OrvaneEngine::Color(0.25f, 0.5f, 1.0f, 0.0f));
    EXPECT_EQ(splat->specularMetallic.w, 0.75f);
    // The colour went in with alpha 0 and comes back with alpha 1, so neither the dropped alpha
    // nor the 0.75 kept in that slot shows through.
    EXPECT_EQ(splat->get_specular().a, 1.0f);
    EXPECT_EQ(splat->get_specular().g, 0.5f);
    EXPECT_EQ(Scripting::New<OrvaneEngine::TreePrototype>()->get_bendFactor(), 0.0f);

    ScriptRef<ScriptTerrainData> data = NewAsset(33);
    splat->set_tileSize(OrvaneEngine::Vector2(4.0f, 8.0f));
    // One changed prototype and one default one, so the tile sizes read back, 8 and 15, also prove
    // that the order is kept.
    data->set_splatPrototypes({splat, Scripting::New<OrvaneEngine::SplatPrototype>()});
    EXPECT_EQ(data->get_alphamapLayers(), 2);
    const auto splats = data->get_splatPrototypes();
    ASSERT_EQ(splats.size(), 2u);
    // A new object carrying what was written, not the one handed in.
    EXPECT_NE(splats[0].Get(), splat.Get());
    EXPECT_EQ(splats[0]->get_tileSize().y, 8.0f);
    EXPECT_EQ(splats[0]->get_metallic(), 0.75f);
    EXPECT_EQ(splats[1]->get_tileSize().x, 15.0f);
    // Two layers fit in a single alphamap texture, so index 0 is the only valid one. Indices 1 and
    // -1 give a null reference and do not raise.
    EXPECT_EQ(data->get_alphamapTextureCount(), 1);
    EXPECT_TRUE(data->GetAlphamapTexture(0));
    EXPECT_FALSE(data->GetAlphamapTexture(1));
    EXPECT_FALSE(data->GetAlphamapTexture(-1));

    // An array holding a null prototype is refused whole.
    EXPECT_NE(ScriptExceptionRaisedBy(
                  [&] {
                      data->set_splatPrototypes({splat, ScriptRef<OrvaneEngine::SplatPrototype>()});
                  }),
              "");
    EXPECT_EQ(data->get_alphamapLayers(), 2);

    // This prototype still carries the mesh flag set at the top of the test, and that flag is
    // expected back from the asset along with the new width.
    detail->set_minWidth(3.0f);
    data->set_detailPrototypes({detail});
    ASSERT_EQ(data->get_detailPrototypes().size(), 1u);
    EXPECT_EQ(data->get_detailPrototypes()[0]->get_minWidth(), 3.0f);
    EXPECT_TRUE(data->get_detailPrototypes()[0]->get_usePrototypeMesh());

    const ScriptRef<OrvaneEngine::TreePrototype> tree = Scripting::New<OrvaneEngine::TreePrototype>();
    tree->set_bendFactor(0.5f);
    // The same object is passed twice and yields two entries, so duplicates in the array are not
    // merged.
    data->set_treePrototypes({tree, tree});
    ASSERT_EQ(data->get_treePrototypes().size(), 2u);
    EXPECT_EQ(data->get_treePrototypes()[1]->get_bendFactor(), 0.5f);
    // No prefab was ever assigned, and that reads back as a null reference.
    EXPECT_FALSE(data->get_treePrototypes()[1]->get_prefab());
    DestroySingleObject(&data->Native());
}

TEST_F(TerrainComponentScriptTest, TreeInstancesAreReplacedWholeAndANullArrayRaises)
{
    ScriptRef<ScriptTerrainData> data = NewAsset(33);
    // The instances below keep their default prototype index, so the asset is given one prototype
    // before any of them is added.
    data->set_treePrototypes({Scripting::New<OrvaneEngine::TreePrototype>()});
    OrvaneEngine::TreeInstance a;
    a.m_Position = OrvaneEngine::Vector3(0.25f, 0.0f, 0.25f);
    // A copy of the first tree that differs only in x and width scale, the two values used below
    // to tell them apart.
    OrvaneEngine::TreeInstance b = a;
    b.m_Position.x = 0.75f;
    b.m_WidthScale = 2.0f;
    const std::vector<OrvaneEngine::TreeInstance> two{a, b};
    // The array crosses as a pointer, which is what lets a script's null array be told from an
    // empty one.
    data->set_treeInstances(&two);
    ASSERT_EQ(data->get_treeInstanceCount(), 2);
    EXPECT_EQ(data->get_treeInstances()[1].m_WidthScale, 2.0f);
    EXPECT_EQ(data->GetTreeInstance(1).m_Position.x, 0.75f);

    // rfind with position 0 returns 0 only when the text starts with the exception name, so the
    // rest of the message is not tested. The count that follows shows that the raise came before
    // the old trees were touched.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { data->set_treeInstances(nullptr); }).rfind("NullReferenceException", 0),
              0u);
    EXPECT_EQ(data->get_treeInstanceCount(), 2);

    CapturedLog log;
    OrvaneEngine::TreeInstance bad = a;
    bad.m_HeightScale = std::numeric_limits<float>::quiet_NaN();
    // One good tree and one with a NaN scale: the bad entry makes the whole array refused, with
    // one log entry for it. AddTree refuses the same tree with a second entry.
    const std::vector<OrvaneEngine::TreeInstance> withBad{a, bad};
    data->set_treeInstances(&withBad);
    data->AddTree(bad);
    EXPECT_EQ(log.Entries(), 2u);
    EXPECT_EQ(data->get_treeInstanceCount(), 2);

    // The asset now holds trees at x = 0.25, 0.75 and 0.25 again, which sets up the removal below.
    data->AddTree(a);
    EXPECT_EQ(data->get_treeInstanceCount(), 3);
    // Removes the two at x = 0.25 (terrain space), keeps the one at 0.75.
    data->RemoveTrees(OrvaneEngine::Vector2(0.25f, 0.25f), 0.1f, -1);
    // With a radius of 0.1, the tree 0.5 away in x is out of reach. Its survival also shows that
    // the refused array did not replace the earlier one, since both trees in that array stood at
    // 0.25.
    ASSERT_EQ(data->get_treeInstanceCount(), 1);
    EXPECT_EQ(data->GetTreeInstance(0).m_Position.x, 0.75f);
    DestroySingleObject(&data->Native());
}

TEST_F(TerrainComponentScriptTest, TheTerrainKeepsSpecularInBytesAndBothDistanceNames)
{
    // Nothing has been created yet, so this needs a run in which earlier tests left no terrain
    // behind.
    EXPECT_FALSE(TerrainRef::get_activeTerrain());
    EXPECT_TRUE(TerrainRef::get_activeTerrains().empty());

    ScriptRef<ScriptTerrainData> data = NewAsset(33);
    const OrvaneEngine::GameObjectRef go =
        TerrainRef::CreateTerrainGameObject(ObjectRef<ScriptTerrainData>(data.Get()));
    ASSERT_TRUE(go);
    const TerrainRef terrain = TerrainOn(go);
    ASSERT_TRUE(terrain);
    // Compares script object addresses: the terrain hands back the very object it was given, not a
    // second wrapper for the same asset.
    EXPECT_EQ(terrain.get_terrainData().GetWrapper(), data.Get());
    // Creating the game object is enough to make its terrain active and listed; no further call is
    // needed.
    EXPECT_EQ(TerrainRef::get_activeTerrain(), terrain);
    ASSERT_EQ(TerrainRef::get_activeTerrains().size(), 1u);

    // 0.5 * 255 is 127.5, which is kept as the byte 128 and reads back as 128 / 255, about 0.502.
    // The comparison can be exact because the value comes from a whole byte.
    terrain.set_legacySpecular(OrvaneEngine::Color(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(terrain.get_legacySpecular().r, 128.0f / 255.0f);
    EXPECT_EQ(terrain.get_legacySpecular().b, 128.0f / 255.0f);
    EXPECT_EQ(terrain.get_legacySpecular().a, 1.0f);
    // Out-of-range channels are clamped before they become bytes: 2 gives 1, -1 gives 0, and NaN
    // gives 0 too.
    terrain.set_legacySpecular(OrvaneEngine::Color(2.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 1.0f));
    EXPECT_EQ(terrain.get_legacySpecular().r, 1.0f);
    EXPECT_EQ(terrain.get_legacySpecular().g, 0.0f);
    EXPECT_EQ(terrain.get_legacySpecular().b, 0.0f);

    // Both names reach one stored distance, so each is written once and read through the other.
    terrain.set_splatmapDistance(300.0f);
    EXPECT_EQ(terrain.get_basemapDistance(), 300.0f);
    terrain.set_basemapDistance(120.0f);
    EXPECT_EQ(terrain.get_splatmapDistance(), 120.0f);

    CapturedLog log;
    terrain.set_treeDistance(std::numeric_limits<float>::infinity());
    terrain.set_lightmapScaleOffset(OrvaneEngine::Vector4(1, std::numeric_limits<float>::quiet_NaN(), 0, 0));
    EXPECT_EQ(log.Entries(), 2u);
    // Differs from the baked values on purpose of telling them apart: x is 0.5 here while the
    // baked x still reads 1, so the two vectors are stored separately.
    terrain.set_realtimeLightmapScaleOffset(OrvaneEngine::Vector4(0.5f, 0.5f, 0.25f, 0.0f));
    EXPECT_EQ(terrain.get_realtimeLightmapScaleOffset().z, 0.25f);
    EXPECT_EQ(terrain.get_lightmapScaleOffset().x, 1.0f);
    // The two indices are separate as well, and -1 is stored as it is, neither clamped nor
    // refused.
    terrain.set_lightmapIndex(3);
    terrain.set_realtimeLightmapIndex(-1);
    EXPECT_EQ(terrain.get_lightmapIndex(), 3);
    EXPECT_EQ(terrain.get_realtimeLightmapIndex(), -1);

    // Neighbours set, then cleared with nulls.
    const OrvaneEngine::GameObjectRef other =
        TerrainRef::CreateTerrainGameObject(ObjectRef<ScriptTerrainData>(data.Get()));
    const TerrainRef right = TerrainOn(other);
    // The third argument is the right-hand neighbour. The check compares native addresses, so the
    // link must lead to the component itself.
    terrain.SetNeighbors(TerrainRef(), TerrainRef(), right, TerrainRef());
    EXPECT_EQ(terrain.Native().GetRightNeighbor(), &right.Native());
    terrain.SetNeighbors(TerrainRef(), TerrainRef(), TerrainRef(), TerrainRef());
    EXPECT_EQ(terrain.Native().GetRightNeighbor(), nullptr);
    EXPECT_EQ(terrain.Native().GetLeftNeighbor(), nullptr);
    // Clearing the neighbour links does not deactivate a terrain; both are still listed.
    EXPECT_EQ(TerrainRef::get_activeTerrains().size(), 2u);

    // A flat asset at 0.5 of 10 units high, sampled in world space.
    data->set_size(OrvaneEngine::Vector3(32.0f, 10.0f, 32.0f));
    OrvaneEngine::Array2D<float> half;
    half.rows = 33;
    half.columns = 33;
    // All 33 * 33 samples are written, so the sampled point lies on flat ground whatever samples
    // surround it.
    half.values.assign(33 * 33, 0.5f);
    data->SetHeights(0, 0, half);
    EXPECT_NEAR(terrain.SampleHeight(OrvaneEngine::Vector3(16.0f, 0.0f, 16.0f)), 5.0f, 1e-3);

    // Both terrains use the same asset, so they go first and the asset last. With the second one
    // gone too, no active terrain is left.
    OrvaneEngine::ObjectRefBase::DestroyImmediate(other);
    OrvaneEngine::ObjectRefBase::DestroyImmediate(go);
    EXPECT_FALSE(TerrainRef::get_activeTerrain());
    DestroySingleObject(&data->Native());
}

// What a script calls on the asset: the registered natives take its script object, which is the
// face itself; a null one raises before anything is read.
TEST_F(TerrainComponentScriptTest, TheAssetsRegisteredCallsRunOnItsScriptObject)
{
    using Handle = OrvaneEngine::Object*;
    auto* width = LookupInternalCall<int(Handle)>("OrvaneEngine.TerrainData::get_heightmapWidth");
    auto* setHeights = LookupInternalCall<void(Handle, int, int, const OrvaneEngine::Array2D<float>&)>(
        "OrvaneEngine.TerrainData::Internal_SetHeights");
    auto* sample = LookupInternalCall<float(Handle, const OrvaneEngine::Vector3&)>(
        "OrvaneEngine.Terrain::INTERNAL_CALL_SampleHeight");
    // A failed lookup gives null, and the test has to stop here because calling through it would
    // crash.
    ASSERT_TRUE(width != nullptr && setHeights != nullptr && sample != nullptr);
    ScriptRef<ScriptTerrainData> data = NewAsset(33);
    EXPECT_EQ(width(data.Get()), 33);
    OrvaneEngine::Array2D<float> one;
    one.rows = one.columns = 33;
    one.values.assign(33 * 33, 1.0f);
    data->set_size(OrvaneEngine::Vector3(32.0f, 4.0f, 32.0f));
    setHeights(data.Get(), 0, 0, one);
    // GetHeight answers in world units: a sample of 1 on a terrain 4 units high gives 4, and
    // dividing by 4 brings it back to 1.
    EXPECT_NEAR(data->GetHeight(16, 16) / 4.0f, 1.0f, 1e-3);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { width(nullptr); }).rfind("NullReferenceException", 0), 0u);

    // The constructor's call binds a fresh, empty asset to the script object it is given.
    auto* create = LookupInternalCall<void(Handle)>("OrvaneEngine.TerrainData::Internal_Create");
    ASSERT_NE(create, nullptr);
    // New makes just the script object, and the create call then gives it its asset.
    // ScriptTerrainData::Create, used below for comparison, does both.
    const ScriptRef<ScriptTerrainData> made = Scripting::New<ScriptTerrainData>();
    create(made.Get());
    EXPECT_TRUE(static_cast<bool>(ObjectRef<ScriptTerrainData>(made.Get())));
    const ScriptRef<ScriptTerrainData> fresh = ScriptTerrainData::Create();
    EXPECT_EQ(width(made.Get()), fresh->get_heightmapWidth()) << "the smallest grid, as the face's own asset";
    for (float h : made->GetHeights(0, 0, width(made.Get()), width(made.Get())).values)
        ASSERT_EQ(h, 0.0f);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { create(nullptr); }).rfind("NullReferenceException", 0), 0u);
    // The two objects are bound to separate native assets, so each is destroyed on its own.
    DestroySingleObject(&made->Native());
    DestroySingleObject(&fresh->Native());

    const OrvaneEngine::GameObjectRef go =
        TerrainRef::CreateTerrainGameObject(ObjectRef<ScriptTerrainData>(data.Get()));
    // The component's registered call takes the script object behind the face, hence GetWrapper.
    // The asset is still all ones at a height of 4, so the sample is 4.
    EXPECT_NEAR(sample(TerrainOn(go).GetWrapper(), OrvaneEngine::Vector3(8.0f, 0.0f, 8.0f)), 4.0f, 1e-2);
    OrvaneEngine::ObjectRefBase::DestroyImmediate(go);
    DestroySingleObject(&data->Native());
}

// Passed to the scripting fixture as a callback. It starts from a reset manager, adds the three
// modules and then has them register their classes, which must follow the registrations because
// only modules already added can take part.
void RegisterTerrainPhysicsModuleClasses()
{
    ModuleManager::ResetForTests();
    RegisterModule_Physics();
    RegisterModule_Terrain();
    RegisterModule_TerrainPhysics();
    ClassRegistrationContext context;
    ModuleManager::Get().InvokeRegisterClasses(context);
}

// With the physics and terrain physics modules, whose collider needs its kit scene.
class TerrainColliderScriptTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    // The callback has to be in place before the base SetUp for its classes to be part of the test
    // engine. The modules are initialised only after that.
    void SetUp() override
    {
        ScriptingTesting::SetExtraScriptingTestEngineClasses(&RegisterTerrainPhysicsModuleClasses);
        ScriptingApiTest::SetUp();
        ModuleManager::Get().m_InitializeModule.Invoke();
    }
    void TearDown() override
    {
        // The base fixture goes down while the modules are still initialised. The manager is then
        // reset and the callback removed, so later fixtures do not pick up these classes.
        ScriptingApiTest::TearDown();
        ModuleManager::Get().m_CleanupModule.Invoke();
        ModuleManager::ResetForTests();
        ScriptingTesting::SetExtraScriptingTestEngineClasses(nullptr);
    }
};

TEST_F(TerrainColliderScriptTest, TheColliderAndTheTreeComponentFaces)
{
    ScriptRef<ScriptTerrainData> data = ScriptTerrainData::Create();
    // The component names form a variable argument list that ends at the nullptr.
    Orvane::GameObject& go = CreateGameObject("ground", "Transform", "TerrainCollider", "Tree", nullptr);
    const auto collider =
        OrvaneEngine::FaceOf<OrvaneEngine::TerrainColliderRef>(go.QueryComponent<::TerrainCollider>());
    ASSERT_TRUE(collider);
    EXPECT_FALSE(collider.get_terrainData());
    collider.set_terrainData(ObjectRef<ScriptTerrainData>(data.Get()));
    EXPECT_EQ(collider.get_terrainData().GetWrapper(), data.Get());
    EXPECT_EQ(collider.Native().GetTerrainData(), &data->Native());
    // A null reference is a valid value and detaches the asset from the collider.
    collider.set_terrainData(ObjectRef<ScriptTerrainData>());
    EXPECT_EQ(collider.Native().GetTerrainData(), nullptr);

    const auto tree = OrvaneEngine::FaceOf<OrvaneEngine::TreeRef>(go.QueryComponent<::Tree>());
    ASSERT_TRUE(tree);
    EXPECT_FALSE(tree.get_hasSpeedTreeWind());
    // Accepts an object of any type without raising; the terrain asset merely serves as something
    // non-null.
    tree.set_data(ObjectRef<>(data.Get()));
    EXPECT_FALSE(tree.get_data());
    // The game object goes before the asset, as in the tests above.
    DestroyObjectHighLevel(&go);
    DestroySingleObject(&data->Native());
}
} // namespace TerrainComponentScriptTests
