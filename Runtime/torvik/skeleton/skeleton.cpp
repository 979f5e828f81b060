#include "Runtime/torvik/skeleton/skeleton.h"

#include "Runtime/Math/Simd/approx.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstring>
#include <string>

namespace torvik
{
namespace skeleton
{
using math::affineX;
using math::float1;
using math::float4;
using math::trsX;

namespace
{
template<class T>
T Identity();
template<>
trsX Identity<trsX>()
{
    return math::trsIdentity();
}
template<>
affineX Identity<affineX>()
{
    return math::affineIdentity();
}

inline trsX Convert(const trsX& x, trsX*)
{
    return x;
}
inline affineX Convert(const trsX& x, affineX*)
{
    return math::trsToAffine(x);
}
template<class D, class S>
D ConvertTo(const S& s)
{
    return Convert(s, static_cast<D*>(nullptr));
}

// The rotation-only composition rules.
inline float4 GlobalQ(float4 parent, float4 local)
{
    return math::normalize(math::quatMul(parent, local));
}
inline float4 LocalQ(float4 parent, float4 global)
{
    return math::normalize(math::quatMul(math::quatConj(parent), global));
}
} // namespace

// ---- records ----
Skeleton* CreateSkeleton(int32_t nodeCount, int32_t axesCount, memory::Allocator& allocator)
{
    Skeleton* s = static_cast<Skeleton*>(allocator.Allocate(sizeof(Skeleton), alignof(Skeleton)));
    std::memset(static_cast<void*>(s), 0, sizeof(Skeleton));
    s->m_Count = uint32_t(nodeCount);
    if (nodeCount > 0)
    {
        Node* nodes = static_cast<Node*>(allocator.Allocate(uint32_t(nodeCount) * sizeof(Node), 4));
        std::memset(nodes, 0xFF, size_t(nodeCount) * sizeof(Node));
        uint32_t* ids = static_cast<uint32_t*>(allocator.Allocate(uint32_t(nodeCount) * sizeof(uint32_t), 4));
        std::memset(ids, 0, size_t(nodeCount) * sizeof(uint32_t));
        s->m_Node.Set(nodes);
        s->m_ID.Set(ids);
    }
    s->m_AxesCount = uint32_t(axesCount > 0 ? axesCount : 0);
    if (axesCount > 0)
    {
        math::Axes* axes = static_cast<math::Axes*>(allocator.Allocate(uint32_t(axesCount) * sizeof(math::Axes), 16));
        for (int32_t i = 0; i < axesCount; ++i)
            axes[i] = math::DefaultAxes();
        s->m_AxesArray.Set(axes);
    }
    return s;
}

void SkeletonCopy(const Skeleton* source, Skeleton* destination)
{
    destination->m_Count = source->m_Count;
    for (uint32_t i = 0; i < source->m_Count; ++i)
    {
        destination->m_Node[i] = source->m_Node[i];
        destination->m_ID[i] = source->m_ID[i];
    }
    destination->m_AxesCount = source->m_AxesCount;
    for (uint32_t i = 0; i < source->m_AxesCount; ++i)
        destination->m_AxesArray[i] = source->m_AxesArray[i];
}

int32_t SkeletonFindNode(const Skeleton* skeleton, uint32_t id)
{
    for (uint32_t i = 0; i < skeleton->m_Count; ++i)
        if (skeleton->m_ID[i] == id)
            return int32_t(i);
    return -1;
}

void SkeletonBuildIndexArray(int32_t* out, const Skeleton* source, const Skeleton* destination)
{
    for (uint32_t i = 0; i < source->m_Count; ++i)
        out[i] = SkeletonFindNode(destination, source->m_ID[i]);
}

void SkeletonBuildReverseIndexArray(int32_t* out, const int32_t* index, const Skeleton* source,
                                    const Skeleton* destination)
{
    for (uint32_t j = 0; j < destination->m_Count; ++j)
        out[j] = -1;
    for (uint32_t i = 0; i < source->m_Count; ++i)
        if (index[i] != -1)
            out[index[i]] = int32_t(i);
}

template<class T>
SkeletonPoseT<T>* CreateSkeletonPose(const Skeleton* skeleton, memory::Allocator& allocator)
{
    auto* pose =
        static_cast<SkeletonPoseT<T>*>(allocator.Allocate(sizeof(SkeletonPoseT<T>), alignof(SkeletonPoseT<T>)));
    std::memset(static_cast<void*>(pose), 0, sizeof(SkeletonPoseT<T>));
    pose->m_Count = skeleton->m_Count;
    if (skeleton->m_Count > 0)
    {
        T* x = static_cast<T*>(allocator.Allocate(skeleton->m_Count * uint32_t(sizeof(T)), 16));
        for (uint32_t i = 0; i < skeleton->m_Count; ++i)
            x[i] = Identity<T>();
        pose->m_X.Set(x);
    }
    return pose;
}

template<class T>
void DestroySkeletonPose(SkeletonPoseT<T>* pose, memory::Allocator& allocator)
{
    if (pose == nullptr)
        return;
    if (!pose->m_X.IsNull())
        allocator.Deallocate(pose->m_X.Get());
    allocator.Deallocate(pose);
}

// ---- copies ----
template<class S, class D>
void SkeletonPoseCopy(const SkeletonPoseT<S>* source, SkeletonPoseT<D>* destination)
{
    const uint32_t n = source->m_Count < destination->m_Count ? source->m_Count : destination->m_Count;
    for (uint32_t i = 0; i < n; ++i)
        destination->m_X[i] = ConvertTo<D>(source->m_X[i]);
}

template<class S, class D>
void SkeletonPoseCopy(const SkeletonPoseT<S>* source, SkeletonPoseT<D>* destination, uint32_t count,
                      const int32_t* index)
{
    for (uint32_t i = 0; i < count; ++i)
        destination->m_X[index[i]] = ConvertTo<D>(source->m_X[i]);
}

void SkeletonPoseCopy(const Skeleton* sourceSkeleton, const SkeletonPose* source, const Skeleton* destinationSkeleton,
                      SkeletonPose* destination)
{
    for (uint32_t i = 0; i < sourceSkeleton->m_Count; ++i)
    {
        const int32_t j = SkeletonFindNode(destinationSkeleton, sourceSkeleton->m_ID[i]);
        if (j != -1)
            destination->m_X[j] = source->m_X[i];
    }
}

// ---- conversions ----
template<class T>
void SkeletonPoseComputeGlobal(const Skeleton* skeleton, const SkeletonPoseT<T>* local, SkeletonPoseT<T>* global)
{
    const Node* nodes = skeleton->m_Node.Get();
    const T* l = local->m_X.Get();
    T* g = global->m_X.Get();
    g[0] = l[0];
    for (uint32_t i = 1; i < skeleton->m_Count; ++i)
    {
        const int32_t p = nodes[i].m_ParentId;
        // A second root (a validated skeleton may hold one) is its own global value.
        g[i] = p == -1 ? l[i] : math::mul(g[p], l[i]);
    }
}

template<class T>
void SkeletonPoseComputeLocal(const Skeleton* skeleton, const SkeletonPoseT<T>* global, SkeletonPoseT<T>* local)
{
    const Node* nodes = skeleton->m_Node.Get();
    const T* g = global->m_X.Get();
    T* l = local->m_X.Get();
    for (uint32_t i = 1; i < skeleton->m_Count; ++i)
    {
        const int32_t p = nodes[i].m_ParentId;
        l[i] = p == -1 ? g[i] : math::invMul(g[p], g[i]);
    }
    l[0] = g[0];
}

template<class T>
void SkeletonPoseComputeGlobal(const Skeleton* skeleton, const SkeletonPoseT<T>* local, SkeletonPoseT<T>* global,
                               int32_t index, int32_t stop)
{
    const int32_t p = skeleton->m_Node[index].m_ParentId;
    if (p == -1)
    {
        global->m_X[index] = local->m_X[index];
        return;
    }
    // Parents have smaller indices, so the recursion is bounded by the node's index.
    if (index != stop)
        SkeletonPoseComputeGlobal(skeleton, local, global, p, stop);
    global->m_X[index] = math::mul(global->m_X[p], local->m_X[index]);
}

template<class T>
void SkeletonPoseComputeLocal(const Skeleton* skeleton, const SkeletonPoseT<T>* global, SkeletonPoseT<T>* local,
                              int32_t index, int32_t stop)
{
    for (int32_t i = index;;)
    {
        const int32_t p = skeleton->m_Node[i].m_ParentId;
        if (p == -1)
        {
            local->m_X[i] = global->m_X[i];
            return;
        }
        local->m_X[i] = math::invMul(global->m_X[p], global->m_X[i]);
        if (i == stop)
            return;
        i = p;
    }
}

void SkeletonPoseComputeGlobalQ(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global,
                                int32_t index, int32_t stop)
{
    const int32_t p = skeleton->m_Node[index].m_ParentId;
    if (p == -1)
    {
        global->m_X[index].q = local->m_X[index].q;
        return;
    }
    if (index != stop)
        SkeletonPoseComputeGlobalQ(skeleton, local, global, p, stop);
    global->m_X[index].q = GlobalQ(global->m_X[p].q, local->m_X[index].q);
}

void SkeletonPoseComputeLocalQ(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local)
{
    const Node* nodes = skeleton->m_Node.Get();
    for (uint32_t i = skeleton->m_Count; i-- > 1;)
    {
        const int32_t p = nodes[i].m_ParentId;
        local->m_X[i].q = p == -1 ? global->m_X[i].q : LocalQ(global->m_X[p].q, global->m_X[i].q);
    }
    local->m_X[0].q = global->m_X[0].q;
}

void SkeletonPoseComputeLocalQ(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local, int32_t index,
                               int32_t stop)
{
    for (int32_t i = index;;)
    {
        const int32_t p = skeleton->m_Node[i].m_ParentId;
        if (p == -1)
        {
            local->m_X[i].q = global->m_X[i].q;
            return;
        }
        local->m_X[i].q = LocalQ(global->m_X[p].q, global->m_X[i].q);
        if (i == stop)
            return;
        i = p;
    }
}

// ---- loaded skeletons ----
const char* FindSkeletonFault(const Skeleton& skeleton, const SkeletonPose* pose)
{
    if (skeleton.m_Count != 0 && (skeleton.m_Node.IsNull() || skeleton.m_ID.IsNull()))
        return "the skeleton has nodes but no node or id array";
    if (skeleton.m_AxesCount != 0 && skeleton.m_AxesArray.IsNull())
        return "the skeleton has axes but no axes array";
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
    {
        const Node& n = skeleton.m_Node[i];
        if (n.m_ParentId != -1 && (n.m_ParentId < 0 || uint32_t(n.m_ParentId) >= i))
            return "a skeleton node's parent does not come before it";
        if (n.m_AxesId != -1 && (n.m_AxesId < 0 || uint32_t(n.m_AxesId) >= skeleton.m_AxesCount))
            return "a skeleton node's axes index is past the axes array";
    }
    if (pose != nullptr && (pose->m_Count != skeleton.m_Count || (pose->m_Count != 0 && pose->m_X.IsNull())))
        return "the skeleton's pose does not hold one transform per node";
    return nullptr;
}

bool ValidateSkeleton(const Skeleton& skeleton, const SkeletonPose* pose)
{
    const char* fault = FindSkeletonFault(skeleton, pose);
    if (fault == nullptr)
        return true;
    ErrorString((std::string("The skeleton is refused: ") + fault).c_str());
    return false;
}

// ---- instances ----
template SkeletonPoseT<trsX>* CreateSkeletonPose<trsX>(const Skeleton*, memory::Allocator&);
template SkeletonPoseT<affineX>* CreateSkeletonPose<affineX>(const Skeleton*, memory::Allocator&);
template void DestroySkeletonPose<trsX>(SkeletonPoseT<trsX>*, memory::Allocator&);
template void DestroySkeletonPose<affineX>(SkeletonPoseT<affineX>*, memory::Allocator&);
template void SkeletonPoseCopy<trsX, trsX>(const SkeletonPoseT<trsX>*, SkeletonPoseT<trsX>*);
template void SkeletonPoseCopy<trsX, affineX>(const SkeletonPoseT<trsX>*, SkeletonPoseT<affineX>*);
template void SkeletonPoseCopy<trsX, trsX>(const SkeletonPoseT<trsX>*, SkeletonPoseT<trsX>*, uint32_t, const int32_t*);
template void SkeletonPoseCopy<trsX, affineX>(const SkeletonPoseT<trsX>*, SkeletonPoseT<affineX>*, uint32_t,
                                              const int32_t*);
template void SkeletonPoseComputeGlobal<trsX>(const Skeleton*, const SkeletonPoseT<trsX>*, SkeletonPoseT<trsX>*);
template void SkeletonPoseComputeGlobal<affineX>(const Skeleton*, const SkeletonPoseT<affineX>*,
                                                 SkeletonPoseT<affineX>*);
template void SkeletonPoseComputeLocal<trsX>(const Skeleton*, const SkeletonPoseT<trsX>*, SkeletonPoseT<trsX>*);
template void SkeletonPoseComputeLocal<affineX>(const Skeleton*, const SkeletonPoseT<affineX>*,
                                                SkeletonPoseT<affineX>*);
template void SkeletonPoseComputeGlobal<trsX>(const Skeleton*, const SkeletonPoseT<trsX>*, SkeletonPoseT<trsX>*,
                                              int32_t, int32_t);
template void SkeletonPoseComputeGlobal<affineX>(const Skeleton*, const SkeletonPoseT<affineX>*,
                                                 SkeletonPoseT<affineX>*, int32_t, int32_t);
template void SkeletonPoseComputeLocal<trsX>(const Skeleton*, const SkeletonPoseT<trsX>*, SkeletonPoseT<trsX>*, int32_t,
                                             int32_t);
template void SkeletonPoseComputeLocal<affineX>(const Skeleton*, const SkeletonPoseT<affineX>*, SkeletonPoseT<affineX>*,
                                                int32_t, int32_t);
} // namespace skeleton
} // namespace torvik
