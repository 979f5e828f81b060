#pragma once
// Skeletons and skeleton poses: a flat transform hierarchy in which every node names its parent
// by a smaller index, a name id and maybe a joint-axes record; poses hold one trs or affine
// transform per node, local (relative to the parent) or global (relative to the root space).
// The conversions trust their indices; ValidateSkeleton checks a loaded skeleton first.
#include "Runtime/Math/Simd/axes.h"
#include "Runtime/Math/Simd/xform.h"
#include "Runtime/Serialize/OffsetPtr.h"
#include "Runtime/torvik/memory/Allocator.h"

#include <cstdint>

namespace torvik
{
namespace skeleton
{
struct Node
{
    int32_t m_ParentId; // -1 for none
    int32_t m_AxesId;   // -1 for none
};

struct Skeleton
{
    uint32_t m_Count;
    OffsetPtr<Node> m_Node;
    OffsetPtr<uint32_t> m_ID;
    uint32_t m_AxesCount;
    OffsetPtr<math::Axes> m_AxesArray;
};

template<class T>
struct SkeletonPoseT
{
    uint32_t m_Count;
    OffsetPtr<T> m_X;
};
using SkeletonPose = SkeletonPoseT<math::trsX>;
using SkeletonPoseAffine = SkeletonPoseT<math::affineX>;

// ---- records ----
Skeleton* CreateSkeleton(int32_t nodeCount, int32_t axesCount, memory::Allocator& allocator);
// Into the destination's existing arrays, which must be large enough.
void SkeletonCopy(const Skeleton* source, Skeleton* destination);
int32_t SkeletonFindNode(const Skeleton* skeleton, uint32_t id);
// out[i]: the destination node with source node i's id, or -1.
void SkeletonBuildIndexArray(int32_t* out, const Skeleton* source, const Skeleton* destination);
// out[j]: the source node mapped to destination node j (the last one), or -1.
void SkeletonBuildReverseIndexArray(int32_t* out, const int32_t* index, const Skeleton* source,
                                    const Skeleton* destination);

// Every element the identity.
template<class T>
SkeletonPoseT<T>* CreateSkeletonPose(const Skeleton* skeleton, memory::Allocator& allocator);
template<class T>
void DestroySkeletonPose(SkeletonPoseT<T>* pose, memory::Allocator& allocator);

// ---- copies ----
// The first min(counts) transforms (converted to affine form for an affine destination).
template<class S, class D>
void SkeletonPoseCopy(const SkeletonPoseT<S>* source, SkeletonPoseT<D>* destination);
// destination[index[i]] = source[i] for i below count; every index must be a valid node.
template<class S, class D>
void SkeletonPoseCopy(const SkeletonPoseT<S>* source, SkeletonPoseT<D>* destination, uint32_t count,
                      const int32_t* index);
// Each source node's transform to the first destination node with the same id.
void SkeletonPoseCopy(const Skeleton* sourceSkeleton, const SkeletonPose* source, const Skeleton* destinationSkeleton,
                      SkeletonPose* destination);

// ---- conversions between local and global space ----
// Whole poses; the global form may run in place.
template<class T>
void SkeletonPoseComputeGlobal(const Skeleton* skeleton, const SkeletonPoseT<T>* local, SkeletonPoseT<T>* global);
// Needs two distinct poses.
template<class T>
void SkeletonPoseComputeLocal(const Skeleton* skeleton, const SkeletonPoseT<T>* global, SkeletonPoseT<T>* local);
// One node and, up to the stop node, its ancestors (the stop node from its parent's current
// global value). In place only when the stop node's parent already holds its global value.
template<class T>
void SkeletonPoseComputeGlobal(const Skeleton* skeleton, const SkeletonPoseT<T>* local, SkeletonPoseT<T>* global,
                               int32_t index, int32_t stop);
// From the node up to and including the stop node (or a root); works in place.
template<class T>
void SkeletonPoseComputeLocal(const Skeleton* skeleton, const SkeletonPoseT<T>* global, SkeletonPoseT<T>* local,
                              int32_t index, int32_t stop);
// Rotations only: t and s of the output are left as they are.
void SkeletonPoseComputeGlobalQ(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global,
                                int32_t index, int32_t stop);
void SkeletonPoseComputeLocalQ(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local);
void SkeletonPoseComputeLocalQ(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local, int32_t index,
                               int32_t stop);

// ---- loaded skeletons ----
// Every parent -1 or below its node (so there are no cycles and the ranged walks end), every
// axes index -1 or below the axes count, and the pose (when given) one element per node.
bool ValidateSkeleton(const Skeleton& skeleton, const SkeletonPose* pose = nullptr);
const char* FindSkeletonFault(const Skeleton& skeleton, const SkeletonPose* pose = nullptr);

// ---- joints: degrees of freedom, alignment and two-bone solving ----
// The per-bone description SetupAxes turns into axes.
struct SetupAxesInfo
{
    math::float4 m_PreQ;     // (tangent of the half angle x axis, 1), not unit length
    math::float4 m_MainAxis; // the direction the bone frame's z axis follows
    math::float4 m_Min;      // degrees
    math::float4 m_Max;      // degrees
    math::float4 m_Sgn;
    uint32_t m_Type;
    // The bone direction: -2 -y, -1 -x, 1 +x, 2 +y, 3 +z, other non-zero -z; 0 toward the axis node.
    int32_t m_AxisSelector;
};

// The node's local rotation as degree-of-freedom values (angles scaled by the limits).
math::float4 SkeletonGetDoF(const Skeleton* skeleton, const SkeletonPose* pose, int32_t index);
// Writes the node's local rotation from degree-of-freedom values.
void SkeletonSetDoF(const Skeleton* skeleton, SkeletonPose* pose, const math::float4& values, int32_t index);
// Turns q so that its bone axis matches the reference's.
void SkeletonAlign(const Skeleton* skeleton, const math::float4& reference, math::float4& q, int32_t index);
void SkeletonAlign(const Skeleton* skeleton, const SkeletonPose* reference, SkeletonPose* pose, int32_t index);
// Lengthens the two bones when the goal is beyond (1 - allowance) of the chain's length.
void Skeleton2BoneAdjustLength(const Skeleton* skeleton, int32_t top, int32_t middle, int32_t end,
                               const math::float4& goal, math::float1 allowance, SkeletonPose* local,
                               SkeletonPose* global);
void Skeleton2BoneIK(const Skeleton* skeleton, int32_t top, int32_t middle, int32_t end, const math::float4& goal,
                     float weight, SkeletonPose* local, SkeletonPose* global);
void Skeleton2BoneAdjustHint(const Skeleton* skeleton, int32_t top, int32_t middle, int32_t end,
                             const math::float4& hint, float weight, SkeletonPose* local, SkeletonPose* global,
                             float bendThreshold);
void SetupAxes(Skeleton* skeleton, const SkeletonPose* global, const SetupAxesInfo& info, int32_t index,
               int32_t axisIndex, bool side, float lengthFactor);
} // namespace skeleton
} // namespace torvik
