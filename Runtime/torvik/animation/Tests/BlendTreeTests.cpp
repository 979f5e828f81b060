/*
 * Checks blend tree weights, output entries, duration rules and validation against worked numbers
 * and, for the freeform types, against a separate double-precision calculation. Specs go through
 * the builder to become tree constants, Parameters supplies the float values by id, and Evaluate
 * runs a tree and copies its entries out; the weight functions are also called directly on a
 * node's blend data. All memory comes from a CountingAllocator, which must outlive whatever was
 * made from it. Several tests end by requiring that nothing is still allocated, so each tree, node
 * and blend data has to be released through the allocator that made it.
 */
#include "Runtime/torvik/Testing/ControllerBuilder.h"
#include "Runtime/torvik/animation/blendtree.h"
#include "Runtime/torvik/generic/valuearray.h"
#include "Runtime/torvik/memory/Allocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <vector>

namespace BlendTreeTests
{
namespace a = torvik::animation;
using torvik_testing::BlendNodeSpec;
using torvik_testing::BlendTreeBuilder;
using torvik_testing::LeafSpec;

// Records every live block by address, so a test can tell a leak (an entry left over) from a wrong
// release (an address that is not there).
class CountingAllocator final : public torvik::memory::Allocator
{
public:
    void* Allocate(uint32_t size, uint32_t alignment) override
    {
        // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
        // up: 20 bytes at alignment 16 become 32. The map keeps the 20 that were asked for.
        void* p = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
        live[p] = size;
        return p;
    }
    void Deallocate(void* p) override
    {
        if (p == nullptr)
            return;
        // erase returns how many entries it removed, so an address that was already released or
        // never handed out gives 0 and fails the test.
        EXPECT_EQ(live.erase(p), 1u) << "released twice or never made";
        std::free(p);
    }
    std::map<void*, uint32_t> live;
};

// Float parameters with ids 100, 101, ... at float indexes 0, 1, ...
struct Parameters
{
    // Keeps its layout and values allocated until it is destroyed. A test that holds a Parameters
    // can therefore not expect the allocator's map to be empty at its end. The allocator is kept
    // by reference and has to be declared before it.
    explicit Parameters(torvik::memory::Allocator& allocator, uint32_t count = 4) : allocator(allocator)
    {
        layout = torvik::CreateValueArrayConstant(torvik::kFloatType, count, allocator);
        for (uint32_t i = 0; i < count; ++i)
            layout->m_ValueArray[i].m_ID = 100 + i;
        values = torvik::CreateValueArray(layout, allocator);
        // The input refers to the same layout and values that Set writes to, so one Parameters
        // serves many evaluations with changed values and nothing is rebuilt in between.
        input.m_Layout = layout;
        input.m_Values = values;
    }
    ~Parameters()
    {
        // The values were made from the layout and are released before it.
        torvik::DestroyValueArray(values, allocator);
        torvik::DestroyValueArrayConstant(layout, allocator);
    }
    // The id gives the float index directly: 102 writes index 2. There is no range check, so the
    // id must lie from 100 up to 100 + count - 1.
    void Set(uint32_t id, float v) { values->m_FloatValues[id - 100] = v; }
    torvik::memory::Allocator& allocator;
    torvik::ValueArrayConstant* layout;
    torvik::ValueArray* values;
    a::BlendTreeInput input{};
};

// Copies of the results, which stay valid after the output they came from has been destroyed.
struct Evaluated
{
    std::vector<a::BlendTreeOutputEntry> entries;
    float duration;
};

Evaluated Evaluate(const a::BlendTreeConstant& tree, const a::BlendTreeInput& input,
                   torvik::memory::Allocator& allocator)
{
    // Output and workspace are sized by the node count. Only leaves emit entries, so there cannot
    // be more entries than nodes.
    a::BlendTreeOutput* out = a::CreateBlendTreeOutput(tree.m_NodeCount, allocator);
    a::BlendTreeWorkspace* ws = a::CreateBlendTreeWorkspace(tree.m_NodeCount, allocator);
    a::EvaluateBlendTree(tree, input, *out, *ws, nullptr);
    Evaluated e;
    // The used entries end at the first one without a clip id. A completely filled output has no
    // such entry, so the capacity bounds the loop too.
    for (uint32_t i = 0; i < out->m_Capacity && out->m_Entries[i].m_ClipID != a::kBlendTreeNoID; ++i)
        e.entries.push_back(out->m_Entries[i]);
    e.duration = out->m_Duration;
    a::DestroyBlendTreeWorkspace(ws, allocator);
    a::DestroyBlendTreeOutput(out, allocator);
    return e;
}

// Calls the weight function on the node's threshold data without evaluating a tree. Inside the
// range the two neighbouring thresholds share the weight; outside it the nearest end child takes
// all.
TEST(BlendTree, OneDimensionalWeightsClampToTheThresholds)
{
    struct Case
    {
        std::vector<float> thresholds;
        float blend;
        std::vector<float> weights;
    };
    // For 1.5 between 1 and 2 each neighbour gets (2 - 1.5) / (2 - 1) = 0.5. With the threshold 1
    // given twice and a value of 1, both children get full weight and the sum is 2: this function
    // does not normalise. A single child has weight 1 whatever the value.
    const Case cases[] = {
        {{0, 1, 2}, 1.5f, {0, 0.5f, 0.5f}}, {{0, 1, 2}, 5.0f, {0, 0, 1}},       {{0, 1, 2}, -1.0f, {1, 0, 0}},
        {{0, 1, 2}, 1.0f, {0, 1, 0}},       {{0, 1, 1, 2}, 1.0f, {0, 1, 1, 0}}, {{3}, 7.0f, {1}},
    };
    for (const Case& c : cases)
    {
        CountingAllocator allocator;
        BlendNodeSpec s;
        s.thresholds = c.thresholds;
        a::BlendTreeNodeConstant* node = BlendTreeBuilder::Node(s, allocator);
        // Starts at -9, which no case expects, so a weight that the function leaves unwritten
        // fails the comparison.
        std::vector<float> w(c.weights.size(), -9.0f);
        a::GetWeights1d(*node->m_Blend1dData, w.data(), c.blend);
        for (size_t i = 0; i < w.size(); ++i)
            EXPECT_FLOAT_EQ(w[i], c.weights[i]) << "blend " << c.blend << " child " << i;
        a::DestroyBlendTreeNodeConstant(node, allocator);
        EXPECT_TRUE(allocator.live.empty());
    }
}

TEST(BlendTree, SimpleDirectionalWeights)
{
    const std::vector<Vector2f> cross = {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    const std::vector<Vector2f> ring = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    // Strafing children only: the two sides' best children are exactly opposite.
    const std::vector<Vector2f> sides = {{-1, 0}, {1, 0}};
    const std::vector<Vector2f> sidesAndCentre = {{0, 0}, {-2, 0}, {1, 0}};
    struct Case
    {
        const std::vector<Vector2f>* positions;
        Vector2f p;
        std::vector<float> weights;
    };
    // On the cross, the children to the right and above take the point's share along their axes
    // and the centre keeps the rest: (0.25, 0.25) leaves 1 - 0.25 - 0.25 = 0.5. The ring has no
    // centre child, so that same 0.5 is divided by four and adds 0.125 to every child. Opposite
    // children get half each wherever the point lies, unless there is a centre child to take the
    // full weight.
    const Case cases[] = {
        {&cross, {0.5f, 0.5f}, {0, 0.5f, 0.5f, 0, 0}},
        {&cross, {0.25f, 0.25f}, {0.5f, 0.25f, 0.25f, 0, 0}},
        {&cross, {0, 0}, {1, 0, 0, 0, 0}},
        {&cross, {3, 0}, {0, 1, 0, 0, 0}}, // past the child: the centre weight would be negative
        {&ring, {0, 0}, {0.25f, 0.25f, 0.25f, 0.25f}},
        {&ring, {0.25f, 0.25f}, {0.25f + 0.125f, 0.25f + 0.125f, 0.125f, 0.125f}}, // centre spread over all
        {&sides, {0.3f, 1.0f}, {0.5f, 0.5f}},
        {&sides, {-2.0f, -0.5f}, {0.5f, 0.5f}},
        {&sidesAndCentre, {0.3f, 1.0f}, {1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        CountingAllocator allocator;
        a::Blend2dDataConstant* d = BlendTreeBuilder::Blend2d(*c.positions, false, allocator);
        std::vector<float> w(c.weights.size(), -9.0f);
        a::GetWeightsSimpleDirectional(*d, w.data(), c.p.x, c.p.y);
        for (size_t i = 0; i < w.size(); ++i)
            EXPECT_FLOAT_EQ(w[i], c.weights[i]) << "(" << c.p.x << ", " << c.p.y << ") child " << i;
        BlendNodeSpec holder; // released through a node
        a::BlendTreeNodeConstant* node = BlendTreeBuilder::Node(holder, allocator);
        // The blend data was built on its own. Once set in the node it is released with the node,
        // and destroying it separately as well would release it twice.
        node->m_Blend2dData.Set(d);
        a::DestroyBlendTreeNodeConstant(node, allocator);
        EXPECT_TRUE(allocator.live.empty());
    }
    // Two children at the origin: nothing can be chosen.
    CountingAllocator allocator;
    a::Blend2dDataConstant* d = BlendTreeBuilder::Blend2d({{0, 0}, {1, 0}, {0, 0}}, false, allocator);
    // The 7s show that zeros are really written when no choice is possible, and not that the array
    // was left alone.
    float w[3] = {7, 7, 7};
    a::GetWeightsSimpleDirectional(*d, w, 0.5f, 0.5f);
    EXPECT_EQ(w[0] + w[1] + w[2], 0.0f);
    BlendNodeSpec holder;
    a::BlendTreeNodeConstant* node = BlendTreeBuilder::Node(holder, allocator);
    node->m_Blend2dData.Set(d);
    a::DestroyBlendTreeNodeConstant(node, allocator);
}

// In a direct node each child's weight is the parameter named at its position in directIDs.
// Negative values count as 0 in the weights, but they do enter the sum that decides on
// normalising.
TEST(BlendTree, DirectNodesAndTheTreeOutput)
{
    CountingAllocator allocator;
    Parameters params(allocator);
    struct Case
    {
        float p0, p1;
        bool normalized;
        float w0, w1;
    };
    // Normalising divides only when the raw sum is above 1. 0.8 + 0.7 = 1.5 is divided; 1.5 - 0.6
    // = 0.9 is not, so the first weight stays 1.5. With 2 and -0.5 the divisor is 1.5 and the
    // first weight is 1.33, so even a normalised weight can exceed 1.
    const Case cases[] = {
        {0.8f, 0.7f, true, 0.8f / 1.5f, 0.7f / 1.5f},
        {0.8f, 0.7f, false, 0.8f, 0.7f},
        {1.5f, -0.6f, true, 1.5f, 0.0f},        // raw sum 0.9: not normalised
        {2.0f, -0.5f, true, 2.0f / 1.5f, 0.0f}, // the negative value lowers the sum
    };
    for (const Case& c : cases)
    {
        BlendNodeSpec root;
        root.type = a::kBlendDirect;
        // Children are indexes into the node list handed to the builder, in which the root is 0
        // and the two leaves are 1 and 2.
        root.children = {1, 2};
        root.directIDs = {100, 101};
        root.normalized = c.normalized;
        a::BlendTreeConstant* tree = BlendTreeBuilder::Tree({root, LeafSpec(0), LeafSpec(1)}, allocator);
        EXPECT_TRUE(a::ValidateBlendTreeConstant(*tree, 2));
        params.Set(100, c.p0);
        params.Set(101, c.p1);
        const Evaluated e = Evaluate(*tree, params.input, allocator);
        ASSERT_GE(e.entries.size(), 1u);
        EXPECT_FLOAT_EQ(e.entries[0].m_Weight, c.w0);
        if (c.w1 > 0)
        {
            ASSERT_EQ(e.entries.size(), 2u);
            EXPECT_FLOAT_EQ(e.entries[1].m_Weight, c.w1);
        }
        else
            EXPECT_EQ(e.entries.size(), 1u) << "a leaf of weight 0 emits nothing";
        a::DestroyBlendTreeConstant(tree, allocator);
    }
}

TEST(BlendTree, LeavesOfWeightZeroCountInTheLeafIndexAndTheirDurationRules)
{
    CountingAllocator allocator;
    Parameters params(allocator);
    BlendNodeSpec root;
    root.type = a::kBlend1d;
    root.x = 100;
    root.children = {1, 2, 3};
    root.thresholds = {0, 1, 2};
    // The leaf arguments are clip id, duration, cycle offset and mirror, as the checks on the
    // entries below show.
    a::BlendTreeConstant* tree = BlendTreeBuilder::Tree(
        {root, LeafSpec(4, 2.0f), LeafSpec(5, 0.0f, 0.25f, true), LeafSpec(6, 4.0f, 0.5f)}, allocator);
    // Seven clips are the least this tree passes with, as its highest clip id is 6.
    ASSERT_TRUE(a::ValidateBlendTreeConstant(*tree, 7));
    // 1.5 lies halfway between the second and third thresholds, so clips 5 and 6 get 0.5 each and
    // clip 4 gets 0 and is left out of the entries.
    params.Set(100, 1.5f);
    Evaluated e = Evaluate(*tree, params.input, allocator);
    ASSERT_EQ(e.entries.size(), 2u);
    EXPECT_EQ(e.entries[0].m_ClipID, 5u);
    EXPECT_EQ(e.entries[0].m_LeafIndex, 1u) << "the skipped first leaf still counts";
    EXPECT_EQ(e.entries[0].m_TimeScale, 1.0f) << "duration 0 plays at speed 1";
    EXPECT_TRUE(e.entries[0].m_Mirror);
    EXPECT_EQ(e.entries[0].m_CycleOffset, 0.25f);
    EXPECT_EQ(e.entries[1].m_ClipID, 6u);
    EXPECT_EQ(e.entries[1].m_LeafIndex, 2u);
    // The time scale is one over the leaf's duration: 1 / 4 = 0.25.
    EXPECT_EQ(e.entries[1].m_TimeScale, 0.25f);
    // No animation set: clips have length 0, but the weights sum to 1, so the duration stays 0.
    EXPECT_EQ(e.duration, 0.0f);

    // A NaN parameter reads as 0, as a missing one does.
    params.Set(100, std::nanf(""));
    // Read as 0, the parameter sits on the first threshold, so clip 4 alone plays at weight 1.
    // Passed on as NaN, it would spoil the weights.
    e = Evaluate(*tree, params.input, allocator);
    ASSERT_EQ(e.entries.size(), 1u);
    EXPECT_EQ(e.entries[0].m_ClipID, 4u);
    EXPECT_EQ(e.entries[0].m_Weight, 1.0f);
    a::DestroyBlendTreeConstant(tree, allocator);

    // Every leaf at weight 0: duration 1. A node of an unknown type gives its children 0.
    BlendNodeSpec unknown;
    unknown.type = 9;
    unknown.children = {1};
    tree = BlendTreeBuilder::Tree({unknown, LeafSpec(0)}, allocator);
    e = Evaluate(*tree, params.input, allocator);
    EXPECT_TRUE(e.entries.empty());
    EXPECT_EQ(e.duration, 1.0f);
    a::DestroyBlendTreeConstant(tree, allocator);

    // A tree made from a clip id alone plays that clip at full weight and reads no parameter.
    a::BlendTreeConstant* single = a::CreateBlendTreeConstant(3, allocator);
    e = Evaluate(*single, params.input, allocator);
    ASSERT_EQ(e.entries.size(), 1u);
    EXPECT_EQ(e.entries[0].m_ClipID, 3u);
    EXPECT_EQ(e.entries[0].m_Weight, 1.0f);
    a::DestroyBlendTreeConstant(single, allocator);
    // Destroying a null tree has to be accepted without effect.
    a::DestroyBlendTreeConstant(nullptr, allocator);
}

// Breaks one field of a sound tree per case and asks the validator for a fault. The same tree with
// a clip count of 1 fails as well, because its second leaf uses clip 1: validity depends on the
// animation set and not on the tree alone.
TEST(BlendTree, ValidationNamesTheFirstFault)
{
    CountingAllocator allocator;
    BlendNodeSpec root;
    root.type = a::kBlend2dFreeformCartesian;
    root.children = {1, 2};
    root.positions = {{0, 0}, {1, 0}};
    struct Case
    {
        const char* name;
        // A plain function pointer is enough, since none of the lambdas captures anything.
        void (*breakIt)(a::BlendTreeConstant&);
        uint32_t clipCount;
    };
    // With three nodes, a child index must be greater than its parent's and less than 3, so 3 and
    // 0 both fail under the root. Two children need 2 * 2 = 4 pair vectors, one per ordered pair,
    // so 3 is too few. Neighbours are child numbers, here 0 or 1, so 2 fails.
    const Case cases[] = {
        {"intact", [](a::BlendTreeConstant&) {}, 2},
        {"clip past the set", [](a::BlendTreeConstant&) {}, 1},
        {"child past the nodes", [](a::BlendTreeConstant& t) { t.m_NodeArray[0]->m_ChildIndices[1] = 3; }, 2},
        {"child before parent", [](a::BlendTreeConstant& t) { t.m_NodeArray[0]->m_ChildIndices[0] = 0; }, 2},
        {"short positions", [](a::BlendTreeConstant& t) { t.m_NodeArray[0]->m_Blend2dData->m_ChildCount = 1; }, 2},
        {"short pairs", [](a::BlendTreeConstant& t) { t.m_NodeArray[0]->m_Blend2dData->m_ChildPairVectorCount = 3; },
         2},
        {"neighbour past the children",
         [](a::BlendTreeConstant& t)
         { t.m_NodeArray[0]->m_Blend2dData->m_ChildNeighborListArray[1].m_NeighborArray[0] = 2; },
         2},
    };
    for (const Case& c : cases)
    {
        a::BlendTreeConstant* tree = BlendTreeBuilder::Tree({root, LeafSpec(0), LeafSpec(1)}, allocator);
        c.breakIt(*tree);
        const char* fault = a::FindBlendTreeFault(*tree, c.clipCount);
        // Only the intact case may return null. For the others any text passes, and it is printed
        // when the expectation fails.
        EXPECT_EQ(fault == nullptr, std::string(c.name) == "intact") << c.name << ": " << (fault ? fault : "none");
        // Undo the count edits so the release walks what was made.
        tree->m_NodeArray[0]->m_Blend2dData->m_ChildCount = 2;
        // These are the counts for two children, so writing them back is harmless in the cases
        // that never changed them.
        tree->m_NodeArray[0]->m_Blend2dData->m_ChildPairVectorCount = 4;
        a::DestroyBlendTreeConstant(tree, allocator);
    }
    // A NaN threshold would make its neighbours' weights NaN for every parameter value.
    for (float threshold : {1.0f, std::nanf("")})
    {
        BlendNodeSpec line;
        line.children = {1, 2};
        line.thresholds = {0, threshold};
        a::BlendTreeConstant* tree = BlendTreeBuilder::Tree({line, LeafSpec(0), LeafSpec(1)}, allocator);
        // The threshold 1 is the control: the same tree passes with it, so the refusal of the
        // other is due to the NaN.
        EXPECT_EQ(a::FindBlendTreeFault(*tree, 2) == nullptr, !std::isnan(threshold)) << threshold;
        a::DestroyBlendTreeConstant(tree, allocator);
    }
    EXPECT_TRUE(allocator.live.empty());
}

// Gradient band interpolation computed directly from the child positions, in double, over all pairs.
std::vector<double> ReferenceWeights(const std::vector<Vector2f>& c, double x, double y, bool directional)
{
    // No two positions may be equal: the divisor of such a pair would be 0.
    const size_t n = c.size();
    auto mag = [](double ax, double ay) { return std::sqrt(ax * ax + ay * ay); };
    auto angle = [&](double ax, double ay, double bx, double by)
    {
        // The signed angle from a to b: from (1, 0) to (0, 1) it is +pi/2, the other way round
        // -pi/2. A vector of length 0 has no direction and gives 0.
        const double la = mag(ax, ay), lb = mag(bx, by);
        if (la == 0 || lb == 0)
            return 0.0;
        // Rounding can push the cosine of parallel vectors slightly past 1, where acos returns
        // NaN, so it is clamped first.
        const double d = std::max(-1.0, std::min(1.0, (ax * bx + ay * by) / (la * lb)));
        const double r = std::acos(d);
        return ax * by - ay * bx < 0 ? -r : r;
    };
    const double pm = mag(x, y);
    std::vector<double> w(n);
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const double ci = mag(c[i].x, c[i].y);
        // The upper limit for child i before the others are considered. In the directional form it
        // falls with the angle between child and point, from 1 in the same direction to 0 in the
        // opposite one.
        double h = directional ? 1.0 - std::fabs(angle(c[i].x, c[i].y, x, y)) / M_PI : 1.0;
        // Each pair can only lower h, and a result at or below 0 ends as weight 0, so the loop may
        // stop early without changing the outcome.
        for (size_t j = 0; j < n && h > 0; ++j)
        {
            if (j == i)
                continue;
            double num, den;
            if (directional)
            {
                const double cj = mag(c[j].x, c[j].y);
                // One over the mean distance of the two children from the origin, which makes
                // differences in distance relative. For distances 1 and 3 it is 0.5 and pairMag
                // becomes 1; a point at distance 2 in the same direction then gives num = 0.5, den
                // = 1 and h = 0.5, halfway.
                const double s = ci + cj > 0 ? 2.0 / (ci + cj) : 0.0;
                // Angles about an origin child are measured from the other child.
                double pairAngle = angle(c[i].x, c[i].y, c[j].x, c[j].y);
                double pointAngle = angle(c[i].x, c[i].y, x, y);
                // An origin child or an origin point has no direction, so the angle it lacks is
                // replaced. With child j at the origin, or the point there, the two angles are
                // made equal, and the angular part then counts as fully travelled towards j.
                if (ci == 0)
                    pairAngle = angle(c[j].x, c[j].y, x, y);
                else if (cj == 0)
                    pairAngle = pointAngle;
                else if (pairAngle == 0)
                    pointAngle = 0;
                else if (pm == 0)
                    pointAngle = pairAngle;
                const double pairMag = (cj - ci) * s;
                num = pairMag * (pm - ci) * s + pairAngle * pointAngle;
                den = pairMag * pairMag + pairAngle * pairAngle;
            }
            else
            {
                const double vx = c[j].x - c[i].x, vy = c[j].y - c[i].y;
                // Projects the point onto the line from child i to child j: num / den is 0 at i
                // and 1 at j. For children (0, 0) and (1, 0) and the point (0.25, 5) it is 0.25,
                // so h is at most 0.75; the distance from the line plays no part.
                num = (x - c[i].x) * vx + (y - c[i].y) * vy;
                den = vx * vx + vy * vy;
            }
            h = std::min(h, 1.0 - num / den);
        }
        w[i] = std::max(0.0, h);
        sum += w[i];
    }
    // Scales the weights to a sum of 1. When every child ended at 0 they share the weight equally,
    // which also avoids dividing by 0.
    for (double& v : w)
        v = sum > 0 ? v / sum : 1.0 / double(n);
    return w;
}

TEST(BlendTree, FreeformWeightsMatchTheGradientBandsAndHitEachChildExactly)
{
    const std::vector<Vector2f> grid = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    // Children at the origin and at uneven distances and angles, so the directional form meets its
    // origin cases as well as pairs that differ in angle, in distance or in both.
    const std::vector<Vector2f> rings = {{0, 0},       {1, 0},  {0, 1},        {-1, 0},  {0, -1},
                                         {1.5f, 1.5f}, {-2, 0}, {0.7f, -0.7f}, {0, 2.5f}};
    struct Case
    {
        const char* name;
        uint32_t type;
        const std::vector<Vector2f>* positions;
    };
    const Case cases[] = {{"cartesian", a::kBlend2dFreeformCartesian, &grid},
                          {"directional", a::kBlend2dFreeformDirectional, &rings}};
    for (const Case& c : cases)
    {
        CountingAllocator allocator;
        const size_t n = c.positions->size();
        a::Blend2dDataConstant* d =
            BlendTreeBuilder::Blend2d(*c.positions, c.type == a::kBlend2dFreeformDirectional, allocator);
        // Scratch space for the weight functions, one vector per child, kept outside the lambda so
        // that the thousand points reuse it.
        std::vector<Vector2f> inputs(n);
        std::vector<float> w(n);
        auto weights = [&](float x, float y)
        {
            if (c.type == a::kBlend2dFreeformCartesian)
                a::GetWeightsFreeformCartesian(*d, w.data(), inputs.data(), x, y);
            else
                a::GetWeightsFreeformDirectional(*d, w.data(), inputs.data(), x, y);
        };
        // At a child's own position that child has weight 1 and the others 0, so placing the
        // parameters on a child plays its motion unmixed.
        for (size_t i = 0; i < n; ++i)
        {
            weights((*c.positions)[i].x, (*c.positions)[i].y);
            for (size_t k = 0; k < n; ++k)
                EXPECT_NEAR(w[k], k == i ? 1.0f : 0.0f, 1e-6f) << c.name << " at child " << i << ", weight " << k;
        }
        // The fixed seed repeats the same points on each run. The range of -3 to 3 goes beyond the
        // outermost child of either layout, so points outside the children are compared too.
        std::mt19937 random(1234);
        std::uniform_real_distribution<float> range(-3.0f, 3.0f);
        for (int point = 0; point < 1000; ++point)
        {
            const float x = range(random), y = range(random);
            weights(x, y);
            const std::vector<double> reference =
                ReferenceWeights(*c.positions, x, y, c.type != a::kBlend2dFreeformCartesian);
            double sum = 0;
            for (size_t k = 0; k < n; ++k)
            {
                sum += w[k];
                EXPECT_GE(w[k], 0.0f);
                // The tolerance allows for the tested code working in float while the reference
                // works in double.
                EXPECT_NEAR(w[k], reference[k], 1e-4) << c.name << " (" << x << ", " << y << ") child " << k;
            }
            EXPECT_NEAR(sum, 1.0, 1e-5) << c.name << " (" << x << ", " << y << ")";
        }
        BlendNodeSpec holder;
        a::BlendTreeNodeConstant* node = BlendTreeBuilder::Node(holder, allocator);
        node->m_Blend2dData.Set(d);
        a::DestroyBlendTreeNodeConstant(node, allocator);
        EXPECT_TRUE(allocator.live.empty());
    }
}

// Weights multiply down the tree. The root at 0.25 gives 0.75 to the plane and 0.25 to the leaf
// beside it, and the plane splits its 0.75 into two parts of 0.375, so the three entries add up to
// 1.
TEST(BlendTree, AFreeformTreeUnderAOneDimensionalRootScalesItsChildren)
{
    CountingAllocator allocator;
    Parameters params(allocator);
    BlendNodeSpec root;
    root.type = a::kBlend1d;
    root.x = 100;
    root.children = {1, 2};
    root.thresholds = {0, 1};
    BlendNodeSpec plane;
    plane.type = a::kBlend2dFreeformCartesian;
    plane.x = 101;
    plane.y = 102;
    plane.children = {3, 4};
    plane.positions = {{0, 0}, {1, 0}};
    a::BlendTreeConstant* tree =
        BlendTreeBuilder::Tree({root, plane, LeafSpec(0), LeafSpec(1), LeafSpec(2)}, allocator);
    ASSERT_TRUE(a::ValidateBlendTreeConstant(*tree, 3));
    params.Set(100, 0.25f);
    // Parameter 102, the plane's y, is not set because it has no influence here: both children lie
    // on the x axis, so only x = 0.5 decides, and it gives each of them half.
    params.Set(101, 0.5f);
    const Evaluated e = Evaluate(*tree, params.input, allocator);
    ASSERT_EQ(e.entries.size(), 3u);
    // Clip 0 comes first although the plane is the root's first child. Entries follow the order of
    // the nodes in the tree's array, where this leaf is node 2 and the plane's leaves are 3 and 4.
    EXPECT_EQ(e.entries[0].m_ClipID, 0u);
    EXPECT_FLOAT_EQ(e.entries[0].m_Weight, 0.25f);
    EXPECT_FLOAT_EQ(e.entries[1].m_Weight, 0.75f * 0.5f);
    EXPECT_FLOAT_EQ(e.entries[2].m_Weight, 0.75f * 0.5f);
    a::DestroyBlendTreeConstant(tree, allocator);
}
} // namespace BlendTreeTests
