// The union's order and key: BindingSort against a brute-force key of its eight rules, the curve
// counts per channel, and the map's hash and equality.
#include "Runtime/Animation/AnimationSetBindings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

namespace AnimationSetBindingsTests
{
// The rules as one lexicographic key: constant state (higher first), class with transforms
// first, for transforms the channel (rotations as one) and path, then the remaining fields.
auto BruteForceKey(const BindingAndIndex& e)
{
    const GenericBinding& b = e.binding;
    const bool transform = b.classID == 4;
    const uint32_t channel = b.attribute == 4 ? 2u : b.attribute;
    return std::make_tuple(-e.bound->constantState, transform ? -1 : b.classID, transform ? channel : 0u,
                           transform ? b.path : 0u, b.isPPtrCurve, b.customType, b.path, b.scriptInstanceID, channel);
}

TEST(BindingSortOrder, AgreesWithABruteForceOrderingOfItsRulesOnRandomSets)
{
    std::mt19937 random(1074);
    const int classes[] = {4, 4, 4, 1, 23, 95, 108, 114, 0, 65535};
    for (int round = 0; round < 50; ++round)
    {
        std::vector<BoundIndex> records(60);
        std::vector<BindingAndIndex> set;
        for (size_t i = 0; i < records.size(); ++i)
        {
            // Few distinct values per field, so that ties reach the later rules.
            records[i].constantState = int(random() % 2) == 0 ? 3 : int(random() % 3);
            GenericBinding b;
            b.classID = classes[random() % std::size(classes)];
            b.path = random() % 4 == 0 ? 0xF0000000u + random() % 3 : random() % 3;
            b.attribute = b.classID == 4 ? 1 + random() % 4 : (random() % 2 == 0 ? random() % 6 : 0x90000000u);
            b.customType = uint8_t(b.classID == 4 && b.attribute == 4 ? 10 + random() % 6 : random() % 3);
            b.isPPtrCurve = random() % 3 == 0;
            b.scriptInstanceID = int(random() % 3) - 1;
            set.push_back({b, &records[i]});
        }
        const BindingSort sort;
        for (const BindingAndIndex& a : set)
            for (const BindingAndIndex& b : set)
                ASSERT_EQ(sort(a, b), BruteForceKey(a) < BruteForceKey(b));
        std::vector<BindingAndIndex> sorted = set;
        std::sort(sorted.begin(), sorted.end(), sort);
        std::vector<BindingAndIndex> reference = set;
        std::stable_sort(reference.begin(), reference.end(),
                         [](const BindingAndIndex& a, const BindingAndIndex& b)
                         { return BruteForceKey(a) < BruteForceKey(b); });
        for (size_t i = 0; i < sorted.size(); ++i)
            EXPECT_EQ(BruteForceKey(sorted[i]), BruteForceKey(reference[i])) << i;
    }
}

TEST(BindingSortOrder, AnimatedTransformsComeFirstByChannelWithBothRotationFormsAsOne)
{
    BoundIndex animated, constant;
    animated.constantState = 3;
    constant.constantState = 2;
    auto transform = [](uint32_t path, uint32_t channel)
    {
        GenericBinding b;
        b.classID = 4;
        b.path = path;
        b.attribute = channel;
        return b;
    };
    GenericBinding light;
    light.classID = 108;
    std::vector<BindingAndIndex> set = {{transform(1, 3), &animated}, {transform(9, 1), &constant},
                                        {light, &animated},           {transform(2, 4), &animated},
                                        {transform(1, 2), &animated}, {transform(1, 1), &animated}};
    std::sort(set.begin(), set.end(), BindingSort());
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
    const int counts[] = {1, 3, 4, 3, 3, 1, 1};
    for (uint32_t channel = 0; channel < std::size(counts); ++channel)
        EXPECT_EQ(GetCurveCountForBindingType(channel), counts[channel]) << channel;
    GenericBinding a;
    a.path = 0x1234;
    a.attribute = 0x00FF;
    EXPECT_EQ(GenericBindingHashFunctor()(a), size_t(0x12CB));
    const GenericBindingStrictEqual equal;
    EXPECT_TRUE(equal(a, a));
    for (int field = 0; field < 6; ++field)
    {
        GenericBinding b = a;
        switch (field)
        {
        case 0:
            b.path ^= 1;
            break;
        case 1:
            b.attribute ^= 1;
            break;
        case 2:
            b.scriptInstanceID = 7;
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
    const GenericBinding empty = GenericBindingEmptyKey();
    EXPECT_EQ(empty.path, 0xFFFFFFFFu);
    EXPECT_EQ(empty.attribute, 0xFFFFFFFFu);
    EXPECT_EQ(empty.classID, 0);
    EXPECT_FALSE(equal(empty, GenericBinding()));
}
} // namespace AnimationSetBindingsTests
