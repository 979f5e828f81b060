// The scene query's candidate list past the few it keeps in place: a ray through a row of many
// boxes meets every one of them, and the nearest is found wherever it stands in scene order.
#include "Platform/Physics3D/Testing/KitTestFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace SceneQueryKitTests
{
using namespace physx;

class SceneQueryKit : public physx::testing::KitTest
{
protected:
    // Static unit boxes on the x axis at x = 2k, made from the far end, so the nearest box is the
    // last shape of the scene.
    void MakeRow(int count)
    {
        MakeScene();
        for (int k = count - 1; k >= 0; --k)
        {
            PxRigidStatic* box = physics->createRigidStatic(PxTransform(PxVec3(2.0f * float(k), 0.0f, 0.0f)));
            shapes.insert(box->createShape(PxBoxGeometry(0.5f, 0.5f, 0.5f), *material));
            scene->addActor(*box);
            made.push_back(box);
        }
    }
    std::set<const PxShape*> shapes;
    std::vector<PxRigidStatic*> made;
};

TEST_F(SceneQueryKit, RaysMeetEveryShapeOfALongRow)
{
    for (const int count : {1, 15, 16, 17, 40})
    {
        shapes.clear();
        made.clear();
        if (scene != nullptr)
            scene->release();
        scene = nullptr;
        MakeRow(count);
        PxShape* first = nullptr;
        ASSERT_EQ(made.back()->getShapes(&first, 1), 1u);

        PxRaycastBuffer block;
        ASSERT_TRUE(scene->raycast(PxVec3(-5.0f, 0.0f, 0.0f), PxVec3(1, 0, 0), 200.0f, block)) << count;
        EXPECT_EQ(block.block.shape, first) << count;
        EXPECT_NEAR(block.block.distance, 4.5f, 1e-4f) << count;

        PxRaycastHit touches[64];
        PxRaycastBuffer all(touches, 64);
        ASSERT_TRUE(scene->raycast(PxVec3(-5.0f, 0.0f, 0.0f), PxVec3(1, 0, 0), 200.0f, all,
                                   PxHitFlag::ePOSITION | PxHitFlag::eDISTANCE,
                                   PxQueryFilterData(PxQueryFlag::eSTATIC | PxQueryFlag::eNO_BLOCK)))
            << count;
        EXPECT_FALSE(all.hasBlock) << count;
        ASSERT_EQ(all.nbTouches, PxU32(count));
        std::set<const PxShape*> met;
        for (PxU32 i = 0; i < all.nbTouches; ++i)
            met.insert(touches[i].shape);
        EXPECT_EQ(met, shapes) << count;
    }
}
} // namespace SceneQueryKitTests
