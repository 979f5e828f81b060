/*
 * Checks the terrain collider against a running physics kit: how the height field is built and
 * patched, how rays meet the ground, and how tree shapes are made, moved, rebuilt and released.
 * The fixture starts physics, terrain and terrain physics for each test and destroys what the test
 * made before they stop. Most tests build an asset, put trees straight into its store and then
 * call Terrain, whose SetTerrainData creates the shapes, so the trees have to be in place first.
 * Kit calls are checked through the call log, and warnings through a captured log.
 */
#include "Runtime/TerrainPhysics/TerrainCollider.h"

#include "Platform/Physics3D/KitHooks.h"
#include "Platform/Physics3D/PxPhysics.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Dynamics/PhysicsQuery.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Dynamics/Tests/PhysicsTestFixture.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/Testing/TerrainDataBuilder.h"
#include "Runtime/TerrainPhysics/TerrainPhysicsModule.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace TerrainColliderTests
{
void RegisterTerrainColliderClasses()
{
    RegisterClass_TerrainCollider();
}

// Objects are remembered by instance id, not by pointer, so a test may destroy one itself and
// TearDown then skips it.
class TerrainColliderTest : public PhysicsTesting::PhysicsTest
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp, so that the extra class is known while that runs, and cleared
        // only after the base TearDown.
        PhysicsTesting::s_ExtraPhysicsTestClasses = &RegisterTerrainColliderClasses;
        PhysicsTest::SetUp();
        // Physics comes first because height fields are made through it. TearDown stops the three
        // in the opposite order.
        InitializePhysicsModule();
        InitializeModule_Terrain();
        SetupTerrainPhysicsModule();
    }
    void TearDown() override
    {
        // Shapes and fields go back to the kit while it is still there.
        for (int id : m_GameObjects)
            if (Object* go = Object::IDToPointer(id))
                DestroyObjectHighLevel(go);
        // Assets go after the game objects, so the colliders have let go of a heightmap before it
        // is destroyed.
        for (int id : m_Assets)
            if (Object* data = Object::IDToPointer(id))
                DestroySingleObject(data);
        CleanupTerrainPhysicsModule();
        CleanupModule_Terrain();
        CleanupPhysicsModule();
        PhysicsTest::TearDown();
        PhysicsTesting::s_ExtraPhysicsTestClasses = nullptr;
    }
    TerrainData& Data(int resolution, const Vector3f& size, const TerrainTesting::HeightFunction& heights)
    {
        // Heights are fractions of size.y: a flat 0.25 on a terrain 20 high puts the ground at 5.
        TerrainData& data = TerrainTesting::BuildTerrainData(resolution, size, heights);
        m_Assets.push_back(data.GetInstanceID());
        return data;
    }
    Orvane::GameObject& Object_(const char* name, const char* component)
    {
        Orvane::GameObject& go = CreateGameObject(name, "Transform", component, nullptr);
        m_GameObjects.push_back(go.GetInstanceID());
        return go;
    }
    TerrainCollider& Terrain(TerrainData& data, const Vector3f& position = Vector3f(0, 0, 0))
    {
        Orvane::GameObject& go = Object_("terrain", "TerrainCollider");
        // Placed before the asset is set, so that the shapes are made at the final position.
        go.GetComponentTransform().SetPosition(position);
        auto& collider = *static_cast<TerrainCollider*>(go.QueryComponentExactTypeImplementation(154));
        collider.SetTerrainData(&data);
        return collider;
    }
    // A tree prefab far below everything: a 1 x 4 x 1 trunk box standing on its root, on layer 9,
    // and a child with a mesh collider, which terrains do not take.
    Orvane::GameObject& TreePrefab()
    {
        Orvane::GameObject& prefab = Object_("tree", "BoxCollider");
        // Keeps the prefab's own box out of the way of rays and falling bodies. It also shows that
        // the prefab's place does not leak into the trees, since they are placed from the offset
        // to its root.
        prefab.GetComponentTransform().SetPosition(Vector3f(0, -500, 0));
        prefab.SetLayer(9);
        auto& box = *static_cast<BoxCollider*>(prefab.QueryComponentExactTypeImplementation(65));
        box.SetSize(Vector3f(1, 4, 1));
        // With a height of 4 and its centre at 2, the box runs from 0 to 4, so a tree's top is its
        // ground height plus 4 times its height scale.
        box.SetCenter(Vector3f(0, 2, 0));
        Orvane::GameObject& leaves = Object_("leaves", "MeshCollider");
        leaves.GetComponentTransform().SetParent(&prefab.GetComponentTransform());
        return prefab;
    }
    static void AddTree(TerrainData& data, const Vector3f& position, float width = 1.0f, float height = 1.0f)
    {
        TreeInstance tree;
        tree.position = position;
        tree.widthScale = width;
        tree.heightScale = height;
        tree.index = 0;
        // Goes around TreeDatabase::AddTree, so no collider hears of it: call this before Terrain,
        // or call Create afterwards. The y given is kept as it is and not put on the ground.
        data.GetTreeDatabase().GetInstances().push_back(tree);
    }
    static std::vector<physx::PxShape*> Shapes(const physx::PxRigidActor& actor)
    {
        std::vector<physx::PxShape*> shapes(actor.getNbShapes());
        actor.getShapes(shapes.data(), physx::PxU32(shapes.size()));
        return shapes;
    }
    static int LiveActors(const TerrainCollider& collider)
    {
        int n = 0;
        // Cells without trees hold null, so the size of the array is the number of cells, not of
        // actors.
        for (physx::PxRigidActor* actor : collider.GetTreeActors())
            n += actor != nullptr;
        return n;
    }

    std::vector<int> m_GameObjects, m_Assets;
};

// ---- The height field ----

TEST_F(TerrainColliderTest, HeightFieldIsBuiltFromTheSamplesAndPatchedOrReplacedOnChanges)
{
    // An uneven surface, so that sample (7, 19) differs from (19, 7) and swapped rows and columns
    // would show.
    TerrainData& data = Data(33, Vector3f(64, 20, 64), TerrainTesting::Sinusoid(0.3f, 1, 2, 32));
    Heightmap& map = data.GetHeightmap();

    physx::PxHeightFieldDesc desc;
    ASSERT_TRUE(map.BuildDesc(desc));
    EXPECT_EQ(desc.nbRows, 33u);
    EXPECT_EQ(desc.nbColumns, 33u);
    EXPECT_EQ(desc.thickness, -1.0f);
    EXPECT_EQ(desc.convexEdgeThreshold, 4.0f);
    const auto* samples = static_cast<const physx::PxHeightFieldSample*>(desc.samplesData);
    for (int x : {0, 7, 32})
        for (int y : {0, 19, 32})
        {
            const physx::PxHeightFieldSample& s = samples[size_t(x) * 33 + size_t(y)];
            EXPECT_EQ(s.height, map.GetHeightSamples()[size_t(x) * 33 + size_t(y)]);
            EXPECT_EQ(s.materialIndex0, 0x80);
            EXPECT_EQ(s.materialIndex1, 0);
        }
    // The samples made by BuildDesc belong to the caller, who has to free them here.
    Heightmap::FreeDescSamples(desc);

    callLog->Clear();
    physx::PxHeightField* field = map.GetPxHeightField();
    ASSERT_NE(field, nullptr);
    // The second call must return the field made by the first, hence exactly one creation in the
    // log.
    EXPECT_EQ(map.GetPxHeightField(), field);
    ASSERT_EQ(callLog->Count("PxPhysics::createHeightField"), 1);
    EXPECT_EQ(callLog->Lines()[size_t(callLog->Find("PxPhysics::createHeightField"))],
              "PxPhysics::createHeightField rows 33 columns 33 thickness -1");
    // Row x, column y is grid sample (x, y).
    EXPECT_EQ(field->getHeight(7, 19), float(map.GetHeightSamples()[7 * 33 + 19]));
    EXPECT_NE(field->getHeight(7, 19), field->getHeight(19, 7));

    // SetHeights patches the field in place: sample (xBase + i, yBase + j).
    callLog->Clear();
    // Values run along x first: with 4 per row, offset (2, 1) is entry 1 * 4 + 2 = 6, which is
    // 0.7. It is stored as floor(0.7 * 32766 + 0.5) = 22936.
    const float block[4 * 2] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
    ASSERT_TRUE(map.SetHeights(3, 5, 4, 2, block, 8, false));
    EXPECT_EQ(callLog->Count("PxPhysics::createHeightField"), 0);
    EXPECT_EQ(callLog->Count("PxHeightField::modifySamples start row 3 column 5 rows 4 columns 2"), 1);
    EXPECT_EQ(field->getHeight(3 + 2, 5 + 1), float(std::floor(0.7f * 32766 + 0.5f)));
    EXPECT_EQ(field->getHeight(3, 5), float(std::floor(0.1f * 32766 + 0.5f)));

    struct Change
    {
        const char* name;
        void (*apply)(Heightmap&);
        const char* line;
    };
    // Applied in order to the same heightmap, so each step builds on the last: the size and
    // resolution lines still show the thickness of -2.5 set first. A null line means that no new
    // field may be made, as when the same thickness is set again.
    const Change changes[] = {
        {"thickness", [](Heightmap& m) { m.SetThickness(2.5f); }, "rows 33 columns 33 thickness -2.5"},
        {"same thickness", [](Heightmap& m) { m.SetThickness(2.5f); }, nullptr},
        {"size", [](Heightmap& m) { m.SetSize(Vector3f(128, 30, 64)); }, "rows 33 columns 33 thickness -2.5"},
        {"resolution", [](Heightmap& m) { m.SetResolution(65); }, "rows 65 columns 65 thickness -2.5"},
    };
    for (const Change& c : changes)
    {
        SCOPED_TRACE(c.name);
        callLog->Clear();
        c.apply(map);
        if (c.line == nullptr)
        {
            EXPECT_EQ(callLog->Count("PxPhysics::createHeightField"), 0);
            continue;
        }
        EXPECT_EQ(callLog->Count(std::string("PxPhysics::createHeightField ") + c.line), 1);
    }
    // The field in use must be the new one with 65 rows, not the one from before the last change.
    EXPECT_EQ(map.GetPxHeightField()->getNbRows(), 65u);
}

TEST_F(TerrainColliderTest, NoPhysicsModuleMeansNoHeightFieldAndNoShape)
{
    TerrainData& data = Data(33, Vector3f(64, 20, 64), TerrainTesting::Flat(0.5f));
    CleanupPhysicsModule();
    callLog->Clear();
    EXPECT_EQ(data.GetHeightmap().GetPxHeightField(), nullptr);
    // Changing the thickness with no field and no physics must do nothing worse than store the
    // value.
    data.GetHeightmap().SetThickness(3.0f);
    TerrainCollider& collider = Terrain(data);
    EXPECT_EQ(collider.GetShape(), nullptr);
    EXPECT_FALSE(collider.IsLinkedToHeightmap());
    EXPECT_EQ(callLog->Count("PxPhysics::createHeightField"), 0);
    // Started again because TearDown will stop it.
    InitializePhysicsModule();
}

// A terrain that outlives the physics module could not free its field afterwards (nothing is
// left to release it through): the module takes every field back as it goes.
TEST_F(TerrainColliderTest, ThePhysicsModuleTakesEveryHeightFieldBackAsItShutsDown)
{
    TerrainData& data = Data(33, Vector3f(64, 20, 64), TerrainTesting::Flat(0.5f));
    // A second asset shows that every field is taken back, not just one.
    TerrainData& other = Data(17, Vector3f(32, 10, 32), TerrainTesting::Flat(0.25f));
    physx::PxHeightField* fields[] = {data.GetHeightmap().GetPxHeightField(), other.GetHeightmap().GetPxHeightField()};
    for (physx::PxHeightField* field : fields)
    {
        ASSERT_NE(field, nullptr);
        // The test's own reference keeps the field readable after the heightmap lets go.
        field->acquireReference();
    }
    CleanupPhysicsModule();
    for (physx::PxHeightField* field : fields)
    {
        // The test's own reference is the one left; a count of 2 would mean that the heightmap
        // kept its own.
        EXPECT_EQ(field->getReferenceCount(), 1u) << "the heightmap still holds its field";
        field->release();
    }

    // Back with the module, the next use builds a new field from the samples.
    InitializePhysicsModule();
    callLog->Clear();
    physx::PxHeightField* rebuilt = data.GetHeightmap().GetPxHeightField();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(callLog->Count("PxPhysics::createHeightField rows 33 columns 33"), 1);
    // Only the heightmap refers to the new field.
    EXPECT_EQ(rebuilt->getReferenceCount(), 1u);
}

TEST_F(TerrainColliderTest, DownwardRaysAgreeWithTheInterpolatedHeightAlsoAfterSetHeights)
{
    // The offset differs on each axis, so a position that is left out or swapped moves the
    // expected heights.
    const Vector3f size(200, 40, 200), position(10, -3, -20);
    TerrainData& data = Data(129, size, TerrainTesting::Sinusoid(0.35f, 2, 3, 128));
    TerrainCollider& collider = Terrain(data, position);
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_TRUE(collider.IsLinkedToHeightmap());
    const Heightmap& map = data.GetHeightmap();
    // A fixed seed repeats the same points on each run. The second pass goes on from where the
    // first stopped, so it tests other points.
    std::mt19937 random(20270101);
    // Stays just inside the edges, where a ray could slip past the border.
    std::uniform_real_distribution<float> unit(0.001f, 0.999f);
    auto check = [&](const char* pass)
    {
        SCOPED_TRACE(pass);
        int misses = 0, off = 0;
        for (int i = 0; i < 10000; ++i)
        {
            const float u = unit(random), v = unit(random);
            // Starts at 100, above the highest possible ground of -3 + 40 = 37, and reaches 500,
            // so a miss means a hole in the shape.
            const Ray ray(Vector3f(position.x + u * size.x, 100.0f, position.z + v * size.z), Vector3f(0, -1, 0));
            RaycastHit hit;
            if (!collider.Raycast(ray, 500.0f, hit))
            {
                ++misses;
                continue;
            }
            const float expected = position.y + map.GetInterpolatedHeight(u, v);
            // The tolerance is a thousandth of the terrain's height, here 0.04. Failures are
            // counted, so 10000 rays give two results and not a flood of messages.
            if (std::fabs(hit.point.y - expected) > 1e-3f * size.y)
                ++off;
        }
        EXPECT_EQ(misses, 0);
        EXPECT_EQ(off, 0);
    };
    check("as built");
    // A ridge along y at x = 40..47 and a pit; the collider is made again over the patched field.
    std::vector<float> block(8 * 129);
    // Again x first: row j, then 8 values along x. Rows switch every 8 between 0.95 and 0.02,
    // which is 38 and 0.8 high on this terrain, so the patch has steep walls along its length.
    for (int j = 0; j < 129; ++j)
        for (int i = 0; i < 8; ++i)
            block[size_t(j) * 8 + size_t(i)] = (j % 16 < 8) ? 0.95f : 0.02f;
    ASSERT_TRUE(data.GetHeightmap().SetHeights(40, 0, 8, 129, block.data(), block.size(), false));
    EXPECT_TRUE(collider.IsLinkedToHeightmap());
    check("after SetHeights");
}

// ---- Tree colliders ----

TEST_F(TerrainColliderTest, TreeGridSideIsTheCeilingOfTheRootOfAFourthOfASixteenth)
{
    // Each step is tested on both sides: 64 * k * k trees still fit a side of k, and one more tree
    // needs k + 1.
    const std::pair<size_t, int> cases[] = {{0, 0}, {1, 1}, {64, 1}, {65, 2}, {256, 2}, {257, 3}, {4096, 8}, {4097, 9}};
    for (const auto& [count, side] : cases)
        EXPECT_EQ(TerrainCollider::TreeGridSize(count), side) << count;
}

TEST_F(TerrainColliderTest, TreesGetBoxesPlacedInTheirCellsWithTheTerrainsWordsAndTheirLayer)
{
    const Vector3f size(64, 20, 64), position(5, 1, 7);
    TerrainData& data = Data(33, size, TerrainTesting::Flat(0.25f));
    Orvane::GameObject& prefab = TreePrefab();
    data.GetTreeDatabase().GetTreePrototypes().push_back(TreePrototype{&prefab, 1.0f});
    // 65 trees: a 2 x 2 grid. One at (1, 0, 1) (the last cell, clamped); the rest in the first.
    AddTree(data, Vector3f(1.0f, 0.0f, 1.0f), 2.0f, 0.5f);
    for (int i = 0; i < 64; ++i)
        AddTree(data, Vector3f(0.1f, 0.25f, 0.2f));
    // Opened before the terrain is made, since the warning comes while the trees are created.
    CapturedLog log;
    TerrainCollider& collider = Terrain(data, position);
    ASSERT_NE(collider.GetShape(), nullptr);
    // One warning for 65 trees: colliders are gathered per prototype, not per tree.
    EXPECT_EQ(log.Count("TerrainCollider: MeshCollider is not supported on terrain at the moment."), 1u);
    // The 64 trees at x 0.1, z 0.2 fall in cell 0 * 2 + 0 = 0. The one at (1, 0, 1) works out as 2
    // * 2 + 2 = 6 and is clamped to 3. Cells 1 and 2 have no trees, so they get no actor.
    ASSERT_EQ(collider.GetTreeActors().size(), 4u);
    EXPECT_NE(collider.GetTreeActors()[0], nullptr);
    EXPECT_EQ(collider.GetTreeActors()[1], nullptr);
    EXPECT_EQ(collider.GetTreeActors()[2], nullptr);
    ASSERT_NE(collider.GetTreeActors()[3], nullptr);
    EXPECT_EQ(Shapes(*collider.GetTreeActors()[0]).size(), 64u);

    physx::PxRigidActor& last = *collider.GetTreeActors()[3];
    // The actor stands at the terrain's position, not at the tree's; the tree's place is in the
    // shape's local pose below.
    EXPECT_EQ(last.getGlobalPose().p, physx::PxVec3(position.x, position.y, position.z));
    const std::vector<physx::PxShape*> shapes = Shapes(last);
    ASSERT_EQ(shapes.size(), 1u);
    const physx::PxShape& tree = *shapes[0];
    ASSERT_EQ(tree.getGeometryType(), physx::PxGeometryType::eBOX);
    // Width 2 and height 0.5 scale the 1 x 4 x 1 box and its centre (0, 2, 0).
    EXPECT_EQ(tree.getGeometry().halfExtents, physx::PxVec3(1.0f, 1.0f, 1.0f));
    const physx::PxTransform local = tree.getLocalPose();
    EXPECT_NEAR(local.p.x, 64.0f, 1e-4f);
    EXPECT_NEAR(local.p.y, 0.0f + 0.5f * 2.0f, 1e-4f);
    EXPECT_NEAR(local.p.z, 64.0f, 1e-4f);
    const physx::PxShape& terrainShape = *collider.GetShape();
    // Ties a hit on this shape to the terrain collider.
    EXPECT_EQ(tree.userData, &collider);
    EXPECT_EQ(tree.getFlags(), terrainShape.getFlags());
    EXPECT_EQ(tree.getContactOffset(), terrainShape.getContactOffset());
    EXPECT_EQ(tree.getRestOffset(), terrainShape.getRestOffset());
    // Only the low byte of word0 may differ from the ground's: it carries layer 9 of the prefab,
    // and the rest must come over unchanged.
    const physx::PxFilterData own = terrainShape.getSimulationFilterData(), got = tree.getSimulationFilterData();
    EXPECT_EQ(got.word0 & 0xFFu, 9u);
    EXPECT_EQ(got.word0 & ~0xFFu, own.word0 & ~0xFFu);
    EXPECT_EQ(got.word1, own.word1);
    EXPECT_EQ(got.word2, own.word2);
    EXPECT_EQ(got.word3, own.word3);
    EXPECT_EQ(tree.getQueryFilterData().word0 & 0xFFu, 9u);
    EXPECT_EQ(tree.getQueryFilterData().word1, terrainShape.getQueryFilterData().word1);

    // Setting the same asset again keeps the shape and the trees.
    physx::PxShape* before = collider.GetShape();
    physx::PxRigidActor* actor = collider.GetTreeActors()[0];
    log.Clear();
    collider.SetTerrainData(&data);
    EXPECT_EQ(collider.GetShape(), before);
    EXPECT_EQ(collider.GetTreeActors()[0], actor);
    EXPECT_EQ(log.Entries(), 0u);
}

TEST_F(TerrainColliderTest, NoSupportedPrefabColliderOrNoTreesMakeNoActors)
{
    TerrainData& data = Data(33, Vector3f(64, 20, 64), TerrainTesting::Flat(0.25f));
    // First case: no prototypes and no trees at all.
    TerrainCollider& bare = Terrain(data);
    EXPECT_TRUE(bare.GetTreeActors().empty());
    Orvane::GameObject& prefab = TreePrefab();
    data.GetTreeDatabase().GetTreePrototypes().push_back(TreePrototype{&prefab, 1.0f});
    // Second case: there is a tree, but its box is switched off and the mesh collider on the child
    // is not supported, so nothing usable remains.
    static_cast<Collider*>(prefab.QueryComponentExactTypeImplementation(65))->SetEnabled(false);
    AddTree(data, Vector3f(0.5f, 0.0f, 0.5f));
    CapturedLog log;
    // Called by hand, because the tree was put in the store without any message.
    bare.Create(nullptr);
    EXPECT_NE(bare.GetShape(), nullptr);
    EXPECT_TRUE(bare.GetTreeActors().empty());
    // Third case: the box is usable again, but tree colliders are off. The setter only stores the
    // flag, which counts from the next Create.
    bare.SetEnableTreeColliders(false);
    static_cast<Collider*>(prefab.QueryComponentExactTypeImplementation(65))->SetEnabled(true);
    bare.Create(nullptr);
    EXPECT_TRUE(bare.GetTreeActors().empty());
}

TEST_F(TerrainColliderTest, ActorOrShapeFailureLogsAndReleasesEveryTreeActor)
{
    TerrainData& data = Data(33, Vector3f(64, 20, 64), TerrainTesting::Flat(0.25f));
    Orvane::GameObject& prefab = TreePrefab();
    data.GetTreeDatabase().GetTreePrototypes().push_back(TreePrototype{&prefab, 1.0f});
    // A 10 x 10 spread over the terrain: 100 trees give a side of 2, and the trees reach all four
    // cells, hence four live actors.
    for (int i = 0; i < 100; ++i)
        AddTree(data, Vector3f(float(i % 10) / 10.0f, 0.0f, float(i / 10) / 10.0f));
    TerrainCollider& collider = Terrain(data);
    ASSERT_EQ(LiveActors(collider), 4);
    // The two messages differ only in the case of one letter, which is what tells apart the step
    // that failed. When a shape fails, its actor already exists and has to be released although it
    // never joined the scene.
    const std::pair<unsigned, const char*> cases[] = {
        {physx::kit::kFailRigidStatic,
         "Could not create tree colliders. Maybe there are more trees than PhysX can handle?"},
        {physx::kit::kFailShape, "Could not create tree colliders. Maybe there are more Trees than PhysX can handle?"},
    };
    for (const auto& [failure, message] : cases)
    {
        SCOPED_TRACE(message);
        // CreateTrees expects the old actors to be released already.
        collider.CleanupTreeColliders();
        CapturedLog log;
        {
            // Lasts only for the inner block, so nothing else meets the forced failure.
            physx::testing::ScopedCreationFailure fail(failure);
            collider.CreateTrees();
        }
        EXPECT_EQ(log.Count(message), 1u);
        EXPECT_TRUE(collider.GetTreeActors().empty());
        // Losing the trees must not cost the ground its shape.
        EXPECT_NE(collider.GetShape(), nullptr);
    }
}

TEST_F(TerrainColliderTest, MovingTheTerrainMovesTreesAndRotatingItDoesNot)
{
    TerrainData& data = Data(33, Vector3f(64, 20, 64), TerrainTesting::Flat(0.25f));
    Orvane::GameObject& prefab = TreePrefab();
    data.GetTreeDatabase().GetTreePrototypes().push_back(TreePrototype{&prefab, 1.0f});
    AddTree(data, Vector3f(0.5f, 0.25f, 0.5f));
    TerrainCollider& collider = Terrain(data);
    ASSERT_EQ(LiveActors(collider), 1);
    Transform& transform = collider.GetGameObject().GetComponentTransform();
    transform.SetPosition(Vector3f(3, 4, 5));
    // A turn of one radian about the y axis must leave both actors at the identity rotation, while
    // the move set just before must reach both.
    transform.SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.0f));
    for (physx::PxRigidActor* actor : {collider.GetShape()->getActor(), collider.GetTreeActors()[0]})
    {
        EXPECT_EQ(actor->getGlobalPose().p, physx::PxVec3(3, 4, 5));
        EXPECT_EQ(actor->getGlobalPose().q, physx::PxQuat(0, 0, 0, 1));
    }
}

TEST_F(TerrainColliderTest, TheDestroyFlagRemovesShapeAndTreesOtherFlagsDoNot)
{
    TerrainData& data = Data(33, Vector3f(64, 20, 64), TerrainTesting::Flat(0.25f));
    Orvane::GameObject& prefab = TreePrefab();
    data.GetTreeDatabase().GetTreePrototypes().push_back(TreePrototype{&prefab, 1.0f});
    AddTree(data, Vector3f(0.5f, 0.25f, 0.5f));
    TerrainCollider& collider = Terrain(data);
    // The lone destroy flag comes last because it removes everything. The value 256 | 1 shows that
    // the flag cleans up only when it is the whole value.
    for (const int flags : {1, 256 | 1, 256})
    {
        MessageData message;
        message.SetInt(flags);
        // Sent as a message, not called directly, so that the handler registration in
        // InitializeClass is tested too.
        collider.GetGameObject().SendMessageAny(kTerrainChanged, message);
        const bool destroyed = flags == 256;
        EXPECT_EQ(collider.GetShape() == nullptr, destroyed) << flags;
        EXPECT_EQ(collider.GetTreeActors().empty(), destroyed) << flags;
        EXPECT_EQ(collider.IsLinkedToHeightmap(), !destroyed) << flags;
    }
}

TEST_F(TerrainColliderTest, TriggersAreRefusedWithAWarning)
{
    TerrainData& data = Data(33, Vector3f(64, 20, 64), TerrainTesting::Flat(0.25f));
    TerrainCollider& collider = Terrain(data);
    // Opened after the terrain is made, so only what SetIsTrigger logs is counted.
    CapturedLog log;
    collider.SetIsTrigger(true);
    EXPECT_EQ(log.Count("TerrainColliders can no longer act as triggers since Orvane 5.0"), 1u);
    EXPECT_FALSE(collider.GetIsTrigger());
    EXPECT_FALSE(collider.SupportsTrigger());
}

TEST_F(TerrainColliderTest, ATreeHitReportsTheTerrainColliderAndItsTexcoord)
{
    const Vector3f size(64, 20, 64), position(-10, 0, 30);
    TerrainData& data = Data(33, size, TerrainTesting::Flat(0.25f));
    Orvane::GameObject& prefab = TreePrefab();
    data.GetTreeDatabase().GetTreePrototypes().push_back(TreePrototype{&prefab, 1.0f});
    AddTree(data, Vector3f(0.25f, 0.25f, 0.75f));
    TerrainCollider& collider = Terrain(data, position);
    // The trunk's top: terrain height 5 plus 4.
    const Vector3f above(position.x + 16.0f, 50.0f, position.z + 48.0f);
    RaycastHit hit;
    ASSERT_TRUE(manager->GetPhysicsQuery().Raycast(Ray(above, Vector3f(0, -1, 0)), 100.0f, hit, -1, 0));
    EXPECT_EQ(hit.collider, &collider);
    EXPECT_NEAR(hit.point.y, 9.0f, 1e-3f);
    const Vector2f uv = CalculateRaycastTexcoord(hit.collider, Vector2f(), hit.point, hit.faceID, 0);
    // The hit is at x 6, so (6 - -10) / 64 = 0.25, the tree's own fraction of the terrain.
    EXPECT_NEAR(uv.x, 0.25f, 1e-5f);
    EXPECT_NEAR(uv.y, 0.75f, 1e-5f);
    // Beside the tree the ray meets the ground, also the terrain collider.
    ASSERT_TRUE(
        manager->GetPhysicsQuery().Raycast(Ray(above + Vector3f(8, 0, 0), Vector3f(0, -1, 0)), 100.0f, hit, -1, 0));
    EXPECT_EQ(hit.collider, &collider);
    EXPECT_NEAR(hit.point.y, 5.0f, 1e-3f);
}

TEST_F(TerrainColliderTest, TreeCollidersFollowTheTreesAfterTheGroundOrTheTreesChange)
{
    // Ground at 5 (0.25 of 20); the trunk stands 4 high on it. A ray down at (16, 48) meets its top.
    const Vector3f size(64, 20, 64);
    // Gives the height of the first thing met from above, or -1 when the ray meets nothing, a
    // value no expected top has.
    const auto TopAt = [&](float x, float z)
    {
        RaycastHit hit;
        if (!manager->GetPhysicsQuery().Raycast(Ray(Vector3f(x, 50, z), Vector3f(0, -1, 0)), 100.0f, hit, -1, 0))
            return -1.0f;
        return hit.point.y;
    };
    struct Change
    {
        const char* name;
        void (*apply)(TerrainData& data);
        float x, z, top;
    };
    // The raised ground is 0.75 * 20 = 15, and the trunk adds 4, hence 19. The added tree is given
    // y 0 but expected at 5 + 4 = 9, so AddTree has to put it on the ground.
    const Change changes[] = {
        // The script's height change: the samples, then the trees re-grounded on them.
        {"ground raised to 15",
         [](TerrainData& data)
         {
             std::vector<float> raised(33 * 33, 0.75f);
             ASSERT_TRUE(data.GetHeightmap().SetHeights(0, 0, 33, 33, raised.data(), raised.size(), false));
             // SetHeights alone moves the ground but not the trees; this step puts them on the new
             // heights and has their colliders rebuilt.
             data.GetTreeDatabase().RecalculateTreePositions();
         },
         16, 48, 19},
        {"a tree added",
         [](TerrainData& data)
         {
             TreeInstance tree;
             tree.position = Vector3f(0.75f, 0.0f, 0.25f);
             tree.index = 0;
             ASSERT_TRUE(data.GetTreeDatabase().AddTree(tree));
         },
         48, 16, 9},
    };
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.name);
        // Each change gets its own asset, prefab and terrain, so the changes do not add up.
        TerrainData& data = Data(33, size, TerrainTesting::Flat(0.25f));
        Orvane::GameObject& prefab = TreePrefab();
        data.GetTreeDatabase().GetTreePrototypes().push_back(TreePrototype{&prefab, 1.0f});
        AddTree(data, Vector3f(0.25f, 0.25f, 0.75f));
        TerrainCollider& collider = Terrain(data);
        // The terrain component registers its game object as the asset's user; this one has none.
        data.AddUser(&collider.GetGameObject());
        // The starting state is checked first, so that the result afterwards can only come from
        // the change.
        ASSERT_NEAR(TopAt(16, 48), 9.0f, 1e-3f);
        change.apply(data);
        EXPECT_NEAR(TopAt(change.x, change.z), change.top, 1e-3f);
        // The next terrain stands in the same place, and this one would otherwise still catch its
        // rays.
        DestroyObjectHighLevel(&collider.GetGameObject());
    }
}

TEST_F(TerrainColliderTest, ASphereComesToRestOnATreeBox)
{
    TerrainData& data = Data(33, Vector3f(64, 20, 64), TerrainTesting::Flat(0.25f));
    Orvane::GameObject& prefab = TreePrefab();
    data.GetTreeDatabase().GetTreePrototypes().push_back(TreePrototype{&prefab, 1.0f});
    // Three times as wide, so the trunk reaches 1.5 to each side of the ball's centre and gives it
    // room to settle.
    AddTree(data, Vector3f(0.5f, 0.25f, 0.5f), 3.0f, 1.0f);
    Terrain(data);
    Orvane::GameObject& ball = Object_("ball", "SphereCollider");
    ball.GetComponentTransform().SetPosition(Vector3f(32, 15, 32));
    // Added after the ball is placed, so that the body starts at that height.
    AddComponent(ball, "Rigidbody");
    double now = 100.0;
    // 200 frames of 0.02 make 4 seconds, enough to fall from 15 to 9.5 and come to rest. Frame is
    // given a running time, not a step, so now has to keep growing.
    for (int frame = 0; frame < 200; ++frame)
        Frame(now += 0.02);
    // The 3 x 4 x 3 trunk stands on the ground at 5: its top is 9, the ball's radius 0.5.
    const Vector3f at = ball.GetComponentTransform().GetPosition();
    EXPECT_NEAR(at.y, 9.5f, 0.05f);
    EXPECT_NEAR(at.x, 32.0f, 0.05f);
    EXPECT_NEAR(at.z, 32.0f, 0.05f);
}

TEST_F(TerrainColliderTest, TheTerrainManagerMakesTerrainObjectsWithACollider)
{
    TerrainData& data = Data(33, Vector3f(64, 20, 64), TerrainTesting::Flat(0.25f));
    Orvane::GameObject* go = GetITerrainManager()->CreateTerrainGameObject(&data);
    ASSERT_NE(go, nullptr);
    // The manager made this object, not the fixture, so it has to be listed by hand for TearDown.
    m_GameObjects.push_back(go->GetInstanceID());
    auto* collider = static_cast<TerrainCollider*>(go->QueryComponentExactTypeImplementation(154));
    ASSERT_NE(collider, nullptr);
    EXPECT_EQ(collider->GetTerrainData(), &data);
    EXPECT_NE(collider->GetShape(), nullptr);
    Vector3f position, reciprocal;
    // Asked through the interface, which also shows that module set-up installed the object behind
    // it.
    ASSERT_TRUE(GetITerrainPhysics()->GetTerrainColliderTexcoordFrame(*collider, position, reciprocal));
    EXPECT_EQ(reciprocal, Vector3f(1.0f / 64, 1.0f / 20, 1.0f / 64));
}
// Writes the terrain collider seeds of the physics components fuzz target (run by hand with
// --gtest_also_run_disabled_tests and ORVANE_FUZZ_CORPUS set to the fuzz/corpus folder).
TEST_F(TerrainColliderTest, DISABLED_WriteFuzzSeeds)
{
    const char* corpus = std::getenv("ORVANE_FUZZ_CORPUS");
    ASSERT_NE(corpus, nullptr);
    // A seed is one selector byte followed by the object's bytes. keep cuts those short, and
    // SIZE_MAX keeps them all.
    auto write = [corpus](const std::string& name, uint8_t read, const dynamic_array<uint8_t>& bytes, size_t keep)
    {
        const std::string path = std::string(corpus) + "/physics_components/" + name;
        FILE* file = std::fopen(path.c_str(), "wb");
        // A file that cannot be opened ends only this call of the lambda; the remaining seeds are
        // still tried.
        ASSERT_NE(file, nullptr) << path;
        const uint8_t selector = static_cast<uint8_t>(0x80 | read);
        std::fwrite(&selector, 1, 1, file);
        std::fwrite(bytes.data(), 1, std::min(keep, bytes.size()), file);
        std::fclose(file);
    };
    TerrainData& data = Data(33, Vector3f(64, 20, 64), TerrainTesting::Flat(0.25f));
    TerrainCollider& collider = Terrain(data);
    // The asset's reference names an object the fuzz target does not have.
    const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(collider);
    write("terrain_collider_streamed", 0, bytes, SIZE_MAX);
    write("terrain_collider_swapped", 1, ObjectTransferTesting::SwappedBytes(collider, bytes), SIZE_MAX);
    write("terrain_collider_safe", 2, bytes, SIZE_MAX);
    write("terrain_collider_safe_version_one", 6, bytes, SIZE_MAX);
    // Half the bytes, so that reading runs out of data in the middle of the object.
    write("terrain_collider_truncated", 0, bytes, bytes.size() / 2);
    write("terrain_collider_safe_truncated", 2, bytes, bytes.size() / 2);
    collider.SetEnableTreeColliders(false);
    write("terrain_collider_no_trees", 0, ObjectTransferTesting::WriteObject(collider), SIZE_MAX);
    collider.SetEnableTreeColliders(true);
    // Tails of heights and tree places: inside, on the far edge, NaN, infinite, huge, negative;
    // the last byte asks for 4 x 255 trees.
    const float values[] = {0.5f, 1.0f, NAN, INFINITY, -INFINITY, 1e30f, -0.5f, 0.999f, 0.0f, 2.0f, 0.25f, 1e-30f};
    // Twelve values repeated 4 times make 48 floats, or 192 bytes; 32 times make 384 floats, or
    // 1536 bytes. The closing byte is added to both.
    for (const auto& [name, repeats] :
         {std::pair<const char*, int>{"terrain_collider_trees_odd_places", 4}, {"terrain_collider_many_trees", 32}})
    {
        dynamic_array<uint8_t> tail = bytes;
        for (int r = 0; r < repeats; ++r)
            for (float v : values)
            {
                uint8_t raw[4];
                // Copies the bits as they are, so NaN and the infinities reach the file unchanged.
                std::memcpy(raw, &v, 4);
                tail.insert(tail.end(), raw, raw + 4);
            }
        tail.push_back(0xFF);
        write(name, 0, tail, SIZE_MAX);
    }
}
} // namespace TerrainColliderTests
