// The proximity checker inside real 3D and 2D physics worlds: the connections whose players'
// colliders reach into the visibility sphere (circle) observe the object, a player just outside
// does not, a collider without an identity or on the layer that ignores queries adds no one, and
// a hidden object keeps its owner only whatever stands near it.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/DynamicsClasses.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/networking/components/NetworkProximityChecker.h"
#include "scripting-api/networking/objects/Testing/NetworkObjectsFixture.h"
#include "scripting-api/networking/transport/NetworkConnection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace NetworkProximityWorldTests
{
namespace
{
using OrvaneEngine::GameObjectRef;
using OrvaneEngine::TransformRef;
using OrvaneEngine::Vector3;
using OrvaneEngine::Networking::ConnectionSet;
using OrvaneEngine::Networking::NetworkConnection;
using OrvaneEngine::Networking::NetworkProximityChecker;
using OrvaneEngine::Networking::Testing::NetworkObjectsTest;

// The 3D world's classes, or the 2D module's as the engine registers them.
void RegisterWorldClasses3D()
{
    RegisterDynamicsClasses();
}
void RegisterWorldClasses2D()
{
    ModuleManager::ResetForTests();
    RegisterModule_Physics2D();
    ClassRegistrationContext context;
    ModuleManager::Get().InvokeRegisterClasses(context);
}

// Parameter: the 2D world (else the 3D one).
class NetworkProximityWorldTest : public NetworkObjectsTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ScriptingTesting::SetExtraScriptingTestEngineClasses(GetParam() ? &RegisterWorldClasses2D
                                                                         : &RegisterWorldClasses3D);
        NetworkObjectsTest::SetUp();
        if (GetParam())
        {
            ModuleManager::Get().m_InitializeModule.Invoke();
            settings2D = static_cast<Physics2DSettings*>(
                Object::Produce(Physics2DSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, settings2D);
            settings2D->Reset();
            settings2D->AwakeFromLoad(kDefaultAwakeFromLoad);
        }
        else
        {
            physics = static_cast<PhysicsManager*>(
                Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            SetManagerPtrInContext(ManagerContext::kPhysicsManager, physics);
            physics->AwakeFromLoad(kDefaultAwakeFromLoad);
        }
        object = MakeNetworked("Guarded", {mono_orvane_class_for_cpp_type(typeid(NetworkProximityChecker))});
        checker = &object.Get<NetworkProximityChecker>(0);
        checker->checkMethod = GetParam() ? NetworkProximityChecker::CheckMethod::Physics2D
                                          : NetworkProximityChecker::CheckMethod::Physics3D;
    }
    void TearDown() override
    {
        NetworkObjectsTest::TearDown();
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, nullptr);
        if (GetParam())
        {
            ModuleManager::Get().m_CleanupModule.Invoke();
            ModuleManager::ResetForTests();
        }
        ScriptingTesting::SetExtraScriptingTestEngineClasses(nullptr);
    }
    static Orvane::GameObject& NativeOf(const GameObjectRef& go)
    {
        return *static_cast<Orvane::GameObject*>(go.GetCachedPtr());
    }
    // A unit box collider at (x, 0, 0) on the layer; owned by the connection when one is given.
    void AddBody(const char* name, float x, const std::shared_ptr<NetworkConnection>& owner, int layer = 0)
    {
        GameObjectRef go;
        if (owner != nullptr)
        {
            Networked player = MakeNetworked(name, {});
            player.identity->SetConnectionToClient(owner, 0);
            go = player.gameObject;
        }
        else
            go = MakePlainObject(name);
        TransformRef(go.get_transform()).set_position(Vector3(x, 0.0f, 0.0f));
        NativeOf(go).SetLayer(layer);
        AddComponents(NativeOf(go), GetParam() ? "BoxCollider2D" : "BoxCollider", nullptr);
    }

    PhysicsManager* physics = nullptr;
    Physics2DSettings* settings2D = nullptr;
    Networked object;
    NetworkProximityChecker* checker = nullptr;
};

TEST_P(NetworkProximityWorldTest, PlayersWhoseCollidersReachIntoTheRangeObserve)
{
    const std::shared_ptr<NetworkConnection> near = MakeConnection(1, true);
    const std::shared_ptr<NetworkConnection> edge = MakeConnection(2, true);
    const std::shared_ptr<NetworkConnection> far = MakeConnection(3, true);
    const std::shared_ptr<NetworkConnection> ignored = MakeConnection(4, true);
    AddBody("near", 5.0f, near);
    // A box from 9.6 to 10.6: it reaches into the sphere of radius 10.
    AddBody("edge", 10.1f, edge);
    // From 10.6 to 11.6: outside.
    AddBody("far", 11.1f, far);
    AddBody("unowned", 2.0f, nullptr);
    AddBody("ignoring queries", 3.0f, ignored, 2);
    ConnectionSet observers;
    ASSERT_TRUE(checker->OnRebuildObservers(observers, true));
    EXPECT_TRUE(observers.Contains(near.get()));
    EXPECT_TRUE(observers.Contains(edge.get()));
    EXPECT_FALSE(observers.Contains(far.get()));
    EXPECT_FALSE(observers.Contains(ignored.get())) << "its layer ignores queries";
    EXPECT_EQ(observers.size(), 2u) << "the collider without an identity adds no one";

    // A narrower range leaves the edge player out; hidden, only the owner observes.
    checker->visibilityRange = 6;
    ConnectionSet narrow;
    ASSERT_TRUE(checker->OnRebuildObservers(narrow, false));
    EXPECT_EQ(narrow.size(), 1u);
    EXPECT_TRUE(narrow.Contains(near.get()));
    const std::shared_ptr<NetworkConnection> owner = MakeConnection(5, true);
    object.identity->SetConnectionToClient(owner, 0);
    checker->forceHidden = true;
    ConnectionSet hidden;
    ASSERT_TRUE(checker->OnRebuildObservers(hidden, false));
    EXPECT_EQ(hidden.size(), 1u);
    EXPECT_TRUE(hidden.Contains(owner.get()));
}

INSTANTIATE_TEST_SUITE_P(Worlds, NetworkProximityWorldTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Physics2D" : "Physics3D"; });
} // namespace
} // namespace NetworkProximityWorldTests
