// The physics manager's settings, their stored form, the kit's start and teardown and the
// scene's re-creation.
#include "Runtime/Dynamics/Tests/PhysicsTestFixture.h"

#include "Platform/Physics3D/KitHooks.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace PhysicsManagerTests
{
namespace
{
using namespace PhysicsTesting;
using namespace physx;
using ObjectTransferTesting::Produce;

// Most tests of stored settings write a manager with marked values to bytes, patch chosen values
// by searching for their byte pattern, and read the result into a fresh manager. The others drive
// the fixture's live manager and compare the kit's recorded calls and the scene's state. Clearing
// the call log just before the step under test keeps the setup's calls out of the counts.
class PhysicsManagerTest : public PhysicsTest
{
protected:
    // A manager whose stored form carries recognisable values.
    PhysicsManager& Marked()
    {
        // Each number needs a byte pattern that nothing earlier in the stored form shares, because
        // Patch changes the first match it finds. The tests repeat these literals as their search
        // markers.
        auto& m = *Produce<PhysicsManager>();
        m.SetGravity(Vector3f(0.0f, -3.25f, 0.0f));
        m.SetSolverIterationCount(77);
        m.SetDefaultContactOffset(0.0123f);
        m.SetBounceThreshold(1.75f);
        m.SetQueriesHitTriggers(false);
        return m;
    }
    // Replaces the first run of bytes equal to the marker, at any offset, which is why it compares
    // and copies memory instead of casting pointers. Marker and value must have the same type, so
    // 77 finds an int and 0.0123f a float. FAIL returns from this helper only, and the calling
    // test goes on with unpatched bytes.
    template<class T>
    static void Patch(dynamic_array<uint8_t>& bytes, T marker, T value)
    {
        // The size is added to the offset rather than subtracted from the length, as an unsigned
        // subtraction would wrap for a buffer shorter than T.
        for (size_t at = 0; at + sizeof(T) <= bytes.size(); ++at)
        {
            if (std::memcmp(bytes.data() + at, &marker, sizeof(T)) == 0)
            {
                std::memcpy(bytes.data() + at, &value, sizeof(T));
                return;
            }
        }
        FAIL() << "marker not found";
    }
    static TypeTree TreeOf(Object& object)
    {
        TypeTree tree;
        ObjectTransferTesting::GenerateObjectTree(object, tree);
        return tree;
    }
    // Changes the first node of that name and nothing else. The layout stays the same, so bytes
    // written with the current names can be read through the renamed tree.
    static void Rename(TypeTree& tree, const char* from, const char* to)
    {
        for (size_t i = 0; i < tree.GetNodeCount(); ++i)
        {
            TypeTreeIterator node(&tree, i);
            if (std::strcmp(node.Name(), from) == 0)
            {
                tree.AssignNameString(node, to);
                return;
            }
        }
        FAIL() << from << " not in the tree";
    }
};

// Reading must apply the limits that the setters apply, because stored data can hold numbers no
// setter would have let in.
TEST_F(PhysicsManagerTest, StoredSettingsGoThroughTheSettersRules)
{
    struct Case
    {
        int iterations;
        float contactOffset;
        int expectedIterations;
        float expectedOffset;
        bool offsetLogged;
    };
    // Iterations are held to 1 to 100 without a contact offset message: 0 and INT_MIN become 1,
    // and 500 becomes 100. An offset that is zero, negative or NaN becomes 0.01 with a message.
    // NaN needs its own case because it compares false with everything, so a plain "<= 0" test
    // would let it through.
    const Case cases[] = {
        {0, 0.02f, 1, 0.02f, false}, {500, 0.02f, 100, 0.02f, false}, {INT_MIN, 0.02f, 1, 0.02f, false},
        {12, 0.0f, 12, 0.01f, true}, {12, -1.0f, 12, 0.01f, true},    {12, NAN, 12, 0.01f, true},
    };
    PhysicsManager& source = Marked();
    const dynamic_array<uint8_t> written = ObjectTransferTesting::WriteObject(source);
    for (const Case& c : cases)
    {
        // A fresh copy for each case, since patching consumes the markers and the next case has to
        // find them again.
        dynamic_array<uint8_t> bytes = written;
        Patch(bytes, 77, c.iterations);
        Patch(bytes, 0.0123f, c.contactOffset);
        auto& read = *Produce<PhysicsManager>();
        CapturedLog log;
        ObjectTransferTesting::ReadObject<false>(read, bytes);
        EXPECT_EQ(read.GetSolverIterationCount(), c.expectedIterations) << c.iterations;
        EXPECT_EQ(read.GetDefaultContactOffset(), c.expectedOffset) << c.contactOffset;
        EXPECT_EQ(log.Contains("The default contact offset must be greater than zero"), c.offsetLogged)
            << c.contactOffset;
        // The neighbours of the patched values must still arrive intact, which shows that a
        // corrected value does not disturb the rest of the read.
        EXPECT_EQ(read.GetGravity(), Vector3f(0.0f, -3.25f, 0.0f));
        EXPECT_EQ(read.GetBounceThreshold(), 1.75f);
        EXPECT_FALSE(read.GetQueriesHitTriggers());
    }
}

// Unlike the contact offset, which falls back to a fixed value, these two keep what the reading
// manager already holds: here a new manager's -9.81 and 2.0.
TEST_F(PhysicsManagerTest, NonFiniteStoredGravityAndBounceKeepTheCurrentValues)
{
    PhysicsManager& source = Marked();
    dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(source);
    // The marker matches only the y component, so one infinite component is enough to have the
    // stored gravity refused.
    Patch(bytes, -3.25f, INFINITY);
    Patch(bytes, 1.75f, NAN);
    auto& read = *Produce<PhysicsManager>();
    CapturedLog log;
    ObjectTransferTesting::ReadObject<false>(read, bytes);
    EXPECT_EQ(read.GetGravity(), Vector3f(0.0f, -9.81f, 0.0f));
    EXPECT_EQ(read.GetBounceThreshold(), 2.0f);
    EXPECT_TRUE(log.Contains("gravity")) << log.Text();
    EXPECT_TRUE(log.Contains("bounce threshold")) << log.Text();
}

TEST_F(PhysicsManagerTest, AStoredMatrixIsFittedTo32Words)
{
    PhysicsManager& source = Marked();
    source.IgnoreCollision(1, 2, true);
    const dynamic_array<uint8_t> written = ObjectTransferTesting::WriteObject(source);
    // The matrix is taken to be the last thing stored: a 4-byte count and then 32 words of 4
    // bytes, 132 bytes in all. A field stored after it would shift this cut, and the one in the
    // seed writer as well.
    const size_t matrixAt = written.size() - 4 - 32 * 4;
    // Five words leave rows 5 to 31 to be filled in, and forty leave eight to be dropped.
    for (uint32_t words : {5u, 40u})
    {
        dynamic_array<uint8_t> bytes;
        bytes.assign(written.begin(), written.begin() + static_cast<ptrdiff_t>(matrixAt));
        const uint8_t* count = reinterpret_cast<const uint8_t*>(&words);
        bytes.insert(bytes.end(), count, count + 4);
        for (uint32_t i = 0; i < words; ++i)
        {
            // Row 1 with bit 2 clear makes layer 1 ignore layer 2. Row 2 stays all ones, so the
            // stored data is one-sided, and the check below asks in the order 1, 2.
            const uint32_t word = i == 1 ? 0xFFFFFFFBu : 0xFFFFFFFFu;
            const uint8_t* w = reinterpret_cast<const uint8_t*>(&word);
            bytes.insert(bytes.end(), w, w + 4);
        }
        auto& read = *Produce<PhysicsManager>();
        CapturedLog log;
        ObjectTransferTesting::ReadObject<false>(read, bytes);
        EXPECT_EQ(read.GetLayerCollisionMatrix().size(), 32u) << words;
        EXPECT_TRUE(read.GetIgnoreCollision(1, 2)) << words;
        // With five stored words, row 20 does not exist in the data and has to be added with its
        // bits set. With forty, it is read as stored.
        EXPECT_FALSE(read.GetIgnoreCollision(20, 31)) << words << ": added rows collide";
        EXPECT_TRUE(log.Contains("layer collision matrix")) << words;
    }
}

TEST_F(PhysicsManagerTest, WrittenSettingsReadBackAndVersionOneNamesAreRead)
{
    PhysicsManager& source = Marked();
    source.IgnoreCollision(3, 4, true);
    const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(source);
    TypeTree tree = TreeOf(source);
    // A change to the stored version has to be made here too, together with a check that the older
    // form is still read.
    EXPECT_EQ(tree.GetNode(0).m_Version, 2);

    auto& roundTrip = *Produce<PhysicsManager>();
    // This read is guided by the type tree, whereas ReadObject in the tests above takes the bytes
    // in their stored order.
    ObjectTransferTesting::SafeReadObject(roundTrip, tree, bytes);
    EXPECT_EQ(roundTrip.GetGravity(), source.GetGravity());
    EXPECT_EQ(roundTrip.GetSolverIterationCount(), 77);
    EXPECT_EQ(roundTrip.GetDefaultContactOffset(), 0.0123f);
    EXPECT_EQ(roundTrip.GetBounceThreshold(), 1.75f);
    EXPECT_FALSE(roundTrip.GetQueriesHitTriggers());
    EXPECT_EQ(roundTrip.GetLayerCollisionMatrix(), source.GetLayerCollisionMatrix());

    // Older data: version 1 named the trigger flag differently, and the bounce threshold had a
    // misspelt name.
    TypeTree old = TreeOf(source);
    // The tree alone is made older. The bytes are the same ones as above, so this checks how names
    // and version are matched, not another layout.
    old.GetNode(0).m_Version = 1;
    Rename(old, "m_QueriesHitTriggers", "m_RaycastsHitTriggers");
    Rename(old, "m_BounceThreshold", "m_BounceTreshold");
    auto& oldRead = *Produce<PhysicsManager>();
    ObjectTransferTesting::SafeReadObject(oldRead, old, bytes);
    EXPECT_FALSE(oldRead.GetQueriesHitTriggers());
    EXPECT_EQ(oldRead.GetBounceThreshold(), 1.75f);
}

// Setting an equal gravity must return early, or a script that assigns it each frame would keep
// bodies from ever sleeping.
TEST_F(PhysicsManagerTest, TheSameGravityTwiceCallsTheKitAndWakesBodiesOnce)
{
    AddBox("a", Vector3f(0.0f, 1.0f, 0.0f));
    AddBox("b", Vector3f(3.0f, 1.0f, 0.0f));
    callLog->Clear();
    manager->SetGravity(Vector3f(0.0f, -5.0f, 0.0f));
    manager->SetGravity(Vector3f(0.0f, -5.0f, 0.0f));
    EXPECT_EQ(callLog->Count("PxScene::setGravity"), 1);
    // Two bodies woken by one change. Four would mean that the second, equal value had woken them
    // again.
    EXPECT_EQ(callLog->Count("PxRigidDynamic::wakeUp"), 2);
    EXPECT_EQ(GetDynamicsScene()->getGravity(), PxVec3(0.0f, -5.0f, 0.0f));
}

TEST_F(PhysicsManagerTest, ResetKeepsTheLayerMatrixAndRestoresTheDefaults)
{
    manager->IgnoreCollision(3, 4, true);
    manager->SetGravity(Vector3f(1.0f, 2.0f, 3.0f));
    manager->SetBounceThreshold(7.0f);
    manager->SetSolverIterationCount(40);
    manager->SetSleepThreshold(0.5f);
    manager->Reset();
    EXPECT_TRUE(manager->GetIgnoreCollision(3, 4));
    EXPECT_TRUE(manager->GetIgnoreCollision(4, 3));
    EXPECT_EQ(manager->GetGravity(), Vector3f(0.0f, -9.81f, 0.0f));
    EXPECT_EQ(manager->GetBounceThreshold(), 2.0f);
    EXPECT_EQ(manager->GetSolverIterationCount(), 6);
    // Not everything goes back: the sleep threshold keeps the value set above, as the layer matrix
    // does.
    EXPECT_EQ(manager->GetSleepThreshold(), 0.5f);
}

TEST_F(PhysicsManagerTest, TheKitStartsInOrderWithEveryDescriptorValue)
{
    // The lines must appear in this order, but other calls may lie between them. The hole material
    // has to be the first one created, because a later test expects it at SDK index 0.
    const std::vector<std::string> order = {"PxCreateFoundation 0x03030100",
                                            "PxCreateBasePhysics 0x03030100 length 1 mass 1000 speed 10",
                                            "PxRegisterArticulations",
                                            "PxRegisterHeightFields",
                                            "PxRegisterCloth",
                                            "PxRegisterParticles",
                                            "PxInitExtensions",
                                            "PxCreateCooking 0x03030100 platform 3 skin 0.025",
                                            "PxInitVehicleSDK",
                                            "PxPhysics::createScene flags 4",
                                            "PxScene::setGravity 0 -9.81 0",
                                            "PxPhysics::createMaterial 1 1 0.01",
                                            "PxPhysics::createMaterial 0 0 1",
                                            "PxScene::createBatchQuery 128",
                                            "PxVehicleDrivableSurfaceToTireFrictionPairs::allocate 1 1",
                                            "PxVehicleDrivableSurfaceToTireFrictionPairs::setup 1 1"};
    int at = 0;
    for (const std::string& line : order)
    {
        const int found = callLog->Find(line, at);
        ASSERT_GE(found, 0) << line;
        // Searching on from just past the last match enforces the order, and stops one recorded
        // call from satisfying two lines.
        at = found + 1;
    }
    // The description is compared field by field, so a changed value fails on its own line rather
    // than showing up as a change in behaviour.
    const PxSceneDesc& desc = GetDynamicsScene()->getDesc();
    // The same function that the filtering tests call directly. It gets no shader data.
    EXPECT_EQ(desc.filterShader, &SimulationFilterShader);
    EXPECT_EQ(desc.filterShaderData, nullptr);
    EXPECT_EQ(desc.broadPhaseType, 0u);
    EXPECT_EQ(desc.limits, PxSceneLimits());
    EXPECT_EQ(desc.meshContactMargin, 0.01f);
    EXPECT_EQ(desc.frictionType, 0u);
    EXPECT_EQ(desc.contactCorrelationDistance, 0.025f);
    EXPECT_EQ(desc.frictionOffsetThreshold, 0.04f);
    EXPECT_EQ(desc.flags, 4u);
    EXPECT_NE(desc.cpuDispatcher, nullptr);
    EXPECT_EQ(desc.staticStructure, 1u);
    EXPECT_EQ(desc.dynamicStructure, 1u);
    EXPECT_EQ(desc.dynamicTreeRebuildRateHint, 100u);
    EXPECT_EQ(desc.solverBatchSize, 128u);
    EXPECT_EQ(desc.nbContactDataBlocks, 0u);
    EXPECT_EQ(desc.maxNbContactDataBlocks, 65536u);
    EXPECT_EQ(desc.contactReportStreamBufferSize, 8192u);
    EXPECT_EQ(desc.ccdMaxPasses, 1u);
    EXPECT_EQ(desc.wakeCounterResetValue, 0.4f);
    // The settings' bounce threshold, applied by the manager's awakening.
    EXPECT_EQ(GetDynamicsScene()->getBounceThresholdVelocity(), 2.0f);
    // The manager receives the scene's events itself, so whatever makes a new scene has to set
    // this again. The rebuild test checks that.
    EXPECT_EQ(GetDynamicsScene()->getSimulationEventCallback(), manager);
    EXPECT_EQ(PxGetFoundation()->getErrorLevel(), 0xFFFFFF7Du);
    EXPECT_EQ(GetCooking()->getParams().targetPlatform, PxPlatform::eARM);
    EXPECT_EQ(GetCooking()->getParams().meshSizePerformanceTradeOff, 0.55f);
    EXPECT_TRUE(PxIsVehicleSDKInitialised());

    // The player-loop slots and the world-destroyed hook.
    EXPECT_NE(gPlayerLoopCallbacks.PhysicsFixedUpdate, nullptr);
    EXPECT_NE(gPlayerLoopCallbacks.PhysicsUpdate, nullptr);
    EXPECT_NE(gPlayerLoopCallbacks.PhysicsRefreshWhenPaused, nullptr);
    EXPECT_NE(gPlayerLoopCallbacks.PhysicsSkinnedClothUpdate, nullptr);
    EXPECT_NE(gPlayerLoopCallbacks.PhysicsResetInterpolatedTransformPosition, nullptr);
}

TEST_F(PhysicsManagerTest, StoredAdaptiveForceSelectsItsSceneFlagWhenTheSceneIsRebuilt)
{
    PhysicsManager& source = Marked();
    dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(source);
    // The two flags follow the iteration count: queries hit triggers, then adaptive force.
    size_t iterationsAt = 0;
    const int marker = 77;
    // Finds the iteration count by its marked value, so the test does not depend on how many bytes
    // are stored before it.
    while (std::memcmp(bytes.data() + iterationsAt, &marker, 4) != 0)
        ++iterationsAt;
    // The count takes four bytes and each flag one, so the trigger flag is at +4 and adaptive
    // force at +5.
    bytes[iterationsAt + 5] = 1;
    ObjectTransferTesting::ReadObject<false>(*manager, bytes);
    ASSERT_TRUE(manager->GetEnableAdaptiveForce());
    callLog->Clear();
    // Reading changed only the setting. The flag is part of the scene's creation, so it takes a
    // new scene to apply it.
    manager->RecreateScene();
    // The usual 4 plus 16 for adaptive force makes 20.
    EXPECT_EQ(callLog->Count("PxPhysics::createScene flags 20"), 1);
    EXPECT_EQ(GetDynamicsScene()->getFlags(), 20u);
}

TEST_F(PhysicsManagerTest, SdkMaterialZeroIsTheHoleMaterialWithTheProjectDefaults)
{
    PxMaterial* first = nullptr;
    // Asks for one material starting at index 0, so whatever the SDK made first is what comes
    // back.
    ASSERT_EQ(GetDynamicsSDK()->getMaterials(&first, 1, 0), 1u);
    EXPECT_EQ(first, GetHoleMaterial());
    EXPECT_EQ(GetDefaultPxMaterial(), GetHoleMaterial());
    // The kit's start creates its materials with other numbers, as the start-order test shows, so
    // 0.6 and 0 must have been set on the existing material afterwards.
    EXPECT_EQ(first->getStaticFriction(), 0.6f);
    EXPECT_EQ(first->getDynamicFriction(), 0.6f);
    EXPECT_EQ(first->getRestitution(), 0.0f);
    EXPECT_EQ(first->getFrictionCombineMode(), PxCombineMode::eAVERAGE);
    EXPECT_EQ(first->getRestitutionCombineMode(), PxCombineMode::eAVERAGE);
    // Masked, so other flags on the wheel material do not matter to the check.
    EXPECT_EQ(GetWheelMaterial()->getFlags() & PxMaterialFlag::eDISABLE_FRICTION, PxMaterialFlag::eDISABLE_FRICTION);
}

TEST_F(PhysicsManagerTest, TheSceneIsRebuiltOnlyWhenNoRigidActorSurvives)
{
    Rigidbody& survivor = AddBox("survivor", Vector3f(0.0f, 1.0f, 0.0f));
    callLog->Clear();
    // The hook is invoked by hand, as if a world had just been destroyed. With a rigid actor left,
    // the scene must stay, or the survivor's actor would be cut off from the current scene.
    GlobalCallbacks::Get().didDestroyWorld.Invoke();
    EXPECT_EQ(callLog->Count("PxPhysics::createScene"), 0);
    EXPECT_EQ(survivor.GetActor()->getScene(), GetDynamicsScene());

    DestroyObjectHighLevel(&survivor.GetGameObject(), true);
    GlobalCallbacks::Get().didDestroyWorld.Invoke();
    // One release and one creation: the old scene is given up, not kept beside the new one.
    EXPECT_EQ(callLog->Count("PxScene::release"), 1);
    EXPECT_EQ(callLog->Count("PxPhysics::createScene flags 4"), 1);
    // The hole material is reset, not made again: it stays SDK material 0.
    EXPECT_EQ(callLog->Count("PxPhysics::createMaterial"), 0);
    EXPECT_EQ(GetDefaultPxMaterial(), GetHoleMaterial());
    EXPECT_EQ(GetDynamicsScene()->getSimulationEventCallback(), manager);
    // A body made after the rebuild falls in the new scene.
    AddGround();
    // Starts one unit above its resting height, so reaching 0.5 shows gravity, contacts and
    // stepping all working in the rebuilt scene.
    Rigidbody& body = AddBox("after", Vector3f(0.0f, 1.5f, 0.0f));
    for (int i = 0; i < 100; ++i)
        manager->FixedUpdate();
    EXPECT_NEAR(TransformOf(body).GetPosition().y, 0.5f, 0.001f);
}

// Writes the seeds of the physics settings fuzz target (run by hand with
// --gtest_also_run_disabled_tests and ORVANE_FUZZ_CORPUS set to the fuzz/corpus folder).
TEST_F(PhysicsManagerTest, DISABLED_WriteFuzzSeeds)
{
    const char* corpus = std::getenv("ORVANE_FUZZ_CORPUS");
    ASSERT_NE(corpus, nullptr);
    // A seed file is one selector byte followed by the stored settings. The physics_settings
    // folder must already exist, since fopen does not create it. A failed assertion in here leaves
    // only the lambda, so the remaining seeds are still attempted.
    auto writeSeed = [corpus](const char* name, uint8_t selector, const dynamic_array<uint8_t>& bytes)
    {
        const std::string path = std::string(corpus) + "/physics_settings/" + name;
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        std::fwrite(&selector, 1, 1, file);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    };
    PhysicsManager& source = Marked();
    source.IgnoreCollision(3, 4, true);
    const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(source);
    // Going by the seeds' names, the selectors add up: 1 for swapped, 2 for safe and 4 for version
    // one, so safe and swapped is 3, and safe version one is 6. These numbers and the fuzz
    // target's reading of them must change together.
    writeSeed("streamed", 0, bytes);
    writeSeed("swapped", 1, ObjectTransferTesting::SwappedBytes(source, bytes));
    writeSeed("safe", 2, bytes);
    writeSeed("safe_swapped", 3, ObjectTransferTesting::SwappedBytes(source, bytes));
    writeSeed("safe_version_one", 6, bytes);
    struct Variant
    {
        const char* name;
        int iterations;
        float offset, gravity, bounce;
    };
    // Each variant lists all four values, and those meant to stay repeat the marker. Patching a
    // marker with itself changes nothing, so every variant can go through the same four calls.
    const Variant variants[] = {{"iterations_zero", 0, 0.0123f, -3.25f, 1.75f},
                                {"iterations_500", 500, 0.0123f, -3.25f, 1.75f},
                                {"iterations_min", INT_MIN, 0.0123f, -3.25f, 1.75f},
                                {"offset_zero", 77, 0.0f, -3.25f, 1.75f},
                                {"nan_floats", 77, NAN, NAN, NAN},
                                {"infinite_floats", 77, INFINITY, -INFINITY, INFINITY}};
    for (const Variant& v : variants)
    {
        dynamic_array<uint8_t> patched = bytes;
        Patch(patched, 77, v.iterations);
        Patch(patched, 0.0123f, v.offset);
        Patch(patched, -3.25f, v.gravity);
        Patch(patched, 1.75f, v.bounce);
        writeSeed(v.name, 0, patched);
        writeSeed((std::string(v.name) + "_safe").c_str(), 2, patched);
    }
    // The same cut as in the matrix test above: the last 132 bytes are the count and the 32 words.
    const size_t matrixAt = bytes.size() - 4 - 32 * 4;
    for (uint32_t words : {5u, 40u})
    {
        dynamic_array<uint8_t> resized;
        resized.assign(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(matrixAt));
        const uint8_t* count = reinterpret_cast<const uint8_t*>(&words);
        resized.insert(resized.end(), count, count + 4);
        for (uint32_t i = 0; i < words; ++i)
        {
            // Bit 3 is clear in every stored row, so each of those layers ignores layer 3. With
            // five words, only rows 0 to 4 say so.
            const uint32_t word = 0xFFFFFFF7u;
            const uint8_t* w = reinterpret_cast<const uint8_t*>(&word);
            resized.insert(resized.end(), w, w + 4);
        }
        writeSeed(words == 5 ? "matrix_5_words" : "matrix_40_words", 0, resized);
        writeSeed(words == 5 ? "matrix_5_words_safe" : "matrix_40_words_safe", 2, resized);
    }
}

// Built on the plain test class because the kit has to fail while it starts: the test arms the
// failure first, then starts and stops the object model itself.
class FailedKitTest : public ::testing::Test
{
};

TEST_F(FailedKitTest, AFailedFoundationLogsAndEveryOperationToleratesTheMissingKit)
{
    // The first failure leaves nothing to undo. The second comes when a foundation already exists,
    // which then has to be released again, as the null foundation check below requires.
    for (unsigned failure : {physx::kit::kFailFoundation, physx::kit::kFailPhysics})
    {
        // Must come before the object model starts, and stays in force until the end of this pass
        // of the loop.
        physx::testing::ScopedCreationFailure fail(failure);
        CapturedLog log;
        ObjectModelTesting::StartObjectModel(&RegisterPhysicsClasses);
        EXPECT_EQ(log.Count("Couldn't load physics"), 1u) << failure;
        EXPECT_EQ(GetDynamicsSDK(), nullptr);
        EXPECT_EQ(GetDynamicsScene(), nullptr);
        EXPECT_EQ(GetDefaultPxMaterial(), nullptr);
        EXPECT_EQ(PxGetFoundation(), nullptr) << "nothing half-made is kept";
        // The managers are made and registered by hand, the time manager first, so that one is in
        // place before the physics manager awakes and steps.
        auto* time = Produce<TimeManager>();
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        auto* physics = Produce<PhysicsManager>();
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, physics);
        physics->AwakeFromLoad();
        Transform& transform = ObjectModelTesting::MakeTransform("body", nullptr, "Rigidbody");
        // From here to RecreateScene, each call has to get by without an SDK or a scene. Reset
        // comes after the setters so that the values checked below show that it still works.
        physics->SetGravity(Vector3f(0.0f, -1.0f, 0.0f));
        physics->SetBounceThreshold(3.0f);
        physics->SetSolverIterationCount(3);
        physics->IgnoreCollision(1, 2, true);
        physics->Reset();
        physics->FixedUpdate();
        physics->Update();
        physics->ResetInterpolatedTransformPosition();
        physics->RecreateScene();
        // No scene means nothing is simulated, so the body stays where it was made even after a
        // fixed step.
        EXPECT_EQ(transform.GetPosition(), Vector3f(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(physics->GetBounceThreshold(), 2.0f);
        EXPECT_EQ(physics->GetSolverIterationCount(), 6);
        // Stopped inside the loop, so the second failure also meets a fresh start.
        ObjectModelTesting::StopObjectModel();
    }
}
} // namespace
} // namespace PhysicsManagerTests
