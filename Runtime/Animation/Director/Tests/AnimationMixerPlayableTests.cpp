// Mixer and layer mixer closed forms over three float values (0 and 1 the lower body, 2 the
// upper), with inputs that write fixed values: which inputs take part, with which weights, and
// what the defaults fill.
#include "Runtime/Animation/Director/AnimationLayerMixerPlayable.h"
#include "Runtime/Animation/Director/AnimationMixerPlayable.h"
#include "Runtime/Animation/Director/AnimationPlayable.h"
#include "Runtime/Animation/Director/AnimationPlayableEvaluation.h"
#include "Runtime/torvik/Testing/CountingAllocator.h"
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/generic/valuearray.h"
#include "Runtime/torvik/human/humanbuild.h"
#include "Runtime/torvik/human/humanpose.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

namespace AnimationMixerPlayableTests
{
namespace a = torvik::animation;

// Writes its values where given (nullopt: not written) and a pose whose first muscle is muscle.
class FixedValues : public AnimationPlayable
{
public:
    // The values are fixed at construction, so an expected result follows from weights and
    // defaults alone. The muscle defaults to 0 because most tests look at the three floats only.
    FixedValues(std::array<std::optional<float>, 3> values, float muscle = 0.0f) : m_Values(values), m_Muscle(muscle) {}

    // Stands in for a clip: it writes straight into the node state the mixer hands it and records
    // how it was called, so a test can check both the blended result and whether the input was
    // visited.
    void ProcessAnimation(const AnimationPlayableEvaluationConstant&, const AnimationPlayableEvaluationInput& input,
                          AnimationPlayableEvaluationOutput& output) override
    {
        ++evaluations;
        lastAdditive = input.m_Additive;
        for (size_t i = 0; i < 3; ++i)
        {
            // The mask entry is set in both directions, true or false, so an entry left over from
            // an earlier write cannot pass as written. An empty optional leaves the float itself
            // untouched, and the mask alone tells the mixer to disregard it.
            output.m_NodeState->m_ValuesMask->m_FloatValues.Get()[i] = m_Values[i].has_value();
            if (m_Values[i])
                output.m_NodeState->m_Values->m_FloatValues.Get()[i] = *m_Values[i];
        }
        // The pose is absent in the state that SetUp makes, so the float tests skip this block.
        // The two human pose tests swap in a state that has one.
        if (output.m_NodeState->m_HumanPose != nullptr)
        {
            // Clearing first puts the rest of the pose in a known state, so only the muscles set
            // below differ between two inputs.
            torvik::human::HumanPoseClear(*output.m_NodeState->m_HumanPose);
            output.m_NodeState->m_HumanPose->m_DoFArray[0] = m_Muscle;
            output.m_NodeState->m_HumanPose->m_LeftHandPose.m_DoFArray[0] = m_Muscle;
            output.m_NodeState->m_HumanPose->m_RightHandPose.m_DoFArray[0] = m_Muscle;
        }
    }

    // Counts calls since construction. Tests that read it make a new node for each case, so the
    // expected count is exactly 0 or 1.
    int evaluations = 0;
    bool lastAdditive = false;

private:
    // An empty optional means not written, which differs from writing 0: the first leaves room for
    // the default, the second takes part in the blend.
    std::array<std::optional<float>, 3> m_Values;
    float m_Muscle;
};

class MixerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        layout = torvik::CreateValueArrayConstant(torvik::kFloatType, 3, heap);
        // The defaults are 1 rather than 0 so that a default's share shows up in a result: 0.3 of
        // 10 plus 0.7 of the default gives 3.7, where a default of 0 would give 3.
        defaults = torvik::CreateValueArray(layout, heap);
        for (int i = 0; i < 3; ++i)
            defaults->m_FloatValues.Get()[i] = 1.0f;
        constant.m_ValuesConstant = layout;
        constant.m_DefaultValues = defaults;
        state = a::CreateAnimationNodeState(*layout, false, false, false, heap);
        lowerBody = torvik::CreateValueArrayMask(layout, heap);
        // All entries are turned off before one is turned on, so the mask lets through value 2 and
        // nothing else.
        torvik::SetValueMask(lowerBody, false);
        lowerBody->m_FloatValues.Get()[2] = true; // an upper-body layer writes value 2 only
    }
    void TearDown() override
    {
        torvik::DestroyValueArrayMask(lowerBody, heap);
        a::DestroyAnimationNodeState(state, heap);
        torvik::DestroyValueArray(defaults, heap);
        torvik::DestroyValueArrayConstant(layout, heap);
        // Mixers and inputs come from this same heap, so a test that forgets DestroyRecursive on
        // its root fails here, after its own checks have passed.
        EXPECT_EQ(heap.LiveCount(), 0u);
    }

    // Evaluates root (through the bracket) and destroys it with its inputs.
    std::array<float, 3> Evaluate(AnimationPlayable* root)
    {
        AnimationPlayableEvaluationInput input;
        // The output refers to the fixture's state, so the results stay readable after this
        // returns. The human tests rely on that to read the pose.
        AnimationPlayableEvaluationOutput output{state};
        root->AnimationPlayableAllocateRecursive(&constant);
        AnimationPlayableEvaluateBegin(constant, input, output);
        root->ProcessAnimation(constant, input, output);
        // Copied before the end of the bracket, so it shows what the root itself wrote. With
        // nothing active all three are false here, yet the values read afterwards are the defaults
        // 1, 1, 1.
        written = {state->m_ValuesMask->m_FloatValues.Get()[0], state->m_ValuesMask->m_FloatValues.Get()[1],
                   state->m_ValuesMask->m_FloatValues.Get()[2]};
        AnimationPlayableEvaluateEnd(constant, input, output);
        // Releases what the allocation above acquired. The nodes themselves stay alive, which lets
        // callers read their counters and then call DestroyRecursive.
        root->DeallocateResourcesRecursive();
        std::array<float, 3> values{};
        for (size_t i = 0; i < 3; ++i)
            values[i] = state->m_Values->m_FloatValues.Get()[i];
        return values;
    }

    // Builds a mixer whose input order is the order of the list, so for a layer mixer the first
    // pair is the bottom layer. The caller owns the result and its inputs, and destroys them
    // through the root.
    template<class Mixer>
    Mixer* Make(std::vector<std::pair<FixedValues*, float>> inputs)
    {
        auto* mixer = AnimationPlayable::Create<Mixer>(heap);
        for (auto& [node, weight] : inputs)
        {
            // With -1 the mixer gains a new input at its end, which is why the weight goes to
            // index GetInputCount() - 1.
            EXPECT_TRUE(Playable::Connect(node, mixer, 0, -1));
            mixer->SetInputWeight(mixer->GetInputCount() - 1, weight);
        }
        return mixer;
    }
    FixedValues* Fixed(std::array<std::optional<float>, 3> values)
    {
        return AnimationPlayable::Create<FixedValues>(heap, values, 0.0f);
    }

    torvik_testing::CountingAllocator heap;
    torvik::ValueArrayConstant* layout = nullptr;
    torvik::ValueArray* defaults = nullptr;
    torvik::ValueArrayMask* lowerBody = nullptr;
    AnimationPlayableEvaluationConstant constant;
    // A test may destroy this and put another state in its place. TearDown then destroys whichever
    // one is current.
    a::AnimationNodeState* state = nullptr;
    std::array<bool, 3> written{};
};

// The third case traced: value 0 is 0.8 * 10 + 0.8 * 30 = 32, with no division by 1.6. Value 2
// comes from input 1 alone, so its weight is 0.8 and the default fills the remaining 0.2: 0.8 * 50
// + 0.2 * 1 = 40.2.
TEST_F(MixerTest, MixerClosedForms)
{
    struct Case
    {
        const char* name;
        float w0, w1;
        std::array<float, 3> expected;
        std::array<bool, 3> written; // before the bracket's end
    };
    // Input 0 writes 10 and 20, input 1 writes 30, 40 and 50; defaults are 1.
    const Case cases[] = {
        {"0.3 and 0: 0.3 v + 0.7 default", 0.3f, 0.0f, {3.7f, 6.7f, 1.0f}, {true, true, false}},
        {"a lone 1.0 is bypassed and keeps its mask", 1.0f, 0.0f, {10.0f, 20.0f, 1.0f}, {true, true, false}},
        {"0.8 and 0.8 sum to 1.6, not normalised", 0.8f, 0.8f, {32.0f, 48.0f, 40.0f + 0.2f}, {true, true, true}},
        {"nothing active writes nothing", 0.0f, 0.0f, {1.0f, 1.0f, 1.0f}, {false, false, false}},
    };
    for (const Case& c : cases)
    {
        FixedValues* first = Fixed({10.0f, 20.0f, std::nullopt});
        FixedValues* second = Fixed({30.0f, 40.0f, 50.0f});
        auto* mixer = Make<AnimationMixerPlayable>({{first, c.w0}, {second, c.w1}});
        const std::array<float, 3> values = Evaluate(mixer);
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(values[i], c.expected[i], 1e-4) << c.name << " value " << i;
            EXPECT_EQ(written[i], c.written[i]) << c.name << " value " << i;
        }
        // Read before DestroyRecursive, which takes the inputs down with the mixer.
        EXPECT_EQ(second->evaluations, c.w1 > 0.0f ? 1 : 0) << c.name << ": weight 0 is not evaluated";
        mixer->DestroyRecursive(heap);
    }
}

// Value 0 traced: an override at 0.5 moves 10 halfway to 4, giving 7, while an additive layer at
// 0.5 adds 0.5 * 4, giving 12. Under the mask the full-weight layer replaces only value 2, so 10
// and 20 stay.
TEST_F(MixerTest, LayerMixerClosedForms)
{
    struct Case
    {
        const char* name;
        float w1;
        bool additive;
        bool upperBodyMask;
        std::array<float, 3> expected;
    };
    // Layer 0 (weight 1) writes 10, 20, 30; layer 1 writes 4, 4, 4.
    const Case cases[] = {
        {"second layer at 0 contributes nothing", 0.0f, false, false, {10.0f, 20.0f, 30.0f}},
        {"override at 0.5 blends halfway", 0.5f, false, false, {7.0f, 12.0f, 17.0f}},
        {"additive at 0.5 adds half its delta", 0.5f, true, false, {12.0f, 22.0f, 32.0f}},
        {"an upper-body mask keeps the lower body from layer 0", 1.0f, false, true, {10.0f, 20.0f, 4.0f}},
    };
    for (const Case& c : cases)
    {
        FixedValues* base = Fixed({10.0f, 20.0f, 30.0f});
        FixedValues* layer = Fixed({4.0f, 4.0f, 4.0f});
        auto* mixer = Make<AnimationLayerMixerPlayable>({{base, 1.0f}, {layer, c.w1}});
        mixer->GetParameters(1).m_Additive = c.additive;
        // A null mask leaves the layer unrestricted, so it reaches all three values.
        mixer->GetParameters(1).m_ValueMask = c.upperBodyMask ? lowerBody : nullptr;
        const std::array<float, 3> values = Evaluate(mixer);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(values[i], c.expected[i], 1e-4) << c.name << " value " << i;
        EXPECT_EQ(written, (std::array<bool, 3>{true, true, true})) << c.name;
        // The additive flag is set on the mixer's parameters for input 1 and has to arrive in the
        // input that the layer's own ProcessAnimation receives.
        EXPECT_EQ(layer->lastAdditive, c.additive && c.w1 > 0.0f) << c.name;
        mixer->DestroyRecursive(heap);
    }
}

// A mixer keeps the scratch state it blends through from its allocation; evaluated against
// another layout than the one it was allocated for, it blends through temporaries of the right
// size instead (the scratch would hold no float here).
TEST_F(MixerTest, AMixerEvaluatedAgainstAnotherLayoutBlendsThroughTemporaries)
{
    // This layout holds one position and no floats, so scratch made for it cannot take the three
    // floats blended below.
    torvik::ValueArrayConstant* shorter = torvik::CreateValueArrayConstant(torvik::kPositionType, 1, heap);
    torvik::ValueArray* shorterDefaults = torvik::CreateValueArray(shorter, heap);
    AnimationPlayableEvaluationConstant other;
    other.m_ValuesConstant = shorter;
    other.m_DefaultValues = shorterDefaults;
    FixedValues* first = Fixed({10.0f, 20.0f, std::nullopt});
    auto* mixer = Make<AnimationMixerPlayable>({{first, 0.3f}, {Fixed({30.0f, 40.0f, 50.0f}), 0.0f}});
    // This must come before Evaluate, which calls the same allocation with the fixture's
    // three-float constant and then evaluates against that one.
    mixer->AnimationPlayableAllocateRecursive(&other);
    const std::array<float, 3> values = Evaluate(mixer);
    // Same inputs and weights as the first mixer case, so the results must match it: the mismatch
    // in layout may not change the numbers.
    EXPECT_NEAR(values[0], 3.7f, 1e-4);
    EXPECT_NEAR(values[1], 6.7f, 1e-4);
    EXPECT_NEAR(values[2], 1.0f, 1e-4);
    mixer->DestroyRecursive(heap);
    torvik::DestroyValueArray(shorterDefaults, heap);
    torvik::DestroyValueArrayConstant(shorter, heap);
}

// The lone input's weight of 0.25 has no effect: value 2 arrives as 30, where a blend with the
// default would give 0.25 * 30 + 0.75 * 1 = 8.25. Values 0 and 1 are masked out and end as the
// default 1.
TEST_F(MixerTest, ALayerMixerWithOneInputMasksIt)
{
    FixedValues* only = Fixed({10.0f, 20.0f, 30.0f});
    auto* mixer = Make<AnimationLayerMixerPlayable>({{only, 0.25f}});
    mixer->GetParameters(0).m_ValueMask = lowerBody;
    const std::array<float, 3> values = Evaluate(mixer);
    EXPECT_EQ(written, (std::array<bool, 3>{false, false, true})) << "whatever its weight, through its mask";
    EXPECT_EQ(values, (std::array<float, 3>{1.0f, 1.0f, 30.0f}));
    mixer->DestroyRecursive(heap);
}

TEST_F(MixerTest, HumanPosesBlendAsTheRuntimeBlendsThem)
{
    a::DestroyAnimationNodeState(state, heap);
    // The replacement state carries a human pose, which the checks below dereference without a
    // null test.
    state = a::CreateAnimationNodeState(*layout, false, true, false, heap);
    constant.m_IsHuman = true;
    auto* first = AnimationPlayable::Create<FixedValues>(heap, std::array<std::optional<float>, 3>{}, 0.6f);
    auto* second = AnimationPlayable::Create<FixedValues>(heap, std::array<std::optional<float>, 3>{}, -0.2f);
    auto* mixer = Make<AnimationMixerPlayable>({{first, 0.3f}, {second, 0.5f}});
    Evaluate(mixer);
    torvik::human::HumanPose a0, a1, expected;
    torvik::human::HumanPoseClear(a0);
    torvik::human::HumanPoseClear(a1);
    a0.m_DoFArray[0] = 0.6f;
    a1.m_DoFArray[0] = -0.2f;
    // The expected pose goes through the runtime's own blend calls, with the same inputs, order
    // and weights, so the comparison does not depend on a hand-derived formula. The end step is
    // given the sum of the weights, 0.3 + 0.5 = 0.8.
    torvik::human::HumanPoseBlendBegin(expected);
    torvik::human::HumanPoseBlendNode(expected, &a0, 0.3f);
    torvik::human::HumanPoseBlendNode(expected, &a1, 0.5f);
    torvik::human::HumanPoseBlendEnd(expected, 0.8f);
    EXPECT_FLOAT_EQ(state->m_HumanPose->m_DoFArray[0], expected.m_DoFArray[0]);
    EXPECT_FLOAT_EQ(state->m_HumanPose->m_RootX.q.w(), expected.m_RootX.q.w());
    mixer->DestroyRecursive(heap);
}
// Two override layers of a humanoid, the second at full weight: a hand's muscles layer only when
// the avatar's body has that hand (mask bits 57 and 58); the body's muscles layer either way.
TEST_F(MixerTest, ALayerLayersOnlyTheHandsTheBodyHas)
{
    a::DestroyAnimationNodeState(state, heap);
    state = a::CreateAnimationNodeState(*layout, false, true, true, heap);
    constant.m_IsHuman = true;
    torvik::human::Human* human = torvik::human::CreateHuman(nullptr, nullptr, 0, 0, heap);
    a::AvatarConstant avatar{};
    // The constant reaches the human through this avatar, so both must stay alive for every
    // Evaluate in the loop. Changing the hand flags on the one human is enough to switch cases.
    avatar.m_Human.Set(human);
    constant.m_AvatarConstant = &avatar;
    struct Case
    {
        const char* name;
        bool left, right;
    };
    for (const Case& c :
         {Case{"both hands", true, true}, Case{"no left hand", false, true}, Case{"no hands", false, false}})
    {
        SCOPED_TRACE(c.name);
        human->m_HasLeftHand = c.left;
        human->m_HasRightHand = c.right;
        // The two muscles differ so the result tells which layer it came from: 0.2 is the upper
        // one, 0.6 the lower one, and 0 means neither was layered.
        auto* below = AnimationPlayable::Create<FixedValues>(heap, std::array<std::optional<float>, 3>{}, 0.6f);
        auto* above = AnimationPlayable::Create<FixedValues>(heap, std::array<std::optional<float>, 3>{}, 0.2f);
        auto* mixer = Make<AnimationLayerMixerPlayable>({{below, 1.0f}, {above, 1.0f}});
        Evaluate(mixer);
        const torvik::human::HumanPose& pose = *state->m_HumanPose;
        EXPECT_FLOAT_EQ(pose.m_DoFArray[0], 0.2f);
        // For a missing hand the expected value is 0 and not 0.6, so the bottom layer's hand is
        // left out as well, not just the upper one's.
        EXPECT_FLOAT_EQ(pose.m_LeftHandPose.m_DoFArray[0], c.left ? 0.2f : 0.0f);
        EXPECT_FLOAT_EQ(pose.m_RightHandPose.m_DoFArray[0], c.right ? 0.2f : 0.0f);
        mixer->DestroyRecursive(heap);
    }
    // Freed here because the human comes from the fixture's heap and TearDown expects no live
    // allocation.
    torvik::human::DestroyHuman(human, heap);
}
} // namespace AnimationMixerPlayableTests
