// The particle system component: its construction, its whole stored form (every module in
// order, each checked after its read, the old layout's upgrades), the script-facing
// properties, the play-on-awake walk over the hierarchy, the tile counts, the procedural gate
// and the sub-emitter slots.
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/ParticleSystem/Modules/InheritVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/Modules/UVModule.h"
#include "Runtime/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemStoredForms.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

using namespace ObjectTransferTesting;

namespace ParticleSystemTests
{
namespace
{
// Handed to StartObjectModel as a function. The renderer class is needed as well as the system's,
// because adding a particle system to a game object also adds a renderer, and without that class
// the add logs a refusal.
void RegisterParticleClasses()
{
    ObjectModelTesting::RegisterTestClasses();
    RegisterClass_ParticleSystem();
    RegisterClass_ParticleSystemRenderer();
}

// Each test gets a newly started object model with both particle classes registered. The tests
// delete none of the objects they make; the model is simply stopped after each test.
class ParticleSystemTest : public ::testing::Test
{
protected:
    void SetUp() override { ObjectModelTesting::StartObjectModel(&RegisterParticleClasses); }
    void TearDown() override { ObjectModelTesting::StopObjectModel(); }

    // Dereferences the query result without a null check, so it may be used only on game objects
    // that were made with a system.
    static ParticleSystem& System(Orvane::GameObject& go) { return *go.QueryComponent<ParticleSystem>(); }
    // The component names form a list that ends at nullptr, so the terminator has to stay last
    // when a name is added.
    static Orvane::GameObject& WithSystem(const char* name)
    {
        return CreateGameObject(name, "Transform", "ParticleSystem", nullptr);
    }
    // Gives a bare component that the tests do not attach to a game object. Tests that walk
    // parents use WithSystem instead.
    static ParticleSystem* Fresh() { return Produce<ParticleSystem>(); }
};

// Joins the names of the direct children in stored order, without going deeper. Each name is
// followed by a space, so expected strings end in a space too, and one comparison covers both
// which fields exist and their order. A node without children gives an empty string.
std::string ChildNames(const TypeTreeIterator& node)
{
    std::string names;
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        names += std::string(child.Name()) + " ";
    return names;
}

// Compares all four state words, so generators that match here will also draw the same numbers
// from now on. Comparing one drawn number could miss a difference.
bool SameGenerator(const Rand& a, const Rand& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// NaN is unequal to itself, so it serves only as an input here; the tests compare the value that
// takes its place.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
} // namespace
} // namespace ParticleSystemTests

using namespace ParticleSystemTests;

TEST_F(ParticleSystemTest, ConstructionGivesDefaultSettingsAndModules)
{
    ParticleSystem& ps = *Fresh();
    EXPECT_EQ(ps.GetReadOnlyState().lengthInSec, 5.0f);
    EXPECT_EQ(ps.GetReadOnlyState().scalingMode, kParticleSystemScalingLocal);
    // A restart is already pending although nothing plays, which is why the system counts as
    // stopped and not as paused.
    EXPECT_TRUE(ps.GetState().needRestart);
    EXPECT_FALSE(ps.GetState().playing);
    EXPECT_TRUE(ps.IsStopped());
    EXPECT_FALSE(ps.IsPaused());
    EXPECT_FALSE(ps.IsAlive());
    EXPECT_EQ(ps.GetParticleCount(), 0);
    // The count of one says that the new system alone holds its particle storage.
    EXPECT_EQ(ps.GetParticles().GetOwnerCount(), 1);
    // A new system emits from a cone; every module after emission starts off.
    EXPECT_TRUE(ps.GetInitialModule().GetEnabled());
    EXPECT_TRUE(ps.GetShapeModule().GetEnabled());
    EXPECT_TRUE(ps.GetEmissionModule().GetEnabled());
    // The modules are listed by hand through their base type, so a module added to the component
    // has to be added here too, or its default goes unchecked.
    const ParticleSystemModule* later[] = {&ps.GetSizeModule(),
                                           &ps.GetRotationModule(),
                                           &ps.GetColorModule(),
                                           &ps.GetUVModule(),
                                           &ps.GetVelocityModule(),
                                           &ps.GetInheritVelocityModule(),
                                           &ps.GetForceModule(),
                                           &ps.GetExternalForcesModule(),
                                           &ps.GetClampVelocityModule(),
                                           &ps.GetSizeBySpeedModule(),
                                           &ps.GetRotationBySpeedModule(),
                                           &ps.GetColorBySpeedModule(),
                                           &ps.GetCollisionModule(),
                                           &ps.GetSubModule()};
    for (const ParticleSystemModule* module : later)
        EXPECT_FALSE(module->GetEnabled());
}

TEST_F(ParticleSystemTest, StoredFormHasTheSettingsInlineThenEveryModuleInOrder)
{
    ParticleSystem& ps = *Fresh();
    TypeTree tree;
    GenerateObjectTree(ps, tree);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 2);
    // The settings stand beside the modules with no node of their own, which is the layout that
    // CoreSettings reproduces through its direct call to state.Transfer.
    EXPECT_EQ(ChildNames(tree.Root()),
              "m_GameObject lengthInSec startDelay speed randomSeed looping prewarm playOnAwake moveWithTransform "
              "scalingMode InitialModule ShapeModule EmissionModule SizeModule RotationModule ColorModule UVModule "
              "VelocityModule InheritVelocityModule ForceModule ExternalForcesModule ClampVelocityModule "
              "SizeBySpeedModule RotationBySpeedModule ColorBySpeedModule CollisionModule SubModule ");
    // Starts at the initial module and follows its siblings to the end, so the plain settings in
    // front, whose names are not their types, are left out.
    for (TypeTreeIterator child = FindNode(tree.Root(), "InitialModule"); !child.IsNull(); child = child.Next())
        EXPECT_STREQ(child.Type(), child.Name()) << "a module's field name is its type name";

    const TypeTreeIterator collision = FindNode(tree.Root(), "CollisionModule");
    // Version 2 stores bounce and energy loss as curves under m_Bounce and
    // m_EnergyLossOnCollision. Version 1 had floats named bounce and energyLossOnCollision, so the
    // names alone keep the two forms apart.
    EXPECT_EQ(collision.GetNode().m_Version, 2);
    EXPECT_EQ(ChildNames(collision),
              "enabled type collisionMode plane0 plane1 plane2 plane3 plane4 plane5 m_Dampen m_Bounce "
              "m_EnergyLossOnCollision minKillSpeed radiusScale collidesWith maxCollisionShapes quality voxelSize "
              "collisionMessages collidesWithDynamic interiorCollisions ");
    EXPECT_STREQ(FindNode(collision, "plane3").Type(), "PPtr<Transform>");
    EXPECT_STREQ(FindNode(collision, "m_Bounce").Type(), "MinMaxCurve");
    const TypeTreeIterator mask = FindNode(collision, "collidesWith");
    EXPECT_STREQ(mask.Type(), "BitField");
    // Masking first and comparing with the same constant demands both bits, where a plain non-zero
    // test would pass with one of them. Other flags on the node are free to change.
    EXPECT_EQ(mask.GetNode().m_MetaFlag & 0x400001u, 0x400001u);
    EXPECT_EQ(ChildNames(mask), "m_Bits ");

    const TypeTreeIterator sub = FindNode(tree.Root(), "SubModule");
    EXPECT_EQ(ChildNames(sub), "enabled subEmitterBirth subEmitterBirth1 subEmitterCollision subEmitterCollision1 "
                               "subEmitterDeath subEmitterDeath1 ");
    EXPECT_STREQ(FindNode(sub, "subEmitterDeath1").Type(), "PPtr<ParticleSystem>");
    // An object reference is stored as a file id and a path id, not as the instance id that the
    // running program uses.
    EXPECT_EQ(ChildNames(FindNode(sub, "subEmitterBirth")), "m_FileID m_PathID ");
}

TEST_F(ParticleSystemTest, EveryFieldRoundTripsThroughEveryRead)
{
    // The collision plane and the sub-emitter slot need real objects to refer to, and these must
    // still be there when the references are compared after a read.
    Orvane::GameObject& planeObject = CreateGameObject("plane", "Transform", nullptr);
    Orvane::GameObject& subObject = WithSystem("sub");
    ParticleSystem& ps = *Fresh();
    ParticleSystemReadOnlyState& ro = ps.GetReadOnlyState();
    // The values differ from what construction gives, such as 2.5 against a cycle length of 5, so
    // a field that a read skips cannot pass by keeping its default. A new field should be given
    // such a value here and be compared below.
    ro.lengthInSec = 2.5f;
    ro.startDelay.SetScalar(0.75f);
    ro.speed = 1.5f;
    ro.randomSeed = 77;
    ro.looping = false;
    ro.prewarm = true;
    ro.playOnAwake = false;
    ro.useLocalSpace = false;
    ro.scalingMode = kParticleSystemScalingShape;
    ps.GetInitialModule().SetMaxNumParticles(321);
    ps.GetShapeModule().m_Type = kShapeCuboid;
    ps.GetEmissionModule().GetEmissionData().rate.SetScalar(42.0f);
    ps.GetSizeModule().SetEnabled(true);
    ps.GetRotationModule().SetSeparateAxes(true);
    ps.GetColorModule().SetEnabled(true);
    ps.GetUVModule().SetTiles(3, 2);
    ps.GetVelocityModule().SetInWorldSpace(true);
    ps.GetInheritVelocityModule().SetMode(kInheritVelocityCurrent);
    ps.GetForceModule().SetRandomizePerFrame(true);
    ps.GetExternalForcesModule().SetEnabled(true);
    ps.GetClampVelocityModule().SetDampen(0.25f);
    ps.GetSizeBySpeedModule().GetRange() = Vector2f(2.0f, 4.0f);
    ps.GetRotationBySpeedModule().SetEnabled(true);
    ps.GetColorBySpeedModule().GetRange() = Vector2f(-1.0f, 3.0f);
    CollisionModule& collision = ps.GetCollisionModule();
    collision.SetEnabled(true);
    collision.SetType(kCollisionWorld);
    collision.SetCollisionMode(kCollisionMode2D);
    // One plane in the middle is set, and plane 0 is later expected to be null, so a read that
    // mixes up the six indices is noticed.
    collision.SetPlane(4, planeObject.QueryComponentTransform());
    collision.GetDampen().SetScalar(0.5f);
    collision.GetBounce().SetScalar(1.5f);
    collision.GetEnergyLossOnCollision().SetScalar(0.125f);
    collision.SetMinKillSpeed(3.0f);
    collision.SetRadiusScale(2.0f);
    collision.SetCollidesWith(0x00F0F00Fu);
    collision.SetMaxCollisionShapes(17);
    collision.SetQuality(2);
    collision.SetVoxelSize(0.25f);
    collision.SetCollisionMessages(true);
    collision.SetCollidesWithDynamic(false);
    collision.SetInteriorCollisions(false);
    ps.GetSubModule().SetEnabled(true);
    // Slots run in pairs: 0 and 1 for birth, 2 and 3 for collision, 4 and 5 for death. Slot 3 is
    // therefore the second collision slot, stored as subEmitterCollision1.
    ps.GetSubModule().SetSlot(3, &System(subObject));

    // The first lambda supplies a system to read into and the second checks the result, so the
    // same expectations hold for each way of reading. The capture by reference keeps the plane and
    // sub-emitter objects in reach.
    ExpectRoundTripsAllWays<ParticleSystem>(
        ps, [] { return Fresh(); },
        [&](ParticleSystem& read)
        {
            const ParticleSystemReadOnlyState& r = read.GetReadOnlyState();
            EXPECT_EQ(r.lengthInSec, 2.5f);
            EXPECT_EQ(r.startDelay.GetScalar(), 0.75f);
            EXPECT_EQ(r.speed, 1.5f);
            EXPECT_EQ(r.randomSeed, 77u);
            EXPECT_FALSE(r.looping);
            EXPECT_TRUE(r.prewarm);
            EXPECT_FALSE(r.playOnAwake);
            EXPECT_FALSE(r.useLocalSpace);
            EXPECT_EQ(r.scalingMode, kParticleSystemScalingShape);
            EXPECT_EQ(read.GetInitialModule().GetMaxNumParticles(), 321);
            EXPECT_EQ(read.GetShapeModule().m_Type, kShapeCuboid);
            EXPECT_EQ(read.GetEmissionRate(), 42.0f);
            EXPECT_TRUE(read.GetSizeModule().GetEnabled());
            EXPECT_TRUE(read.GetRotationModule().GetSeparateAxes());
            EXPECT_TRUE(read.GetColorModule().GetEnabled());
            EXPECT_EQ(read.GetUVModule().GetTilesX(), 3);
            EXPECT_EQ(read.GetUVModule().GetTilesY(), 2);
            EXPECT_TRUE(read.GetVelocityModule().GetInWorldSpace());
            EXPECT_EQ(read.GetInheritVelocityModule().GetMode(), kInheritVelocityCurrent);
            EXPECT_TRUE(read.GetForceModule().GetRandomizePerFrame());
            EXPECT_TRUE(read.GetExternalForcesModule().GetEnabled());
            EXPECT_EQ(read.GetClampVelocityModule().GetDampen(), 0.25f);
            EXPECT_EQ(read.GetSizeBySpeedModule().GetRange(), Vector2f(2.0f, 4.0f));
            EXPECT_TRUE(read.GetRotationBySpeedModule().GetEnabled());
            EXPECT_EQ(read.GetColorBySpeedModule().GetRange(), Vector2f(-1.0f, 3.0f));
            CollisionModule& c = read.GetCollisionModule();
            EXPECT_TRUE(c.GetEnabled());
            EXPECT_EQ(c.GetType(), kCollisionWorld);
            EXPECT_EQ(c.GetCollisionMode(), kCollisionMode2D);
            EXPECT_EQ(c.GetPlane(4), PPtr<Transform>(planeObject.QueryComponentTransform()));
            EXPECT_TRUE(c.GetPlane(0).IsNull());
            EXPECT_EQ(c.GetDampen().GetScalar(), 0.5f);
            EXPECT_EQ(c.GetBounce().GetScalar(), 1.5f);
            EXPECT_EQ(c.GetEnergyLossOnCollision().GetScalar(), 0.125f);
            EXPECT_EQ(c.GetMinKillSpeed(), 3.0f);
            EXPECT_EQ(c.GetRadiusScale(), 2.0f);
            EXPECT_EQ(c.GetCollidesWith(), 0x00F0F00Fu);
            EXPECT_EQ(c.GetMaxCollisionShapes(), 17);
            EXPECT_EQ(c.GetQuality(), 2);
            EXPECT_EQ(c.GetVoxelSize(), 0.25f);
            EXPECT_TRUE(c.GetCollisionMessages());
            EXPECT_FALSE(c.GetCollidesWithDynamic());
            EXPECT_FALSE(c.GetInteriorCollisions());
            EXPECT_TRUE(read.GetSubModule().GetEnabled());
            EXPECT_EQ(read.GetSubModule().GetSlot(3), PPtr<ParticleSystem>(&System(subObject)));
            // After every read: procedural support judged afresh, procedural data invalid, and
            // the scaling mode noted as changed from the fresh system's.
            EXPECT_FALSE(read.GetState().supportsProcedural);
            EXPECT_TRUE(read.GetState().invalidateProcedural);
            // The new system starts in local scaling and the stored mode is shape, so the read has
            // to notice a difference.
            EXPECT_TRUE(read.GetState().scalingModeChanged);
        });

    // A write leaves the runtime state alone.
    ParticleSystem& written = *Fresh();
    // Only the effect on the written system matters here, so the returned bytes are dropped.
    WriteObject(written);
    EXPECT_FALSE(written.GetState().invalidateProcedural);
    EXPECT_FALSE(written.GetState().scalingModeChanged);
    // Reading the same scaling mode back is no change.
    ParticleSystem& same = *Fresh();
    // Both systems have the default local mode, so this read compares equal modes. The same read
    // also shows that default settings do support procedural simulation, unlike the filled system
    // above.
    ReadObject<false>(same, WriteObject(written));
    EXPECT_FALSE(same.GetState().scalingModeChanged);
    EXPECT_TRUE(same.GetState().supportsProcedural);
}

// Each module's rules run right after its own read, whichever read.
TEST_F(ParticleSystemTest, ReadsApplyEveryConsistencyRule)
{
    // One rule for each row: store puts a value outside its range into a system, and check states
    // what a read has to make of it.
    struct Case
    {
        const char* what;
        std::function<void(ParticleSystem&)> store;
        std::function<void(ParticleSystem&)> check;
    };
    // Out-of-range values move to the nearest limit: a cycle of 0.01 becomes 0.1 and one of 1e6
    // becomes 100000, a negative speed or delay becomes 0, and 9 bursts become 4. Tile counts of 0
    // and -2 both become 1, and 2.7 sheet cycles lose their fraction and become 2. The by-speed
    // rows test only the direction in which a range end moves, not the distance.
    const Case cases[] = {
        {"cycle 0.01", [](ParticleSystem& p) { p.GetReadOnlyState().lengthInSec = 0.01f; },
         [](ParticleSystem& p) { EXPECT_EQ(p.GetLengthInSec(), 0.1f); }},
        {"cycle 1e6", [](ParticleSystem& p) { p.GetReadOnlyState().lengthInSec = 1e6f; },
         [](ParticleSystem& p) { EXPECT_EQ(p.GetLengthInSec(), 100000.0f); }},
        {"speed -2", [](ParticleSystem& p) { p.GetReadOnlyState().speed = -2.0f; },
         [](ParticleSystem& p) { EXPECT_EQ(p.GetPlaybackSpeed(), 0.0f); }},
        {"delay -1", [](ParticleSystem& p) { p.GetReadOnlyState().startDelay.SetScalar(-1.0f); },
         [](ParticleSystem& p) { EXPECT_EQ(p.GetStartDelay(), 0.0f); }},
        {"initial lifetime", [](ParticleSystem& p) { p.GetInitialModule().GetLifeTimeCurve().SetScalar(kNaN); },
         [](ParticleSystem& p) { EXPECT_TRUE(std::isfinite(p.GetStartLifeTime())); }},
        {"emission bursts", [](ParticleSystem& p) { p.GetEmissionModule().GetEmissionData().burstCount = 9; },
         [](ParticleSystem& p) { EXPECT_EQ(p.GetEmissionModule().GetEmissionData().burstCount, 4); }},
        {"texture sheet", [](ParticleSystem& p) { p.GetUVModule().SetTiles(0, -2); },
         [](ParticleSystem& p)
         {
             EXPECT_EQ(p.GetUVModule().GetTilesX(), 1);
             EXPECT_EQ(p.GetUVModule().GetTilesY(), 1);
         }},
        {"limit velocity", [](ParticleSystem& p) { p.GetClampVelocityModule().SetDampen(4.0f); },
         [](ParticleSystem& p) { EXPECT_EQ(p.GetClampVelocityModule().GetDampen(), 1.0f); }},
        {"size by speed", [](ParticleSystem& p) { p.GetSizeBySpeedModule().GetRange() = Vector2f(3.0f, 3.0f); },
         [](ParticleSystem& p) { EXPECT_LT(p.GetSizeBySpeedModule().GetRange().x, 3.0f); }},
        {"rotation by speed", [](ParticleSystem& p) { p.GetRotationBySpeedModule().GetRange() = Vector2f(3.0f, 3.0f); },
         [](ParticleSystem& p) { EXPECT_GT(p.GetRotationBySpeedModule().GetRange().y, 3.0f); }},
        {"colour by speed", [](ParticleSystem& p) { p.GetColorBySpeedModule().GetRange() = Vector2f(5.0f, 1.0f); },
         [](ParticleSystem& p) { EXPECT_LT(p.GetColorBySpeedModule().GetRange().x, 1.0f); }},
        {"collision", [](ParticleSystem& p) { p.GetCollisionModule().GetBounce().SetScalar(5.0f); },
         [](ParticleSystem& p) { EXPECT_EQ(p.GetCollisionModule().GetBounce().GetScalar(), 2.0f); }},
        {"collision NaN dampen, radius scale 0",
         [](ParticleSystem& p)
         {
             p.GetCollisionModule().GetDampen().SetScalar(kNaN);
             p.GetCollisionModule().SetRadiusScale(0.0f);
         },
         [](ParticleSystem& p)
         {
             // NaN fails every ordered comparison, so limits alone do not settle it; the dampen
             // value takes 0 instead. The radius scale of 0 is an ordinary number and rises to its
             // lower limit of 0.01.
             EXPECT_EQ(p.GetCollisionModule().GetDampen().GetScalar(), 0.0f);
             EXPECT_EQ(p.GetCollisionModule().GetRadiusScale(), 0.01f);
         }},
        {"sheet cycles 2.7", [](ParticleSystem& p) { p.GetUVModule().SetCycles(2.7f); },
         [](ParticleSystem& p) { EXPECT_EQ(p.GetUVModule().GetCycles(), 2.0f); }},
    };
    // Collects the bad values of all rows in one system, which is used only for the seed files
    // further down.
    ParticleSystem& everything = *Fresh();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.store(everything);
        // Each row also gets a source of its own, so a failed expectation points at one rule and
        // not at a mixture of them.
        ParticleSystem& source = *Fresh();
        c.store(source);
        const dynamic_array<uint8_t> bytes = WriteObject(source);
        TypeTree tree;
        // The tree describes the layout of the bytes written above and has to come from the same
        // type, because the second read finds its fields through it.
        GenerateObjectTree(source, tree);
        ParticleSystem& streamed = *Fresh();
        // The streamed read takes the bytes in the current field order, while the read below
        // matches names against the tree. Both must end with the same corrected value, so a check
        // that ran in only one of the two paths would show up here.
        ReadObject<false>(streamed, bytes);
        c.check(streamed);
        ParticleSystem& safe = *Fresh();
        SafeReadObject(safe, tree, bytes);
        c.check(safe);
    }

    // The seeds of the particle system fuzz target for the whole component (written out when
    // ORVANE_PARTICLE_FUZZ_SEEDS names a folder): a plain system and one with every value above
    // out of range, each streamed, byte-swapped and checked, and checked as version 1.
    if (const char* folder = std::getenv("ORVANE_PARTICLE_FUZZ_SEEDS"))
    {
        // The selector becomes the first byte of the file, ahead of the body. ASSERT_NE returns
        // from this lambda only, so a file that cannot be opened is reported as a failure and the
        // loop goes on to the next one.
        const auto write = [&](const std::string& name, uint8_t selector, const dynamic_array<uint8_t>& body)
        {
            FILE* file = std::fopen((std::string(folder) + "/" + name).c_str(), "wb");
            ASSERT_NE(file, nullptr);
            std::fwrite(&selector, 1, 1, file);
            std::fwrite(body.data(), 1, body.size(), file);
            std::fclose(file);
        };
        ParticleSystem& plain = *Fresh();
        // These two modules start switched off, so they are enabled to have the plain seeds carry
        // them in their active state.
        plain.GetCollisionModule().SetEnabled(true);
        plain.GetSubModule().SetEnabled(true);
        for (ParticleSystem* system : {&plain, &everything})
        {
            const std::string name = system == &plain ? "component_" : "component_out_of_range_";
            // One set of bytes serves three of the four files, which differ only in the selector:
            // 5, 7 and 7 + 4 = 11. The file under selector 6 alone gets a body with its bytes
            // swapped.
            const dynamic_array<uint8_t> bytes = WriteObject(*system);
            write(name + "streamed", 5, bytes);
            write(name + "swapped", 6, SwappedBytes(*system, bytes));
            write(name + "checked", 7, bytes);
            write(name + "checked_version_1", 7 + 4, bytes);
        }
    }
}

TEST_F(ParticleSystemTest, CollisionModuleConsistencyTable)
{
    struct Case
    {
        // The inputs come first and the wanted results follow in the same order.
        float dampen, bounce, loss, radius;
        float wantDampen, wantBounce, wantLoss, wantRadius;
    };
    // Finite values move to the nearest limit: -1 gives 0 for the first three, 3 gives 1, 2 and 1,
    // and a radius scale of 0 or -5 gives 0.01. Values that are not finite take a set replacement
    // instead: 0, 1, 0 and 1. Infinite dampen therefore ends at 0 and not at its upper limit of 1,
    // and infinitely negative bounce ends at 1 and not at 0.
    const Case cases[] = {
        {0.5f, 1.5f, 0.5f, 2.0f, 0.5f, 1.5f, 0.5f, 2.0f},   {-1.0f, -1.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.01f},
        {3.0f, 3.0f, 3.0f, -5.0f, 1.0f, 2.0f, 1.0f, 0.01f}, {kNaN, kNaN, kNaN, kNaN, 0.0f, 1.0f, 0.0f, 1.0f},
        {kInf, -kInf, kInf, kInf, 0.0f, 1.0f, 0.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dampen);
        // A new module for each row, so no row can pass on values left by the one before.
        CollisionModule module;
        module.GetDampen().SetScalar(c.dampen);
        module.GetBounce().SetScalar(c.bounce);
        module.GetEnergyLossOnCollision().SetScalar(c.loss);
        module.SetRadiusScale(c.radius);
        // Negative on purpose: the check has to leave this and the voxel size alone.
        module.SetMinKillSpeed(-4.0f);
        module.SetVoxelSize(-1.0f);
        module.CheckConsistency();
        EXPECT_EQ(module.GetDampen().GetScalar(), c.wantDampen);
        EXPECT_EQ(module.GetBounce().GetScalar(), c.wantBounce);
        EXPECT_EQ(module.GetEnergyLossOnCollision().GetScalar(), c.wantLoss);
        EXPECT_EQ(module.GetRadiusScale(), c.wantRadius);
        // Nothing else is clamped.
        EXPECT_EQ(module.GetMinKillSpeed(), -4.0f);
        EXPECT_EQ(module.GetVoxelSize(), -1.0f);
    }
    CollisionModule defaults;
    // The defaults of dampen, bounce and energy loss are the same 0, 1 and 0 that replace values
    // which are not finite.
    EXPECT_EQ(defaults.GetDampen().GetScalar(), 0.0f);
    EXPECT_EQ(defaults.GetBounce().GetScalar(), 1.0f);
    EXPECT_EQ(defaults.GetEnergyLossOnCollision().GetScalar(), 0.0f);
    EXPECT_EQ(defaults.GetCollidesWith(), 0xFFFFFFFFu);
    EXPECT_EQ(defaults.GetMaxCollisionShapes(), 256);
    EXPECT_EQ(defaults.GetVoxelSize(), 0.5f);
    EXPECT_TRUE(defaults.GetCollidesWithDynamic());
    EXPECT_TRUE(defaults.GetInteriorCollisions());
    // Until an awake seeds it from the system, the module's generator is in the state that seed 0
    // gives.
    EXPECT_TRUE(SameGenerator(defaults.GetRandom(), Rand(0)));
}

namespace ParticleSystemTests
{
namespace
{
// The old layout of the whole component: the settings and core modules of the old writer,
// and a collision module whose response values were plain floats. The dampen value is
// absent, so its scalar stays as it was.
struct Version1System
{
    static const char* GetTypeString() { return "ParticleSystem"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    struct Collision
    {
        static const char* GetTypeString() { return "CollisionModule"; }
        static constexpr bool MightContainPPtr() { return false; }
        static constexpr bool AllowTransferOptimization() { return false; }
        // Both lie within today's limits, so the upgrade has to carry them over unchanged as the
        // scalars of the new curves.
        float bounce = 0.25f, energyLoss = 0.5f;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            bool enabled = true;
            transfer.SetVersion(1);
            transfer.Transfer(enabled, "enabled");
            transfer.Align();
            transfer.Transfer(bounce, "bounce");
            transfer.Transfer(energyLoss, "energyLossOnCollision");
        }
    };
    // Its nested defaults supply most of the numbers that the upgrade test expects.
    particle_stored_forms::Version1Settings settings;
    Collision collision;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The direct call puts the settings, and their SetVersion(1), on the top level of this
        // struct. Passing them to transfer.Transfer under a name would nest them one level down,
        // away from where the component keeps its settings.
        settings.Transfer(transfer);
        // Follows the emission module at once. The size, rotation and other modules between them
        // are absent, which a read that matches names through the tree can take.
        transfer.Transfer(collision, "CollisionModule");
    }
};
} // namespace
// Where the renderer cannot be made (its class is not there), adding a system says why once and
// leaves the system without one.
TEST(ParticleSystemWithoutRendererClassTest, AddingASystemLogsTheRefusalAndLeavesItWithoutARenderer)
{
    // Starts the object model itself and not through the fixture, because the fixture would
    // register the renderer class whose absence is being tested.
    ObjectModelTesting::StartObjectModel(
        []
        {
            ObjectModelTesting::RegisterTestClasses();
            RegisterClass_ParticleSystem();
        });
    {
        // Begins capturing before the object is made, and the surrounding block ends the capture
        // before the object model stops.
        CapturedLog log;
        Orvane::GameObject& go = CreateGameObject("ps", "Transform", nullptr);
        auto* system = static_cast<ParticleSystem*>(AddComponent(go, "ParticleSystem"));
        // The refusal concerns the renderer alone; the system is still added and returned.
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->GetRenderer(), nullptr);
        // Exactly one entry, so a refusal that was reported twice, or an extra message about the
        // missing renderer, would fail.
        EXPECT_EQ(log.Entries(), 1u);
        EXPECT_TRUE(log.Contains("Can't add component")) << log.Text();
    }
    ObjectModelTesting::StopObjectModel();
}

} // namespace ParticleSystemTests

TEST_F(ParticleSystemTest, OldLayoutUpgradesDelayScalingInheritVelocityAndCollision)
{
    // Pairs an old inherit velocity value with whether the separate module should be on after the
    // upgrade.
    struct Case
    {
        float inheritVelocity;
        bool wantModule;
    };
    for (const Case c : {Case{0.5f, true}, Case{0.0f, false}, Case{-1.0f, false}})
    {
        SCOPED_TRACE(c.inheritVelocity);
        Version1System old;
        // Only this value varies. The other old settings keep the struct's defaults, which is
        // where the 2.5 delay, 2.0 length and seed 3 expected below come from.
        old.settings.initial.inheritVelocity = c.inheritVelocity;
        TypeTree tree;
        // The tree is generated from the old struct, so it carries version 1 and the old names. A
        // tree taken from the component would describe today's layout and not match the bytes.
        serialize_test::GenerateTree(old, tree);
        const dynamic_array<uint8_t> bytes = serialize_test::WriteToBytes(old);
        ParticleSystem& ps = *Fresh();
        // Set before the read because the old data has no dampen value: 0.75 has to survive, which
        // shows that a field missing from the data is not reset.
        ps.GetCollisionModule().GetDampen().SetScalar(0.75f);
        SafeReadObject(ps, tree, bytes);
        EXPECT_EQ(ps.GetStartDelay(), 2.5f);
        // The old float has to end up as a curve in constant mode, not merely give the right
        // number through the getter.
        EXPECT_EQ(ps.GetReadOnlyState().startDelay.GetMinMaxState(), kCurveStateConstant);
        // Version 1 data holds no scaling mode. It is loaded as shape scaling and not with the
        // local default of a new system, and so also counts as a change of mode.
        EXPECT_EQ(ps.GetScalingMode(), kParticleSystemScalingShape);
        EXPECT_TRUE(ps.GetState().scalingModeChanged);
        EXPECT_EQ(ps.GetLengthInSec(), 2.0f);
        EXPECT_EQ(ps.GetRandomSeed(), 3u);
        EXPECT_TRUE(ps.GetShapeModule().m_RandomDirection) << "the old cone emitted in random directions";
        InheritVelocityModule& inherit = ps.GetInheritVelocityModule();
        EXPECT_EQ(inherit.GetEnabled(), c.wantModule);
        // With 0.5 the scalar moves across and the module is on. With 0 or -1 nothing is moved, so
        // the module stays off and its curve keeps the default of 1.
        EXPECT_EQ(inherit.GetCurve().GetScalar(), c.wantModule ? c.inheritVelocity : 1.0f);
        CollisionModule& collision = ps.GetCollisionModule();
        EXPECT_TRUE(collision.GetEnabled());
        EXPECT_EQ(collision.GetBounce().GetScalar(), 0.25f);
        EXPECT_EQ(collision.GetEnergyLossOnCollision().GetScalar(), 0.5f);
        EXPECT_EQ(collision.GetDampen().GetScalar(), 0.75f);
    }
    // The same module values in today's layout are not taken as old ones.
    ParticleSystem& current = *Fresh();
    current.GetInitialModule().CheckConsistency();
    ParticleSystem& read = *Fresh();
    // These bytes carry the current version, so the upgrade has to stay out of the way and the
    // inherit velocity module remains off.
    ReadObject<false>(read, WriteObject(current));
    EXPECT_FALSE(read.GetInheritVelocityModule().GetEnabled());
}

TEST_F(ParticleSystemTest, ScriptPropertiesReadAndWriteTheirFields)
{
    ParticleSystem& ps = System(WithSystem("ps"));
    // The space is kept as the flag useLocalSpace, so world maps to false and local to true; both
    // directions are tested to catch an inverted conversion.
    ps.SetSimulationSpace(kParticleSystemSimulationSpaceWorld);
    EXPECT_FALSE(ps.GetReadOnlyState().useLocalSpace);
    EXPECT_EQ(ps.GetSimulationSpace(), kParticleSystemSimulationSpaceWorld);
    ps.SetSimulationSpace(kParticleSystemSimulationSpaceLocal);
    EXPECT_TRUE(ps.GetReadOnlyState().useLocalSpace);
    EXPECT_EQ(ps.GetSimulationSpace(), kParticleSystemSimulationSpaceLocal);

    // Script values stay unclamped until the next load.
    ps.SetPlaybackSpeed(-3.0f);
    EXPECT_EQ(ps.GetPlaybackSpeed(), -3.0f);
    ps.SetStartDelay(-1.0f);
    EXPECT_EQ(ps.GetStartDelay(), -1.0f);
    // Evaluation works on the built curve and not on the scalar that the getter returns. A setter
    // that skipped the rebuild would report -1 while the system still used the previous delay.
    EXPECT_EQ(Evaluate(ps.GetReadOnlyState().startDelay, 0.0f, 0.0f), -1.0f) << "curves rebuilt";
    ps.SetStartRotation3D(Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(ps.GetStartRotation3D(), Vector3f(1.0f, 2.0f, 3.0f));
    // The single start rotation is the z part of the three-axis one.
    EXPECT_EQ(ps.GetStartRotation(), 3.0f);
    ps.SetStartColor(ColorRGBAf(1.0f, 0.0f, 0.5f, 1.0f));
    // Colours are kept in 8 bits per channel: 0.5 * 255 = 127.5 is stored as 128, so the value
    // read back is 128 / 255, about 0.502, and not 0.5.
    EXPECT_EQ(ps.GetInitialModule().GetColor().maxColor, ColorRGBA32(255, 0, 128, 255));
    const ColorRGBAf color = ps.GetStartColor();
    EXPECT_FLOAT_EQ(color.b, 128.0f / 255.0f);
    ps.SetScalingMode(kParticleSystemScalingHierarchy);
    EXPECT_EQ(ps.GetScalingMode(), kParticleSystemScalingHierarchy);
    ps.SetMaxNumParticles(7);
    EXPECT_EQ(ps.GetMaxNumParticles(), 7);
    ps.SetRandomSeed(99);
    EXPECT_EQ(ps.GetRandomSeed(), 99u);
    ps.SetSecPosition(1.25f);
    EXPECT_EQ(ps.GetSecPosition(), 1.25f);
    ps.SetLoop(false);
    EXPECT_FALSE(ps.GetLoop());

    // The setters of values procedural particles depend on mark that data invalid.
    struct Setter
    {
        // The name also appears in the logged message, so it has to match the property name that
        // the setter reports.
        const char* name;
        std::function<void(ParticleSystem&, float)> set;
        std::function<float(const ParticleSystem&)> get;
        // States whether a successful set must mark the procedural data invalid. In the table this
        // is true for emission rate, start speed, start lifetime and gravity, and false for the
        // rest.
        bool invalidates;
    };
    const Setter setters[] = {
        {"emissionRate", [](ParticleSystem& p, float v) { p.SetEmissionRate(v); },
         [](const ParticleSystem& p) { return p.GetEmissionRate(); }, true},
        {"startSpeed", [](ParticleSystem& p, float v) { p.SetStartSpeed(v); },
         [](const ParticleSystem& p) { return p.GetStartSpeed(); }, true},
        {"startLifetime", [](ParticleSystem& p, float v) { p.SetStartLifeTime(v); },
         [](const ParticleSystem& p) { return p.GetStartLifeTime(); }, true},
        {"gravityModifier", [](ParticleSystem& p, float v) { p.SetGravityModifier(v); },
         [](const ParticleSystem& p) { return p.GetGravityModifier(); }, true},
        {"startSize", [](ParticleSystem& p, float v) { p.SetStartSize(v); },
         [](const ParticleSystem& p) { return p.GetStartSize(); }, false},
        {"startRotation", [](ParticleSystem& p, float v) { p.SetStartRotation(v); },
         [](const ParticleSystem& p) { return p.GetStartRotation(); }, false},
        {"playbackSpeed", [](ParticleSystem& p, float v) { p.SetPlaybackSpeed(v); },
         [](const ParticleSystem& p) { return p.GetPlaybackSpeed(); }, false},
        {"startDelay", [](ParticleSystem& p, float v) { p.SetStartDelay(v); },
         [](const ParticleSystem& p) { return p.GetStartDelay(); }, false},
        {"time", [](ParticleSystem& p, float v) { p.SetSecPosition(v); },
         [](const ParticleSystem& p) { return p.GetSecPosition(); }, false},
    };
    for (const Setter& s : setters)
    {
        SCOPED_TRACE(s.name);
        // Cleared for each row, because a flag left set by an earlier row would hide a setter that
        // fails to raise it and would fail the rows that expect false.
        ps.GetState().invalidateProcedural = false;
        s.set(ps, 6.5f);
        EXPECT_EQ(s.get(ps), 6.5f);
        EXPECT_EQ(ps.GetState().invalidateProcedural, s.invalidates);
        for (float bad : {kNaN, kInf, -kInf})
        {
            CapturedLog log;
            s.set(ps, bad);
            // The earlier 6.5 is still there, so a refused value neither replaces the old one nor
            // resets it to a default.
            EXPECT_EQ(s.get(ps), 6.5f) << "a non-finite value is refused";
            EXPECT_TRUE(
                log.Contains(std::string("ParticleSystem.") + s.name + " was given a value that is not finite"));
        }
    }
    CapturedLog log;
    ps.SetStartRotation3D(Vector3f(1.0f, kNaN, 2.0f));
    // x and y date from the three-axis set near the top, and z is the 6.5 that the startRotation
    // row wrote. The single NaN in y causes the whole vector to be refused, so neither the 1 nor
    // the 2 offered with it gets in.
    EXPECT_EQ(ps.GetStartRotation3D(), Vector3f(1.0f, 2.0f, 6.5f)) << "none of the three changes";
    EXPECT_EQ(log.Entries(), 1u);

    // The table handles only floats, so the emission switch is tested here in the same way: clear
    // the flag, set, and look for the mark.
    ps.GetState().invalidateProcedural = false;
    ps.SetEnableEmission(false);
    EXPECT_FALSE(ps.GetEnableEmission());
    EXPECT_TRUE(ps.GetState().invalidateProcedural);
}

// root (system) > a (system) > b (system); root > gap (none) > below (system).
TEST_F(ParticleSystemTest, PlayOnAwakeReachesTheTreeOfSystemsFromItsRoot)
{
    Orvane::GameObject& root = WithSystem("root");
    Orvane::GameObject& a = WithSystem("a");
    Orvane::GameObject& b = WithSystem("b");
    Orvane::GameObject& gap = CreateGameObject("gap", "Transform", nullptr);
    Orvane::GameObject& below = WithSystem("below");
    Orvane::GameObject& alone = WithSystem("alone");
    // The object called alone is never given a parent, which makes it the control that no change
    // in the tree may reach.
    a.GetComponentTransform().SetParent(&root.GetComponentTransform());
    b.GetComponentTransform().SetParent(&a.GetComponentTransform());
    gap.GetComponentTransform().SetParent(&root.GetComponentTransform());
    below.GetComponentTransform().SetParent(&gap.GetComponentTransform());

    EXPECT_EQ(System(b).GetRootSystem(), &System(root));
    // A system further up does not count: the parent named gap has none, so the object below it is
    // its own root.
    EXPECT_EQ(System(below).GetRootSystem(), &System(below)) << "the walk stops at a parent without a system";
    EXPECT_EQ(System(alone).GetRootSystem(), &System(alone));

    // Set on the deepest system, the change climbs to the root and from there spreads down through
    // children that have systems, so root, a and b all change. The descent stops at gap, and the
    // system below it keeps its default of true.
    System(b).SetPlayOnAwake(false);
    EXPECT_FALSE(System(root).GetPlayOnAwake());
    EXPECT_FALSE(System(a).GetPlayOnAwake());
    EXPECT_FALSE(System(b).GetPlayOnAwake());
    EXPECT_TRUE(System(below).GetPlayOnAwake());
    EXPECT_TRUE(System(alone).GetPlayOnAwake());

    // Switched off first so that the next step can prove something: with its default of true, a
    // spread that wrongly crossed the gap would go unnoticed. Starting from a, in the middle, must
    // still reach both the root above and b beneath.
    System(below).SetPlayOnAwake(false);
    System(a).SetPlayOnAwake(true);
    EXPECT_TRUE(System(root).GetPlayOnAwake());
    EXPECT_TRUE(System(b).GetPlayOnAwake());
    EXPECT_FALSE(System(below).GetPlayOnAwake());
}

TEST_F(ParticleSystemTest, TileCountsComeFromAnEnabledTextureSheet)
{
    ParticleSystem& ps = *Fresh();
    ps.GetUVModule().SetTiles(4, 3);
    // Starts at 0, a count that the call does not give here, so the 1 by 1 result must have been
    // written by it.
    int x = 0, y = 0;
    // The module is still off, so its 4 by 3 sheet is ignored and the system counts as a single
    // tile.
    ps.GetNumTiles(x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    ps.GetUVModule().SetEnabled(true);
    ps.GetNumTiles(x, y);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 3);
}

TEST_F(ParticleSystemTest, ProceduralSupportTable)
{
    // A curve in curve mode with more segments than the closed form holds.
    auto keyed = [](MinMaxCurve& curve)
    {
        // Replaces the keys of the upper curve in the editor form; the form used for evaluation
        // follows only from BuildCurves at the end.
        AnimationCurve& max = curve.GetEditorCurvesForEdit().max;
        max = AnimationCurve();
        // Eleven keys at 0, 0.1 and so on up to 1, with values alternating between 0 and 1, give
        // ten segments that cannot be merged into fewer straight ones.
        for (int i = 0; i <= 10; ++i)
            max.AddKey(AnimationCurve::Keyframe(0.1f * float(i), float(i % 2)));
        // In constant mode the keys would play no part, so the mode has to change to curve, and it
        // has to do so before the build.
        curve.SetMinMaxState(kCurveStateCurve);
        curve.BuildCurves();
    };
    struct Case
    {
        const char* what;
        std::function<void(ParticleSystem&)> change;
        bool supported;
    };
    // Rows come in contrasting pairs where a curve is involved: the same keyed curve rules support
    // out when its module uses it and is harmless when the module is off or the axis is unused.
    const Case cases[] = {
        {"defaults", [](ParticleSystem&) {}, true},
        {"world space", [](ParticleSystem& p) { p.SetSimulationSpace(kParticleSystemSimulationSpaceWorld); }, false},
        {"distance emission",
         [](ParticleSystem& p) { p.GetEmissionModule().GetEmissionData().type = kEmissionTypeDistance; }, false},
        {"external forces", [](ParticleSystem& p) { p.GetExternalForcesModule().SetEnabled(true); }, false},
        {"limit velocity", [](ParticleSystem& p) { p.GetClampVelocityModule().SetEnabled(true); }, false},
        {"rotation by speed", [](ParticleSystem& p) { p.GetRotationBySpeedModule().SetEnabled(true); }, false},
        {"collision", [](ParticleSystem& p) { p.GetCollisionModule().SetEnabled(true); }, false},
        {"sub-emitters", [](ParticleSystem& p) { p.GetSubModule().SetEnabled(true); }, false},
        {"look-only modules",
         [](ParticleSystem& p)
         {
             // These modules do not rule out procedural simulation, even all at once, so one row
             // covers them together; a failure here does not say which one caused it.
             p.GetSizeModule().SetEnabled(true);
             p.GetColorModule().SetEnabled(true);
             p.GetUVModule().SetEnabled(true);
             p.GetSizeBySpeedModule().SetEnabled(true);
             p.GetColorBySpeedModule().SetEnabled(true);
             p.GetInheritVelocityModule().SetEnabled(true);
         },
         true},
        {"constant velocity, force and rotation",
         [](ParticleSystem& p)
         {
             // Switching these on is not enough to lose support, since their curves are still
             // constant. The rows below show that a keyed curve or a force drawn anew each frame
             // is.
             p.GetVelocityModule().SetEnabled(true);
             p.GetForceModule().SetEnabled(true);
             p.GetRotationModule().SetEnabled(true);
         },
         true},
        {"force randomised per frame",
         [](ParticleSystem& p)
         {
             // A force that is drawn again every frame cannot be worked out from a particle's age
             // alone, even with constant curves.
             p.GetForceModule().SetEnabled(true);
             p.GetForceModule().SetRandomizePerFrame(true);
         },
         false},
        {"keyed velocity",
         [&](ParticleSystem& p)
         {
             p.GetVelocityModule().SetEnabled(true);
             keyed(p.GetVelocityModule().GetZCurve());
         },
         false},
        {"keyed velocity, module off", [&](ParticleSystem& p) { keyed(p.GetVelocityModule().GetZCurve()); }, true},
        {"keyed force",
         [&](ParticleSystem& p)
         {
             p.GetForceModule().SetEnabled(true);
             keyed(p.GetForceModule().GetYCurve());
         },
         false},
        {"keyed rotation z",
         [&](ParticleSystem& p)
         {
             p.GetRotationModule().SetEnabled(true);
             keyed(p.GetRotationModule().GetCurve());
         },
         false},
        {"keyed rotation x, one axis",
         [&](ParticleSystem& p)
         {
             // With a single axis only the z curve is used, so the keyed x curve has no influence.
             // The next row repeats this with separate axes, and support is lost.
             p.GetRotationModule().SetEnabled(true);
             keyed(p.GetRotationModule().GetXCurve());
         },
         true},
        {"keyed rotation x, separate axes",
         [&](ParticleSystem& p)
         {
             p.GetRotationModule().SetEnabled(true);
             p.GetRotationModule().SetSeparateAxes(true);
             keyed(p.GetRotationModule().GetXCurve());
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ParticleSystem& ps = *Fresh();
        c.change(ps);
        // Asks for the decision itself and not for the supportsProcedural flag in the state, so
        // the result reflects the change just made without any read in between.
        EXPECT_EQ(ps.DetermineSupportsProcedural(), c.supported);
    }
}

TEST_F(ParticleSystemTest, SubEmitterSlotsPackLiveSystems)
{
    ParticleSystem& owner = *Fresh();
    // Four separate systems, so the position of each in an output array shows which slot it came
    // from.
    ParticleSystem* systems[4] = {Fresh(), Fresh(), Fresh(), Fresh()};
    SubModule& sub = owner.GetSubModule();
    // Only the second birth slot set.
    sub.SetSlot(1, systems[0]);
    EXPECT_EQ(sub.GetSubEmitterTypeCount(kParticleSystemSubTypeBirth), 1);
    // Filled with a system that is in no slot yet, so an element the call leaves alone can be told
    // from one it sets to null.
    ParticleSystem* out[kParticleSystemSubEmitterSlots] = {systems[3], systems[3], systems[3],
                                                           systems[3], systems[3], systems[3]};
    EXPECT_EQ(sub.GetSubEmitterPtrsBirth(out), 1);
    EXPECT_EQ(out[0], systems[0]);
    EXPECT_EQ(out[1], systems[3]) << "the rest of the array is left";
    // A type outside the three known ones gives a count of 0 on either side of the range, with no
    // slot looked at by mistake.
    EXPECT_EQ(sub.GetSubEmitterTypeCount(3), 0);
    EXPECT_EQ(sub.GetSubEmitterTypeCount(-1), 0);

    // Collision 1 and death set: packed first, the other four cleared.
    sub.SetSlot(1, PPtr<ParticleSystem>());
    sub.SetSlot(3, systems[1]);
    sub.SetSlot(4, systems[2]);
    // Unlike the calls for a single type, this one takes all six slots and writes null into the
    // rest of the array, so its output needs room for all six.
    EXPECT_EQ(sub.GetSubEmitterPtrs(out), 2);
    EXPECT_EQ(out[0], systems[1]);
    EXPECT_EQ(out[1], systems[2]);
    for (int i = 2; i < kParticleSystemSubEmitterSlots; ++i)
        EXPECT_EQ(out[i], nullptr);
    EXPECT_EQ(sub.GetSubEmitterPtrsCollision(out), 1);
    EXPECT_EQ(out[0], systems[1]);
    // The call writes from the pointer it is given, so passing the second element leaves the
    // collision result in the first one untouched.
    EXPECT_EQ(sub.GetSubEmitterPtrsDeath(out + 1), 1);
    EXPECT_EQ(out[1], systems[2]);

    // A reference to a system that is gone, or to another kind of object, is skipped.
    Orvane::GameObject& other = CreateGameObject("other", "Transform", nullptr);
    // The reference is built from the instance id of a transform, so the object exists but is not
    // a particle system.
    sub.SetSlot(0, PPtr<ParticleSystem>::FromInstanceID(other.QueryComponentTransform()->GetInstanceID()));
    sub.SetSlot(2, PPtr<ParticleSystem>::FromInstanceID(0x7FFFFFF0));
    sub.SetSlot(5, systems[3]);
    EXPECT_EQ(sub.GetSubEmitterTypeCount(kParticleSystemSubTypeBirth), 0);
    EXPECT_EQ(sub.GetSubEmitterTypeCount(kParticleSystemSubTypeCollision), 1);
    EXPECT_EQ(sub.GetSubEmitterTypeCount(kParticleSystemSubTypeDeath), 2);
    // By slot: 0 is the wrong kind, 1 is empty, 2 refers to nothing, and 3, 4 and 5 hold systems
    // 1, 2 and 3. The counts of 0, 1 and 2 by type add up to 3, and the survivors keep their slot
    // order when packed.
    EXPECT_EQ(sub.GetSubEmitterPtrs(out), 3);
    EXPECT_EQ(out[0], systems[1]);
    EXPECT_EQ(out[1], systems[2]);
    EXPECT_EQ(out[2], systems[3]);
    EXPECT_EQ(out[3], nullptr);
}

TEST_F(ParticleSystemTest, AwakeSeedsTheModulesFromTheSystemSeed)
{
    ParticleSystem& a = *Fresh();
    ParticleSystem& b = *Fresh();
    a.SetRandomSeed(1234);
    b.SetRandomSeed(1234);
    // SetRandomSeed alone is not what is tested: the module generators are compared only after
    // this call has seeded them.
    a.AwakeFromLoad(kDefaultAwakeFromLoad);
    b.AwakeFromLoad(kDefaultAwakeFromLoad);
    // Each module has a generator of its own, started from the same system seed. Comparing with a
    // new Rand(1234) also shows that nothing has been drawn from it during the awake.
    EXPECT_TRUE(SameGenerator(a.GetInitialModule().GetRandom(), Rand(1234)));
    EXPECT_TRUE(SameGenerator(a.GetShapeModule().GetRandom(), Rand(1234)));
    EXPECT_TRUE(SameGenerator(a.GetEmissionModule().GetRandom(), Rand(1234)));
    EXPECT_TRUE(SameGenerator(a.GetCollisionModule().GetRandom(), Rand(1234)));
    // Seed 0 takes the next global seed, a new one for each module.
    ResetGlobalRandomSeedForTests();
    // No seed is set on this system, so it still has 0. The reset above has to come before its
    // awake, since seeds taken by earlier tests would otherwise shift the numbers below.
    ParticleSystem& c = *Fresh();
    c.AwakeFromLoad(kDefaultAwakeFromLoad);
    // The initial module gets 4920 and the collision module 4923, so two more seeds are taken
    // between them. Adding a module that seeds itself, or changing the order in which they do so,
    // changes these numbers.
    EXPECT_TRUE(SameGenerator(c.GetInitialModule().GetRandom(), Rand(4920)));
    EXPECT_TRUE(SameGenerator(c.GetCollisionModule().GetRandom(), Rand(4923)));
}
