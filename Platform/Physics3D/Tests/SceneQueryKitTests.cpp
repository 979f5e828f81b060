// The scene query's candidate list past the few it keeps in place: a ray through a row of many
// boxes meets every one of them, and the nearest is found wherever it stands in scene order;
// blocks and touches whatever the filters say and whatever a reused result held before; rays on
// height fields, which each thread answers with a terrain it keeps; and the poses handed to
// Bullet, whose identity rotation takes a shortcut.
#include "Platform/Physics3D/KitMirror.h"
#include "Platform/Physics3D/Testing/KitTestFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace SceneQueryKitTests
{
using namespace physx;

class SceneQueryKit : public physx::testing::KitTest
{
protected:
    // Static unit boxes on the x axis at x = 2k, made from the far end, so the nearest box is the
    // last shape of the scene.
    void MakeRow(int count, bool farFirst = true)
    {
        MakeScene();
        for (int i = 0; i < count; ++i)
        {
            const int k = farFirst ? count - 1 - i : i;
            PxRigidStatic* box = physics->createRigidStatic(PxTransform(PxVec3(2.0f * float(k), 0.0f, 0.0f)));
            shapes.insert(box->createShape(PxBoxGeometry(0.5f, 0.5f, 0.5f), *material));
            scene->addActor(*box);
            made.push_back(box);
            byPlace.resize(size_t(count));
            box->getShapes(&byPlace[size_t(k)], 1);
        }
    }
    void NewRow(int count, bool farFirst)
    {
        shapes.clear();
        made.clear();
        byPlace.clear();
        if (scene != nullptr)
            scene->release();
        scene = nullptr;
        MakeRow(count, farFirst);
    }
    std::set<const PxShape*> shapes;
    std::vector<PxRigidStatic*> made;
    // The row's shapes by their place on the axis: byPlace[k] is the box at x = 2k.
    std::vector<PxShape*> byPlace;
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

// Boxes at places named by the test: each is dropped, made a touch, or left a block.
class PlaceFilter : public PxQueryFilterCallback
{
public:
    PlaceFilter(const std::vector<PxShape*>& row, std::set<int> dropped, std::set<int> touching)
        : m_Row(row), m_Dropped(std::move(dropped)), m_Touching(std::move(touching))
    {
    }
    PxQueryHitType::Enum preFilter(const PxFilterData&, const PxShape* shape, const PxRigidActor*, PxHitFlags&) override
    {
        return m_Touching.count(PlaceOf(shape)) != 0 ? PxQueryHitType::eTOUCH : PxQueryHitType::eBLOCK;
    }
    // Dropped after its test, so its hit was made and must leave no trace.
    PxQueryHitType::Enum postFilter(const PxFilterData&, const PxQueryHit& hit) override
    {
        const int place = PlaceOf(hit.shape);
        if (m_Dropped.count(place) != 0)
            return PxQueryHitType::eNONE;
        return m_Touching.count(place) != 0 ? PxQueryHitType::eTOUCH : PxQueryHitType::eBLOCK;
    }

private:
    int PlaceOf(const PxShape* shape) const
    {
        for (size_t k = 0; k < m_Row.size(); ++k)
            if (m_Row[k] == shape)
                return int(k);
        return -1;
    }
    const std::vector<PxShape*>& m_Row;
    std::set<int> m_Dropped, m_Touching;
};

TEST_F(SceneQueryKit, BlocksAndTouchesComeOutWhateverTheOrderTheShapesWereMade)
{
    struct Case
    {
        const char* name;
        int count;
        std::set<int> dropped, touching;
        int block;             // place of the expected block, -1 for none
        std::set<int> touches; // places of the expected touches
    };
    const std::vector<Case> cases = {
        {"plain", 3, {}, {}, 0, {}},
        {"plain, past the in-place candidates", 17, {}, {}, 0, {}},
        {"nearest dropped after its test", 3, {0}, {}, 1, {}},
        {"every box dropped", 3, {0, 1, 2}, {}, -1, {}},
        {"touches before the block", 5, {}, {0, 1, 3}, 2, {0, 1}},
        {"touches only", 4, {}, {0, 1, 2, 3}, -1, {0, 1, 2, 3}},
        {"a dropped block between touches", 6, {2}, {0, 1, 4}, 3, {0, 1}},
    };
    for (const Case& c : cases)
        for (const bool farFirst : {true, false})
        {
            SCOPED_TRACE(std::string(c.name) + (farFirst ? ", far box made first" : ", near box made first"));
            NewRow(c.count, farFirst);
            PlaceFilter filter(byPlace, c.dropped, c.touching);
            PxRaycastHit touches[64];
            PxRaycastBuffer result(touches, 64);
            // A hit left in the result by an earlier query must not survive this one.
            ASSERT_TRUE(scene->raycast(PxVec3(-5.0f, 0.0f, 0.0f), PxVec3(1, 0, 0), 200.0f, result));
            ASSERT_TRUE(result.hasBlock);
            const bool any = scene->raycast(
                PxVec3(-5.0f, 0.0f, 0.0f), PxVec3(1, 0, 0), 200.0f, result, PxHitFlag::ePOSITION | PxHitFlag::eDISTANCE,
                PxQueryFilterData(PxQueryFlag::eSTATIC | PxQueryFlag::ePREFILTER | PxQueryFlag::ePOSTFILTER), &filter);
            EXPECT_EQ(any, c.block >= 0 || !c.touches.empty());
            EXPECT_EQ(result.hasBlock, c.block >= 0);
            if (c.block >= 0)
            {
                EXPECT_EQ(result.block.shape, byPlace[size_t(c.block)]);
                EXPECT_NEAR(result.block.distance, 4.5f + 2.0f * float(c.block), 1e-4f);
                EXPECT_NEAR(result.block.position.x, 2.0f * float(c.block) - 0.5f, 1e-4f);
                EXPECT_NEAR(result.block.normal.x, -1.0f, 1e-5f);
            }
            else
            {
                EXPECT_EQ(result.block.shape, nullptr);
                EXPECT_EQ(result.block.actor, nullptr);
                EXPECT_EQ(result.block.distance, 0.0f);
            }
            std::set<int> met;
            for (PxU32 i = 0; i < result.nbTouches; ++i)
            {
                const auto at = std::find(byPlace.begin(), byPlace.end(), touches[i].shape);
                ASSERT_NE(at, byPlace.end());
                const int place = int(at - byPlace.begin());
                met.insert(place);
                EXPECT_NEAR(touches[i].distance, 4.5f + 2.0f * float(place), 1e-4f);
            }
            EXPECT_EQ(result.nbTouches, PxU32(c.touches.size()));
            EXPECT_EQ(met, c.touches);

            // A ray that meets nothing leaves an empty block, whatever the result held.
            EXPECT_FALSE(scene->raycast(PxVec3(-5.0f, 0.0f, 0.0f), PxVec3(-1, 0, 0), 200.0f, result));
            EXPECT_FALSE(result.hasBlock);
            EXPECT_EQ(result.block.shape, nullptr);
            EXPECT_EQ(result.block.faceIndex, 0xFFFFFFFFu);
        }
}

// Fields of 3 x 3 samples, 0 but for one corner. Rays straight down at the two corner cells' far
// halves find the corner's triangle half way up: 50 × the height scale over a corner of 100.
class FieldRays : public SceneQueryKit
{
protected:
    PxHeightField* Field(PxU32 raisedRow, PxU32 raisedColumn, PxI16 raised = 100)
    {
        std::vector<PxHeightFieldSample> samples(9);
        samples[size_t(raisedRow) * 3 + raisedColumn].height = raised;
        PxHeightFieldDesc desc;
        desc.nbRows = 3;
        desc.nbColumns = 3;
        desc.samplesData = samples.data();
        return physics->createHeightField(desc);
    }
    // The height a ray straight down from 50 units up meets at (x, z), or -1.
    static float HeightAt(const PxGeometry& geometry, float x, float z)
    {
        PxRaycastHit hit;
        if (PxGeometryQuery::raycast(PxVec3(x, 50.0f, z), PxVec3(0, -1, 0), geometry, PxTransform(), 100.0f,
                                     PxHitFlag::ePOSITION | PxHitFlag::eDISTANCE, 1, &hit) == 0)
            return -1.0f;
        return 50.0f - hit.distance;
    }
};

TEST_F(FieldRays, EachRayMeetsItsOwnFieldScaleAndHeights)
{
    // The same grid, the same bounds (0 and 100) and the same split; only the heights' place and
    // content tell the two fields apart.
    PxHeightField* nearCorner = Field(0, 0);
    PxHeightField* farCorner = Field(2, 2);
    ASSERT_NE(nearCorner, nullptr);
    ASSERT_NE(farCorner, nullptr);
    struct Ray
    {
        PxHeightField* field;
        float heightScale, x, z, height;
    };
    // Half way up a corner the height is the field's middle, which the kit's offset alone places;
    // the flat cells beside it (height 0) tell the scales apart.
    const std::vector<Ray> rays = {
        {nearCorner, 0.1f, 0.25f, 0.25f, 5.0f},  {farCorner, 0.1f, 0.25f, 0.25f, 0.0f},
        {farCorner, 0.1f, 1.75f, 1.75f, 5.0f},   {nearCorner, 0.1f, 1.75f, 1.75f, 0.0f},
        {nearCorner, 0.2f, 1.75f, 1.75f, 0.0f},  {nearCorner, 0.2f, 0.25f, 0.25f, 10.0f},
        {nearCorner, 0.1f, 1.75f, 1.75f, 0.0f},  {farCorner, 0.3f, 0.25f, 0.25f, 0.0f},
        {nearCorner, 0.3f, 0.25f, 0.25f, 15.0f}, {nearCorner, 0.1f, 0.5f, 1.5f, 0.0f},
    };
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < rays.size(); ++i)
        {
            const Ray& r = rays[i];
            SCOPED_TRACE(::testing::Message() << "pass " << pass << ", ray " << i);
            EXPECT_NEAR(HeightAt(PxHeightFieldGeometry(*r.field, r.heightScale, 1.0f, 1.0f), r.x, r.z), r.height,
                        1e-4f);
        }

    // Raising the far corner moves the field's upper bound (Bullet centres its terrain on the
    // bounds): the next rays see the new heights and the unchanged cells where they were.
    PxHeightFieldSample raised;
    raised.height = 200;
    PxHeightFieldDesc patch;
    patch.nbRows = 1;
    patch.nbColumns = 1;
    patch.samplesData = &raised;
    const PxGeometry geometry = PxHeightFieldGeometry(*farCorner, 0.1f, 1.0f, 1.0f);
    EXPECT_NEAR(HeightAt(geometry, 1.75f, 1.75f), 5.0f, 1e-4f);
    ASSERT_TRUE(farCorner->modifySamples(2, 2, patch, false));
    EXPECT_EQ(farCorner->getMaxHeight(), 200.0f);
    EXPECT_NEAR(HeightAt(geometry, 1.75f, 1.75f), 10.0f, 1e-4f);
    EXPECT_NEAR(HeightAt(geometry, 0.25f, 0.25f), 0.0f, 1e-4f);
    EXPECT_NEAR(HeightAt(geometry, 0.5f, 1.5f), 0.0f, 1e-4f);
    // Lowered again, with the bounds shrunk to the samples.
    raised.height = 100;
    ASSERT_TRUE(farCorner->modifySamples(2, 2, patch, true));
    EXPECT_EQ(farCorner->getMaxHeight(), 100.0f);
    EXPECT_NEAR(HeightAt(geometry, 1.75f, 1.75f), 5.0f, 1e-4f);
    nearCorner->release();
    farCorner->release();
}

TEST_F(FieldRays, RaysCastConcurrentlyOnTwoThreadsEachMeetTheirOwnScale)
{
    PxHeightField* field = Field(0, 0);
    ASSERT_NE(field, nullptr);
    // Each thread alternates two scales of its own; four scales in all.
    int wrong[2] = {0, 0};
    auto cast = [&](int thread)
    {
        const float scales[2] = {0.1f + 0.2f * float(thread), 0.2f + 0.2f * float(thread)};
        for (int i = 0; i < 2000; ++i)
        {
            // The corner's triangle half way up, or the flat far cell, at either scale.
            const float scale = scales[i & 1];
            const bool corner = (i & 2) != 0;
            const float at = corner ? 0.25f : 1.75f;
            const float height = HeightAt(PxHeightFieldGeometry(*field, scale, 1.0f, 1.0f), at, at);
            wrong[thread] += std::fabs(height - (corner ? 50.0f * scale : 0.0f)) > 1e-4f ? 1 : 0;
        }
    };
    std::thread other(cast, 1);
    cast(0);
    other.join();
    EXPECT_EQ(wrong[0], 0);
    EXPECT_EQ(wrong[1], 0);
    field->release();
}

// Bullet's own conversion of a quaternion is the reference for every pose the kit hands over,
// bit for bit, including the identity's shortcut and the signed zeros it must leave alone.
TEST(KitPoses, PosesReachBulletWithTheBitsOfItsOwnConversion)
{
    const PxQuat turned(0.0f, std::sin(0.35f), 0.0f, std::cos(0.35f));
    const std::vector<PxQuat> rotations = {
        PxQuat(0.0f, 0.0f, 0.0f, 1.0f),  PxQuat(-0.0f, 0.0f, 0.0f, 1.0f),
        PxQuat(0.0f, -0.0f, 0.0f, 1.0f), PxQuat(0.0f, 0.0f, -0.0f, 1.0f),
        PxQuat(0.0f, 0.0f, 0.0f, -1.0f), PxQuat(-0.0f, -0.0f, -0.0f, 1.0f),
        PxQuat(1.0f, 0.0f, 0.0f, 0.0f),  turned,
    };
    for (size_t i = 0; i < rotations.size(); ++i)
    {
        const PxQuat& q = rotations[i];
        const PxTransform pose(PxVec3(1.5f, -0.0f, 2.0e7f), q);
        const btTransform ours = ToBullet(pose);
        const btTransform bullet(btQuaternion(q.x, q.y, q.z, q.w), btVector3(pose.p.x, pose.p.y, pose.p.z));
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
            {
                EXPECT_EQ(std::bit_cast<PxU32>(ours.getBasis()[row][column]),
                          std::bit_cast<PxU32>(bullet.getBasis()[row][column]))
                    << "rotation " << i << " entry " << row << column;
            }
        for (int k = 0; k < 3; ++k)
        {
            EXPECT_EQ(std::bit_cast<PxU32>(ours.getOrigin()[k]), std::bit_cast<PxU32>(bullet.getOrigin()[k]))
                << "rotation " << i << " origin " << k;
        }
    }
}
} // namespace SceneQueryKitTests
