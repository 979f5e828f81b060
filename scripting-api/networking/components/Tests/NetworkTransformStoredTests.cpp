// The transform components' stored settings: a copy of a prefab (as a client makes each object
// it is told to spawn) keeps the network transform's settings, the child's target (its own copy
// of the turret) and settings, and the visualizer's marker template; the received state stays
// behind.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/networking/components/NetworkTransformChild.h"
#include "scripting-api/networking/components/NetworkTransformVisualizer.h"
#include "scripting-api/networking/components/Tests/NetworkTransformFixture.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"

#include <gtest/gtest.h>

namespace NetworkTransformStoredTests
{
namespace
{
using NetworkTransformTesting::AxisMode;
using NetworkTransformTesting::CompressionMode;
using NetworkTransformTesting::NetworkTransformTest;
using NetworkTransformTesting::TransformMode;
using OrvaneEngine::ComponentRef;
using OrvaneEngine::GameObjectRef;
using OrvaneEngine::ObjectRefBase;
using OrvaneEngine::TransformRef;
using OrvaneEngine::Vector3;
using OrvaneEngine::Networking::NetworkReader;
using OrvaneEngine::Networking::NetworkTransform;
using OrvaneEngine::Networking::NetworkTransformChild;
using OrvaneEngine::Networking::NetworkTransformVisualizer;
using OrvaneEngine::Networking::NetworkWriter;

// The settings get values that differ from each other within a component, so a field the copy
// drops or mixes up with its neighbour fails its own comparison.
TEST_F(NetworkTransformTest, ACopyKeepsTheComponentsSettingsAndTheChildsOwnTurretButNotTheSession)
{
    Mover tank = MakeMover("Tank", TransformMode::ModeTransform, AxisMode::YZ, CompressionMode::Level1, true);
    NetworkTransform& root = *tank.transform;
    root.sendInterval = 0.25f;
    root.movementTheshold = 0.5f;
    root.snapThreshold = 3.0f;
    root.interpolateRotation = 0.75f;
    root.interpolateMovement = 0.0f;
    root.grounded = false;
    // Attach works on the native object, while the fixture hands out a wrapper, so the cached
    // native pointer is taken once for both attachments.
    auto& native = *static_cast<Orvane::GameObject*>(tank.object.gameObject.GetCachedPtr());
    auto& child =
        Script<NetworkTransformChild>(Attach(native, mono_orvane_class_for_cpp_type(typeid(NetworkTransformChild))));
    auto& visualizer = Script<NetworkTransformVisualizer>(
        Attach(native, mono_orvane_class_for_cpp_type(typeid(NetworkTransformVisualizer))));
    const TransformRef turret(MakePlainObject("Turret").get_transform());
    // The turret must hang below the tank before the copy is made. Being inside the copied
    // hierarchy, it gets a counterpart there, and the child's target is redirected to that
    // counterpart.
    turret.set_parent(TransformRef(tank.object.gameObject.get_transform()));
    child.set_target(turret);
    child.sendInterval = 0.3f;
    child.syncRotationAxis = AxisMode::X;
    child.rotationSyncCompression = CompressionMode::Level2;
    child.movementThreshold = 0.2f;
    child.interpolateRotation = 0.9f;
    child.interpolateMovement = 0.4f;
    const GameObjectRef marker = MakePlainObject("Marker");
    // The marker stays outside the tank's hierarchy, so nothing in the copy corresponds to it and
    // the copied reference must still name this same object, the opposite of the turret's case.
    visualizer.visualizerPrefab = marker;
    // Received state, which a copy must not take along.
    NetworkWriter update;
    // The initial state has no leading dirty flag, so the position comes first. It is not zero, so
    // a target that leaked into the copy would differ from the zero vector expected below.
    update.Write(Vector3(1.0f, 2.0f, 3.0f));
    update.Write(0.0f);
    update.Write(0.0f);
    NetworkReader reader(update.ToArray());
    // The clock has to be set before the record is read, because the child stamps lastSyncTime
    // from it.
    SetClock(2.0f);
    child.OnDeserialize(reader, true);
    // This guards the later check on the copy: if the source had never taken the time, a 0 in the
    // copy would prove nothing.
    ASSERT_EQ(child.get_lastSyncTime(), 2.0f);

    const GameObjectRef copy(ObjectRefBase::Instantiate(tank.object.gameObject).GetWrapper());
    const auto copiedRoot = copy.GetComponent<NetworkTransform>();
    ASSERT_TRUE(copiedRoot);
    const NetworkTransform& made = *copiedRoot.GetWrapper();
    EXPECT_EQ(made.transformSyncMode, TransformMode::ModeTransform);
    EXPECT_EQ(made.syncRotationAxis, AxisMode::YZ);
    EXPECT_EQ(made.rotationSyncCompression, CompressionMode::Level1);
    EXPECT_TRUE(made.syncSpin);
    // Exact comparison is right for these floats, since they are carried over and not computed.
    EXPECT_EQ(made.sendInterval, 0.25f);
    EXPECT_EQ(made.movementTheshold, 0.5f);
    EXPECT_EQ(made.snapThreshold, 3.0f);
    EXPECT_EQ(made.interpolateRotation, 0.75f);
    // Zero is the edge of the clamp applied on awake: a negative value would be raised, but 0 has
    // to survive the copy's own Awake.
    EXPECT_EQ(made.interpolateMovement, 0.0f);
    EXPECT_FALSE(made.grounded);

    const auto children = NetworkTransformChild::ChildrenOf(copy);
    // A fatal check, because the first element is used straight after it.
    ASSERT_EQ(children.size(), 1u);
    const NetworkTransformChild& madeChild = *children[0];
    // The turret is the one transform parented to the tank, so its counterpart is child 0 of the
    // copy.
    const TransformRef copiedTurret = TransformRef(copy.get_transform()).GetChild(0);
    EXPECT_TRUE(madeChild.get_target() == copiedTurret) << "the copy's own turret";
    // Comparing with the source's turret as well catches a reference that was copied without being
    // redirected, which would make the copy move another object's turret.
    EXPECT_FALSE(madeChild.get_target() == turret);
    EXPECT_EQ(madeChild.get_childIndex(), 0u) << "found again when the copy awoke";
    EXPECT_EQ(madeChild.sendInterval, 0.3f);
    EXPECT_EQ(madeChild.syncRotationAxis, AxisMode::X);
    EXPECT_EQ(madeChild.rotationSyncCompression, CompressionMode::Level2);
    EXPECT_EQ(madeChild.movementThreshold, 0.2f);
    EXPECT_EQ(madeChild.interpolateRotation, 0.9f);
    EXPECT_EQ(madeChild.interpolateMovement, 0.4f);
    // The source holds 2.0 here and a target of (1, 2, 3), so the zeros show that the copy starts
    // with no record received.
    EXPECT_EQ(madeChild.get_lastSyncTime(), 0.0f);
    EXPECT_EQ(madeChild.get_targetSyncPosition(), Vector3());

    const auto copiedVisualizer = copy.GetComponent<NetworkTransformVisualizer>();
    ASSERT_TRUE(copiedVisualizer);
    EXPECT_TRUE(copiedVisualizer.GetWrapper()->visualizerPrefab == marker);
}
} // namespace
} // namespace NetworkTransformStoredTests
