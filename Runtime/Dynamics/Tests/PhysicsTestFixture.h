#pragma once
// Test fixture of the 3D physics module: the object model with the physics classes, a time
// manager on a manual clock and a physics manager in their context slots, and the kit's call log
// recording from before the kit starts. Bodies get a kit box shape directly.
#include "Platform/Physics3D/PxExtensions.h"
#include "Platform/Physics3D/Testing/PhysicsKitTesting.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Dynamics/DynamicsClasses.h"
#include "Runtime/Dynamics/PhysicsFiltering.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/RigidbodyInterpolation.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/Testing/ManualClock.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <memory>

namespace PhysicsTesting
{
// Classes a test file adds to the registration (set before SetUp).
inline void (*s_ExtraPhysicsTestClasses)() = nullptr;

inline void RegisterPhysicsClasses()
{
    ObjectModelTesting::RegisterTestClasses();
    if (s_ExtraPhysicsTestClasses != nullptr)
        s_ExtraPhysicsTestClasses();
    RegisterDynamicsClasses();
}

class PhysicsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        callLog = std::make_unique<physx::testing::ScopedCallLog>();
        ObjectModelTesting::Journal().clear();
        ObjectModelTesting::StartObjectModel(&RegisterPhysicsClasses);
        time = ObjectTransferTesting::Produce<TimeManager>();
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        time->Reset();
        time->ResetTime(true);
        manager = ObjectTransferTesting::Produce<PhysicsManager>();
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, manager);
        manager->AwakeFromLoad();
    }
    void TearDown() override
    {
        ObjectModelTesting::StopObjectModel();
        ObjectModelTesting::Journal().clear();
        callLog.reset();
    }

    // A static box whose top is at y = 0, on the given layer.
    physx::PxRigidStatic* AddGround(physx::PxU32 layer = 0)
    {
        physx::PxRigidStatic* ground =
            GetDynamicsSDK()->createRigidStatic(physx::PxTransform(physx::PxVec3(0.0f, -0.5f, 0.0f)));
        physx::PxShape* shape = ground->createShape(physx::PxBoxGeometry(50.0f, 0.5f, 50.0f), *GetDefaultPxMaterial());
        shape->setSimulationFilterData(physx::PxFilterData{layer, 0, kFilterStaticActor, 0});
        GetDynamicsScene()->addActor(*ground);
        return ground;
    }
    // A game object with a rigid body and a unit box shape, at the position.
    Rigidbody& AddBox(const char* name, const Vector3f& position, physx::PxU32 layer = 0, Transform* parent = nullptr)
    {
        Transform& transform = ObjectModelTesting::MakeTransform(name, parent, "Rigidbody");
        transform.SetPosition(position);
        auto& body = *static_cast<Rigidbody*>(transform.GetGameObject().QueryComponentExactTypeImplementation(54));
        physx::PxShape* shape =
            body.GetActor()->createShape(physx::PxBoxGeometry(0.5f, 0.5f, 0.5f), *GetDefaultPxMaterial());
        shape->setSimulationFilterData(physx::PxFilterData{layer, 0, kFilterDynamicActor, 0});
        physx::PxRigidBodyExtUpdateMassAndInertia(*body.GetActor(), 1.0f);
        return body;
    }
    static Transform& TransformOf(Rigidbody& body) { return body.GetGameObject().GetComponentTransform(); }

    // One frame at the clock reading, as the player loop runs the physics slots.
    int Frame(double now)
    {
        clock.Set(now);
        time->Update();
        int steps = 0;
        while (time->StepFixedTime())
        {
            if (steps == 0)
                gPlayerLoopCallbacks.PhysicsResetInterpolatedTransformPosition();
            gPlayerLoopCallbacks.PhysicsFixedUpdate();
            ++steps;
        }
        gPlayerLoopCallbacks.PhysicsUpdate();
        return steps;
    }

    std::unique_ptr<physx::testing::ScopedCallLog> callLog;
    ManualClock clock{100.0};
    TimeManager* time = nullptr;
    PhysicsManager* manager = nullptr;
};
} // namespace PhysicsTesting
