// The union's order and key: BindingSort against a brute-force key of its eight rules, the curve
// counts per channel, and the map's hash and equality.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/torvik/Testing/CountingAllocator.h"
#include "Runtime/torvik/Testing/MuscleClipBuilder.h"
#include "Runtime/torvik/animation/animationset.h"
#include "Runtime/torvik/animation/clipmuscletransfer.h"
#include "Runtime/torvik/animation/controller.h"
#include "Runtime/torvik/animation/curvedata.h"
#include "Runtime/torvik/generic/crc32.h"
#include "Runtime/torvik/generic/valuearray.h"
#include "Runtime/torvik/memory/Allocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <random>
#include <tuple>
#include <vector>

namespace AnimationSetBindingsTests
{
namespace oa = OrvaneEngine::Animation;

// The rules as one lexicographic key: constant state (higher first), class with transforms
// first, for transforms the channel (rotations as one) and path, then the remaining fields.
auto BruteForceKey(const oa::BindingAndIndex& e)
{
    // Channel 4 is folded into 2, so the two rotation forms tie and the path decides between them.
    // The fold applies to every class: a non-transform attribute 4 ties with 2 in the key's last
    // field as well.
    const oa::GenericBinding& b = e.binding;
    const bool transform = b.classID == 4;
    const uint32_t channel = b.attribute == 4 ? 2u : b.attribute;
    // Negating the state puts 3 before 2. The class of a transform becomes -1, below the 0 that
    // the random sets also draw, so transforms lead their group. Non-transforms get 0 for the
    // channel and path fields here, which leaves their path to be compared only after the
    // reference flag and the custom type.
    return std::make_tuple(-e.bound->constantState, transform ? -1 : b.classID, transform ? channel : 0u,
                           transform ? b.path : 0u, b.isPPtrCurve, b.customType, b.path, b.script.GetInstanceID(),
                           channel);
}

TEST(BindingSortOrder, AgreesWithABruteForceOrderingOfItsRulesOnRandomSets)
{
    // The fixed seed makes each run draw the same sets, so a failure can be repeated.
    std::mt19937 random(1074);
    // Class 4 is listed three times, so about three in ten bindings are transforms and their
    // channel and path rules get enough ties.
    const int classes[] = {4, 4, 4, 1, 23, 95, 108, 114, 0, 65535};
    for (int round = 0; round < 50; ++round)
    {
        // Sized once and never grown: the entries of the set hold pointers to these records, and a
        // reallocation would leave them dangling.
        std::vector<oa::BoundIndex> records(60);
        std::vector<oa::BindingAndIndex> set;
        for (size_t i = 0; i < records.size(); ++i)
        {
            // Few distinct values per field, so that ties reach the later rules.
            records[i].constantState = int(random() % 2) == 0 ? 3 : int(random() % 3);
            oa::GenericBinding b;
            b.classID = classes[random() % std::size(classes)];
            // The large paths catch a comparison made as signed: 0xF0000000 would then be negative
            // and sort before 0. The attribute 0x90000000 below does the same for attributes.
            b.path = random() % 4 == 0 ? 0xF0000000u + random() % 3 : random() % 3;
            b.attribute = b.classID == 4 ? 1 + random() % 4 : (random() % 2 == 0 ? random() % 6 : 0x90000000u);
            b.customType = uint8_t(b.classID == 4 && b.attribute == 4 ? 10 + random() % 6 : random() % 3);
            b.isPPtrCurve = random() % 3 == 0;
            b.script = PPtr<MonoScript>::FromInstanceID(int(random() % 3) - 1);
            set.push_back({b, &records[i]});
        }
        const oa::BindingSort sort;
        // Each ordered pair is compared, an entry with itself included, so this also shows that
        // the order is strict: sort(a, a) must be false.
        for (const oa::BindingAndIndex& a : set)
            for (const oa::BindingAndIndex& b : set)
                ASSERT_EQ(sort(a, b), BruteForceKey(a) < BruteForceKey(b));
        std::vector<oa::BindingAndIndex> sorted = set;
        std::sort(sorted.begin(), sorted.end(), sort);
        std::vector<oa::BindingAndIndex> reference = set;
        std::stable_sort(reference.begin(), reference.end(),
                         [](const oa::BindingAndIndex& a, const oa::BindingAndIndex& b)
                         { return BruteForceKey(a) < BruteForceKey(b); });
        // Keys are compared, not bindings. Entries with equal keys may differ, for instance in
        // channels 2 and 4, and std::sort may leave such ties in any order.
        for (size_t i = 0; i < sorted.size(); ++i)
            EXPECT_EQ(BruteForceKey(sorted[i]), BruteForceKey(reference[i])) << i;
    }
}

TEST(BindingSortOrder, AnimatedTransformsComeFirstByChannelWithBothRotationFormsAsOne)
{
    // 3 stands for animated and 2 for constant; the sort reads the state through the pointer, so
    // both records have to outlive the set.
    oa::BoundIndex animated, constant;
    animated.constantState = 3;
    constant.constantState = 2;
    auto transform = [](uint32_t path, uint32_t channel)
    {
        oa::GenericBinding b;
        b.classID = 4;
        b.path = path;
        b.attribute = channel;
        return b;
    };
    // Path and attribute keep their default of 0, as the expected row {108, 0, 0} shows.
    oa::GenericBinding light;
    light.classID = 108;
    std::vector<oa::BindingAndIndex> set = {{transform(1, 3), &animated}, {transform(9, 1), &constant},
                                            {light, &animated},           {transform(2, 4), &animated},
                                            {transform(1, 2), &animated}, {transform(1, 1), &animated}};
    std::sort(set.begin(), set.end(), oa::BindingSort());
    // The animated transforms come first: the position, then the rotations by path (1 before 2),
    // then the scale. If channel 4 were ranked by its own number, {4, 2, 4} would follow the scale
    // {4, 1, 3}. The animated light comes next, and the constant position is last although its
    // class and channel would put it first.
    const struct
    {
        int classID;
        uint32_t path, channel;
    } expected[] = {{4, 1, 1}, {4, 1, 2}, {4, 2, 4}, {4, 1, 3}, {108, 0, 0}, {4, 9, 1}};
    for (size_t i = 0; i < set.size(); ++i)
    {
        EXPECT_EQ(set[i].binding.classID, expected[i].classID) << i;
        EXPECT_EQ(set[i].binding.path, expected[i].path) << i;
        EXPECT_EQ(set[i].binding.attribute, expected[i].channel) << i;
    }
}

TEST(SetBindingKey, CurveCountsHashAndStrictEquality)
{
    // Indexed by channel: 1 is the position, 2 the quaternion with four curves, 3 the scale and 4
    // the Euler angles with three. The other numbers tried, 0, 5 and 6, count as one curve.
    const int counts[] = {1, 3, 4, 3, 3, 1, 1};
    for (uint32_t channel = 0; channel < std::size(counts); ++channel)
        EXPECT_EQ(oa::GetCurveCountForBindingType(channel), counts[channel]) << channel;
    oa::GenericBinding a;
    a.path = 0x1234;
    a.attribute = 0x00FF;
    // 0x1234 xor 0x00FF is 0x12CB; adding the two would give 0x1333.
    EXPECT_EQ(oa::GenericBindingHashFunctor()(a), size_t(0x12CB));
    const oa::GenericBindingStrictEqual equal;
    EXPECT_TRUE(equal(a, a));
    // Changes one field per round, so a field that the equality forgot fails under its own number.
    // Strict means that bindings which only tie in BindingSort are still different keys.
    for (int field = 0; field < 6; ++field)
    {
        oa::GenericBinding b = a;
        switch (field)
        {
        case 0:
            b.path ^= 1;
            break;
        case 1:
            b.attribute ^= 1;
            break;
        case 2:
            b.script = PPtr<MonoScript>::FromInstanceID(7);
            break;
        case 3:
            b.classID = 5;
            break;
        case 4:
            b.customType = 1;
            break;
        default:
            b.isPPtrCurve = true;
            break;
        }
        EXPECT_FALSE(equal(a, b)) << field;
    }
    // The map reserves this value for its free places, so no real binding may be equal to it. A
    // default binding has to differ from it and stay usable as a key.
    const oa::GenericBinding empty = oa::GenericBindingEmptyKey();
    EXPECT_EQ(empty.path, 0xFFFFFFFFu);
    EXPECT_EQ(empty.attribute, 0xFFFFFFFFu);
    EXPECT_EQ(empty.classID, 0);
    EXPECT_FALSE(equal(empty, oa::GenericBinding()));
}

// ---- construction ----

namespace a = torvik::animation;
using torvik_testing::CurvePart;
using Function = torvik_testing::MuscleClipBuilder::Function;

using SetCountingAllocator = torvik_testing::CountingAllocator;

// The channel is 1 for position, 2 for quaternion, 3 for scale and 4 for Euler angles. customType
// matters for channel 4, where it carries the rotation order.
oa::GenericBinding TransformCurve(uint32_t path, uint32_t channel, uint8_t customType = 0)
{
    oa::GenericBinding b;
    b.path = path;
    b.attribute = channel;
    b.classID = 4;
    b.customType = customType;
    return b;
}

// The path is the same for all of them, so two float curves in one test have to differ in class,
// attribute or custom type to be separate bindings.
oa::GenericBinding FloatCurve(int classID, uint32_t attribute, uint8_t customType = 0)
{
    oa::GenericBinding b;
    b.path = 0x1234u;
    b.attribute = attribute;
    b.classID = classID;
    b.customType = customType;
    return b;
}

// The flag sends the curve to the integer slots: the tests find it through m_IntIndex and
// genericPPtrBindings, not among the floats.
oa::GenericBinding ReferenceCurve(uint32_t attribute)
{
    oa::GenericBinding b = FloatCurve(212, attribute);
    b.isPPtrCurve = true;
    return b;
}

Function Constant(float v)
{
    return [v](float) { return v; };
}

// The numbers are captured by value, so the function can be kept in a clip after this call.
// Line(2, 1) gives 1.74 at 0.37.
Function Line(float slope, float offset)
{
    return [slope, offset](float t) { return slope * t + offset; };
}

// A clip whose bindings sit on the curves a builder makes: streamed bindings first, then dense,
// then constant, as stored clips number their curves.
class SetClip
{
public:
    SetClip()
        : clip(static_cast<AnimationClip*>(
              Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault)))
    {
        clip->SetLegacy(false);
    }
    SetClip(const SetClip&) = delete;
    // The clip object outlives this helper while the builder holds the asset. The body runs before
    // the members are destroyed, so the clip lets go of its pointer while the asset still exists.
    ~SetClip() { clip->SetMuscleClip(nullptr, 0); }

    // Only records the binding; curves get their numbers in Build. The number of functions has to
    // match the channel, three for a position and four for a quaternion, because later bindings
    // are located by counting curves.
    SetClip& Add(const oa::GenericBinding& binding, std::vector<Function> curves, CurvePart part)
    {
        m_Specs.push_back({binding, std::move(curves), part, -1});
        return *this;
    }
    void Build()
    {
        // This relies on the enum order streamed, dense, constant. The sort is stable, so bindings
        // of one part keep the order of their Add calls, and the tests can work out curve numbers
        // by hand.
        std::stable_sort(m_Specs.begin(), m_Specs.end(),
                         [](const Spec& x, const Spec& y) { return int(x.part) < int(y.part); });
        for (Spec& spec : m_Specs)
        {
            for (size_t i = 0; i < spec.curves.size(); ++i)
            {
                const int32_t key = builder.Curve(spec.curves[i], spec.part);
                if (i == 0)
                    spec.firstKey = key;
            }
            // Bindings are listed in the order of their curves. The binding itself has no curve
            // number, so this order is what ties it to its curves.
            clip->GetBindingConstant().genericBindings.push_back(spec.binding);
        }
        builder.Build();
        // Passes a plain pointer; the builder keeps the asset, so the SetClip has to live as long
        // as the clip is used.
        clip->SetMuscleClip(builder.constant.get(), 100);
    }
    // The value the clip must give the binding's k-th curve at a time (constants at the start).
    float Expected(const oa::GenericBinding& binding, size_t k, float time) const
    {
        // Strict equality keeps the Euler and quaternion bindings of one path apart.
        for (const Spec& spec : m_Specs)
            if (oa::GenericBindingStrictEqual()(spec.binding, binding))
                return spec.curves[k](spec.part == CurvePart::kConstant ? 0.0f : time);
        // An unknown binding fails the test but still returns a value, so the remaining curves are
        // checked too.
        ADD_FAILURE() << "no such binding";
        return 0.0f;
    }

    torvik_testing::MuscleClipBuilder builder;
    AnimationClip* clip;

private:
    // One Add call: a binding with the functions that serve both to build its curves and to
    // predict their values in Expected.
    struct Spec
    {
        oa::GenericBinding binding;
        std::vector<Function> curves;
        CurvePart part;
        int32_t firstKey;
    };
    std::vector<Spec> m_Specs;
};

// Adds nothing to its base; it gives these tests the object system that producing an AnimationClip
// needs.
class AnimationSetBindingsBuild : public ObjectModelTesting::ObjectModelTest
{
};

TEST_F(AnimationSetBindingsBuild, APositionConstantAndEqualInEveryClipGoesToTheConstantTail)
{
    // The position has the larger path on purpose. When both bindings are animated it still comes
    // first, which shows that the channel outranks the path.
    const uint32_t kP = 0x50u, kQ = 0x10u;
    struct Case
    {
        const char* name;
        bool secondHasP;
        CurvePart secondPart;
        float secondX;
        bool constant;
    };
    // A clip without the binding does not stop it from being constant; only a clip that has it
    // can. In the third case the values are the same 1, 2, 3, but they are stored as dense curves,
    // and that alone makes the binding animated.
    const Case cases[] = {
        {"equal constants", true, CurvePart::kConstant, 1.0f, true},
        {"absent from the second clip", false, CurvePart::kConstant, 1.0f, true},
        {"animated in the second clip", true, CurvePart::kDense, 1.0f, false},
        {"a different constant", true, CurvePart::kConstant, 1.5f, false},
    };
    for (const Case& c : cases)
    {
        SetClip first, second;
        first.Add(TransformCurve(kP, 1), {Constant(1.0f), Constant(2.0f), Constant(3.0f)}, CurvePart::kConstant)
            .Add(TransformCurve(kQ, 2), {Line(1, 0), Line(0, 0), Line(0, 0), Line(0, 1)}, CurvePart::kDense)
            .Build();
        if (c.secondHasP)
            second.Add(TransformCurve(kP, 1), {Constant(c.secondX), Constant(2.0f), Constant(3.0f)}, c.secondPart);
        second.Add(FloatCurve(23, 77), {Constant(4.0f)}, CurvePart::kConstant).Build();
        AnimationClip* clips[] = {first.clip, second.clip};
        SetCountingAllocator allocator;
        oa::AnimationSetBindings* set = oa::CreateAnimationSetBindings(clips, 2, allocator);
        ASSERT_EQ(set->transformBindingsSize, 2u) << c.name;
        if (c.constant)
        {
            // The animated rotation comes first, the constant position after it.
            EXPECT_EQ(set->transformBindingsNonConstantSize, 1u) << c.name;
            EXPECT_EQ(set->transformBindings[0].path, kQ) << c.name;
            EXPECT_EQ(set->transformBindings[1].path, kP) << c.name;
            EXPECT_EQ(set->transformBindings[1].bindType, 1) << c.name;
            // One position fills three floats of the constant values, in the order x, y, z.
            ASSERT_EQ(set->constantCurveValueCount, 3u) << c.name;
            EXPECT_EQ(set->constantCurveValues[0], 1.0f);
            EXPECT_EQ(set->constantCurveValues[1], 2.0f);
            EXPECT_EQ(set->constantCurveValues[2], 3.0f);
            // The layout's tail is the constant channel.
            const torvik::ValueArrayConstant* layout = set->animationSet->m_ValuesConstant;
            EXPECT_EQ(layout->m_ValueArray.Get()[layout->m_Count - 1].m_ID, kP) << c.name;
        }
        else
        {
            EXPECT_EQ(set->transformBindingsNonConstantSize, 2u) << c.name;
            EXPECT_EQ(set->transformBindings[0].path, kP) << c.name; // position before rotation
            EXPECT_EQ(set->constantCurveValueCount, 0u) << c.name;
        }
        // A float curve is never constant: the constant float is among the curves to evaluate.
        EXPECT_EQ(set->genericBindingsSize, 1u);
        // The count reaches up to the last curve that is needed. With the position present the
        // float is curve 3, behind the position's three, so the count is 4 even where the position
        // itself is constant. Without it the float is curve 0 and the count is 1.
        EXPECT_EQ(set->animationSet->m_Clips[1].m_UsedCurveCount,
                  second.clip->GetBindingConstant().genericBindings.size() == 2 ? 4u : 1u)
            << c.name;
        // The set has to go back to the allocator that built it; the two checks after it find a
        // block left over or released wrongly.
        oa::DestroyAnimationSetBindings(set, allocator);
        EXPECT_EQ(allocator.LiveCount(), 0u) << c.name;
        EXPECT_EQ(allocator.BadReleases(), 0) << c.name;
    }
}

// Each slot's map entry is checked by evaluating the clip and comparing what the entry points at
// with the curve the binding was given: a map pointing one binding over shows here.
TEST_F(AnimationSetBindingsBuild, EachClipsMapsPointEverySlotAtItsOwnCurves)
{
    const uint32_t kP = 0x51u, kR = 0x52u, kS = 0x53u;
    // The Euler and quaternion bindings share the path kR: one clip animates the rotation in one
    // form, the other clip in the other, and both have to meet in one slot.
    const oa::GenericBinding position = TransformCurve(kP, 1), euler = TransformCurve(kR, 4, 13),
                             quaternion = TransformCurve(kR, 2), scale = TransformCurve(kS, 3),
                             weight = FloatCurve(23, 91), reference = ReferenceCurve(92),
                             muscle = FloatCurve(95, 3, oa::kBindMuscle);
    // After Build the first clip's curves are weight 0, position 1 to 3, Euler 4 to 6, reference
    // 7, muscle 8 and scale 9 to 11. The scale was added third but moves to the end because it is
    // constant.
    SetClip first, second;
    first.Add(weight, {Line(2, 1)}, CurvePart::kStreamed)
        .Add(position, {Line(1, 0), Line(2, 0), Line(3, 0)}, CurvePart::kDense)
        .Add(scale, {Constant(1.0f), Constant(2.0f), Constant(1.0f)}, CurvePart::kConstant)
        .Add(euler, {Line(10, 0), Line(20, 0), Line(30, 0)}, CurvePart::kDense)
        .Add(reference, {Constant(1.0f)}, CurvePart::kDense)
        .Add(muscle, {Line(0.5f, 0)}, CurvePart::kDense)
        .Build();
    // Here the numbers are reference 0, quaternion 1 to 4, weight 5 and position 6 to 8, so each
    // shared binding sits at another place than in the first clip.
    second.Add(quaternion, {Line(0.1f, 0), Line(0, 0), Line(0, 0), Line(0, 1)}, CurvePart::kDense)
        .Add(weight, {Constant(7.0f)}, CurvePart::kConstant)
        .Add(reference, {Line(1, 0)}, CurvePart::kStreamed)
        .Add(position, {Constant(4.0f), Constant(5.0f), Constant(6.0f)}, CurvePart::kConstant)
        .Build();
    // The null entry keeps its place in the set: the second clip has index 2, not 1.
    AnimationClip* clips[] = {first.clip, nullptr, second.clip};
    SetCountingAllocator allocator;
    oa::AnimationSetBindings* set = oa::CreateAnimationSetBindings(clips, 3, allocator);
    a::AnimationSet& s = *set->animationSet;

    // One slot each; the muscle takes none, and the two rotation forms share one.
    EXPECT_EQ(set->genericBindingsSize, 1u);
    EXPECT_EQ(set->genericPPtrBindingsSize, 1u);
    EXPECT_EQ(set->transformBindingsSize, 3u);
    ASSERT_EQ(s.m_ValuesConstant->m_Count, 5u);
    const uint32_t expectTypes[] = {1, 3, 6, 7, 8};
    // Indices count separately within each type, so with one slot per type they are all 0.
    for (uint32_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(s.m_ValuesConstant->m_ValueArray.Get()[i].m_Type, expectTypes[i]) << i;
        EXPECT_EQ(s.m_ValuesConstant->m_ValueArray.Get()[i].m_Index, 0u) << i;
    }
    EXPECT_EQ(s.m_Clips[1].m_Clip, nullptr);
    EXPECT_EQ(s.m_Clips[1].m_Bindings.m_FloatIndex, nullptr);
    EXPECT_EQ(s.m_IntegerRemapStride, 4);

    // Names a map by a pointer to member, so a single loop can check maps of all kinds. `curves`
    // is the number of consecutive curves behind the one entry.
    struct Slot
    {
        const oa::GenericBinding* binding;
        int16_t* a::ClipBindings::*map;
        size_t curves;
    };
    // At this time neighbouring curves have different values: the position gives 0.37, 0.74 and
    // 1.11, the Euler angles 3.7, 7.4 and 11.1. A map that is off by one curve therefore reads a
    // wrong number.
    const float time = 0.37f;
    const struct
    {
        SetClip* clip;
        uint32_t setIndex;
        std::vector<Slot> slots;
        // Maps whose slot this clip has no curve for. The first clip has the rotation as Euler
        // angles, so its quaternion entry for the shared slot must be -1, and the reverse holds
        // for the second.
        std::vector<int16_t * a::ClipBindings::*> unset;
    } clipCases[] = {
        {&first,
         0,
         {{&weight, &a::ClipBindings::m_FloatIndex, 1},
          {&reference, &a::ClipBindings::m_IntIndex, 1},
          {&position, &a::ClipBindings::m_PositionIndex, 3},
          {&euler, &a::ClipBindings::m_EulerIndex, 3},
          {&scale, &a::ClipBindings::m_ScaleIndex, 3}},
         {&a::ClipBindings::m_QuaternionIndex}},
        {&second,
         2,
         {{&weight, &a::ClipBindings::m_FloatIndex, 1},
          {&reference, &a::ClipBindings::m_IntIndex, 1},
          {&position, &a::ClipBindings::m_PositionIndex, 3},
          {&quaternion, &a::ClipBindings::m_QuaternionIndex, 4}},
         {&a::ClipBindings::m_EulerIndex, &a::ClipBindings::m_ScaleIndex}},
    };
    for (const auto& c : clipCases)
    {
        const a::AnimationSetClip& entry = s.m_Clips[c.setIndex];
        const a::Clip* curves = c.clip->builder.constant->m_Clip.Get();
        // Memory and output come from the counting allocator as well, so both have to be destroyed
        // before the live count is checked at the end.
        a::ClipMemory* memory =
            a::CreateClipMemory(curves, int32_t(a::GetClipCurveCount(*c.clip->builder.constant)), allocator);
        a::ClipOutput* output = a::CreateClipOutput(curves, allocator);
        const a::ClipInput input{time};
        a::EvaluateClip(curves, &input, memory, output);
        for (const Slot& slot : c.slots)
        {
            // The map stores only the first curve; the others follow it directly. For the first
            // clip's position the entry is 1 and the loop reads 1, 2 and 3.
            const int16_t first = (entry.m_Bindings.*slot.map)[0];
            // -1 means no curve and would read before the start of the output, so the test stops
            // here.
            ASSERT_GE(first, 0) << c.setIndex;
            for (size_t k = 0; k < slot.curves; ++k)
                EXPECT_NEAR(output->m_Values[first + int16_t(k)], c.clip->Expected(*slot.binding, k, time), 1e-4f)
                    << "clip " << c.setIndex << " attribute " << slot.binding->attribute << " curve " << k;
        }
        for (int16_t* a::ClipBindings::*map : c.unset)
            EXPECT_EQ((entry.m_Bindings.*map)[0], -1) << c.setIndex;
        a::DestroyClipOutput(output, allocator);
        a::DestroyClipMemory(memory, allocator);
    }
    // Custom type 13 on the Euler curve: rotation order 3.
    EXPECT_EQ(s.m_Clips[0].m_Bindings.m_EulerRotationOrder[0], 3);
    // The first clip evaluates every curve up to its last dense one (the muscle, curve 8); the
    // scale after it is constant in every clip and is left out.
    EXPECT_EQ(s.m_Clips[0].m_UsedCurveCount, 9u);
    oa::DestroyAnimationSetBindings(set, allocator);
    EXPECT_EQ(allocator.LiveCount(), 0u);
    EXPECT_EQ(allocator.BadReleases(), 0);
}

TEST_F(AnimationSetBindingsBuild, LayerMasksParametersAndGravityWeightFollowTheController)
{
    const uint32_t kP = 0x61u, kR = 0x62u, kS = 0x63u;
    // A float curve of class 95 is matched to a controller parameter by the hash of its name, so
    // the hash serves as attribute here and as m_ID below.
    const uint32_t speed = torvik::crc32("Speed"), gravity = torvik::crc32("GravityWeight");
    SetClip clip;
    clip.Add(FloatCurve(23, 5), {Line(1, 0)}, CurvePart::kDense)
        .Add(FloatCurve(95, speed), {Line(1, 0)}, CurvePart::kDense)
        .Add(FloatCurve(95, gravity), {Line(1, 0)}, CurvePart::kDense)
        .Add(ReferenceCurve(6), {Line(1, 0)}, CurvePart::kDense)
        .Add(TransformCurve(0, 1), {Line(1, 0), Line(1, 0), Line(1, 0)}, CurvePart::kDense)
        .Add(TransformCurve(kP, 1), {Line(1, 0), Line(1, 0), Line(1, 0)}, CurvePart::kDense)
        .Add(TransformCurve(kR, 2), {Line(1, 0), Line(1, 0), Line(1, 0), Line(1, 0)}, CurvePart::kDense)
        .Add(TransformCurve(kS, 3), {Line(1, 0), Line(1, 0), Line(1, 0)}, CurvePart::kDense)
        .Build();

    // Parameters: "Jump" then "Speed".
    SetCountingAllocator allocator;
    // "Jump" has no curve in the clip and sits first, so the index of a parameter differs from
    // that of its float.
    torvik::ValueArrayConstant* parameters = torvik::CreateValueArrayConstant(torvik::kFloatType, 2, allocator);
    parameters->m_ValueArray.Get()[0].m_ID = torvik::crc32("Jump");
    parameters->m_ValueArray.Get()[1].m_ID = speed;

    // The masks below point into these vectors, which must not grow or go away while the
    // controller is in use. kS is not listed in the first and kR not in the second, to show what
    // happens to an unlisted path.
    std::vector<a::SkeletonMaskElement> zero = {{kP, 0.0f}, {kR, 0.0f}};
    std::vector<a::SkeletonMaskElement> half = {{kP, 1.0f}, {kS, 0.0f}};
    a::SkeletonMask zeroMask{}, halfMask{};
    zeroMask.m_Count = 2;
    zeroMask.m_Data.Set(zero.data());
    halfMask.m_Count = 2;
    halfMask.m_Data.Set(half.data());
    // Zeroed, so layer 0 keeps an empty m_SkeletonMask and stands for a layer without a mask.
    a::LayerConstant layers[3] = {};
    layers[1].m_SkeletonMask.Set(&zeroMask);
    layers[2].m_SkeletonMask.Set(&halfMask);
    std::vector<OffsetPtr<a::LayerConstant>> layerArray(3);
    for (int i = 0; i < 3; ++i)
        layerArray[size_t(i)].Set(&layers[i]);
    a::ControllerConstant controller{};
    controller.m_LayerCount = 3;
    controller.m_LayerArray.Set(layerArray.data());
    controller.m_Values.Set(parameters);

    AnimationClip* clips[] = {clip.clip};
    // Without a controller this overload returns null, even though a usable clip is passed.
    EXPECT_EQ(oa::CreateAnimationSetBindings(nullptr, clips, 1, allocator), nullptr);
    oa::AnimationSetBindings* set = oa::CreateAnimationSetBindings(&controller, clips, 1, allocator);
    const a::AnimationSet& s = *set->animationSet;
    ASSERT_EQ(set->genericBindingsSize, 3u);
    // Floats in slot order: class 23 before class 95, then by attribute.
    auto floatIndexOf = [&](uint32_t attribute)
    {
        // The order of the two class 95 floats depends on their hashes, so the slot is looked up
        // instead of written down. -1 for a missing attribute matches what the set stores.
        for (uint32_t i = 0; i < set->genericBindingsSize; ++i)
            if (set->genericBindings[i].attribute == attribute)
                return int32_t(i);
        return -1;
    };
    EXPECT_EQ(s.m_ParameterValueIndex[0], -1);
    EXPECT_EQ(s.m_ParameterValueIndex[1], floatIndexOf(speed));
    EXPECT_EQ(s.m_GravityWeightIndex, floatIndexOf(gravity));

    // Expected membership per layer for: float, reference, root position, P, R, S.
    struct Expect
    {
        bool floats, reference, root, p, r, scale;
    };
    // A path that a mask does not list is left out, as the scale in layer 1 and R in layer 2 show.
    // The root position is in neither list and follows another rule: out where all weights are 0,
    // in where some weight is not. Floats pass in each layer, references only in the one without a
    // mask.
    const Expect expect[3] = {
        {true, true, true, true, true, true},      // no skeleton mask
        {true, false, false, false, false, false}, // all weights 0
        {true, false, true, true, false, false},   // P weighted, S at 0
    };
    for (int layer = 0; layer < 3; ++layer)
    {
        const torvik::ValueArrayMask& mask = *s.m_LayerMasks[layer];
        const Expect& e = expect[layer];
        for (uint32_t i = 0; i < mask.m_FloatCount; ++i)
            EXPECT_EQ(mask.m_FloatValues.Get()[i], e.floats) << layer;
        ASSERT_EQ(mask.m_IntCount, 1u);
        EXPECT_EQ(mask.m_IntValues.Get()[0], e.reference) << layer;
        ASSERT_EQ(mask.m_PositionCount, 2u);
        EXPECT_EQ(mask.m_PositionValues.Get()[0], e.root) << layer; // path 0 sorts first
        EXPECT_EQ(mask.m_PositionValues.Get()[1], e.p) << layer;
        EXPECT_EQ(mask.m_QuaternionValues.Get()[0], e.r) << layer;
        EXPECT_EQ(mask.m_ScaleValues.Get()[0], e.scale) << layer;
    }
    oa::DestroyAnimationSetBindings(set, allocator);
    // The test made the parameters itself, so destroying the set does not release them; without
    // this line the live count would not reach 0.
    torvik::DestroyValueArrayConstant(parameters, allocator);
    EXPECT_EQ(allocator.LiveCount(), 0u);
    EXPECT_EQ(allocator.BadReleases(), 0);
}

TEST_F(AnimationSetBindingsBuild, ClipsThatCannotBeIndexedTakeNoPart)
{
    // A clip of 40,000 curves, past what the 16-bit maps index.
    auto* huge =
        static_cast<AnimationClip*>(Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
    huge->SetLegacy(false);
    a::ClipMuscleConstant* constant = a::CreateDefaultClipMuscleConstant(huge->GetClipAllocator());
    void* memory = huge->GetClipAllocator().Allocate(sizeof(a::Clip), alignof(a::Clip));
    auto* curves = new (memory) a::Clip();
    // An int16_t index ends at 32767, so the last curves could not be named by a map. Only the
    // count is filled in here, with no values behind it, so this clip must not be evaluated.
    curves->m_ConstantClip.curveCount = 40000;
    constant->m_Clip.Set(curves);
    huge->SetMuscleClip(constant, 100);
    huge->GetBindingConstant().genericBindings.push_back(FloatCurve(23, 1));
    auto* legacy = static_cast<AnimationClip*>(
        Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault)); // no runtime asset
    legacy->GetBindingConstant().genericBindings.push_back(FloatCurve(23, 2));

    // A stored binding equal to the map's empty key is stepped over; the float after it keeps
    // its own curve.
    SetClip plain;
    // The skipped binding still owns a curve: it takes curve 0, and the float after it has curve
    // 1.
    plain.Add(oa::GenericBindingEmptyKey(), {Line(5, 0)}, CurvePart::kDense)
        .Add(FloatCurve(23, 3), {Line(1, 2)}, CurvePart::kDense)
        .Build();

    AnimationClip* clips[] = {huge, legacy, plain.clip};
    SetCountingAllocator allocator;
    oa::AnimationSetBindings* set = oa::CreateAnimationSetBindings(clips, 3, allocator);
    const a::AnimationSet& s = *set->animationSet;
    // Only the float of the third clip is left; attributes 1 and 2 of the rejected clips must not
    // get a slot.
    ASSERT_EQ(set->genericBindingsSize, 1u);
    EXPECT_EQ(set->genericBindings[0].attribute, 3u);
    for (uint32_t i = 0; i < 2; ++i)
    {
        // A rejected clip keeps its entry and its pointer, so indices into the set still match
        // those of the clip list. Null maps and a count of 0 mark it as having nothing to
        // evaluate.
        EXPECT_EQ(s.m_Clips[i].m_Clip, clips[i]) << i;
        EXPECT_EQ(s.m_Clips[i].m_Bindings.m_FloatIndex, nullptr) << i;
        EXPECT_EQ(s.m_Clips[i].m_UsedCurveCount, 0u) << i;
    }
    // The value would be 0 if the skipped binding's curve were not counted. Curves 0 and 1 then
    // make the used count 2.
    EXPECT_EQ(s.m_Clips[2].m_Bindings.m_FloatIndex[0], 1);
    EXPECT_EQ(s.m_Clips[2].m_UsedCurveCount, 2u);
    oa::DestroyAnimationSetBindings(set, allocator);
    // Destroying a null set is allowed and must not disturb the allocator's counts.
    oa::DestroyAnimationSetBindings(nullptr, allocator);
    EXPECT_EQ(allocator.LiveCount(), 0u);
    EXPECT_EQ(allocator.BadReleases(), 0);
    huge->SetMuscleClip(nullptr, 0);
}
} // namespace AnimationSetBindingsTests
