// Blending a component's states: layer priority and normalisation, rotation signs, the generic
// blend past 32 states, additive states and rebinding destroyed targets.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace AnimationBlendTests
{
using ObjectModelTesting::MakeTransform;

// Blends known clips through an Animation component and checks where the transforms end up. The
// weight tests call CalculateWeightsOptimized and GreaterLayer directly on bare states. The
// fixture tests build clips in memory, add them to a component on a root with children a and b,
// switch states on by name, call Sample and read the local positions or rotations. Weights are
// worked out per animated curve, so a state that lacks a curve leaves its share to the others.
// ReferenceWeights repeats the weight formulas in plain form, and the last test compares it with
// the component over random state sets.
struct StateSpec
{
    const char* name;
    int layer;
    float weight;
};

struct WeightCase
{
    const char* what;
    std::vector<StateSpec> states; // in sorted order
    // Bit i stands for states[i]: 5 is binary 101, so the first and third states animate the curve
    // and the second does not.
    uint32_t mask;
    std::vector<float> expected;
};

TEST(AnimationBlendWeights, LayerPriorityAndNormalisation)
{
    // Each layer takes its part of what the layers above left, and the result is divided by its
    // total. With layers 2, 1, 1 at 0.5 each, the first takes 0.5, and the other two share the
    // remaining 0.5 as 0.25 and 0.25. A lone 0.2 is divided by 0.2 and becomes 1, while 0.00005 is
    // too small to be scaled up and gives 0.
    const std::vector<WeightCase> cases = {
        {"one state of 0.2 drives fully", {{"a", 0, 0.2f}}, 1u, {1.0f}},
        {"0.6 and 0.6 share", {{"b", 0, 0.6f}, {"a", 0, 0.6f}}, 3u, {0.5f, 0.5f}},
        {"layer 1 at 0.3 over layer 0 at 1", {{"a", 1, 0.3f}, {"b", 0, 1.0f}}, 3u, {0.3f, 0.7f}},
        {"a curve of layer 0 alone", {{"a", 1, 0.3f}, {"b", 0, 1.0f}}, 2u, {0.0f, 1.0f}},
        {"layer 1 at 1 silences layer 0", {{"a", 1, 1.0f}, {"b", 0, 1.0f}}, 3u, {1.0f, 0.0f}},
        // The middle state does not take part, so the third opens no group and joins the first.
        {"layers 2, 1, 1 without the middle", {{"a", 2, 0.5f}, {"b", 1, 0.5f}, {"c", 1, 0.5f}}, 5u, {0.5f, 0.0f, 0.5f}},
        {"layers 2, 1, 1 all taking part", {{"a", 2, 0.5f}, {"b", 1, 0.5f}, {"c", 1, 0.5f}}, 7u, {0.5f, 0.25f, 0.25f}},
        {"nothing above the threshold", {{"a", 0, 0.00005f}}, 1u, {0.0f}},
    };
    for (const WeightCase& c : cases)
    {
        std::vector<std::unique_ptr<AnimationState>> owned;
        std::vector<AnimationState*> states;
        for (const StateSpec& spec : c.states)
        {
            owned.push_back(std::make_unique<AnimationState>());
            owned.back()->SetName(spec.name);
            owned.back()->SetLayer(spec.layer);
            owned.back()->SetWeight(spec.weight);
            states.push_back(owned.back().get());
        }
        // No expected weight is negative, so an entry that the function fails to write shows up as
        // -1.
        std::vector<float> weights(states.size(), -1.0f);
        CalculateWeightsOptimized(states.data(), int(states.size()), weights.data(), c.mask);
        for (size_t i = 0; i < weights.size(); ++i)
            EXPECT_NEAR(weights[i], c.expected[i], 1e-6f) << c.what << ", state " << i;
    }
}

TEST(AnimationBlendWeights, GreaterLayerOrdersByLayerThenNameBytes)
{
    AnimationState a, b, c, d;
    a.SetName("run");
    a.SetLayer(0);
    b.SetName("runner");
    b.SetLayer(0);
    // In UTF-8 this character starts with byte 0xC3, which is 195 unsigned and above the 114 of
    // 'r'. Read as a signed char it would be -61 and sort below every ASCII letter.
    c.SetName("\xc3\xa9");
    c.SetLayer(0);
    d.SetName("aaa");
    d.SetLayer(1);
    std::vector<AnimationState*> states{&a, &b, &c, &d};
    std::sort(states.begin(), states.end(), GreaterLayer);
    // Bytes compare unsigned: the two-byte character sorts above every ASCII name.
    EXPECT_EQ(states, (std::vector<AnimationState*>{&d, &c, &b, &a}));
}

class AnimationBlendTest : public ObjectModelTesting::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        m_Root = &MakeTransform("root", nullptr, "Animation");
        m_A = &MakeTransform("a", m_Root);
        m_B = &MakeTransform("b", m_Root);
        m_Animation = &ObjectModelTesting::Get<Animation>(m_Root->GetGameObject());
    }

    AnimationClip& MakeClip(const std::string& name)
    {
        auto* clip = static_cast<AnimationClip*>(
            Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
        clip->SetLegacy(true);
        clip->SetName(name.c_str());
        return *clip;
    }
    // Two equal keys give the same value at whatever time the state stands, so the expected
    // results depend on the weights alone.
    static void Constant(AnimationCurveVec3& curve, const Vector3f& value)
    {
        curve.AddKey(AnimationCurveVec3::Keyframe(0.0f, value));
        curve.AddKey(AnimationCurveVec3::Keyframe(1.0f, value));
    }
    static void Line(AnimationCurveVec3& curve, const Vector3f& from, const Vector3f& to)
    {
        curve.AddKey(AnimationCurveVec3::Keyframe(0.0f, from));
        curve.AddKey(AnimationCurveVec3::Keyframe(1.0f, to));
    }
    AnimationClip& PositionClip(const std::string& name, const std::string& path, const Vector3f& value)
    {
        AnimationClip& clip = MakeClip(name);
        AnimationClip::Vector3Curve curve;
        curve.path = path;
        Constant(curve.curve, value);
        clip.GetPositionCurves().push_back(curve);
        // The curve list was changed directly, without a call that tells the clip, so the change
        // is announced here, after the last edit.
        clip.ClipWasModified();
        return clip;
    }
    AnimationClip& RotationClip(const std::string& name, const std::string& path, const Quaternionf& q)
    {
        AnimationClip& clip = MakeClip(name);
        AnimationClip::QuaternionCurve curve;
        curve.path = path;
        curve.curve.AddKey(AnimationCurveQuat::Keyframe(0.0f, q));
        curve.curve.AddKey(AnimationCurveQuat::Keyframe(1.0f, q));
        clip.GetRotationCurves().push_back(curve);
        clip.ClipWasModified();
        return clip;
    }
    // The name must belong to a clip already added to the component, since the state is looked up
    // there. The state is returned so that a test can go on to set its blend mode or time.
    AnimationState& Enable(const std::string& name, float weight, int layer = 0)
    {
        AnimationState* state = m_Animation->GetState(name);
        EXPECT_NE(state, nullptr) << name;
        state->SetEnabled(true);
        state->SetWeight(weight);
        state->SetLayer(layer);
        return *state;
    }

    Transform* m_Root = nullptr;
    Transform* m_A = nullptr;
    Transform* m_B = nullptr;
    Animation* m_Animation = nullptr;
};

TEST_F(AnimationBlendTest, LayersShareOnlyTheCurvesTheyBothAnimate)
{
    AnimationClip& upper = PositionClip("upper", "a", Vector3f(10, 0, 0));
    AnimationClip& lower = PositionClip("lower", "a", Vector3f(0, 10, 0));
    AnimationClip::Vector3Curve other;
    other.path = "b";
    Constant(other.curve, Vector3f(0, 0, 4));
    lower.GetPositionCurves().push_back(other);
    m_Animation->AddClip(upper, "upper");
    m_Animation->AddClip(lower, "lower");
    Enable("upper", 0.3f, 1);
    Enable("lower", 1.0f, 0);
    m_Animation->Sample();
    // For a both states take part: upper takes 0.3 of 10, which is 3, and leaves 0.7 for lower,
    // which gives 7.
    EXPECT_NEAR(m_A->GetLocalPosition().x, 3.0f, 1e-5f);
    EXPECT_NEAR(m_A->GetLocalPosition().y, 7.0f, 1e-5f);
    // Only the lower state animates b: it drives it fully.
    EXPECT_NEAR(m_B->GetLocalPosition().z, 4.0f, 1e-5f);
}

TEST_F(AnimationBlendTest, OppositeQuaternionsBlendToTheFirstNotToZero)
{
    const Quaternionf q = NormalizeSafe(Quaternionf(0.2f, 0.3f, 0.1f, 0.9f));
    m_Animation->AddClip(RotationClip("p", "a", q), "p");
    // q and -q are the same rotation, but at equal weights their plain sum is 0.5q - 0.5q = 0. The
    // blend has to bring them to one sign before adding.
    m_Animation->AddClip(RotationClip("n", "a", q * -1.0f), "n");
    Enable("p", 1.0f);
    Enable("n", 1.0f);
    m_Animation->Sample();
    const Quaternionf r = m_A->GetLocalRotation();
    const float dot = r.x * q.x + r.y * q.y + r.z * q.z + r.w * q.w;
    EXPECT_NEAR(std::abs(dot), 1.0f, 1e-5f);
}

TEST_F(AnimationBlendTest, ThirtyThreeActiveStatesBlendGenericallyLikeTheOptimisedBlendOfThirtyTwo)
{
    for (int i = 0; i < 32; ++i)
    {
        // Counting from 100 keeps the names equally long, so their byte order is their number
        // order; "s10" would otherwise sort before "s2".
        const std::string name = "s" + std::to_string(100 + i);
        m_Animation->AddClip(PositionClip(name, "a", Vector3f(float(i), float(i * i % 7), 1.0f)), name);
    }
    m_Animation->AddClip(PositionClip("extra", "b", Vector3f(5, 5, 5)), "extra");
    // Weights run from 0.05 to 0.36 over layers 0 to 2. Layer 2 holds ten states, i = 2, 5 and so
    // on up to 29, with weights summing to 2.05, so by the formulas of ReferenceWeights it uses up
    // everything and leaves nothing for the layers below.
    for (int i = 0; i < 32; ++i)
        Enable("s" + std::to_string(100 + i), 0.05f + 0.01f * float(i), i % 3);
    m_Animation->Sample();
    EXPECT_EQ(m_Animation->GetActiveStateCount(), 32);
    const Vector3f optimised = m_A->GetLocalPosition();

    // Moves a away from the first result, so that a second sample which wrote nothing could not
    // pass.
    m_A->SetLocalPosition(Vector3f(-1, -1, -1));
    // The 33rd active state no longer fits a 32-bit mask with one bit per state. It animates b
    // alone, so the blend of a must come out as before and b must take its value in full.
    Enable("extra", 1.0f);
    m_Animation->Sample();
    const Vector3f generic = m_A->GetLocalPosition();
    EXPECT_NEAR(generic.x, optimised.x, 1e-5f);
    EXPECT_NEAR(generic.y, optimised.y, 1e-5f);
    EXPECT_NEAR(generic.z, optimised.z, 1e-5f);
    EXPECT_NEAR(m_B->GetLocalPosition().x, 5.0f, 1e-6f);
}

TEST_F(AnimationBlendTest, AdditiveStatesAddTheirChangeFromTheFirstKey)
{
    m_Animation->AddClip(PositionClip("base", "a", Vector3f(1, 2, 3)), "base");
    AnimationClip& still = MakeClip("still");
    AnimationClip::Vector3Curve same;
    same.path = "a";
    Constant(same.curve, Vector3f(1, 2, 3));
    still.GetPositionCurves().push_back(same);
    m_Animation->AddClip(still, "still");
    AnimationClip& rise = MakeClip("rise");
    AnimationClip::Vector3Curve line;
    line.path = "a";
    Line(line.curve, Vector3f(7, 7, 7), Vector3f(7, 9, 7));
    rise.GetPositionCurves().push_back(line);
    rise.ClipWasModified();
    m_Animation->AddClip(rise, "rise");

    Enable("base", 1.0f);
    Enable("still", 1.0f).SetBlendMode(1);
    m_Animation->Sample();
    // Adding the sampled value instead of its change would give 2 + 2 = 4.
    EXPECT_NEAR(m_A->GetLocalPosition().y, 2.0f, 1e-6f);

    AnimationState& added = Enable("rise", 0.5f);
    added.SetBlendMode(1);
    // At the last key the rise has gone from 7 to 9 in y: half of that change of 2 lifts the pose
    // from 2 to 3. x stays at 7 throughout, so the pose keeps its 1 there.
    added.SetTime(1.0f);
    m_Animation->Sample();
    // Half of the rise's change from its first key, on top of the blended pose.
    EXPECT_NEAR(m_A->GetLocalPosition().y, 3.0f, 1e-5f);
    EXPECT_NEAR(m_A->GetLocalPosition().x, 1.0f, 1e-5f);
}

TEST_F(AnimationBlendTest, AnAdditiveRotationTurnsByItsWeightedChange)
{
    m_Animation->AddClip(RotationClip("base", "a", Quaternionf(0, 0, 0, 1)), "base");
    AnimationClip& turn = MakeClip("turn");
    AnimationClip::QuaternionCurve curve;
    curve.path = "a";
    curve.curve.AddKey(AnimationCurveQuat::Keyframe(0.0f, Quaternionf(0, 0, 0, 1)));
    curve.curve.AddKey(AnimationCurveQuat::Keyframe(1.0f, EulerToQuaternion(Vector3f(0, 0, 1.2f))));
    turn.GetRotationCurves().push_back(curve);
    turn.ClipWasModified();
    m_Animation->AddClip(turn, "turn");
    Enable("base", 1.0f);
    AnimationState& added = Enable("turn", 1.0f);
    added.SetBlendMode(1);
    added.SetTime(1.0f);
    m_Animation->Sample();
    const Quaternionf expected = EulerToQuaternion(Vector3f(0, 0, 1.2f));
    const Quaternionf r = m_A->GetLocalRotation();
    EXPECT_NEAR(std::abs(Dot(r, expected)), 1.0f, 1e-5f);
}

TEST_F(AnimationBlendTest, ADestroyedTargetIsRebindedOnTheSameSample)
{
    m_Animation->AddClip(PositionClip("move", "a", Vector3f(4, 0, 0)), "move");
    Enable("move", 1.0f);
    m_Animation->Sample();
    EXPECT_NEAR(m_A->GetLocalPosition().x, 4.0f, 1e-6f);
    DestroyObjectHighLevel(&m_A->GetGameObject(), true);
    // Same name below the same parent, so the path "a" leads to this transform. Clip and state are
    // left alone: the next Sample must find the new target itself.
    Transform& again = MakeTransform("a", m_Root);
    m_Animation->Sample();
    EXPECT_NEAR(again.GetLocalPosition().x, 4.0f, 1e-6f);
}

TEST_F(AnimationBlendTest, NonFiniteKeysLeaveTheLastPosition)
{
    m_Animation->AddClip(PositionClip("bad", "a", Vector3f(std::numeric_limits<float>::quiet_NaN(), 0, 0)), "bad");
    m_A->SetLocalPosition(Vector3f(2, 2, 2));
    Enable("bad", 1.0f);
    m_Animation->Sample();
    EXPECT_EQ(m_A->GetLocalPosition().x, 2.0f);
}

// The formulas written out plainly: per record, the participating states in sorted order, layer
// groups opened by a participating state whose layer differs from its predecessor's.
std::vector<float> ReferenceWeights(const std::vector<AnimationState*>& sorted, const std::vector<bool>& takesPart)
{
    const size_t n = sorted.size();
    std::vector<int> group(n, 0);
    int g = 0;
    for (size_t i = 1; i < n; ++i)
    {
        // The predecessor counts even when it does not take part itself, so a group can hold
        // states of different layers.
        if (takesPart[i] && sorted[i]->GetLayer() != sorted[i - 1]->GetLayer())
            ++g;
        group[i] = g;
    }
    // Group 0 exists even for an empty list. If none of its states takes part, its sum is 0 and
    // the next group finds everything still left.
    std::vector<double> sums(size_t(g) + 1, 0.0);
    for (size_t i = 0; i < n; ++i)
        if (takesPart[i])
            sums[size_t(group[i])] += sorted[i]->GetWeight();
    std::vector<double> factors(sums.size());
    double remaining = 1.0;
    for (size_t k = 0; k < sums.size(); ++k)
    {
        // Sums up to 1 are not scaled up and greater ones are shared out: 0.6 and 0.6 have the
        // factor 1 / 1.2 and get 0.5 each.
        factors[k] = remaining / std::max(1.0, sums[k]);
        // A sum of 0.3 leaves 0.7 for the groups below. A sum of 1.2 would leave -0.2, and the
        // clamp turns that into 0, so lower groups are silent instead of negative.
        remaining = std::max(0.0, remaining - remaining * sums[k]);
    }
    std::vector<float> weights(n, 0.0f);
    // Every participating state here is active; the list holds the active states only.
    double total = 0.0;
    for (size_t i = 0; i < n; ++i)
        if (takesPart[i])
            total += sorted[i]->GetWeight() * factors[size_t(group[i])];
    for (size_t i = 0; i < n; ++i)
        if (takesPart[i] && total > 1e-4)
            weights[i] = float(sorted[i]->GetWeight() * factors[size_t(group[i])] / total);
    return weights;
}

TEST_F(AnimationBlendTest, TwoHundredRandomStateSetsMatchTheReferenceBlend)
{
    std::mt19937 random(172);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const char* paths[] = {"a", "b"};
    for (int set = 0; set < 200; ++set)
    {
        m_Animation->Stop();
        while (m_Animation->GetClipCount() > 0)
        {
            AnimationClip* clip = m_Animation->GetClips().front();
            m_Animation->RemoveClip(*clip);
        }
        m_Animation->UpdateAnimation(0.0); // frees the removed states
        const int count = 1 + int(random() % 6);
        std::vector<Vector3f> values;
        std::vector<std::vector<bool>> animates(2);
        for (int i = 0; i < count; ++i)
        {
            // The set number is part of the name, so a state of this set cannot be confused with
            // one from an earlier set.
            const std::string name = "c" + std::to_string(set) + "_" + std::to_string(i);
            AnimationClip& clip = MakeClip(name);
            // Braces fix the order of the three draws from left to right; in a parenthesised call
            // it would be left to the compiler, and the sets could differ.
            const Vector3f value{unit(random) * 10, unit(random) * 10, unit(random) * 10};
            values.push_back(value);
            for (int p = 0; p < 2; ++p)
            {
                const bool has = random() % 3 != 0;
                animates[size_t(p)].push_back(has);
                if (!has)
                    continue;
                AnimationClip::Vector3Curve curve;
                curve.path = paths[p];
                Constant(curve.curve, value);
                clip.GetPositionCurves().push_back(curve);
            }
            clip.ClipWasModified();
            m_Animation->AddClip(clip, name);
        }
        // All clip values lie between 0 and 10, so no blend can give -3. It marks a transform that
        // nothing wrote to.
        m_A->SetLocalPosition(Vector3f(-3, -3, -3));
        m_B->SetLocalPosition(Vector3f(-3, -3, -3));
        std::vector<AnimationState*> byIndex;
        for (int i = 0; i < count; ++i)
        {
            const std::string name = "c" + std::to_string(set) + "_" + std::to_string(i);
            const float weight = 0.01f + unit(random) * 1.5f;
            AnimationState& state = Enable(name, weight, int(random() % 3));
            // A disabled state still goes into byIndex, so that positions there keep matching
            // those in values and animates.
            if (random() % 5 == 0)
                state.SetEnabled(false);
            byIndex.push_back(&state);
        }
        m_Animation->Sample();

        // The optimised blend groups layers over the active states only.
        std::vector<AnimationState*> sorted;
        for (AnimationState* state : byIndex)
            if (state->GetEnabled())
                sorted.push_back(state);
        std::sort(sorted.begin(), sorted.end(), GreaterLayer);
        Transform* targets[] = {m_A, m_B};
        for (int p = 0; p < 2; ++p)
        {
            std::vector<bool> takesPart;
            bool any = false;
            for (AnimationState* state : sorted)
            {
                const size_t index = size_t(std::find(byIndex.begin(), byIndex.end(), state) - byIndex.begin());
                takesPart.push_back(state->GetEnabled() && animates[size_t(p)][index]);
                any = any || takesPart.back();
            }
            const std::vector<float> weights = ReferenceWeights(sorted, takesPart);
            Vector3f expected(-3, -3, -3);
            if (any)
            {
                // The weights sum to 1 here, so the old position has no share in the result.
                expected = Vector3f(0, 0, 0);
                for (size_t i = 0; i < sorted.size(); ++i)
                {
                    const size_t index = size_t(std::find(byIndex.begin(), byIndex.end(), sorted[i]) - byIndex.begin());
                    expected += values[index] * weights[i];
                }
            }
            const Vector3f actual = targets[p]->GetLocalPosition();
            ASSERT_NEAR(actual.x, expected.x, 1e-4f) << "set " << set << " path " << paths[p];
            ASSERT_NEAR(actual.y, expected.y, 1e-4f) << "set " << set << " path " << paths[p];
            ASSERT_NEAR(actual.z, expected.z, 1e-4f) << "set " << set << " path " << paths[p];
        }
    }
}
} // namespace AnimationBlendTests
