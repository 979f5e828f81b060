/*
 * Checks how terrains keep and refresh their per-camera renderers, and how settings, heights,
 * stored files, details and trees behave around that. The fixture brings up a time manager and the
 * terrain module; a typical test then builds a terrain data asset, puts it on a Terrain component
 * and culls with a camera, which creates or refreshes the terrain's renderer entry for that
 * camera. Changes reach an entry at once or as dirty flags applied by the next cull, so the order
 * of change, cull and check matters. One disabled test writes fuzz seed files instead.
 */
#include "Runtime/Terrain/TerrainManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/Testing/TerrainDataBuilder.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Runtime/Utilities/LogErrorCount.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace TerrainManagerTests
{
namespace
{
void RegisterTerrainManagerTestClasses()
{
    // ClassRegistration returns this one function in place of the base fixture's, so the camera
    // classes have to be registered from here too.
    RegisterCameraTestClasses();
    RegisterClass_Material();
}

// Gives each test its own time manager and terrain module. The manager pointer is borrowed from
// the module, so it is valid only between InitializeModule_Terrain and CleanupModule_Terrain; a
// test that cleans the module up itself must not use it afterwards.
class TerrainManagerTest : public CameraTest
{
protected:
    // Templates are materials.
    Registration ClassRegistration() const override { return &RegisterTerrainManagerTestClasses; }
    // The order matters: the base fixture first, then the time manager in its context slot, then
    // the terrain module, and last the manager pointer, which exists only once the module is up.
    void SetUp() override
    {
        CameraTest::SetUp();
        time =
            static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // Starts from a reset clock, so the frame numbers a test reaches with Frames depend on
        // that test alone.
        time->Reset();
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        InitializeModule_Terrain();
        manager = static_cast<TerrainManager*>(GetITerrainManager());
    }
    // Undoes SetUp in reverse. Terrains and assets go while the module still exists, and the time
    // manager leaves its context slot before the base fixture shuts down.
    void TearDown() override
    {
        TerrainTesting::ReleaseTerrainsAndAssets();
        CleanupModule_Terrain();
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        CameraTest::TearDown();
    }
    // Position is set before the data is assigned, so a terrain already stands in its place when
    // it gets its heights. A null data pointer is allowed; the serialization test uses it for
    // terrains without an asset.
    Terrain& MakeTerrain(TerrainData* data, const Vector3f& position = Vector3f(0, 0, 0), const char* name = "terrain")
    {
        Orvane::GameObject& go = CreateGameObject(name, "Transform", "Terrain", nullptr);
        go.GetComponentTransform().SetPosition(position);
        Terrain& terrain = *go.QueryComponent<Terrain>();
        terrain.SetTerrainData(data);
        return terrain;
    }
    // 33 x 33 height samples over 64 x 64 units, 10 units high. The flat level 0.25 is a fraction
    // of that height, so the ground lies 0.25 * 10 = 2.5 units above the terrain's position.
    TerrainData& Data(const char* name = "Terrain")
    {
        return TerrainTesting::BuildTerrainData(33, Vector3f(64, 10, 64), TerrainTesting::Flat(0.25f), name);
    }
    // Advances only the clock. Nothing is culled in between, so renderer entries age without being
    // used.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            time->Update();
    }
    // Runs the terrain manager's step of a frame for one camera, without the rest of the culling.
    // The layer mask has to be copied by hand because the parameters start out without the
    // camera's settings.
    void Cull(Camera& camera)
    {
        SceneCullingParameters parameters;
        parameters.cullingMask = uint32_t(camera.GetCullingMask());
        manager->CullAllTerrains(camera, parameters);
        // Emptied after the cull, so that tests culling several times do not carry one frame's
        // intermediate renderers into the next.
        camera.GetIntermediateRenderers().Clear();
    }
    // The asset's tree store with one prototype, whose missing prefab is logged and captured.
    static TreeDatabase& OnePrototypeStore(TerrainData& data)
    {
        TreeDatabase& trees = data.GetTreeDatabase();
        dynamic_array<TreePrototype> prototypes(kMemTempAlloc);
        prototypes.resize_initialized(1);
        // Must be alive before SetTreePrototypes, which logs the missing prefab; it stops
        // capturing when the function returns, so callers expecting more messages need a
        // CapturedLog of their own.
        CapturedLog log;
        trees.SetTreePrototypes(prototypes);
        return trees;
    }
    // The same, its prototype prepared as a legacy mesh tree 2 wide and 4 high on its origin.
    static TreeDatabase& MeshTreeStore(TerrainData& data)
    {
        // The prototype has no prefab to derive anything from, so its mesh, bounds and sizes are
        // written straight into the store. They have to agree with each other, since nothing here
        // recomputes them.
        TreeDatabase& trees = OnePrototypeStore(data);
        Mesh& mesh = *static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        const Vector3f corners[] = {Vector3f(-1, 0, -1), Vector3f(1, 4, 1), Vector3f(1, 0, -1)};
        mesh.SetVertices(corners, 3);
        mesh.RecalculateBounds();
        TreeDatabase::Prototype& p = *trees.GetPrototypes()[0];
        p.kind = TreeDatabase::Prototype::kMeshTree;
        p.mesh = &mesh;
        // Centre and half size: x and z run from -1 to 1 and y from 0 to 4, the same box the three
        // mesh corners span. The aspect ratio below is width over height, 2 / 4 = 0.5.
        p.bounds = AABB(Vector3f(0, 2, 0), Vector3f(1, 2, 1));
        p.treeHeight = p.treeVisibleHeight = 4.0f;
        p.treeWidth = 2.0f;
        p.treeAspectRatio = 0.5f;
        return trees;
    }

    TimeManager* time = nullptr;
    TerrainManager* manager = nullptr;
};

// The limit is an age of 100 frames, inclusive: 1100 - 1000 = 100 keeps the entry, 101 drops it.
// Collection is called directly, because a cull would use the entry and make it young again.
TEST_F(TerrainManagerTest, AnEntryLastUsedAtFrame1000SurvivesTo1100AndGoesAt1101)
{
    Terrain& terrain = MakeTerrain(&Data());
    Camera& camera = MakeCamera();
    Frames(1000);
    ASSERT_NE(terrain.GetRenderer(camera, true), nullptr);
    Frames(100);
    terrain.GarbageCollectRenderers();
    EXPECT_EQ(terrain.GetRenderers().size(), 1u);
    Frames(1);
    terrain.GarbageCollectRenderers();
    EXPECT_EQ(terrain.GetRenderers().size(), 0u);
}

TEST_F(TerrainManagerTest, SettingsAreClampedAsTheComponentSays)
{
    Terrain& terrain = MakeTerrain(&Data());
    terrain.SetDetailObjectDensity(1.5f);
    EXPECT_EQ(terrain.GetDetailObjectDensity(), 1.0f);
    terrain.SetDetailObjectDensity(-2.0f);
    EXPECT_EQ(terrain.GetDetailObjectDensity(), 0.0f);

    // Errors are counted as a difference from this point, so earlier messages on the thread do not
    // matter.
    const unsigned before = ErrorEntriesLoggedOnThisThread();
    // 70000 does not fit in 16 bits. It logs one error and stores 0xFFFF, not the truncated value
    // 70000 - 65536 = 4464.
    terrain.SetLightmapIndex(70000, 0);
    EXPECT_EQ(ErrorEntriesLoggedOnThisThread() - before, 1u);
    EXPECT_EQ(terrain.GetLightmapIndices() & 0xFFFF, 0xFFFFu);
    // The two indices share one 32-bit value, index 0 in the low half and index 1 in the high
    // half. Both 65535 and -1 are accepted silently and end up as 0xFFFF, which is why the error
    // count stays at 1.
    terrain.SetLightmapIndex(65535, 0);
    terrain.SetLightmapIndex(7, 1);
    terrain.SetLightmapIndex(-1, 1);
    EXPECT_EQ(ErrorEntriesLoggedOnThisThread() - before, 1u);
    EXPECT_EQ(terrain.GetLightmapIndices(), 0xFFFFFFFFu);
    // 12 is 0x000C. Writing the low half must leave the high half at 0xFFFF.
    terrain.SetLightmapIndex(12, 0);
    EXPECT_EQ(terrain.GetLightmapIndices(), 0xFFFF000Cu);

    // 0xFFFE and 0xFFFF are special values that an offset must not move, as adding 3 would
    // otherwise turn them into something else. Ordinary indices just shift: 5 + 3 = 8.
    EXPECT_EQ(TerrainManager::OffsetLightmapIndex(0xFFFE, 3), 0xFFFE);
    EXPECT_EQ(TerrainManager::OffsetLightmapIndex(0xFFFF, 3), 0xFFFF);
    EXPECT_EQ(TerrainManager::OffsetLightmapIndex(5, 3), 8);
}

TEST_F(TerrainManagerTest, InterpolatedHeightAtTheFarEdgeSucceedsAndJustBeyondFails)
{
    TerrainData& data = Data();
    const Vector3f position(10, 2, 20);
    float height = -1.0f;
    // The query is in world space: x = 74 and z = 84 are the terrain's far corner, 64 units from
    // its position. The edge itself counts as inside, and the result includes the terrain's own y,
    // 2 + 2.5 = 4.5.
    EXPECT_TRUE(manager->GetInterpolatedHeight(data, position, Vector3f(10 + 64, 0, 20 + 64), height));
    EXPECT_NEAR(height, 2.0f + 2.5f, 1e-3f);
    height = -1.0f;
    EXPECT_FALSE(manager->GetInterpolatedHeight(data, position, Vector3f(10 + 64.01f, 0, 30), height));
    EXPECT_EQ(height, -1.0f) << "unchanged on failure";
    // The first argument is a general object; one that is not terrain data makes the call fail
    // instead of being misread.
    EXPECT_FALSE(manager->GetInterpolatedHeight(*time, position, Vector3f(12, 0, 22), height));
}

TEST_F(TerrainManagerTest, CullingMakesRenderersOnlyForVisibleLayersAndRebuildsAMovedTerrain)
{
    Terrain& terrain = MakeTerrain(&Data());
    Camera& camera = MakeCamera();
    // The camera sees all layers but 9, so the terrain is hidden on layer 9 and visible again on
    // layer 0.
    camera.SetCullingMask(~(1 << 9));
    terrain.GetGameObject().SetLayer(9);
    Cull(camera);
    // A hidden terrain must not even get an entry, not merely one that draws nothing.
    EXPECT_EQ(terrain.GetRenderers().size(), 0u);
    terrain.GetGameObject().SetLayer(0);
    Cull(camera);
    ASSERT_EQ(terrain.GetRenderers().size(), 1u);
    const TerrainRenderer* first = terrain.GetRenderers()[0]->terrain.get();
    Cull(camera);
    EXPECT_EQ(terrain.GetRenderers()[0]->terrain.get(), first) << "kept across frames";
    terrain.GetGameObject().GetComponentTransform().SetPosition(Vector3f(5, 0, 0));
    Cull(camera);
    ASSERT_EQ(terrain.GetRenderers().size(), 1u);
    // Compared by position instead of by pointer, because a rebuilt renderer could be allocated at
    // the address held in first.
    EXPECT_EQ(terrain.GetRenderers()[0]->terrain->GetPosition(), Vector3f(5, 0, 0));
}

TEST_F(TerrainManagerTest, NeighboursAreLinkedBothWaysAndFlagsApplyBeforeCulling)
{
    TerrainData& a = Data("A");
    TerrainData& b = Data("B");
    Terrain& left = MakeTerrain(&a, Vector3f(0, 0, 0), "left");
    Terrain& right = MakeTerrain(&b, Vector3f(64, 0, 0), "right");
    // The first argument is the left neighbour and the third the right one. Each terrain is told
    // separately; setting one side is not relied on to set the other.
    left.SetNeighbors(nullptr, nullptr, &right, nullptr);
    right.SetNeighbors(&left, nullptr, nullptr, nullptr);
    Camera& camera = MakeCamera();
    // One cull makes both renderers and links them, so the checks below hold whichever terrain the
    // manager visits first.
    Cull(camera);
    ASSERT_EQ(left.GetRenderers().size(), 1u);
    ASSERT_EQ(right.GetRenderers().size(), 1u);
    EXPECT_EQ(left.GetRenderers()[0]->terrain->m_RightNeighbor, right.GetRenderers()[0]->terrain.get());
    EXPECT_EQ(right.GetRenderers()[0]->terrain->m_LeftNeighbor, left.GetRenderers()[0]->terrain.get());

    // Flag 8 drops every renderer at once; others wait for the next cull.
    left.OnTerrainChanged(TerrainData::kChangedHeightmap);
    EXPECT_EQ(left.GetDirtyFlags(), 1);
    Cull(camera);
    EXPECT_EQ(left.GetDirtyFlags(), 0);
    // No cull follows before the check: the entries have to be gone when this call returns.
    left.OnTerrainChanged(TerrainData::kChangedFlushEverything | TerrainData::kChangedRemoveDirtyDetails);
    EXPECT_EQ(left.GetRenderers().size(), 0u);
}

TEST_F(TerrainManagerTest, WithoutTheModuleTheManagerIsGone)
{
    Terrain& terrain = MakeTerrain(&Data());
    // An enabled terrain is the active one without further calls, and disabling the only one
    // leaves none.
    EXPECT_EQ(manager->GetActiveTerrain(), &terrain);
    terrain.SetEnabled(false);
    EXPECT_EQ(manager->GetActiveTerrain(), nullptr);
    terrain.SetEnabled(true);
    CleanupModule_Terrain();
    EXPECT_EQ(GetITerrainManager(), nullptr);
    // Removing the component later finds no manager and does not fail.
    terrain.SetEnabled(false);
    // Brings the module back so that TearDown has one to clean up. The fixture's manager pointer
    // still refers to the old module and is not used again.
    InitializeModule_Terrain();
}
} // namespace
} // namespace TerrainManagerTests

namespace TerrainManagerTests
{
namespace
{
// A terrain's stored form read back as version 2, which had no material type: the type follows
// from the template alone (custom with one, legacy diffuse without), whatever the bytes hold.
// Read as the current version the stored type stands.
TEST_F(TerrainManagerTest, AVersion2FileTakesItsMaterialTypeFromTheTemplate)
{
    auto* material = static_cast<Orvane::Material*>(
        Object::Produce(Orvane::Material::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(material, nullptr);
    for (Orvane::Material* withTemplate : {static_cast<Orvane::Material*>(nullptr), material})
    {
        SCOPED_TRACE(withTemplate != nullptr ? "with a template" : "without a template");
        Terrain& source = MakeTerrain(nullptr, Vector3f(0, 0, 0), "source");
        // The stored type differs from both results expected of the version 2 read, so that check
        // cannot pass by simply keeping the stored value.
        source.SetMaterialType(Terrain::kMaterialBuiltInStandard);
        source.SetMaterialTemplate(PPtr<Orvane::Material>(withTemplate));
        // An ordinary field with an unusual value, to show that the rest of the data is still read
        // when the material type is replaced.
        source.m_SplatMapDistance = 77.0f;
        const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(source);
        TypeTree tree;
        ObjectTransferTesting::GenerateObjectTree(source, tree);
        // Only the version in the type tree's root changes; the bytes stay the same for both
        // reads. The type tree is what tells the safe read which version it is dealing with.
        tree.GetNode(0).m_Version = 2;
        Terrain& target = MakeTerrain(nullptr, Vector3f(0, 0, 0), "target");
        ObjectTransferTesting::SafeReadObject(target, tree, bytes);
        EXPECT_EQ(target.GetMaterialType(),
                  withTemplate != nullptr ? Terrain::kMaterialCustom : Terrain::kMaterialBuiltInLegacyDiffuse);
        EXPECT_EQ(target.GetMaterialTemplate(), PPtr<Orvane::Material>(withTemplate));
        EXPECT_EQ(target.m_SplatMapDistance, 77.0f);
        Terrain& current = MakeTerrain(nullptr, Vector3f(0, 0, 0), "current");
        // Reads the same bytes without a type tree, hence as the current version, where the stored
        // type must survive with or without a template.
        ObjectTransferTesting::ReadObject<false>(current, bytes);
        EXPECT_EQ(current.GetMaterialType(), Terrain::kMaterialBuiltInStandard);
        EXPECT_EQ(current.GetMaterialTemplate(), PPtr<Orvane::Material>(withTemplate));
    }
}
// Writes the terrain-component seeds of the terrain asset fuzz target (run by hand with
// --gtest_also_run_disabled_tests and ORVANE_FUZZ_CORPUS set to the fuzz/corpus folder): each
// streamed, checked, checked as version 1 and checked as version 2.
TEST_F(TerrainManagerTest, DISABLED_WriteComponentFuzzSeeds)
{
    // The folder comes from the environment, and without it the test stops before writing
    // anything.
    const char* corpus = std::getenv("ORVANE_FUZZ_CORPUS");
    ASSERT_NE(corpus, nullptr);
    auto* material = static_cast<Orvane::Material*>(
        Object::Produce(Orvane::Material::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // damage is a plain function pointer, so the lambdas below cannot capture; the material and
    // the NaN are passed to each of them, used or not.
    struct Seed
    {
        const char* name;
        void (*damage)(Terrain&, Orvane::Material*, float);
    };
    // Each seed changes one aspect of an otherwise default terrain, some to values outside the
    // normal range. The names become part of the file names and must stay distinct, or one seed
    // would overwrite another.
    const Seed seeds[] = {
        {"plain", [](Terrain&, Orvane::Material*, float) {}},
        {"material-type-7", [](Terrain& t, Orvane::Material*, float) { t.SetMaterialType(7); }},
        {"template", [](Terrain& t, Orvane::Material* m, float) { t.SetMaterialTemplate(PPtr<Orvane::Material>(m)); }},
        {"lightmap-65535", [](Terrain& t, Orvane::Material*, float) { t.SetLightmapIndex(0xFFFF, 0); }},
        {"distances-nan",
         [](Terrain& t, Orvane::Material*, float n)
         {
             t.m_SplatMapDistance = n;
             t.m_DetailObjectDistance = n;
             t.m_TreeDistance = n;
             t.m_HeightmapPixelError = n;
         }},
        {"distances-negative",
         [](Terrain& t, Orvane::Material*, float)
         {
             t.m_SplatMapDistance = -5.0f;
             t.m_HeightmapMaximumLOD = -3;
         }},
    };
    for (const Seed& seed : seeds)
    {
        Terrain& terrain = MakeTerrain(&Data(), Vector3f(0, 0, 0), seed.name);
        seed.damage(terrain, material, nan);
        const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(terrain);
        // The selector is written as the first byte of the file, ahead of the object's bytes. 16
        // is set in all four, 2 is added for the checked reads, and 4 or 32 for version 1 or 2,
        // giving 16, 18, 22 and 50. The six seeds thus make 24 files.
        const std::pair<const char*, uint8_t> reads[] = {
            {"", 16}, {"-checked", 16 | 2}, {"-checked-v1", 16 | 4 | 2}, {"-checked-v2", 16 | 32 | 2}};
        for (const auto& [suffix, selector] : reads)
        {
            // fopen does not create folders, so terrain_data must already exist inside the corpus
            // folder.
            const std::string path = std::string(corpus) + "/terrain_data/component-" + seed.name + suffix;
            FILE* file = std::fopen(path.c_str(), "wb");
            ASSERT_NE(file, nullptr) << path;
            std::fwrite(&selector, 1, 1, file);
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
    }
}
// Details are drawn for render flag 4 with trees and foliage on and a distance above 0.001; a
// density change, flag 1 and flag 8 each drop the cached patches.
TEST_F(TerrainManagerTest, DetailsDrawUnderTheirFlagsAndDistanceAndReloadOnChanges)
{
    TerrainData& data = Data();
    // 32 cells per side in patches of 8 give 4 x 4 = 16 patches, the count the cache checks below
    // expect.
    data.GetDetailDatabase().SetDetailResolution(32, 8);
    Terrain& terrain = MakeTerrain(&data);
    Camera& camera = MakeCamera();
    struct Case
    {
        int flags;
        bool foliage;
        float distance;
        bool drawn;
    };
    // The distances 0.002 and 0.0005 lie on either side of the 0.001 limit. Heightmap-only flags
    // draw no details even with foliage on, while the details flag alone is enough.
    const Case cases[] = {
        {Terrain::kRenderAll, true, 80.0f, true},     {Terrain::kRenderAll, true, 0.002f, true},
        {Terrain::kRenderAll, true, 0.0005f, false},  {Terrain::kRenderAll, true, 0.0f, false},
        {Terrain::kRenderAll, false, 80.0f, false},   {Terrain::kRenderHeightmap, true, 80.0f, false},
        {Terrain::kRenderDetails, true, 80.0f, true},
    };
    for (const Case& c : cases)
    {
        terrain.SetEditorRenderFlags(c.flags);
        terrain.m_DrawTreesAndFoliage = c.foliage;
        terrain.m_DetailObjectDistance = c.distance;
        // Asks for the entry to be created, since none exists before the first case. The render
        // counter adds up over the cases, so only its growth during this cull is compared.
        const int before = terrain.GetRenderer(camera, true)->details->GetRenderCount();
        Cull(camera);
        EXPECT_EQ(terrain.GetRenderer(camera, false)->details->GetRenderCount() - before, c.drawn ? 1 : 0)
            << c.flags << " " << c.foliage << " " << c.distance;
    }

    // Counts everywhere, culled with collection off so every patch stays cached.
    dynamic_array<DetailPrototype> prototypes(kMemTempAlloc);
    DetailPrototype quad;
    prototypes.push_back(quad);
    data.GetDetailDatabase().SetDetailPrototypes(prototypes);
    // The prototype's geometry is filled in directly in the database after SetDetailPrototypes:
    // four vertices and one triangle, with no source mesh or texture needed.
    for (int i = 0; i < 4; ++i)
        data.GetDetailDatabase().GetDetailPrototypes()[0].vertices.push_back(Vector3f(0, 0, 0));
    for (uint16_t i : {0, 1, 2})
        data.GetDetailDatabase().GetDetailPrototypes()[0].triangles.push_back(i);
    // One detail in each of the 32 x 32 cells, so no patch is empty and all 16 can be cached.
    std::vector<int> ones(32 * 32, 1);
    ASSERT_TRUE(data.GetDetailDatabase().SetLayer(0, 0, 32, 32, 0, ones.data(), ones.size()));
    terrain.SetCollectDetailPatches(false);
    terrain.m_DetailObjectDistance = 80.0f;
    // Looks the entry up afresh on each call, so it never holds on to a renderer from before a
    // change. It does not create one, so an entry must already exist.
    auto cached = [&] { return terrain.GetRenderer(camera, false)->details->GetPatches(kDetailMeshGrass).size(); };
    Cull(camera);
    ASSERT_EQ(cached(), 16u);
    terrain.SetDetailObjectDensity(terrain.GetDetailObjectDensity());
    EXPECT_EQ(cached(), 16u) << "the same density reloads nothing";
    // Unlike the height change below, a new density empties the cache at once, without a cull.
    terrain.SetDetailObjectDensity(0.5f);
    EXPECT_EQ(cached(), 0u);
    // Fills the cache again, otherwise the next check could not tell a pending change from one
    // already applied.
    Cull(camera);
    terrain.OnTerrainChanged(TerrainData::kChangedHeightmap);
    EXPECT_EQ(cached(), 16u) << "flag 1 waits for the next culling";
    // Applies the pending flags directly, the same work the next cull would trigger.
    terrain.FlushDirty();
    EXPECT_EQ(cached(), 0u);
}
} // namespace
} // namespace TerrainManagerTests

namespace TerrainManagerTests
{
namespace
{
TEST_F(TerrainManagerTest, TheGIProxyMeshIsTheTerrainsOwnUnitQuadMadeOnce)
{
    Terrain& terrain = MakeTerrain(&Data());
    // The manager hands out the terrain's own mesh: repeated calls return the same pointer, and a
    // null terrain gives null.
    Mesh* proxy = manager->GetEnlightenProxyMesh(&terrain);
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy, terrain.GetEnlightenProxyMesh()) << "the terrain's own, made on first use";
    EXPECT_EQ(manager->GetEnlightenProxyMesh(&terrain), proxy);
    EXPECT_EQ(proxy->GetVertexCount(), 4u);
    EXPECT_EQ(manager->GetEnlightenProxyMesh(nullptr), nullptr);
}

// A delayed height change leaves the trees where they stood until the terrain applies it; then
// they stand on the new ground, as after a height change that is not delayed.
TEST_F(TerrainManagerTest, ApplyingADelayedHeightChangeRegroundsTheTrees)
{
    TerrainData& data = Data();
    TreeDatabase& trees = OnePrototypeStore(data);
    TreeInstance tree;
    // The y given here is ignored: AddTree puts the tree on the ground, and tree heights are
    // fractions of the terrain's height, so 0.25 and not 2.5.
    tree.position = Vector3f(0.5f, 0.0f, 0.5f);
    ASSERT_TRUE(trees.AddTree(tree));
    const float grounded = trees.GetInstances()[0].position.y;
    ASSERT_NEAR(grounded, 0.25f, 1e-4f);
    Terrain& terrain = MakeTerrain(&data);

    const std::vector<float> raised(33 * 33, 0.75f);
    // The last argument makes the change delayed: the heights are stored, but the trees are not
    // moved yet.
    ASSERT_TRUE(data.GetHeightmap().SetHeights(0, 0, 33, 33, raised.data(), raised.size(), true));
    EXPECT_EQ(trees.GetInstances()[0].position.y, grounded);
    terrain.ApplyDelayedHeightmapModification();
    EXPECT_NEAR(trees.GetInstances()[0].position.y, 0.75f, 1e-4f);
    // Nothing left to apply: the trees stay where they are now.
    trees.GetInstances()[0].position.y = 0.5f;
    // The hand-set 0.5 acts as a marker. If the second call grounded the trees again, it would
    // return to 0.75.
    terrain.ApplyDelayedHeightmapModification();
    EXPECT_FLOAT_EQ(trees.GetInstances()[0].position.y, 0.5f);
}

// Tree positions are fractions of the terrain's size: a resized terrain takes its trees along,
// as it does its height patches.
TEST_F(TerrainManagerTest, ResizingTheTerrainMovesItsTreesWithIt)
{
    TerrainData& data = Data();
    TreeDatabase& trees = MeshTreeStore(data);
    TreeInstance tree;
    tree.position = Vector3f(0.5f, 0.0f, 0.5f);
    // Added straight to the instance list, without AddTree, before the first cull builds the tree
    // renderer from it.
    trees.GetInstances().push_back(tree);
    Terrain& terrain = MakeTerrain(&data);
    terrain.m_DrawTreesAndFoliage = true;
    Camera& camera = MakeCamera();
    CapturedLog log;
    Cull(camera);
    Terrain::Renderer* entry = terrain.GetRenderer(camera, false);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->trees->GetLegacyBounds().size(), 1u);
    // World position is fraction times size: 0.5 * 64 = 32, and 0.5 * 128 = 64 after the resize.
    EXPECT_NEAR(entry->trees->GetLegacyBounds()[0].GetCenter().x, 32.0f, 1e-3f);
    data.GetHeightmap().SetSize(Vector3f(128, 10, 128));
    Cull(camera);
    // Fetched again because the resize may have replaced the entry, leaving the old pointer
    // dangling.
    entry = terrain.GetRenderer(camera, false);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->trees->GetLegacyBounds().size(), 1u);
    EXPECT_NEAR(entry->trees->GetLegacyBounds()[0].GetCenter().x, 64.0f, 1e-3f);
    EXPECT_NEAR(entry->trees->GetLegacyBounds()[0].GetCenter().z, 64.0f, 1e-3f);
}

// The tree step and the component forward to the camera's tree renderer: a tree's update
// re-boxes its renderer, the frame's probe set re-anchors the renderers, and the renderer's LOD
// manager takes its slot.
TEST_F(TerrainManagerTest, TheTreeStepAndTheComponentReachTheCamerasTreeRenderer)
{
    // Has to come before the first cull, so that the tree renderer's own LOD manager gets an index
    // above 0.
    InitializeLODGroupManager(); // the global manager takes slot 0, as at start-up
    TerrainData& data = Data();
    TreeDatabase& trees = MeshTreeStore(data);
    for (float x : {0.25f, 0.5f, 0.75f})
    {
        TreeInstance tree;
        tree.position = Vector3f(x, 0.0f, 0.5f);
        trees.GetInstances().push_back(tree);
    }
    Terrain& terrain = MakeTerrain(&data);
    terrain.m_DrawTreesAndFoliage = true;
    Camera& camera = MakeCamera();
    CapturedLog log; // no billboard shader in this fixture
    Cull(camera);
    Terrain::Renderer* entry = terrain.GetRenderer(camera, false);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->trees, nullptr);
    TreeRenderer& renderer = *entry->trees;
    ASSERT_EQ(renderer.GetLegacySceneNodes().size(), 3u);

    trees.GetInstances()[1].heightScale = 0.0f;
    // A height scale of 0 leaves nothing to draw, so the tree's node is disabled. Only index 1 is
    // reported as changed, and its neighbour must stay enabled.
    terrain.OnTreeUpdated(1);
    EXPECT_TRUE(renderer.GetLegacySceneNodes()[1].disable);
    EXPECT_FALSE(renderer.GetLegacySceneNodes()[0].disable);

    // Given a probe set by hand, the next frame's tree step hands over the scene's: none.
    renderer.UpdateProbeIndex(10, 5);
    ASSERT_EQ(renderer.GetProbeSetOffset(), 10);
    Cull(camera);
    EXPECT_EQ(renderer.GetProbeSetOffset(), -1);
    EXPECT_EQ(renderer.GetProbeSetCount(), 0);

    LODGroupManager* slots[64] = {};
    ASSERT_NE(renderer.GetTreeLODGroupManager(), nullptr);
    const int index = renderer.GetTreeLODGroupManager()->GetManagerIndex();
    // Guards the array access below as well as checking that the index is not the global manager's
    // slot 0.
    ASSERT_GT(index, 0);
    ASSERT_LT(index, 64);
    manager->CollectLODGroupManagers(camera, slots, 64);
    EXPECT_EQ(slots[index], renderer.GetTreeLODGroupManager());
    // Cleared so that a pointer left by the first call is not taken for one written by the second.
    // With a size of index, the last valid slot is index - 1.
    slots[index] = nullptr;
    manager->CollectLODGroupManagers(camera, slots, index); // too few slots: left alone
    EXPECT_EQ(slots[index], nullptr);
    // Terrains are released here, ahead of TearDown, because their tree renderers hold LOD
    // managers that must be gone before the LOD system is cleaned up.
    TerrainTesting::ReleaseTerrainsAndAssets();
    CleanupLODGroupManager();
}
} // namespace
} // namespace TerrainManagerTests
