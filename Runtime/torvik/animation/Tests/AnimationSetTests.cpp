/*
 * These tests pin down what the animation set code allocates, how it sizes the evaluation memory
 * of each clip, and how a blend tree takes clip lengths from a set. A counting allocator is passed
 * to the create and destroy functions, and an empty map of live blocks at the end shows that
 * everything was released. Clips come from the fixture, carry curve counts rather than real curve
 * data, and keep that data in their own allocator, so it does not appear in the count.
 */
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/torvik/Testing/ControllerBuilder.h"
#include "Runtime/torvik/animation/animationset.h"
#include "Runtime/torvik/animation/blendtree.h"
#include "Runtime/torvik/animation/clipmuscle.h"
#include "Runtime/torvik/animation/clipmuscletransfer.h"
#include "Runtime/torvik/animation/curvedata.h"
#include "Runtime/torvik/generic/valuearray.h"
#include "Runtime/torvik/memory/Allocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <new>

namespace AnimationSetTests
{
namespace a = torvik::animation;

// Tracks each block handed out until it is released. A test compares live with the number of
// blocks it expects, or requires it to be empty once everything is destroyed.
class CountingAllocator final : public torvik::memory::Allocator
{
public:
    void* Allocate(uint32_t size, uint32_t alignment) override
    {
        // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
        // up: 10 bytes aligned to 8 become (10 + 7) / 8 * 8 = 16. The map keeps the size that was
        // asked for.
        void* p = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
        live[p] = size;
        return p;
    }
    void Deallocate(void* p) override
    {
        // Releasing null is allowed, as with free. Without this return, the erase below would find
        // no entry and fail the test.
        if (p == nullptr)
            return;
        // erase gives the number of entries removed: 1 for a live block, 0 for a pointer that came
        // from elsewhere or was already released.
        EXPECT_EQ(live.erase(p), 1u) << "released twice or never made";
        std::free(p);
    }
    std::map<void*, uint32_t> live;
};

class AnimationSetTest : public ObjectModelTesting::ObjectModelTest
{
protected:
    // MakeClip produces clips by class ID, so the object model and its registered classes must be
    // up before a test body runs.
    void SetUp() override { ObjectModelTesting::StartObjectModel(&ObjectModelTesting::RegisterTestClasses); }

    // A clip whose muscle clip has the given streamed, dense and constant curve counts.
    AnimationClip& MakeClip(uint32_t streamed, uint32_t dense, uint32_t constants)
    {
        auto* clip = static_cast<AnimationClip*>(
            Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
        clip->SetLegacy(false);
        // The constant and the curves below come from the clip's own allocator, so a test's
        // CountingAllocator sees only what the set, its memory or the blend tree allocate.
        a::ClipMuscleConstant* constant = a::CreateDefaultClipMuscleConstant(clip->GetClipAllocator());
        void* memory = clip->GetClipAllocator().Allocate(sizeof(a::Clip), alignof(a::Clip));
        auto* curves = new (memory) a::Clip();
        // Only the three counts are filled in, which is enough for code that sizes memory. The
        // clip has no curve data to sample.
        curves->m_StreamedClip.curveCount = streamed;
        curves->m_DenseClip.m_CurveCount = dense;
        curves->m_ConstantClip.curveCount = constants;
        constant->m_Clip.Set(curves);
        clip->SetMuscleClip(constant, 100);
        return *clip;
    }
};

TEST_F(AnimationSetTest, AnEmptySetHoldsOnlyItsRecord)
{
    CountingAllocator allocator;
    // With all three counts zero no array is made: the pointers are null and the record is the
    // single live block.
    a::AnimationSet* set = a::CreateAnimationSet(0, 0, 0, allocator);
    EXPECT_EQ(allocator.live.size(), 1u);
    EXPECT_EQ(set->m_Clips, nullptr);
    EXPECT_EQ(set->m_ParameterValueIndex, nullptr);
    EXPECT_EQ(set->m_LayerMasks, nullptr);
    EXPECT_EQ(set->m_ValuesConstant, nullptr);
    EXPECT_EQ(set->m_GravityWeightIndex, -1);
    EXPECT_EQ(set->m_IntegerRemapStride, -1);
    EXPECT_FALSE(set->m_HasMotionCurves);
    a::DestroyAnimationSet(set, allocator);
    EXPECT_TRUE(allocator.live.empty());
    // Both destroy functions must accept null; the test passes here by not crashing and not
    // failing an expectation.
    a::DestroyAnimationSet(nullptr, allocator);
    a::DestroyAnimationSetMemory(nullptr, allocator);
}

TEST_F(AnimationSetTest, AFilledSetReleasesItsLayoutMasksAndIndexArraysButNotTheRemapTable)
{
    CountingAllocator allocator;
    // The arguments are the counts of clips, layer masks and parameter indices, in that order, as
    // the three loops below confirm.
    a::AnimationSet* set = a::CreateAnimationSet(2, 3, 5, allocator);
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(set->m_ParameterValueIndex[i], -1) << i;
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(set->m_LayerMasks[i], nullptr) << i;
    for (uint32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(set->m_Clips[i].m_Clip, nullptr);
        EXPECT_EQ(set->m_Clips[i].m_UsedCurveCount, 0u);
        EXPECT_EQ(set->m_Clips[i].m_Bindings.m_FloatIndex, nullptr);
    }
    // What the binding code stores, all from the set's allocator except the clip's remap table.
    static const int32_t remap[2] = {7, 9};
    // The layout must exist before the masks, which are created from it.
    set->m_ValuesConstant = torvik::CreateValueArrayConstant(torvik::kFloatType, 4, allocator);
    for (uint32_t i = 0; i < 3; ++i)
        set->m_LayerMasks[i] = torvik::CreateValueArrayMask(set->m_ValuesConstant, allocator);
    // Only clip 1 gets index arrays. Clip 0 keeps its null ones, so the destroy call meets both a
    // filled and an empty set of bindings.
    a::ClipBindings& b = set->m_Clips[1].m_Bindings;
    for (int16_t** array : {&b.m_FloatIndex, &b.m_IntIndex, &b.m_PositionIndex, &b.m_QuaternionIndex, &b.m_EulerIndex,
                            &b.m_EulerRotationOrder, &b.m_ScaleIndex})
        *array = static_cast<int16_t*>(allocator.Allocate(8, 2));
    // The remap table is static and was never allocated here. If the set tried to release it,
    // Deallocate would find no entry and fail.
    b.m_IntegerRemap = remap;
    b.m_IntegerRemapSize = 2;
    a::DestroyAnimationSet(set, allocator);
    EXPECT_TRUE(allocator.live.empty()) << allocator.live.size() << " blocks never released";
}

TEST_F(AnimationSetTest, MemorySizesEachClipByItsUsedOrAllCurvesAndSharesTheLargestOutput)
{
    AnimationClip& forty = MakeClip(0, 0, 40);
    AnimationClip& twenty = MakeClip(0, 0, 20);
    auto* legacy = static_cast<AnimationClip*>(
        Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault)); // no muscle clip

    struct Case
    {
        bool useUsed;
        uint32_t expectForty, expectTwenty, expectOutput;
    };
    // With used counts the clips need 12 and 15 values, so the output takes 15 from the clip that
    // has fewer curves in total. With all curves they need 40 and 20, so the output takes 40.
    for (const Case& c : {Case{true, 12, 15, 15}, Case{false, 40, 20, 40}})
    {
        CountingAllocator allocator;
        a::AnimationSet* set = a::CreateAnimationSet(4, 1, 0, allocator);
        set->m_Clips[0] = {&forty, 12, {}};
        set->m_Clips[1] = {nullptr, 0, {}};
        set->m_Clips[2] = {&twenty, 15, {}};
        // The legacy clip claims 3 used curves but has no muscle clip, so like the null slot it
        // must get no memory.
        set->m_Clips[3] = {legacy, 3, {}};
        a::AnimationSetMemory* memory = a::CreateAnimationSetMemory(set, c.useUsed, allocator);
        ASSERT_EQ(memory->m_ClipCount, 4u);
        ASSERT_NE(memory->m_ClipMemory[0], nullptr);
        EXPECT_EQ(memory->m_ClipMemory[0]->m_ConstantClipValueCount, c.expectForty) << c.useUsed;
        EXPECT_EQ(memory->m_ClipMemory[1], nullptr);
        ASSERT_NE(memory->m_ClipMemory[2], nullptr);
        EXPECT_EQ(memory->m_ClipMemory[2]->m_ConstantClipValueCount, c.expectTwenty) << c.useUsed;
        EXPECT_EQ(memory->m_ClipMemory[3], nullptr);
        // The shared output holds the largest count: evaluating it writes its last value.
        ASSERT_NE(memory->m_ClipOutput->m_Values, nullptr);
        memory->m_ClipOutput->m_Values[c.expectOutput - 1] = 1.0f;
        a::DestroyAnimationSetMemory(memory, allocator);
        a::DestroyAnimationSet(set, allocator);
        EXPECT_TRUE(allocator.live.empty()) << allocator.live.size() << " blocks never released";
    }
}

TEST_F(AnimationSetTest, EmptySlotsGiveNullMemoriesAndAnEmptyOutput)
{
    CountingAllocator allocator;
    // New slots hold a null clip, so nothing needs to be stored in them before the memory is
    // created.
    a::AnimationSet* set = a::CreateAnimationSet(3, 0, 0, allocator);
    a::AnimationSetMemory* memory = a::CreateAnimationSetMemory(set, true, allocator);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(memory->m_ClipMemory[i], nullptr);
    // The output record itself still exists; with a largest count of 0 it has no value array.
    EXPECT_EQ(memory->m_ClipOutput->m_Values, nullptr);
    a::DestroyAnimationSetMemory(memory, allocator);
    a::DestroyAnimationSet(set, allocator);
    EXPECT_TRUE(allocator.live.empty());
}

TEST_F(AnimationSetTest, AUsedCountOutsideTheSampledAndTotalCurvesIsBroughtInside)
{
    // All 8 dense curves are sampled: a used count of 2 cannot leave some of them out,
    // and a used count of 90 cannot exceed the clip's 10 curves.
    AnimationClip& clip = MakeClip(0, 8, 2);
    CountingAllocator allocator;
    a::AnimationSet* set = a::CreateAnimationSet(2, 0, 0, allocator);
    set->m_Clips[0] = {&clip, 2, {}};
    set->m_Clips[1] = {&clip, 90, {}};
    a::AnimationSetMemory* memory = a::CreateAnimationSetMemory(set, true, allocator);
    // Constant values are what remains after the sampled curves. A used count of 2 is raised to 8,
    // leaving 8 - 8 = 0; 90 is lowered to 10, leaving 10 - 8 = 2.
    EXPECT_EQ(memory->m_ClipMemory[0]->m_ConstantClipValueCount, 0u);
    EXPECT_EQ(memory->m_ClipMemory[1]->m_ConstantClipValueCount, 2u);
    a::DestroyAnimationSetMemory(memory, allocator);
    a::DestroyAnimationSet(set, allocator);
    EXPECT_TRUE(allocator.live.empty());
}
TEST_F(AnimationSetTest, ABlendTreeTakesItsDurationFromTheSetsClipsScaledByTheWeightSum)
{
    // Clip lengths 2 s and 4 s; leaf 0 plays at half speed (duration 2). Direct weights 0.4 and
    // 0.2 sum below 1, so the weighted lengths (4 x 0.4 + 4 x 0.2 = 2.4) are divided by 0.6.
    AnimationClip& two = MakeClip(0, 0, 1);
    // The start is not zero on purpose: the length is 3 - 1 = 2, and code that took the stop time
    // alone would get 3.
    two.GetRuntimeAsset()->m_StartTime = 1.0f;
    two.GetRuntimeAsset()->m_StopTime = 3.0f;
    AnimationClip& four = MakeClip(0, 0, 1);
    four.GetRuntimeAsset()->m_StartTime = 0.0f;
    four.GetRuntimeAsset()->m_StopTime = 4.0f;
    CountingAllocator allocator;
    a::AnimationSet* set = a::CreateAnimationSet(3, 0, 0, allocator);
    set->m_Clips[0] = {&two, 1, {}};
    set->m_Clips[1] = {&four, 1, {}};
    set->m_Clips[2] = {nullptr, 0, {}};

    torvik::ValueArrayConstant* layout = torvik::CreateValueArrayConstant(torvik::kFloatType, 3, allocator);
    // The IDs link the root's direct weights to the values: directIDs 50, 51 and 52 find float
    // values 0, 1 and 2.
    for (uint32_t i = 0; i < 3; ++i)
        layout->m_ValueArray[i].m_ID = 50 + i;
    torvik::ValueArray* values = torvik::CreateValueArray(layout, allocator);
    values->m_FloatValues[0] = 0.4f;
    values->m_FloatValues[1] = 0.2f;
    values->m_FloatValues[2] = 0.3f;
    const a::BlendTreeInput input{layout, values};

    torvik_testing::BlendNodeSpec root;
    root.type = a::kBlendDirect;
    // Children are indices into the node list given to the builder, where the root is node 0 and
    // the three leaves follow.
    root.children = {1, 2, 3};
    root.directIDs = {50, 51, 52};
    a::BlendTreeConstant* tree = torvik_testing::BlendTreeBuilder::Tree(
        {root, torvik_testing::LeafSpec(0, 2.0f), torvik_testing::LeafSpec(1), torvik_testing::LeafSpec(2)}, allocator);
    ASSERT_TRUE(a::ValidateBlendTreeConstant(*tree, set->m_ClipCount));
    EXPECT_FALSE(a::ValidateBlendTreeConstant(*tree, 2)) << "leaf clip 2 is past a two-clip set";
    a::BlendTreeOutput* output = a::CreateBlendTreeOutput(tree->m_NodeCount, allocator);
    a::BlendTreeWorkspace* workspace = a::CreateBlendTreeWorkspace(tree->m_NodeCount, allocator);

    // A zero weight keeps the third leaf out of the first evaluation, so its entry reports no
    // clip.
    values->m_FloatValues[2] = 0.0f;
    a::EvaluateBlendTree(*tree, input, *output, *workspace, set);
    // Both playing leaves last 4 s, so the divided sum is 4; without the division it would be 2.4.
    EXPECT_FLOAT_EQ(output->m_Duration, 2.4f / 0.6f);
    EXPECT_EQ(output->m_Entries[0].m_TimeScale, 0.5f);
    EXPECT_EQ(output->m_Entries[2].m_ClipID, a::kBlendTreeNoID);

    // The empty slot plays with length 0 but its weight joins the sum: (1.6 + 0.8) / 0.9.
    values->m_FloatValues[2] = 0.3f;
    a::EvaluateBlendTree(*tree, input, *output, *workspace, set);
    EXPECT_FLOAT_EQ(output->m_Duration, 2.4f / 0.9f);
    EXPECT_EQ(output->m_Entries[2].m_ClipID, 2u);

    // A workspace smaller than the tree plays nothing rather than writing past it.
    a::BlendTreeWorkspace* small = a::CreateBlendTreeWorkspace(2, allocator);
    a::EvaluateBlendTree(*tree, input, *output, *small, set);
    EXPECT_EQ(output->m_Entries[0].m_ClipID, a::kBlendTreeNoID);
    EXPECT_EQ(output->m_Duration, 1.0f);

    a::DestroyBlendTreeWorkspace(small, allocator);
    a::DestroyBlendTreeWorkspace(workspace, allocator);
    a::DestroyBlendTreeOutput(output, allocator);
    a::DestroyBlendTreeConstant(tree, allocator);
    torvik::DestroyValueArray(values, allocator);
    torvik::DestroyValueArrayConstant(layout, allocator);
    a::DestroyAnimationSet(set, allocator);
    EXPECT_TRUE(allocator.live.empty()) << allocator.live.size() << " blocks never released";
}
} // namespace AnimationSetTests
