/*
 * Checks how a human is set up: the defaults CreateHuman fills in, where HumanAdjustMass moves the
 * mass of unmapped bones, and which humans ValidateHuman refuses. The mass and validation tests
 * start from a MappedBody, whose bones all have a node of their own, alter it as the case says and
 * check the outcome. Those changes are made in place, so each case builds a new MappedBody.
 */
#include "Runtime/torvik/Testing/SkeletonBuilder.h"
#include "Runtime/torvik/human/humanbuild.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace HumanBuildTests
{
namespace
{
using namespace torvik::human;
// The engine's physics collider is declared globally in the same build unit.
using torvik::human::Collider;
namespace hand = torvik::hand;
using torvik_testing::BuiltSkeleton;

// One node per human bone (node b + 1 plays bone b under a root node 0), every node with axes.
struct MappedBody
{
    // Makes nodes 0 to kLastBone. bones and allocator are declared before human, so both are ready
    // when CreateHuman uses them.
    MappedBody() : bones(Parents(), kLastBone + 1), allocator(4096)
    {
        for (int32_t n = 0; n <= kLastBone; ++n)
            bones.skeleton->m_Node[n].m_AxesId = n;
        human = CreateHuman(bones.skeleton, nullptr, 0, 0, allocator);
        // Replaces the -1 a new human starts with: bone 0 goes to node 1, the last bone to node
        // kLastBone.
        for (int32_t b = 0; b < kLastBone; ++b)
            human->m_HumanBoneIndex[b] = b + 1;
    }
    static std::vector<int32_t> Parents()
    {
        // Filled with 0, so the nodes hang directly under the root, whose own parent then becomes
        // -1.
        std::vector<int32_t> parents(kLastBone + 1, 0);
        parents[0] = -1;
        return parents;
    }
    BuiltSkeleton bones;
    torvik::memory::ChainedAllocator allocator;
    Human* human;
};

// Checks all four components, the fourth of translation and scale included.
void ExpectIdentity(const math::trsX& x)
{
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(x.t[i], 0.0f);
        EXPECT_EQ(x.q[i], i == 3 ? 1.0f : 0.0f);
        EXPECT_EQ(x.s[i], 1.0f);
    }
}

TEST(HumanBuild, ADefaultHumanHasTheDefaults)
{
    torvik::memory::ChainedAllocator allocator(4096);
    Human* human = CreateHuman(nullptr, nullptr, 2, 3, allocator);
    ASSERT_NE(human, nullptr);
    // The transforms hold SIMD vectors, which need 16-byte alignment. Handles and colliders are
    // checked element by element below, which covers the array stride too.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(human) % 16, 0u);
    double sum = 0;
    for (int32_t b = 0; b < kLastBone; ++b)
    {
        sum += human->m_HumanBoneMass[b];
        // Dividing by the total of 82.5 makes the masses sum to 1; the chest's 24 becomes about
        // 0.291.
        EXPECT_FLOAT_EQ(human->m_HumanBoneMass[b], HumanBoneDefaultMass[b] / 82.5f) << b;
        EXPECT_EQ(human->m_HumanBoneIndex[b], -1);
        EXPECT_EQ(human->m_ColliderIndex[b], -1);
    }
    EXPECT_NEAR(sum, 1.0, 1e-6);
    EXPECT_EQ(human->m_ArmTwist, 0.5f);
    EXPECT_EQ(human->m_ForeArmTwist, 0.5f);
    EXPECT_EQ(human->m_UpperLegTwist, 0.5f);
    EXPECT_EQ(human->m_LegTwist, 0.5f);
    EXPECT_EQ(human->m_ArmStretch, 0.05f);
    EXPECT_EQ(human->m_LegStretch, 0.05f);
    EXPECT_EQ(human->m_FeetSpacing, 0.0f);
    EXPECT_EQ(human->m_Scale, 1.0f);
    EXPECT_FALSE(human->m_HasLeftHand || human->m_HasRightHand || human->m_HasTDoF);
    EXPECT_TRUE(human->m_Skeleton.IsNull());
    EXPECT_TRUE(human->m_SkeletonPose.IsNull());
    EXPECT_TRUE(human->m_LeftHand.IsNull());
    ExpectIdentity(human->m_RootX);

    ASSERT_EQ(human->m_HandlesCount, 2u);
    for (uint32_t i = 0; i < 2; ++i)
    {
        const Handle& h = human->m_Handles[i];
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&h) % 16, 0u);
        ExpectIdentity(h.m_X);
        EXPECT_EQ(h.m_ParentHumanIndex, -1);
        EXPECT_EQ(h.m_ID, 0xFFFFFFFFu);
    }
    ASSERT_EQ(human->m_ColliderCount, 3u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        const Collider& c = human->m_ColliderArray[i];
        EXPECT_EQ(reinterpret_cast<uintptr_t>(&c) % 16, 0u);
        ExpectIdentity(c.m_X);
        EXPECT_EQ(c.m_Type, 1);
        // The combined value is 0 only if each of the three is 0.
        EXPECT_EQ(c.m_XMotionType | c.m_YMotionType | c.m_ZMotionType, 0);
        EXPECT_EQ(c.m_MinLimitX, 0.0f);
        EXPECT_EQ(c.m_MaxLimitZ, 0.0f);
    }

    // With counts of zero the array pointers stay null.
    Human* bare = CreateHuman(nullptr, nullptr, 0, 0, allocator);
    EXPECT_TRUE(bare->m_Handles.IsNull());
    EXPECT_TRUE(bare->m_ColliderArray.IsNull());

    hand::Hand* h = hand::CreateHand(allocator);
    for (int32_t index : h->m_HandBoneIndex)
        EXPECT_EQ(index, -1);
}

TEST(HumanBuild, AdjustMassFoldsUnmappedBonesOntoTheirNeighbours)
{
    const float d = 1.0f / 82.5f;
    struct Case
    {
        const char* name;
        std::vector<int32_t> unmapped;
        float spine, chest, leftFoot, rightFoot;
    };
    // Expected values are a bone's own mass plus what folds onto it. The neck's 1 makes the chest
    // 24 + 1 = 25, as do the two shoulders together. Without a chest the spine holds 2.5 + 24 =
    // 26.5, and with neck and shoulders gone too, 28.5. Toes add 0.2 to a foot's 0.8.
    const std::vector<Case> cases = {
        {"all mapped", {}, 2.5f * d, 24 * d, 0.8f * d, 0.8f * d},
        {"no neck", {kNeck}, 2.5f * d, 25 * d, 0.8f * d, 0.8f * d},
        {"no shoulders", {kLeftShoulder, kRightShoulder}, 2.5f * d, 25 * d, 0.8f * d, 0.8f * d},
        {"no chest", {kChest}, 26.5f * d, 0, 0.8f * d, 0.8f * d},
        // The neck and shoulders pass through the chest on to the spine.
        {"no chest, neck, shoulders", {kChest, kNeck, kLeftShoulder, kRightShoulder}, 28.5f * d, 0, 0.8f * d, 0.8f * d},
        {"no toes", {kLeftToes, kRightToes}, 2.5f * d, 24 * d, 1.0f * d, 1.0f * d},
    };
    for (const Case& c : cases)
    {
        MappedBody body;
        for (int32_t b : c.unmapped)
            body.human->m_HumanBoneIndex[b] = -1;
        HumanAdjustMass(body.human);
        const float* mass = body.human->m_HumanBoneMass;
        EXPECT_NEAR(mass[kSpine], c.spine, 1e-6f) << c.name;
        EXPECT_NEAR(mass[kChest], c.chest, 1e-6f) << c.name;
        EXPECT_NEAR(mass[kLeftFoot], c.leftFoot, 1e-6f) << c.name;
        EXPECT_NEAR(mass[kRightFoot], c.rightFoot, 1e-6f) << c.name;
        double sum = 0;
        for (int32_t b = 0; b < kLastBone; ++b)
            sum += mass[b];
        // Mass is moved, not lost: the total stays 1 while the unmapped bones end at exactly 0.
        EXPECT_NEAR(sum, 1.0, 1e-6) << c.name;
        for (int32_t b : c.unmapped)
            EXPECT_EQ(mass[b], 0.0f) << c.name << " bone " << b;
    }
}

TEST(HumanBuild, ValidationRefusesAHumanThatWouldIndexOutsideItsSkeleton)
{
    struct Case
    {
        const char* name;
        void (*plant)(MappedBody&);
        bool valid;
    };
    // Nodes end at kLastBone, so kLastBone + 1 is the first index too high. An optional bone may
    // be -1 (unmapped), but -2 is refused. Node 3 plays bone 2, so its axes must exist. A negative
    // scale passes; zero and NaN do not.
    const Case cases[] = {
        {"fully mapped", [](MappedBody&) {}, true},
        {"optional bones unmapped",
         [](MappedBody& b)
         {
             for (int32_t bone : {kChest, kNeck, kLeftShoulder, kRightShoulder, kLeftToes, kJaw})
                 b.human->m_HumanBoneIndex[bone] = -1;
         },
         true},
        {"required bone unmapped", [](MappedBody& b) { b.human->m_HumanBoneIndex[kHead] = -1; }, false},
        {"node past the skeleton", [](MappedBody& b) { b.human->m_HumanBoneIndex[kJaw] = kLastBone + 1; }, false},
        {"node below -1", [](MappedBody& b) { b.human->m_HumanBoneIndex[kJaw] = -2; }, false},
        {"mapped bone without axes", [](MappedBody& b) { b.bones.skeleton->m_Node[3].m_AxesId = -1; }, false},
        {"axes past the array", [](MappedBody& b) { b.bones.skeleton->m_Node[3].m_AxesId = 99; }, false},
        {"no skeleton", [](MappedBody& b) { b.human->m_Skeleton.Set(nullptr); }, false},
        {"flagged hand missing", [](MappedBody& b) { b.human->m_HasLeftHand = true; }, false},
        {"hand bone past the skeleton",
         [](MappedBody& b)
         {
             // Pointer and flag are both set, so the index 1000 is the one thing left to refuse.
             hand::Hand* h = hand::CreateHand(b.allocator);
             h->m_HandBoneIndex[4] = 1000;
             b.human->m_RightHand.Set(h);
             b.human->m_HasRightHand = true;
         },
         false},
        {"scale zero", [](MappedBody& b) { b.human->m_Scale = 0.0f; }, false},
        {"scale not a number", [](MappedBody& b) { b.human->m_Scale = std::nanf(""); }, false},
        {"scale below zero", [](MappedBody& b) { b.human->m_Scale = -0.5f; }, true},
        {"mapped bones weigh nothing",
         [](MappedBody& b)
         {
             // Leaves weight to unmapped bones alone. In this body every bone is mapped, so all
             // masses become 0 and so does the mapped total.
             for (int32_t bone = 0; bone < kLastBone; ++bone)
                 b.human->m_HumanBoneMass[bone] = b.human->m_HumanBoneIndex[bone] >= 0 ? 0.0f : 1.0f;
         },
         false},
        {"a mass not a number", [](MappedBody& b) { b.human->m_HumanBoneMass[kHips] = std::nanf(""); }, false},
        {"hand mapped",
         [](MappedBody& b)
         {
             // Same set-up as the refused hand, but node 2 exists; that body bone 1 uses it as
             // well is accepted.
             hand::Hand* h = hand::CreateHand(b.allocator);
             h->m_HandBoneIndex[4] = 2;
             b.human->m_RightHand.Set(h);
             b.human->m_HasRightHand = true;
         },
         true},
    };
    for (const Case& c : cases)
    {
        MappedBody body;
        c.plant(body);
        EXPECT_EQ(ValidateHuman(*body.human), c.valid) << c.name;
        // The two functions have to agree: the fault text is null exactly when the human is valid.
        const char* fault = FindHumanFault(*body.human);
        EXPECT_EQ(fault == nullptr, c.valid) << c.name << ": " << (fault ? fault : "none");
    }
}
} // namespace
} // namespace HumanBuildTests
