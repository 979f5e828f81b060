#pragma once
// Blend trees: inner nodes split their weight among their children by one or two float
// parameters (thresholds, simple directional, freeform directional and cartesian gradient
// bands) or by one parameter per child (direct); leaves are clips of the animation set.
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/OffsetPtr.h"
#include "Runtime/torvik/generic/valuearray.h"

#include <cstdint>

namespace torvik
{
namespace memory
{
class Allocator;
}

namespace animation
{
struct AnimationSet;

constexpr uint32_t kBlendTreeNoID = 0xFFFFFFFFu;

enum BlendTreeType : uint32_t
{
    kBlend1d = 0,
    kBlend2dSimpleDirectional = 1,
    kBlend2dFreeformDirectional = 2,
    kBlend2dFreeformCartesian = 3,
    kBlendDirect = 4,
};

struct Blend1dDataConstant
{
    uint32_t m_ChildCount;
    OffsetPtr<float> m_ChildThresholdArray; // ascending
};

struct MotionNeighborList
{
    uint32_t m_Count;
    OffsetPtr<uint32_t> m_NeighborArray;
};

// Pair (i, j) of n children sits at j * n + i.
struct Blend2dDataConstant
{
    uint32_t m_ChildCount;
    OffsetPtr<Vector2f> m_ChildPositionArray;
    uint32_t m_ChildMagnitudeCount;
    OffsetPtr<float> m_ChildMagnitudeArray;
    uint32_t m_ChildPairVectorCount;
    OffsetPtr<Vector2f> m_ChildPairVectorArray;
    uint32_t m_ChildPairAvgMagInvCount;
    OffsetPtr<float> m_ChildPairAvgMagInvArray;
    uint32_t m_ChildNeighborListCount;
    OffsetPtr<MotionNeighborList> m_ChildNeighborListArray;
};

struct BlendDirectDataConstant
{
    uint32_t m_ChildBlendEventIDCount;
    OffsetPtr<uint32_t> m_ChildBlendEventIDArray; // kBlendTreeNoID for none
    bool m_NormalizedBlendValues;
};

struct BlendTreeNodeConstant
{
    uint32_t m_BlendType;
    uint32_t m_BlendEventID;  // x parameter
    uint32_t m_BlendEventYID; // y parameter
    uint32_t m_ChildCount;
    OffsetPtr<uint32_t> m_ChildIndices;
    OffsetPtr<Blend1dDataConstant> m_Blend1dData;
    OffsetPtr<Blend2dDataConstant> m_Blend2dData;
    OffsetPtr<BlendDirectDataConstant> m_BlendDirectData;
    uint32_t m_ClipID; // a leaf's clip in the animation set; kBlendTreeNoID for an inner node
    float m_Duration;  // the leaf plays at 1 / m_Duration
    float m_CycleOffset;
    bool m_Mirror;
};

// Node 0 is the root; every node comes after its parent.
struct BlendTreeConstant
{
    uint32_t m_NodeCount;
    OffsetPtr<OffsetPtr<BlendTreeNodeConstant>> m_NodeArray;
};

struct BlendTreeInput
{
    const ValueArrayConstant* m_Layout;
    const ValueArray* m_Values;
};

struct BlendTreeOutputEntry
{
    float m_Weight;
    uint32_t m_ClipID; // kBlendTreeNoID ends the used entries
    float m_TimeScale;
    bool m_Mirror;
    float m_CycleOffset;
    uint32_t m_LeafIndex; // among all leaves in node order, skipped ones counted
};

struct BlendTreeOutput
{
    BlendTreeOutputEntry* m_Entries;
    uint32_t m_Capacity;
    float m_Duration;
};

struct BlendTreeWorkspace
{
    uint32_t m_NodeCount;
    float* m_NodeWeights;
    float* m_ChildWeights;
    int32_t* m_Unused;
    Vector2f* m_InputVectors;
};

BlendTreeConstant* CreateBlendTreeConstant(uint32_t clipID, memory::Allocator& allocator);
void DestroyBlendTreeNodeConstant(BlendTreeNodeConstant* node, memory::Allocator& allocator);
void DestroyBlendTreeConstant(BlendTreeConstant* tree, memory::Allocator& allocator);
BlendTreeInput* CreateBlendTreeInput(memory::Allocator& allocator);
void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& allocator);
BlendTreeOutput* CreateBlendTreeOutput(uint32_t capacity, memory::Allocator& allocator);
void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator);
BlendTreeWorkspace* CreateBlendTreeWorkspace(uint32_t nodeCount, memory::Allocator& allocator);
void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator);

float WeightForIndex(const float* thresholds, uint32_t count, uint32_t index, float blend);
void GetWeights1d(const Blend1dDataConstant& data, float* weights, float blend);
void GetWeightsSimpleDirectional(const Blend2dDataConstant& data, float* weights, float x, float y);
float GetWeightFreeformDirectional(const Blend2dDataConstant& data, const Vector2f* inputs, uint32_t i, uint32_t j,
                                   Vector2f position);
void GetWeightsFreeformDirectional(const Blend2dDataConstant& data, float* weights, Vector2f* inputs, float x, float y);
void GetWeightsFreeformCartesian(const Blend2dDataConstant& data, float* weights, Vector2f* inputs, float x, float y);
// Returns false when the node's type computes no weights.
bool GetWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* weights, float x, float y);
void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const AnimationSet* set);

// Checks a tree read from outside: every child index below the node count and after its parent,
// data arrays one per child (pairs n x n), neighbours below n, leaf clips below clipCount.
// The first fault, or null.
const char* FindBlendTreeFault(const BlendTreeConstant& tree, uint32_t clipCount);
bool ValidateBlendTreeConstant(const BlendTreeConstant& tree, uint32_t clipCount);
} // namespace animation
} // namespace torvik
