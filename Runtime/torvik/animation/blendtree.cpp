/*
 * Creates, frees, checks and evaluates blend trees kept as a flat array of nodes, where a leaf
 * names a clip and an inner node divides its weight among its children. EvaluateBlendTree walks
 * the array once from the root: it reads parameters, has GetWeights pick the node's blend scheme,
 * passes the products down through the workspace and writes weighted leaves to the output. Because
 * of that single pass, children must come after their parents. Evaluation does not repeat the
 * structural checks of FindBlendTreeFault, so a tree should pass those first. Each object must be
 * freed with the allocator it came from.
 */
#include "Runtime/torvik/animation/blendtree.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/torvik/animation/animationset.h"
#include "Runtime/torvik/animation/clipmuscle.h"
#include "Runtime/torvik/memory/Allocator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace torvik
{
namespace animation
{
// Named, not anonymous: the engine's sources are compiled many to a unit, where two files'
// anonymous helpers of one name would meet.
namespace blendtreedetail
{
// The storage is raw and no constructor runs, so the caller must fill each element before reading
// it.
template<class T>
T* AllocateArray(uint32_t count, memory::Allocator& allocator)
{
    if (count == 0)
        return nullptr;
    return static_cast<T*>(allocator.Allocate(uint32_t(sizeof(T) * count), alignof(T)));
}

// Clearing the pointer makes a second call do nothing. Arrays held inside the released object are
// not followed, so they must be released before it.
template<class T>
void Release(OffsetPtr<T>& p, memory::Allocator& allocator)
{
    if (!p.IsNull())
        allocator.Deallocate(p.Get());
    p.Set(nullptr);
}

float Length(Vector2f v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

bool IsOrigin(Vector2f v)
{
    // The comparison is exact: a child a tiny distance from the origin still counts as having a
    // direction.
    return v.x == 0.0f && v.y == 0.0f;
}

// A parameter the layout lacks, or one that is not a number, blends as 0 so no weight turns NaN.
float ReadParameter(const BlendTreeInput& input, uint32_t id)
{
    if (id == kBlendTreeNoID || input.m_Values == nullptr)
        return 0.0f;
    // Two lookups are needed: the id gives a position in the layout, and the entry there gives the
    // index into the float values.
    const int32_t at = FindValueIndex(input.m_Layout, id);
    if (at < 0)
        return 0.0f;
    const uint32_t index = input.m_Layout->m_ValueArray[size_t(at)].m_Index;
    if (index >= input.m_Values->m_FloatCount)
        return 0.0f;
    const float v = input.m_Values->m_FloatValues[index];
    // Infinities are dropped along with NaN, since they too would spoil the divisions in the
    // weight schemes.
    return std::isfinite(v) ? v : 0.0f;
}
} // namespace blendtreedetail

// Makes the smallest playable tree, a single leaf. The tree, the node and the one-entry node array
// are separate allocations, as DestroyBlendTreeConstant expects.
BlendTreeConstant* CreateBlendTreeConstant(uint32_t clipID, memory::Allocator& allocator)
{
    auto* tree = new (allocator.Allocate(sizeof(BlendTreeConstant), alignof(BlendTreeConstant))) BlendTreeConstant();
    auto* node =
        new (allocator.Allocate(sizeof(BlendTreeNodeConstant), alignof(BlendTreeNodeConstant))) BlendTreeNodeConstant();
    // The blend type has no effect on a leaf, because evaluation looks at the clip id first.
    node->m_BlendType = kBlend1d;
    node->m_BlendEventID = kBlendTreeNoID;
    node->m_BlendEventYID = kBlendTreeNoID;
    node->m_ChildCount = 0;
    node->m_ClipID = clipID;
    // A duration of 1 gives a time scale of 1, so the clip keeps its own length.
    node->m_Duration = 1.0f;
    node->m_CycleOffset = 0.0f;
    node->m_Mirror = false;
    auto* nodes =
        new (allocator.Allocate(sizeof(OffsetPtr<BlendTreeNodeConstant>), alignof(OffsetPtr<BlendTreeNodeConstant>)))
            OffsetPtr<BlendTreeNodeConstant>();
    nodes->Set(node);
    tree->m_NodeCount = 1;
    tree->m_NodeArray.Set(nodes);
    return tree;
}

// Each array and data block must be an allocation of its own, because each is handed back
// separately. The blocks are released by presence, not by blend type, so a node carrying several
// kinds of data is still fully freed.
void DestroyBlendTreeNodeConstant(BlendTreeNodeConstant* node, memory::Allocator& allocator)
{
    if (node == nullptr)
        return;
    blendtreedetail::Release(node->m_ChildIndices, allocator);
    if (Blend1dDataConstant* d = node->m_Blend1dData.Get())
    {
        blendtreedetail::Release(d->m_ChildThresholdArray, allocator);
        blendtreedetail::Release(node->m_Blend1dData, allocator);
    }
    if (Blend2dDataConstant* d = node->m_Blend2dData.Get())
    {
        blendtreedetail::Release(d->m_ChildPositionArray, allocator);
        blendtreedetail::Release(d->m_ChildMagnitudeArray, allocator);
        blendtreedetail::Release(d->m_ChildPairVectorArray, allocator);
        blendtreedetail::Release(d->m_ChildPairAvgMagInvArray, allocator);
        // The neighbour arrays are reachable only through the list array, so they go first.
        for (uint32_t i = 0; !d->m_ChildNeighborListArray.IsNull() && i < d->m_ChildNeighborListCount; ++i)
            blendtreedetail::Release(d->m_ChildNeighborListArray[i].m_NeighborArray, allocator);
        blendtreedetail::Release(d->m_ChildNeighborListArray, allocator);
        blendtreedetail::Release(node->m_Blend2dData, allocator);
    }
    if (BlendDirectDataConstant* d = node->m_BlendDirectData.Get())
    {
        blendtreedetail::Release(d->m_ChildBlendEventIDArray, allocator);
        blendtreedetail::Release(node->m_BlendDirectData, allocator);
    }
    allocator.Deallocate(node);
}

void DestroyBlendTreeConstant(BlendTreeConstant* tree, memory::Allocator& allocator)
{
    if (tree == nullptr)
        return;
    // Missing nodes are tolerated, as the node destroyer returns on null. A node must not appear
    // twice, or it would be freed twice.
    for (uint32_t i = 0; !tree->m_NodeArray.IsNull() && i < tree->m_NodeCount; ++i)
        DestroyBlendTreeNodeConstant(tree->m_NodeArray[i].Get(), allocator);
    blendtreedetail::Release(tree->m_NodeArray, allocator);
    allocator.Deallocate(tree);
}

BlendTreeInput* CreateBlendTreeInput(memory::Allocator& allocator)
{
    auto* input = static_cast<BlendTreeInput*>(allocator.Allocate(sizeof(BlendTreeInput), alignof(BlendTreeInput)));
    // With no values set, every parameter reads as 0. The caller points both members at its own
    // data, and DestroyBlendTreeInput leaves that data alone.
    input->m_Layout = nullptr;
    input->m_Values = nullptr;
    return input;
}

void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& allocator)
{
    if (input != nullptr)
        allocator.Deallocate(input);
}

// The capacity bounds how many weighted leaves one evaluation can report; further leaves are left
// out of both the entries and the duration.
BlendTreeOutput* CreateBlendTreeOutput(uint32_t capacity, memory::Allocator& allocator)
{
    auto* output = static_cast<BlendTreeOutput*>(allocator.Allocate(sizeof(BlendTreeOutput), alignof(BlendTreeOutput)));
    output->m_Entries = blendtreedetail::AllocateArray<BlendTreeOutputEntry>(capacity, allocator);
    // The storage arrives uninitialised, and EvaluateBlendTree resets only the clip ids of entries
    // it does not use, so the other fields need defined values from the start.
    for (uint32_t i = 0; i < capacity; ++i)
        output->m_Entries[i] = BlendTreeOutputEntry{0.0f, 0, 1.0f, false, 0.0f, 0};
    output->m_Capacity = capacity;
    output->m_Duration = 0.0f;
    return output;
}

void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    if (output->m_Entries != nullptr)
        allocator.Deallocate(output->m_Entries);
    allocator.Deallocate(output);
}

// Each array has one slot per tree node. That is also enough for one node's child weights, because
// FindBlendTreeFault refuses a node with as many children as the tree has nodes.
BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t nodeCount, memory::Allocator& allocator)
{
    auto* w =
        static_cast<BlendTreeWorkspace*>(allocator.Allocate(sizeof(BlendTreeWorkspace), alignof(BlendTreeWorkspace)));
    w->m_NodeCount = nodeCount;
    w->m_NodeWeights = blendtreedetail::AllocateArray<float>(nodeCount, allocator);
    w->m_ChildWeights = blendtreedetail::AllocateArray<float>(nodeCount, allocator);
    w->m_Unused = blendtreedetail::AllocateArray<int32_t>(nodeCount, allocator);
    w->m_InputVectors = blendtreedetail::AllocateArray<Vector2f>(nodeCount, allocator);
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        w->m_NodeWeights[i] = 0.0f;
        w->m_ChildWeights[i] = 0.0f;
        w->m_Unused[i] = 0;
        w->m_InputVectors[i] = Vector2f{0.0f, 0.0f};
    }
    return w;
}

void DestroyBlendTreeWorkspace(BlendTreeWorkspace* w, memory::Allocator& allocator)
{
    if (w == nullptr)
        return;
    // A workspace for zero nodes holds null arrays, hence the test before each release.
    for (void* p : {static_cast<void*>(w->m_NodeWeights), static_cast<void*>(w->m_ChildWeights),
                    static_cast<void*>(w->m_Unused), static_cast<void*>(w->m_InputVectors)})
        if (p != nullptr)
            allocator.Deallocate(p);
    allocator.Deallocate(w);
}

// Expects ascending thresholds and gives child i a share that falls linearly to 0 at the
// neighbouring threshold. With thresholds 0, 1, 3 and b = 2, child 0 gets 0 because threshold 1 is
// already below b, child 1 gets (2 - 3) / (1 - 3) = 0.5, and child 2 gets (2 - 1) / (3 - 1) = 0.5.
float WeightForIndex(const float* t, uint32_t n, uint32_t i, float b)
{
    if (t[i] <= b)
    {
        if (i + 1 == n)
            return 1.0f;
        if (t[i + 1] < b)
            return 0.0f;
        const float d = t[i] - t[i + 1];
        // When b meets two equal thresholds the division would be 0 / 0, so the weight is set to 1
        // instead.
        return d == 0.0f ? 1.0f : (b - t[i + 1]) / d;
    }
    if (i == 0)
        return 1.0f;
    if (t[i - 1] > b)
        return 0.0f;
    const float d = t[i] - t[i - 1];
    return d == 0.0f ? 1.0f : (b - t[i - 1]) / d;
}

void GetWeights1d(const Blend1dDataConstant& data, float* weights, float b)
{
    const uint32_t n = data.m_ChildCount;
    const float* t = data.m_ChildThresholdArray.Get();
    if (n == 0 || t == nullptr)
        return;
    // Clamping gives the end child full weight outside the range: with thresholds 0 and 1, a
    // parameter of 5 is treated as 1 and yields weights 0 and 1.
    if (b < t[0])
        b = t[0];
    if (b > t[n - 1])
        b = t[n - 1];
    for (uint32_t i = 0; i < n; ++i)
        weights[i] = WeightForIndex(t, n, i, b);
}

// Finds the child nearest in direction on each side of the input and solves for the input's
// position in the triangle they form with the origin. The part not taken by the pair belongs to
// the centre.
void GetWeightsSimpleDirectional(const Blend2dDataConstant& data, float* w, float x, float y)
{
    const uint32_t n = data.m_ChildCount;
    const Vector2f* c = data.m_ChildPositionArray.Get();
    if (w == nullptr || c == nullptr || n == 0)
        return;
    for (uint32_t i = 0; i < n; ++i)
        w[i] = 0.0f;
    if (n == 1)
    {
        w[0] = 1.0f;
        return;
    }
    // The zero input has no direction to compare. A child at the origin takes everything;
    // otherwise all share evenly, four children getting 0.25 each.
    if (x == 0.0f && y == 0.0f)
    {
        for (uint32_t i = 0; i < n; ++i)
            if (blendtreedetail::IsOrigin(c[i]))
            {
                w[i] = 1.0f;
                return;
            }
        for (uint32_t i = 0; i < n; ++i)
            w[i] = 1.0f / float(n);
        return;
    }
    int32_t centre = -1, first = -1, second = -1;
    float bestFirst = -100000.0f, bestSecond = -100000.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        if (blendtreedetail::IsOrigin(c[i]))
        {
            // Two children at the origin leave no single centre, so the node gives every child 0.
            if (centre >= 0)
            {
                for (uint32_t k = 0; k < n; ++k)
                    w[k] = 0.0f;
                return;
            }
            centre = int32_t(i);
            continue;
        }
        const float len = blendtreedetail::Length(c[i]);
        const Vector2f u{c[i].x / len, c[i].y / len};
        // The input is not normalised, but its length scales each dot product alike, so the
        // largest one still marks the smallest angle.
        const float dot = u.x * x + u.y * y;
        const float cross = u.x * y - u.y * x;
        // A positive cross product means the input lies counter-clockwise of the child. A child
        // exactly in line gives 0 and is handled with the other side.
        if (cross > 0.0f)
        {
            if (dot > bestFirst)
            {
                bestFirst = dot;
                first = int32_t(i);
            }
        }
        else if (dot > bestSecond)
        {
            bestSecond = dot;
            second = int32_t(i);
        }
    }
    float centreWeight = 1.0f;
    const float det = first >= 0 && second >= 0 ? c[first].x * c[second].y - c[first].y * c[second].x : 0.0f;
    // Children in exactly opposite directions (a left and a right child, say) span no triangle
    // with the centre: their weights would divide by zero and turn NaN, so the input is treated
    // as between no pair, as when one side has no child.
    if (det != 0.0f)
    {
        const Vector2f a = c[second], b = c[first];
        // Solves input = wa * a + wb * b by Cramer's rule. For first (1, 0), second (0, 1) and
        // input (0.25, 0.5), det is 1, wb is 0.25, wa is 0.5 and the centre keeps 0.25.
        float wb = (a.y * x - a.x * y) / det;
        float wa = (b.x * y - b.y * x) / det;
        centreWeight = 1.0f - wa - wb;
        if (centreWeight < 0.0f)
        {
            // The input lies beyond the line joining the pair, so their weights are scaled to sum
            // to 1. Input (1, 1) with the same children starts at 1 and 1 and ends at 0.5 each.
            const float sum = wa + wb;
            wa /= sum;
            wb /= sum;
            centreWeight = 0.0f;
        }
        else if (centreWeight > 1.0f)
        {
            // A negative sum puts the input on the far side of the centre from the pair, so the
            // pair gets nothing.
            wa = wb = 0.0f;
            centreWeight = 1.0f;
        }
        w[first] = wb;
        w[second] = wa;
    }
    // With no child at the origin, the centre's share is spread evenly on top of the pair's
    // weights. In the example above, 0.25 and 0.5 become 0.375 and 0.625. When no pair was found,
    // this share is the whole weight.
    if (centre >= 0)
        w[centre] = centreWeight;
    else
        for (uint32_t i = 0; i < n; ++i)
            w[i] += centreWeight / float(n);
}

// Measures how strongly child i holds against child j, in a space of angle (x) and magnitude (y).
// V[i] is the input's offset from child i; its projection on the pair vector, as a fraction of
// that vector, is taken from 1. A zero offset therefore gives 1.
float GetWeightFreeformDirectional(const Blend2dDataConstant& data, const Vector2f* V, uint32_t i, uint32_t j,
                                   Vector2f position)
{
    const uint32_t n = data.m_ChildCount;
    const Vector2f* c = data.m_ChildPositionArray.Get();
    // Pair data is stored by rows of j and columns of i, and the freeform Cartesian scheme uses
    // the same layout.
    const size_t k = size_t(j) * n + i;
    Vector2f pv = data.m_ChildPairVectorArray[k];
    const float s = data.m_ChildPairAvgMagInvArray[k];
    float vx = V[i].x;
    // A child at the origin has no direction, so the stored angle between the pair is replaced by
    // the input's angle to the other child. The vector is a local copy, which keeps the tree's
    // data unchanged.
    if (blendtreedetail::IsOrigin(c[i]))
        pv.x = V[j].x;
    else if (blendtreedetail::IsOrigin(c[j]))
        pv.x = V[i].x;
    else if (pv.x == 0.0f)
        vx = 0.0f;
    else if (blendtreedetail::IsOrigin(position))
        vx = pv.x;
    return 1.0f - (pv.y * V[i].y * s + pv.x * vx) / (pv.y * pv.y + pv.x * pv.x);
}

// Works in two passes: the first stores each child's angle and magnitude offset in V, the second
// takes the smallest pair influence per child and normalises. V needs one slot per child.
void GetWeightsFreeformDirectional(const Blend2dDataConstant& data, float* w, Vector2f* V, float x, float y)
{
    const uint32_t n = data.m_ChildCount;
    const Vector2f* c = data.m_ChildPositionArray.Get();
    const float* magnitude = data.m_ChildMagnitudeArray.Get();
    const Vector2f p{x, y};
    const float len = blendtreedetail::Length(p);
    for (uint32_t i = 0; i < n; ++i)
    {
        // No angle exists when either vector is zero. Using 0 also avoids a division by a zero
        // length.
        if (blendtreedetail::IsOrigin(p) || blendtreedetail::IsOrigin(c[i]))
        {
            V[i] = Vector2f{0.0f, len - magnitude[i]};
            continue;
        }
        // Rounding can push the cosine just past 1 or -1, where acos would return NaN.
        float a = std::acos(std::clamp((c[i].x * x + c[i].y * y) / (blendtreedetail::Length(c[i]) * len), -1.0f, 1.0f));
        // acos yields only 0 to pi, so the cross product supplies the sign: negative when the
        // input lies clockwise of the child.
        if (c[i].x * y - c[i].y * x < 0.0f)
            a = -a;
        V[i] = Vector2f{a, len - magnitude[i]};
    }
    float sum = 0.0f;
    const float pi = 3.14159265358979323846f;
    for (uint32_t i = 0; i < n; ++i)
    {
        // The starting limit falls with the angle alone: 1 in line with the child, 0.5 at a right
        // angle and 0 when opposite.
        float h = 1.0f - std::fabs(V[i].x) / pi;
        const MotionNeighborList& list = data.m_ChildNeighborListArray[i];
        for (uint32_t k = 0; k < list.m_Count; ++k)
        {
            const float hij = GetWeightFreeformDirectional(data, V, i, list.m_NeighborArray[k], p);
            // The result is a minimum that is never allowed below 0, so once a neighbour brings it
            // there the rest need not be tried.
            if (hij <= 0.0f)
            {
                h = 0.0f;
                break;
            }
            if (hij < h)
                h = hij;
        }
        w[i] = h;
        sum += h;
    }
    // Influences of 0.6 and 0.2 become 0.75 and 0.25. If every child has been ruled out, even
    // shares replace a division by zero.
    if (sum > 0.0f)
    {
        const float inv = 1.0f / sum;
        for (uint32_t i = 0; i < n; ++i)
            w[i] *= inv;
    }
    else
        for (uint32_t i = 0; i < n; ++i)
            w[i] = 1.0f / float(n);
}

// Takes the same minimum over neighbours as the directional scheme, but on plain x and y offsets,
// so neither angles nor magnitudes are read.
void GetWeightsFreeformCartesian(const Blend2dDataConstant& data, float* w, Vector2f* V, float x, float y)
{
    const uint32_t n = data.m_ChildCount;
    const Vector2f* c = data.m_ChildPositionArray.Get();
    for (uint32_t i = 0; i < n; ++i)
        V[i] = Vector2f{x - c[i].x, y - c[i].y};
    // The relative pointers resolved once, not per pair.
    const MotionNeighborList* lists = data.m_ChildNeighborListArray.Get();
    const Vector2f* pairs = data.m_ChildPairVectorArray.Get();
    const float* scales = data.m_ChildPairAvgMagInvArray.Get();
    float sum = 0.0f;
    for (uint32_t i = 0; i < n; ++i)
    {
        float h = 1.0f;
        const uint32_t* neighbours = lists[i].m_NeighborArray.Get();
        const uint32_t count = lists[i].m_Count;
        for (uint32_t k = 0; k < count; ++k)
        {
            const uint32_t j = neighbours[k];
            // The pair of a child with itself says nothing about its influence, so it is passed
            // over if listed.
            if (j == i)
                continue;
            const size_t at = size_t(j) * n + i;
            const Vector2f v = pairs[at];
            // With pair vector (2, 0), scale 0.25 and offset (0.5, 0), the dot product is 1 and
            // the influence is 1 - 0.25 = 0.75.
            const float hij = 1.0f - (V[i].x * v.x + V[i].y * v.y) * scales[at];
            if (hij < 0.0f)
            {
                h = 0.0f;
                break;
            }
            if (hij < h)
                h = hij;
        }
        w[i] = h;
        sum += h;
    }
    // A point no child covers (outside every band) shares the weight evenly, as the
    // directional scheme does, instead of dividing by zero.
    if (sum > 0.0f)
    {
        const float inv = 1.0f / sum;
        for (uint32_t i = 0; i < n; ++i)
            w[i] *= inv;
    }
    else
        for (uint32_t i = 0; i < n; ++i)
            w[i] = 1.0f / float(n);
}

// Returns false when the node's data block is missing or its type is unknown. The contents of w
// then mean nothing, and the caller must give the children 0.
bool GetWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* w, float x, float y)
{
    switch (node.m_BlendType)
    {
    case kBlend1d:
        if (node.m_Blend1dData.IsNull())
            return false;
        GetWeights1d(*node.m_Blend1dData, w, x);
        return true;
    case kBlend2dSimpleDirectional:
        if (node.m_Blend2dData.IsNull())
            return false;
        GetWeightsSimpleDirectional(*node.m_Blend2dData, w, x, y);
        return true;
    case kBlend2dFreeformDirectional:
        if (node.m_Blend2dData.IsNull())
            return false;
        GetWeightsFreeformDirectional(*node.m_Blend2dData, w, workspace.m_InputVectors, x, y);
        return true;
    case kBlend2dFreeformCartesian:
        if (node.m_Blend2dData.IsNull())
            return false;
        GetWeightsFreeformCartesian(*node.m_Blend2dData, w, workspace.m_InputVectors, x, y);
        return true;
    case kBlendDirect:
        if (node.m_BlendDirectData.IsNull())
            return false;
        // The direct type is only cleared here, as its weights come from parameters this function
        // does not receive. EvaluateBlendTree fills them in afterwards.
        for (uint32_t i = 0; i < node.m_BlendDirectData->m_ChildBlendEventIDCount; ++i)
            w[i] = 0.0f;
        return true;
    default:
        return false;
    }
}

void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const AnimationSet* set)
{
    // Entries past the last reported leaf keep this id, which is how a reader can tell where the
    // results end.
    for (uint32_t i = 0; i < output.m_Capacity; ++i)
        output.m_Entries[i].m_ClipID = kBlendTreeNoID;
    output.m_Duration = 0.0f;
    // A workspace smaller than the tree would be written past its end: such a tree plays nothing.
    if (tree.m_NodeCount == 0 || tree.m_NodeCount > workspace.m_NodeCount)
    {
        output.m_Duration = 1.0f;
        return;
    }
    // Only the root is given a weight here. Other nodes get theirs from a parent visited earlier
    // in the same pass.
    workspace.m_NodeWeights[0] = 1.0f;
    uint32_t emitted = 0, leaves = 0;
    float weightSum = 0.0f;
    for (uint32_t n = 0; n < tree.m_NodeCount; ++n)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[n];
        const float nodeWeight = workspace.m_NodeWeights[n];
        if (node.m_ClipID != kBlendTreeNoID)
        {
            if (nodeWeight > 0.0f && emitted < output.m_Capacity)
            {
                float length = 0.0f;
                // A missing set or clip leaves the length at 0; the leaf is still reported but
                // adds nothing to the duration.
                if (set != nullptr && node.m_ClipID < set->m_ClipCount && set->m_Clips[node.m_ClipID].m_Clip != nullptr)
                    if (const ClipMuscleConstant* k = set->m_Clips[node.m_ClipID].m_Clip->GetRuntimeAsset())
                        length = k->m_StopTime - k->m_StartTime;
                BlendTreeOutputEntry& e = output.m_Entries[emitted++];
                e.m_Weight = nodeWeight;
                e.m_ClipID = node.m_ClipID;
                // A duration of 2 halves the playing speed and doubles the clip's length. A 3
                // second clip with duration 2 and weight 0.5 therefore adds 3 to the output
                // duration.
                e.m_TimeScale = node.m_Duration != 0.0f ? 1.0f / node.m_Duration : 1.0f;
                e.m_CycleOffset = node.m_CycleOffset;
                e.m_Mirror = node.m_Mirror;
                e.m_LeafIndex = leaves;
                output.m_Duration += std::fabs(length * node.m_Duration) * nodeWeight;
                weightSum += nodeWeight;
            }
            // Silent and dropped leaves are counted too, so a leaf keeps its index while weights
            // change from one evaluation to the next.
            ++leaves;
            continue;
        }
        const uint32_t children = node.m_ChildCount;
        if (children == 0)
            continue;
        float* w = workspace.m_ChildWeights;
        bool computed;
        if (node.m_BlendType == kBlendDirect)
        {
            computed = GetWeights(node, workspace, w, 0.0f, 0.0f);
            if (computed)
            {
                const BlendDirectDataConstant& d = *node.m_BlendDirectData;
                float raw = 0.0f;
                for (uint32_t i = 0; i < d.m_ChildBlendEventIDCount; ++i)
                {
                    const float v = blendtreedetail::ReadParameter(input, d.m_ChildBlendEventIDArray[i]);
                    w[i] = std::max(0.0f, v);
                    raw += v;
                }
                // Values of 1.5 and 0.5 sum to 2 and become 0.75 and 0.25. A sum of 1 or less is
                // left alone, so a direct node may pass on less than its own weight.
                if (raw > 1.0f && d.m_NormalizedBlendValues)
                    for (uint32_t i = 0; i < d.m_ChildBlendEventIDCount; ++i)
                        w[i] /= raw;
            }
        }
        else
        {
            const float x = blendtreedetail::ReadParameter(input, node.m_BlendEventID);
            const float y =
                node.m_BlendType == kBlend1d ? 0.0f : blendtreedetail::ReadParameter(input, node.m_BlendEventYID);
            computed = GetWeights(node, workspace, w, x, y);
        }
        // Every child's weight is written, so no node passes on another node's weights.
        for (uint32_t i = 0; i < children; ++i)
        {
            const uint32_t child = node.m_ChildIndices[i];
            if (child < tree.m_NodeCount)
                workspace.m_NodeWeights[child] = computed ? w[i] * nodeWeight : 0.0f;
        }
    }
    // With no weighted leaf the duration is 1, not 0. A sum below 1 is divided out to give a true
    // average: one leaf of length 2 at weight 0.5 adds 1, and 1 / 0.5 restores 2. Sums above 1,
    // which direct nodes can produce, are not divided.
    if (weightSum == 0.0f)
        output.m_Duration = 1.0f;
    else if (weightSum < 1.0f)
        output.m_Duration /= weightSum;
}

// Returns the first fault found, or null. Each pointer and count is tested before the entries
// behind it are read, so the order of the checks matters. A tree with no nodes passes, and
// evaluation handles it separately.
const char* FindBlendTreeFault(const BlendTreeConstant& tree, uint32_t clipCount)
{
    if (tree.m_NodeCount > 0 && tree.m_NodeArray.IsNull())
        return "the node array is missing";
    for (uint32_t n = 0; n < tree.m_NodeCount; ++n)
    {
        const BlendTreeNodeConstant* node = tree.m_NodeArray[n].Get();
        if (node == nullptr)
            return "a node is missing";
        // Children come after their parent, so even the root can have at most one fewer than the
        // node count. This also keeps child weights within the workspace.
        if (node->m_ChildCount >= tree.m_NodeCount && node->m_ChildCount > 0)
            return "a node has more children than the tree has nodes";
        if (node->m_ChildCount > 0 && node->m_ChildIndices.IsNull())
            return "a node's child indexes are missing";
        for (uint32_t i = 0; i < node->m_ChildCount; ++i)
        {
            const uint32_t child = node->m_ChildIndices[i];
            if (child >= tree.m_NodeCount)
                return "a child index is past the node count";
            // This ordering rules out cycles and makes the single evaluation pass work: node 2 may
            // name node 3, but not itself or node 1.
            if (child <= n)
                return "a child does not come after its parent";
        }
        // A leaf's blend data is not examined, because evaluation never reads it once a clip id is
        // present.
        if (node->m_ClipID != kBlendTreeNoID)
        {
            if (node->m_ClipID >= clipCount)
                return "a leaf's clip is not in the animation set";
            continue;
        }
        if (node->m_ChildCount == 0)
            continue;
        const uint32_t c = node->m_ChildCount;
        switch (node->m_BlendType)
        {
        case kBlend1d:
        {
            const Blend1dDataConstant* d = node->m_Blend1dData.Get();
            // The scheme writes as many weights as the data block states while evaluation reads
            // one per child of the node, so the two counts must agree.
            if (d == nullptr || d->m_ChildCount != c || d->m_ChildThresholdArray.IsNull())
                return "a one-dimensional node needs one threshold per child";
            // A NaN threshold makes its neighbours' weights NaN, whatever the parameter.
            for (uint32_t i = 0; i < c; ++i)
                if (std::isnan(d->m_ChildThresholdArray[i]))
                    return "a one-dimensional threshold is not a number";
            break;
        }
        case kBlend2dSimpleDirectional:
        case kBlend2dFreeformDirectional:
        case kBlend2dFreeformCartesian:
        {
            const Blend2dDataConstant* d = node->m_Blend2dData.Get();
            if (d == nullptr || d->m_ChildCount != c || d->m_ChildPositionArray.IsNull())
                return "a two-dimensional node needs one position per child";
            // The simple scheme reads positions only, so the freeform tables may be absent.
            if (node->m_BlendType == kBlend2dSimpleDirectional)
                break;
            if (d->m_ChildMagnitudeCount != c || d->m_ChildMagnitudeArray.IsNull())
                return "a freeform node needs one magnitude per child";
            // The square is formed in 64 bits. For 70000 children it is 4900000000, which in 32
            // bits would wrap to 605032704 and let a short table pass.
            if (uint64_t(d->m_ChildPairVectorCount) != uint64_t(c) * c || d->m_ChildPairVectorArray.IsNull() ||
                uint64_t(d->m_ChildPairAvgMagInvCount) != uint64_t(c) * c || d->m_ChildPairAvgMagInvArray.IsNull())
                return "a freeform node needs pair data for every pair of children";
            if (d->m_ChildNeighborListCount != c || d->m_ChildNeighborListArray.IsNull())
                return "a freeform node needs one neighbour list per child";
            for (uint32_t i = 0; i < c; ++i)
            {
                const MotionNeighborList& list = d->m_ChildNeighborListArray[i];
                if (list.m_Count > 0 && list.m_NeighborArray.IsNull())
                    return "a neighbour list is missing";
                // Neighbour indexes are used directly to address the offsets and the pair tables,
                // so one past the child count would read outside them.
                for (uint32_t k = 0; k < list.m_Count; ++k)
                    if (list.m_NeighborArray[k] >= c)
                        return "a neighbour index is past the child count";
            }
            break;
        }
        case kBlendDirect:
        {
            const BlendDirectDataConstant* d = node->m_BlendDirectData.Get();
            if (d == nullptr || d->m_ChildBlendEventIDCount != c || d->m_ChildBlendEventIDArray.IsNull())
                return "a direct node needs one parameter per child";
            break;
        }
        default:
            break; // computes no weights: its children get 0
        }
    }
    return nullptr;
}

// Gives the same verdict without the reason, and writes no log entry.
bool ValidateBlendTreeConstant(const BlendTreeConstant& tree, uint32_t clipCount)
{
    return FindBlendTreeFault(tree, clipCount) == nullptr;
}
} // namespace animation
} // namespace torvik
