// The animation protocol of clip and pose nodes and the evaluation bracket: a clip's clock, its
// values inside and outside the binding set, its event times, and what the bracket fills and
// divides.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Director/AnimationClipPlayable.h"
#include "Runtime/Animation/Director/AnimationMixerPlayable.h"
#include "Runtime/Animation/Director/AnimationPlayable.h"
#include "Runtime/Animation/Director/AnimationPlayableEvaluation.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/torvik/Testing/CountingAllocator.h"
#include "Runtime/torvik/Testing/MuscleClipBuilder.h"
#include "Runtime/torvik/Testing/SkeletonBuilder.h"
#include "Runtime/torvik/animation/animationset.h"
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/generic/valuearray.h"
#include "Runtime/torvik/human/humanpose.h"
#include "Runtime/torvik/human/humantables.h"
#include "Runtime/torvik/skeleton/skeleton.h"
#include "Runtime/torvik/statemachine/statemachineconstant.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace AnimationClipPlayableTests
{
namespace a = torvik::animation;

// Two floats: the first animated by the clip (10 + 2t), the second not; defaults 5 and 7.
class ClipPlayableTest : public ObjectModelTesting::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTesting::ObjectModelTest::SetUp();
        // The clip runs from 0 to 2 seconds, a length the event tests count on when they wrap
        // times.
        builder = std::make_unique<torvik_testing::GenericClipBuilder>(0.0f, 2.0f);
        builder->Float([](float t) { return 10.0f + 2.0f * t; });
        // Adds a value to the layout that the clip has no curve for, so a test can see what
        // happens to values a bound clip does not drive.
        builder->Unbound(torvik::kFloatType);
        builder->Build();
        clip = static_cast<AnimationClip*>(
            Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
        clip->SetLegacy(false);
        clip->SetMuscleClip(builder->curves.constant.get(), 100);
        // Shares the muscle clip with the first but is left out of the binding set below, so
        // membership in the set is the one thing that differs.
        other = static_cast<AnimationClip*>(
            Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
        other->SetLegacy(false);
        other->SetMuscleClip(builder->curves.constant.get(), 100);

        defaults = torvik::CreateValueArray(&builder->layout, heap);
        defaults->m_FloatValues.Get()[0] = 5.0f;
        defaults->m_FloatValues.Get()[1] = 7.0f;
        // Numbers unlike the defaults and the curve, so a result tells its source: 5 and 7 are
        // defaults, 50 and 70 came before, 12 is the curve at one second.
        soFar = torvik::CreateValueArray(&builder->layout, heap);
        soFar->m_FloatValues.Get()[0] = 50.0f;
        soFar->m_FloatValues.Get()[1] = 70.0f;
        entry = a::AnimationSetClip{clip, uint32_t(builder->curves.CurveCount()), builder->bindings};
        // The constant borrows the layout, the defaults and the entry by address; they have to
        // stay in place for as long as a test evaluates.
        constant.m_ValuesConstant = &builder->layout;
        constant.m_DefaultValues = defaults;
        constant.m_ClipEntries = &entry;
        constant.m_ClipEntryCount = 1;
        constant.m_GenericBindingsPresent = true;
        state = a::CreateAnimationNodeState(builder->layout, false, false, false, heap);
        output.m_NodeState = state;
    }
    void TearDown() override
    {
        // Everything made from the counting heap goes back to that same heap, and the leak check
        // at the end requires none to be left.
        a::DestroyAnimationNodeState(state, heap);
        torvik::DestroyValueArray(soFar, heap);
        torvik::DestroyValueArray(defaults, heap);
        ObjectModelTesting::ObjectModelTest::TearDown();
        EXPECT_EQ(heap.LiveCount(), 0u);
    }

    float Value(int i) const { return state->m_Values->m_FloatValues.Get()[i]; }
    void GiveTheClipAnEventAt(float time)
    {
        // Replaces the clip's event list with this single event. The event tests need one on the
        // clip, whatever its time, for the node to have something to report.
        AnimationEvent event;
        event.time = time;
        event.functionName = "OnStep";
        clip->SetRuntimeEvents(AnimationClip::Events{event});
    }
    bool Written(int i) const { return state->m_ValuesMask->m_FloatValues.Get()[i]; }

    // Begin, the node, End: one evaluation of a graph made of node alone.
    void Evaluate(AnimationPlayable& node, const AnimationPlayableEvaluationInput& input)
    {
        // The state is shared by the cases of a test, so Begin has to prepare it again before the
        // node writes; otherwise values of the previous case could show through.
        AnimationPlayableEvaluateBegin(constant, input, output);
        node.ProcessAnimation(constant, input, output);
        AnimationPlayableEvaluateEnd(constant, input, output);
    }

    torvik_testing::CountingAllocator heap;
    // Owns the layout, the bindings and the muscle clip constant that the clips, the entry and the
    // evaluation constant point to.
    std::unique_ptr<torvik_testing::GenericClipBuilder> builder;
    AnimationClip* clip = nullptr;
    AnimationClip* other = nullptr;
    torvik::ValueArray* defaults = nullptr;
    torvik::ValueArray* soFar = nullptr;
    a::AnimationSetClip entry{};
    AnimationPlayableEvaluationConstant constant;
    a::AnimationNodeState* state = nullptr;
    AnimationPlayableEvaluationOutput output;
};

TEST(AnimationClipPlayableClock, AdvancesBySpeedOncePerUpdateAndOnlyWhilePlaying)
{
    struct Frame
    {
        // Names the update; a node reached twice with the same one must advance once.
        uint32_t updateId;
        double lastTime;
        double time;
    };
    struct Case
    {
        const char* name;
        PlayState play;
        double speed;
        std::vector<Frame> frames;
        double expected;
    };
    // Expected time is speed times the frame's length, summed over distinct updates. Speed 2 over
    // 0.1 s gives 0.2; two frames with id 1 give 0.1, not 0.2; speed -1 gives -0.1, so the clock
    // is not held at zero.
    const Case cases[] = {
        {"speed 2 over 0.1 s", PlayState::Playing, 2.0, {{1, 0.0, 0.1}}, 0.2},
        {"paused", PlayState::Paused, 1.0, {{1, 0.0, 0.1}, {2, 0.1, 0.2}}, 0.0},
        {"reached by two paths in one frame", PlayState::Playing, 1.0, {{1, 0.0, 0.1}, {1, 0.0, 0.1}}, 0.1},
        {"two frames", PlayState::Playing, 1.0, {{1, 0.0, 0.1}, {2, 0.1, 0.2}}, 0.2},
        {"backwards", PlayState::Playing, -1.0, {{1, 0.0, 0.1}}, -0.1},
    };
    for (const Case& c : cases)
    {
        // A new node per case, because the cases reuse update ids: a node that had already seen id
        // 1 would ignore the next case's first frame.
        AnimationClipPlayable node;
        node.SetPlayState(c.play);
        node.SetSpeed(c.speed);
        for (const Frame& f : c.frames)
        {
            FrameData frame;
            frame.m_UpdateId = f.updateId;
            frame.m_LastTime = f.lastTime;
            frame.m_Time = f.time;
            node.PrepareFrame(frame, nullptr);
        }
        EXPECT_NEAR(node.GetTime(), c.expected, 1e-6) << c.name;
    }
}

TEST(AnimationClipPlayableClock, SetTimeKeepsTheOldTimeAsPreviousAtFloatPrecision)
{
    AnimationClipPlayable node;
    // This first value becomes the previous time on the second call. A quarter is exact in binary,
    // so it survives float precision unchanged.
    node.SetTime(0.25);
    node.SetTime(0.1);
    EXPECT_EQ(node.GetPreviousClipTime(), 0.25);
    // One tenth is not exact in binary, so rounding to float shows: the result is 0.1f widened
    // back, which differs from the double 0.1.
    EXPECT_EQ(node.GetTime(), double(0.1f));
}

TEST_F(ClipPlayableTest, ValuesInsideAndOutsideTheBindingSet)
{
    struct Case
    {
        const char* name;
        bool inSet;
        bool writeDefaults;
        float expected0;
        float expected1;
    };
    // The curve at one second gives 10 + 2 * 1 = 12. The second value has no curve, so it shows
    // the fallback: 7 with write defaults, 70 without. Outside the set neither value is driven,
    // and both take the fallback.
    const Case cases[] = {
        {"bound clip with write defaults", true, true, 12.0f, 7.0f},
        {"bound clip without write defaults keeps what came before", true, false, 12.0f, 70.0f},
        {"clip outside the set with write defaults: the bracket fills defaults", false, true, 5.0f, 7.0f},
        {"clip outside the set without write defaults passes values through", false, false, 50.0f, 70.0f},
    };
    for (const Case& c : cases)
    {
        AnimationClipPlayable node;
        node.SetClip(c.inSet ? clip : other);
        node.SetWriteDefaultValues(c.writeDefaults);
        node.AnimationPlayableAllocate(&constant);
        EXPECT_TRUE(node.IsAllocated()) << c.name;
        // Allocation succeeds for a clip outside the set too; the missing clip constant is what
        // marks it as unbound.
        EXPECT_EQ(node.GetClipConstant() != nullptr, c.inSet) << c.name;
        node.SetTime(1.0);
        AnimationPlayableEvaluationInput input;
        // Without these earlier values the cases that do not write defaults would have nothing to
        // pass through.
        input.m_ValuesSoFar = soFar;
        Evaluate(node, input);
        EXPECT_NEAR(Value(0), c.expected0, 1e-4) << c.name;
        EXPECT_NEAR(Value(1), c.expected1, 1e-4) << c.name;
        node.DeallocateResources();
        EXPECT_FALSE(node.IsAllocated()) << c.name;
    }
}

TEST_F(ClipPlayableTest, StartedStateMovesThePreviousEventTimeJustOutsideTheClip)
{
    GiveTheClipAnEventAt(0.0f);
    struct Case
    {
        const char* name;
        double time;
        uint32_t message;
        float weight;
        size_t count;
        uint32_t previousBits; // of the previous event time
    };
    // A started state is reported even at weight 0, while weight 0 without a message reports
    // nothing. At times 0 and 1 the previous time moves slightly outward, below 0 and above 1; at
    // 0.5 it stays as it was.
    const Case cases[] = {
        {"started at 0", 0.0, 1u, 1.0f, 1, 0xB58637BDu},
        {"started at the end", 1.0, 1u, 1.0f, 1, 0x3F800008u},
        {"weight 0 and no message", 0.5, 0u, 0.0f, 0, 0},
        {"weight 0 but started", 0.5, 1u, 0.0f, 1, std::bit_cast<uint32_t>(0.5f)},
    };
    for (const Case& c : cases)
    {
        AnimationClipPlayable node;
        node.SetClip(clip);
        // Set twice so that the previous time equals the current one: SetTime keeps the old value
        // as previous. A shift seen below then comes from the start message alone.
        node.SetTime(c.time);
        node.SetTime(c.time);
        node.SetStateMachineMessage(c.message);
        node.SetStateSpeed(1.5f);
        dynamic_array<AnimationClipEventInfo> events;
        node.PrepareAnimationEvents(c.weight, events);
        // Fatal on a mismatch, so the first event is not read from a list that came out empty.
        ASSERT_EQ(events.size(), c.count) << c.name;
        if (c.count == 1)
        {
            // Compared bit by bit, because the shift away from 0 or 1 is so small that a tolerant
            // comparison could miss it.
            EXPECT_EQ(std::bit_cast<uint32_t>(events[0].m_PreviousTime), c.previousBits) << c.name;
            EXPECT_EQ(events[0].m_ClipInstanceID, clip->GetInstanceID()) << c.name;
            EXPECT_EQ(events[0].m_Speed, 1.5f) << c.name;
            EXPECT_EQ(events[0].m_Clip, clip) << c.name;
        }
    }
    AnimationClipPlayable backwards;
    backwards.SetClip(clip);
    backwards.SetStateSpeed(1.5f);
    // The direction enters the reported speed as a factor, 1.5 * -1 = -1.5. No message is set
    // here; the full weight alone is enough for a report.
    backwards.SetDirection(-1.0f);
    dynamic_array<AnimationClipEventInfo> events;
    backwards.PrepareAnimationEvents(1.0f, events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].m_Speed, -1.5f) << "the state's speed times the direction";
}

// A looping state that ends (message bit 1) reports its events up to where its state machine put
// it: the state's time on the two-second clip, one clip on when it wrapped exactly onto the start,
// plus the transition's offset (in clip lengths, or seconds for a fixed transition) unless that
// passes the clip's end; the previous time is lowered to it when larger.
TEST_F(ClipPlayableTest, AnEndingLoopingStateReportsEventsUpToWhereItsMemoryPutsIt)
{
    GiveTheClipAnEventAt(1.95f);
    struct Case
    {
        const char* name;
        uint32_t message;
        bool loop;
        bool memory;
        float normalizedTime; // of the state, as its machine set it
        // Added to the state's time as a share of the clip's length, or as seconds when the
        // transition is fixed: 0.125 means 0.25 s or 0.125 s on this clip.
        float offset;
        bool fixed;
        double clipTime, clipPreviousTime;
        float time, previousTime; // reported
    };
    // Message 26 is 2 + 8 + 16 and holds the exit bit; 28 is 4 + 8 + 16 and does not. For 1.25
    // with offset 0.125 the state is at 0.25 * 2 = 0.5 s, plus 0.125 * 2 gives 0.75; the previous
    // 3.25 wraps to 1.25 and is lowered to 0.75. For 1.75 with offset 0.5, 1.5 + 1 passes 2, so
    // the offset is dropped and 1.5 stays.
    const Case cases[] = {
        {"wrapped exactly onto the start", 26u, true, true, 1.0f, 0.0f, false, 2.0, 1.9, 2.0f, 1.9f},
        {"an offset in clip lengths", 26u, true, true, 1.25f, 0.125f, false, 3.5, 3.25, 0.75f, 0.75f},
        {"a fixed transition's offset in seconds", 26u, true, true, 1.25f, 0.125f, true, 3.5, 2.25, 0.625f, 0.25f},
        {"past the clip's end", 26u, true, true, 1.75f, 0.5f, false, 3.5, 3.25, 1.5f, 1.25f},
        {"a clip that does not loop", 26u, false, true, 0.25f, 0.0f, false, 1.0, 0.8, 1.0f, 0.8f},
        {"no state memory", 26u, true, false, 1.0f, 0.0f, false, 2.0, 1.9, 0.0f, 1.9f},
        {"an update", 28u, true, true, 1.0f, 0.0f, false, 2.0, 1.9, 0.0f, 1.9f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Written into the muscle clip constant the clip was given in SetUp, so the test relies on
        // the clip reading it there. Each case sets it again, and nothing needs restoring.
        builder->curves.constant->m_LoopTime = c.loop;
        // Declared before the node that is given its address, so it outlives the node within the
        // pass.
        torvik::statemachine::StateMachineMemory memory{};
        memory.m_TransitionOffset = c.offset;
        memory.m_FixedTransition = c.fixed;
        AnimationClipPlayable node;
        node.SetClip(clip);
        // Null takes the path without state memory, where the clip's own wrapped time is reported:
        // 2.0 on a two-second clip becomes 0.
        node.SetStateMachineMemory(c.memory ? &memory : nullptr);
        node.SetStateMachineMessage(c.message);
        node.SetNormalizedTime(c.normalizedTime);
        // Sets current and previous clip time independently of the state's normalised time, so the
        // result shows which of the two the node used.
        node.SetClipTime(c.clipTime, c.clipPreviousTime);
        dynamic_array<AnimationClipEventInfo> events;
        node.PrepareAnimationEvents(1.0f, events);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_FLOAT_EQ(events[0].m_Time, c.time);
        EXPECT_FLOAT_EQ(events[0].m_PreviousTime, c.previousTime);
    }
}

// A humanoid clip of one second whose left arm's Down-Up muscle goes 0.2 + 0.4 t (the body root
// still), played at 0.75 s: additive playback subtracts the clip's reference pose (the stored one,
// or the first frame), mirrored with a mirrored clip, and leaves neither goals nor motion.
// A clip over a built muscle clip, with a binding set of that clip alone, played once.
class HumanClipPlayableTest : public ObjectModelTesting::ObjectModelTest
{
protected:
    // Called once per case rather than from SetUp, since each case builds its own muscle clip. The
    // builder must outlive the binding, as the entry and the constant point into it. Pair it with
    // Unbind.
    void Bind(torvik_testing::GenericClipBuilder& builder)
    {
        clip = static_cast<AnimationClip*>(
            Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
        clip->SetLegacy(false);
        clip->SetMuscleClip(builder.curves.constant.get(), 100);
        entry = a::AnimationSetClip{clip, uint32_t(builder.curves.CurveCount()), builder.bindings};
        defaults = torvik::CreateValueArray(&builder.layout, heap);
        // Starts from a blank constant, so flags a test sets afterwards, such as the human or root
        // motion ones, do not carry over into the next case.
        constant = AnimationPlayableEvaluationConstant();
        constant.m_ValuesConstant = &builder.layout;
        constant.m_DefaultValues = defaults;
        constant.m_ClipEntries = &entry;
        constant.m_ClipEntryCount = 1;
        constant.m_GenericBindingsPresent = true;
    }
    // One evaluation of a clip node at `time` seconds into state.
    void PlayOnce(double time, const AnimationPlayableEvaluationInput& input, a::AnimationNodeState* state)
    {
        AnimationClipPlayable node;
        node.SetClip(clip);
        // Called twice to make the previous time equal the current one, as a node fresh from its
        // constructor would otherwise keep its initial time as previous.
        node.SetTime(time);
        node.SetTime(time);
        node.AnimationPlayableAllocate(&constant);
        AnimationPlayableEvaluationOutput output{state};
        // Run without the Begin and End bracket, so the state holds what the node itself wrote: no
        // defaults filled in beforehand and no division by the delta time.
        node.ProcessAnimation(constant, input, output);
        node.DeallocateResources();
    }
    void Unbind()
    {
        // Destroy the node state before calling this: the count below covers the whole heap, and a
        // live state would fail it.
        torvik::DestroyValueArray(defaults, heap);
        DestroySingleObject(clip);
        EXPECT_EQ(heap.LiveCount(), 0u);
    }

    torvik_testing::CountingAllocator heap;
    AnimationClip* clip = nullptr;
    a::AnimationSetClip entry{};
    torvik::ValueArray* defaults = nullptr;
    AnimationPlayableEvaluationConstant constant;
};
TEST_F(HumanClipPlayableTest, AnAdditiveClipAddsOnlyItsDifferenceFromItsReferencePose)
{
    const auto muscle = [](const char* name)
    {
        // Looks muscles up by name, so the test does not depend on their order; -1 for an unknown
        // name is caught by the assertions below before it can be used as an index.
        for (int32_t m = 0; m < torvik::human::kLastDoF; ++m)
            if (std::string(torvik::human::kMuscleNames[m]) == name)
                return m;
        return -1;
    };
    const int32_t left = muscle("Left Arm Down-Up");
    const int32_t right = muscle("Right Arm Down-Up");
    ASSERT_GE(left, 0);
    ASSERT_GE(right, 0);
    struct Case
    {
        const char* name;
        bool additive;
        bool storedReference; // the pose at 0.5 s
        bool mirror;
        float left, right;
    };
    // At 0.75 s the muscle is 0.2 + 0.4 * 0.75 = 0.5. Less the first frame's 0.2 that leaves 0.3;
    // less the stored pose at 0.5 s, which is 0.4, it leaves 0.1. Mirroring moves the 0.3 to the
    // right arm and leaves the left at 0.
    const Case cases[] = {
        {"not additive", false, false, false, 0.5f, 0.0f},
        {"from the first frame", true, false, false, 0.3f, 0.0f},
        {"from the stored reference", true, true, false, 0.1f, 0.0f},
        {"a mirrored clip against its mirrored reference", true, false, true, 0.0f, 0.3f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        torvik_testing::GenericClipBuilder builder(0.0f, 1.0f);
        builder.Float([](float) { return 1.0f; });
        builder.curves.Channel("Left Arm Down-Up", [](float t) { return 0.2f + 0.4f * t; });
        torvik_testing::MuscleClipOptions options;
        options.referencePose = c.storedReference;
        options.referenceTime = 0.5f;
        builder.Build({}, options);
        // Set after Build, which makes the constant, and before the clip is bound and played.
        builder.curves.constant->m_Mirror = c.mirror;
        Bind(builder);
        // Has to follow Bind, which resets the whole constant.
        constant.m_IsHuman = true;
        constant.m_LayersAffectMassCenter = true;
        a::AnimationNodeState* state = a::CreateAnimationNodeState(builder.layout, false, true, true, heap);
        AnimationPlayableEvaluationInput input;
        input.m_Additive = c.additive;
        PlayOnce(0.75, input, state);
        const torvik::human::HumanPose& pose = *state->m_HumanPose;
        EXPECT_NEAR(pose.m_DoFArray[left], c.left, 1e-5f);
        EXPECT_NEAR(pose.m_DoFArray[right], c.right, 1e-5f);
        // The plain clip is left out: the checks below describe a difference pose, whose neutral
        // value is no translation and the identity rotation.
        if (c.additive)
        {
            EXPECT_NEAR(float(math::length3(pose.m_RootX.t)), 0.0f, 1e-5f) << "a still root adds nothing";
            EXPECT_NEAR(pose.m_RootX.q.w(), 1.0f, 1e-5f);
            for (const torvik::human::HumanGoal& goal : pose.m_GoalArray)
            {
                // Compared exactly, unlike the root: the goals must be plain identity, not the
                // rounded result of a subtraction.
                EXPECT_EQ(float(math::length3(goal.m_X.t)), 0.0f);
                EXPECT_EQ(goal.m_X.q.w(), 1.0f);
            }
            EXPECT_EQ(float(math::length3(state->m_MotionOutput->m_Velocity)), 0.0f);
        }
        // Goes before Unbind, whose leak check counts this state as well.
        a::DestroyAnimationNodeState(state, heap);
        Unbind();
    }
}

// A generic avatar whose node n1, below the root n0, carries root motion. The clip moves n1 to
// (2t, 1, 0) turned by `yaw` about y, and its motion curves carry the same travel and turn. At
// 0.5 s n1's values keep only what the motion does not carry (the game object takes the rest);
// without a root-motion node they stay as the clip wrote them.
TEST_F(HumanClipPlayableTest, GenericRootMotionLeavesTheNodeOnlyWhatItsMotionDoesNotCarry)
{
    namespace s = torvik::skeleton;
    struct Case
    {
        const char* name;
        int32_t rootMotionNode;
        float yaw; // degrees
        math::float4 position;
    };
    // At 0.5 s the clip puts the node at (1, 1, 0) and the motion has travelled (1, 0, 0), so (0,
    // 1, 0) remains. The turn is about y and leaves a vector along y as it is, hence the same
    // position with 90 degrees.
    const Case cases[] = {
        {"no root-motion node", -1, 0.0f, math::float4(1.0f, 1.0f, 0.0f, 0.0f)},
        {"travel", 1, 0.0f, math::float4(0.0f, 1.0f, 0.0f, 0.0f)},
        {"travel and turn", 1, 90.0f, math::float4(0.0f, 1.0f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Half the angle in radians, as a quaternion needs: 90 degrees gives about 0.785, whose
        // sine and cosine are both about 0.707.
        const float half = c.yaw * 3.14159265f / 360.0f;
        const float qy = std::sin(half), qw = std::cos(half);
        // Two nodes in a chain: index 0 is the root and index 1 its child, the one that can be the
        // root-motion node.
        torvik_testing::BuiltSkeleton skeleton(torvik_testing::ChainParents(2));
        torvik_testing::BuiltSkeleton chain(torvik_testing::ChainParents(2));
        s::SkeletonPose* pose = s::CreateSkeletonPose<math::trsX>(skeleton.skeleton, skeleton.blob);
        // With an identity pose the avatar adds no offset of its own, so what remains on the node
        // comes from the curves.
        for (uint32_t i = 0; i < pose->m_Count; ++i)
            pose->m_X[i] = math::trsIdentity();
        const a::AvatarConstant* avatar =
            a::CreateAvatarConstant(skeleton.skeleton, pose, pose, nullptr, chain.skeleton, c.rootMotionNode,
                                    math::trsIdentity(), skeleton.blob);

        torvik_testing::GenericClipBuilder builder(0.0f, 1.0f);
        // Height is a constant 1 here but 0 in the motion curves below; that gap is the part of
        // the position that must stay on the node.
        builder.Position({[](float t) { return 2.0f * t; }, [](float) { return 1.0f; }, [](float) { return 0.0f; }});
        builder.Quaternion({[](float) { return 0.0f; }, [qy](float) { return qy; }, [](float) { return 0.0f; },
                            [qw](float) { return qw; }});
        // Same x travel and same turn as the node's own curves, so taking the motion out should
        // cancel both.
        const std::pair<const char*, std::function<float(float)>> motion[] = {
            {"MotionT.x", [](float t) { return 2.0f * t; }}, {"MotionT.y", [](float) { return 0.0f; }},
            {"MotionT.z", [](float) { return 0.0f; }},       {"MotionQ.x", [](float) { return 0.0f; }},
            {"MotionQ.y", [qy](float) { return qy; }},       {"MotionQ.z", [](float) { return 0.0f; }},
            {"MotionQ.w", [qw](float) { return qw; }}};
        for (const auto& [channel, f] : motion)
            builder.curves.Channel(channel, f);
        builder.Build();
        Bind(builder);
        // One entry per skeleton node, giving its value indices, with -1 for none. The root has no
        // values; the child uses position 0 and quaternion 0, the slots read back below.
        const a::SkeletonTQSMap map[] = {{-1, -1, -1}, {0, 0, -1}};
        constant.m_AvatarConstant = avatar;
        constant.m_SkeletonTQSMap = map;
        // Set for the case without a root-motion node too, so that the avatar's node index alone
        // decides whether the values are changed.
        constant.m_HasRootMotion = true;
        a::AnimationNodeState* state = a::CreateAnimationNodeState(builder.layout, true, false, true, heap);
        PlayOnce(0.5, AnimationPlayableEvaluationInput(), state);
        const math::float4 t = state->m_Values->m_PositionValues[0];
        const math::float4 q = state->m_Values->m_QuaternionValues[0];
        EXPECT_NEAR(t.x(), c.position.x(), 1e-5f);
        EXPECT_NEAR(t.y(), c.position.y(), 1e-5f);
        EXPECT_NEAR(t.z(), c.position.z(), 1e-5f);
        // The absolute value is taken because a quaternion and its negative are the same rotation,
        // and the sign is not part of the result under test.
        EXPECT_NEAR(std::fabs(q.y()), c.rootMotionNode == -1 ? qy : 0.0f, 1e-5f) << "the turn is the motion's";
        EXPECT_NEAR(std::fabs(q.w()), c.rootMotionNode == -1 ? qw : 1.0f, 1e-5f);
        a::DestroyAnimationNodeState(state, heap);
        Unbind();
    }
}

TEST_F(ClipPlayableTest, BracketEndTurnsDeltasIntoRatesAndAZeroDeltaTimeIntoZero)
{
    a::AnimationNodeState* motionState = a::CreateAnimationNodeState(builder->layout, true, false, false, heap);
    // A copy, so that turning root motion on leaves the fixture's constant as it was.
    AnimationPlayableEvaluationConstant motionConstant = constant;
    motionConstant.m_HasRootMotion = true;
    AnimationPlayableEvaluationOutput motionOutput{motionState};
    struct Case
    {
        float deltaTime;
        bool linear;
        float expectedX;
    };
    // A delta of 2 over 0.5 s becomes a rate of 4; over 0 s the result is 0 instead of an
    // infinity; with linear velocity blending the 2 is left undivided.
    for (const Case c : {Case{0.5f, false, 4.0f}, Case{0.0f, false, 0.0f}, Case{0.5f, true, 2.0f}})
    {
        a::AvatarInput avatar{};
        avatar.m_DeltaTime = c.deltaTime;
        avatar.m_LinearVelocityBlending = c.linear;
        AnimationPlayableEvaluationInput input;
        input.m_AvatarInput = &avatar;
        AnimationPlayableEvaluateBegin(motionConstant, input, motionOutput);
        // From the second pass on the state still holds the last case's motion, so this shows that
        // Begin really resets it.
        EXPECT_EQ(motionState->m_MotionOutput->m_Velocity.x(), 0.0f) << "begin clears the motion";
        // Stands in for a node: written between Begin and End, where a graph would leave its
        // motion deltas.
        motionState->m_MotionOutput->m_Velocity = math::float4(2.0f, 0.0f, 0.0f, 0.0f);
        motionState->m_MotionOutput->m_AngularVelocity = math::float4(2.0f, 0.0f, 0.0f, 0.0f);
        AnimationPlayableEvaluateEnd(motionConstant, input, motionOutput);
        EXPECT_EQ(motionState->m_MotionOutput->m_Velocity.x(), c.expectedX) << c.deltaTime;
        EXPECT_EQ(motionState->m_MotionOutput->m_AngularVelocity.x(), c.expectedX) << c.deltaTime;
        EXPECT_TRUE(std::isfinite(motionState->m_MotionOutput->m_Velocity.x()));
        EXPECT_EQ(motionState->m_MotionOutput->m_DeltaTime, c.deltaTime);
    }
    a::DestroyAnimationNodeState(motionState, heap);
}

TEST_F(ClipPlayableTest, APoseNodeCapturesOnceAndReplays)
{
    AnimationPosePlayable pose;
    pose.SetMustReadPreviousPose(true);
    pose.AnimationPlayableAllocate(&constant);
    a::AnimationNodeState* previous = a::CreateAnimationNodeState(builder->layout, false, false, false, heap);
    previous->m_Values->m_FloatValues.Get()[0] = 3.0f;
    previous->m_Values->m_FloatValues.Get()[1] = 4.0f;
    // Marks the values as written, so the pose has both floats to capture.
    torvik::SetValueMask(previous->m_ValuesMask, true);
    pose.PreProcessAnimation(&constant, previous);
    // The capture clears the request itself; that is what makes the second call below leave the
    // stored pose alone.
    EXPECT_FALSE(pose.GetMustReadPreviousPose());
    // Changed after the capture: reading 3 rather than 30 below shows that the node kept its own
    // copy and did not take the pose a second time.
    previous->m_Values->m_FloatValues.Get()[0] = 30.0f;
    pose.PreProcessAnimation(&constant, previous); // not captured again
    // Two evaluations, to show that replaying does not use up the captured pose.
    for (int frame = 0; frame < 2; ++frame)
    {
        Evaluate(pose, AnimationPlayableEvaluationInput());
        EXPECT_EQ(Value(0), 3.0f) << frame;
        EXPECT_EQ(Value(1), 4.0f) << frame;
    }
    // Releases what the node allocated before the previous state and the fixture's heap check are
    // dealt with.
    pose.DeallocateResources();
    a::DestroyAnimationNodeState(previous, heap);
}

TEST(AnimationPlayableTopology, ScriptConnectsChangeTopologyTheStateMachinesDoNot)
{
    torvik_testing::CountingAllocator heap;
    auto* mixer = AnimationPlayable::Create<AnimationMixerPlayable>(heap);
    auto* clipNode = AnimationPlayable::Create<AnimationClipPlayable>(heap);
    ASSERT_TRUE(AnimationPlayable::ConnectNoTopologyChange(clipNode, mixer));
    // The state machines connect nodes this way while they run; if it counted as a change, it
    // would ask for the bindings to be rebuilt.
    EXPECT_FALSE(mixer->ComputeNeedsBindingRebuilded());
    auto* second = AnimationPlayable::Create<AnimationClipPlayable>(heap);
    // Connected below the clip node, not to the mixer itself, so the mixer can learn of it only by
    // looking further down its subgraph.
    ASSERT_TRUE(Playable::Connect(second, clipNode, 0, -1));
    EXPECT_TRUE(mixer->ComputeNeedsBindingRebuilded()) << "a change below counts";
    // Called on the mixer alone, with neither a constant nor a previous state; the check after it
    // finds the change further down cleared as well.
    mixer->PreProcessAnimation(nullptr, nullptr);
    EXPECT_FALSE(mixer->ComputeNeedsBindingRebuilded()) << "pre-processing clears it";
    // Frees the mixer and both clip nodes below it through the heap they were created from, which
    // is why the count has to come back to zero.
    mixer->DestroyRecursive(heap);
    EXPECT_EQ(heap.LiveCount(), 0u);
}
} // namespace AnimationClipPlayableTests
