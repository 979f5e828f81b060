#pragma once
// A test fixture over a kit of its own: foundation, physics, cooking and one material, a scene
// made on demand with gravity and the default filter, stepped inline; everything it made is
// released and the counting allocator must end at zero.
#include "Platform/Physics3D/PxExtensions.h"
#include "Platform/Physics3D/Testing/PhysicsKitTesting.h"

#include <gtest/gtest.h>

namespace physx::testing
{
class KitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        foundation = PxCreateFoundation(PX_PHYSICS_VERSION, allocator, errors);
        physics = PxCreateBasePhysics(PX_PHYSICS_VERSION, *foundation, PxTolerancesScale(), false, nullptr);
        cooking = PxCreateCooking(PX_PHYSICS_VERSION, *foundation, PxCookingParams(PxTolerancesScale()));
        material = physics->createMaterial(0.6f, 0.6f, 0.0f);
    }
    void TearDown() override
    {
        if (scene != nullptr)
            scene->release();
        cooking->release();
        physics->release();
        foundation->release();
        EXPECT_EQ(allocator.live, 0);
    }
    void MakeScene()
    {
        PxSceneDesc desc(physics->getTolerancesScale());
        desc.gravity = PxVec3(0.0f, -9.81f, 0.0f);
        desc.filterShader = &PxDefaultSimulationFilterShader;
        desc.cpuDispatcher = &dispatcher;
        scene = physics->createScene(desc);
        ASSERT_NE(scene, nullptr);
    }
    void Step(int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            ASSERT_TRUE(scene->simulate(0.02f));
            ASSERT_TRUE(scene->fetchResults(true));
        }
    }
    // A unit box body of density 1 at the place, in the scene.
    PxRigidDynamic* DropBox(const PxVec3& at)
    {
        PxRigidDynamic* box = physics->createRigidDynamic(PxTransform(at));
        box->createShape(PxBoxGeometry(0.5f, 0.5f, 0.5f), *material);
        PxRigidBodyExtUpdateMassAndInertia(*box, 1.0f);
        scene->addActor(*box);
        return box;
    }

    CountingAllocator allocator;
    RecordedErrors errors;
    InlineDispatcher dispatcher;
    PxFoundation* foundation = nullptr;
    PxPhysics* physics = nullptr;
    PxCooking* cooking = nullptr;
    PxMaterial* material = nullptr;
    PxScene* scene = nullptr;
};
} // namespace physx::testing
