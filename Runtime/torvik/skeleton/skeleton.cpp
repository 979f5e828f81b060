/*
 * Builds skeletons and poses, converts poses between local (relative to the parent) and global
 * space, and solves joint angles and two-bone chains on top of that. Parents are stored before
 * their children, which FindSkeletonFault checks and the whole-pose conversions rely on to finish
 * in one pass. Joint angles go through a node's axes record: SetupAxes fills it from a global
 * pose, and SkeletonGetDoF and SkeletonSetDoF translate between a local rotation and limit-scaled
 * values. The two-bone functions read positions from the global pose and leave their result in the
 * local pose, so global transforms below the changed joint have to be recomputed afterwards.
 */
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
// Declared without a body, so a pose type other than the two specialised below fails at build time
// instead of starting from undefined transforms.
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
// The unused pointer parameter is only a tag: overloads cannot differ by return type alone, so
// ConvertTo passes a null D* to select the destination type. No overload takes an affineX source,
// hence poses convert from trsX only.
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
    // Normalising after each product keeps rounding error from building up along a deep chain of
    // parents.
    return math::normalize(math::quatMul(parent, local));
}
// Inverse of GlobalQ. The conjugate stands in for the inverse, which holds only while parent has
// unit length.
inline float4 LocalQ(float4 parent, float4 global)
{
    return math::normalize(math::quatMul(math::quatConj(parent), global));
}
} // namespace

// ---- records ----
Skeleton* CreateSkeleton(int32_t nodeCount, int32_t axesCount, memory::Allocator& allocator)
{
    Skeleton* s = static_cast<Skeleton*>(allocator.Allocate(sizeof(Skeleton), alignof(Skeleton)));
    // No constructor runs. The cleared bytes are the starting state, and array members that are
    // not set below keep it.
    std::memset(static_cast<void*>(s), 0, sizeof(Skeleton));
    s->m_Count = uint32_t(nodeCount);
    if (nodeCount > 0)
    {
        Node* nodes = static_cast<Node*>(allocator.Allocate(uint32_t(nodeCount) * sizeof(Node), 4));
        // Bytes of 0xFF read as -1 in a 32-bit signed field, so each new node starts as a root
        // (m_ParentId -1) with no axes (m_AxesId -1).
        std::memset(nodes, 0xFF, size_t(nodeCount) * sizeof(Node));
        uint32_t* ids = static_cast<uint32_t*>(allocator.Allocate(uint32_t(nodeCount) * sizeof(uint32_t), 4));
        std::memset(ids, 0, size_t(nodeCount) * sizeof(uint32_t));
        s->m_Node.Set(nodes);
        s->m_ID.Set(ids);
    }
    // A negative axes count is stored as 0, matching the test below that allocates no array for
    // it.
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

// Copies into arrays the destination already owns and allocates nothing. The destination must have
// been created with at least as many nodes and axes as the source, because its counts are
// overwritten without being compared.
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

// Linear search. With duplicate ids the lowest index wins, and -1 means the id is absent.
int32_t SkeletonFindNode(const Skeleton* skeleton, uint32_t id)
{
    for (uint32_t i = 0; i < skeleton->m_Count; ++i)
        if (skeleton->m_ID[i] == id)
            return int32_t(i);
    return -1;
}

// out needs one entry per source node. Each entry is the destination index of the node with the
// same id, or -1. Every entry costs a full search, so the work grows with the product of both node
// counts.
void SkeletonBuildIndexArray(int32_t* out, const Skeleton* source, const Skeleton* destination)
{
    for (uint32_t i = 0; i < source->m_Count; ++i)
        out[i] = SkeletonFindNode(destination, source->m_ID[i]);
}

// Inverts the result of SkeletonBuildIndexArray; out needs one entry per destination node. For
// example, index {1, -1, 0} with two destination nodes gives out {2, 0}. If two source nodes map
// to the same destination, the later one is kept.
void SkeletonBuildReverseIndexArray(int32_t* out, const int32_t* index, const Skeleton* source,
                                    const Skeleton* destination)
{
    // Filled first because the second loop touches only the destinations that some source node
    // maps to.
    for (uint32_t j = 0; j < destination->m_Count; ++j)
        out[j] = -1;
    for (uint32_t i = 0; i < source->m_Count; ++i)
        if (index[i] != -1)
            out[index[i]] = int32_t(i);
}

// The pose gets one transform per skeleton node, all identity, so it can be used before anything
// is copied in. A skeleton without nodes gives a pose with no transform array.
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

// Must be given the allocator that created the pose. The transform array goes first, since its
// address is read from the pose record.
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
    // Copying stops at the shorter pose, so extra destination transforms keep their old values.
    const uint32_t n = source->m_Count < destination->m_Count ? source->m_Count : destination->m_Count;
    for (uint32_t i = 0; i < n; ++i)
        destination->m_X[i] = ConvertTo<D>(source->m_X[i]);
}

// Scatters: source entry i lands in destination slot index[i]. Every one of the first count
// entries must be a valid destination slot, as -1 is not treated specially here.
template<class S, class D>
void SkeletonPoseCopy(const SkeletonPoseT<S>* source, SkeletonPoseT<D>* destination, uint32_t count,
                      const int32_t* index)
{
    for (uint32_t i = 0; i < count; ++i)
        destination->m_X[index[i]] = ConvertTo<D>(source->m_X[i]);
}

// Matches nodes by id, for poses of skeletons with different layouts. Destination nodes without a
// counterpart keep their transforms, so the caller should fill them beforehand if they matter.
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
    // Node 0 is handled outside the loop as a root, so the skeleton must have at least one node.
    g[0] = l[0];
    // Ascending order means g[p] is already final when a child needs it. Since l[i] is read before
    // g[i] is written, local and global may be the same pose.
    for (uint32_t i = 1; i < skeleton->m_Count; ++i)
    {
        const int32_t p = nodes[i].m_ParentId;
        // A second root (a validated skeleton may hold one) is its own global value.
        g[i] = p == -1 ? l[i] : math::mul(g[p], l[i]);
    }
}

// Inverse of SkeletonPoseComputeGlobal. It runs in ascending order and reads the parent's global
// value after that parent's local one was written, so the two poses must not share storage.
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

// Updates only the chain from index up to stop, writing ancestors first as the recursion unwinds.
// The parent of stop is not recomputed, so its global value must already be current. If stop is
// not on the path, the walk continues to the root.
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

// Walks upward from index to stop, or to the root if stop is not met. Each step needs the global
// values of the node and its parent, so the global value of stop's parent must be valid too.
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

// Rotation-only form of the chain update: only q is written, so positions in global go stale for
// nodes below a changed rotation.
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
    // Descending order converts children before their parents, so a parent's global rotation is
    // still intact when its children need it, even if both poses are the same. The condition tests
    // i before decrementing, so the body sees m_Count - 1 down to 1 and the unsigned counter never
    // wraps inside it.
    for (uint32_t i = skeleton->m_Count; i-- > 1;)
    {
        const int32_t p = nodes[i].m_ParentId;
        local->m_X[i].q = p == -1 ? global->m_X[i].q : LocalQ(global->m_X[p].q, global->m_X[i].q);
    }
    local->m_X[0].q = global->m_X[0].q;
}

// Rotation-only counterpart of the upward walk; the other parts of each local transform are left
// as they were.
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
    // Null arrays are ruled out before the loop below reads them.
    if (skeleton.m_Count != 0 && (skeleton.m_Node.IsNull() || skeleton.m_ID.IsNull()))
        return "the skeleton has nodes but no node or id array";
    if (skeleton.m_AxesCount != 0 && skeleton.m_AxesArray.IsNull())
        return "the skeleton has axes but no axes array";
    for (uint32_t i = 0; i < skeleton.m_Count; ++i)
    {
        const Node& n = skeleton.m_Node[i];
        // Enforces the parent-first order. Node 2 may have parent 0, 1 or -1, while parent 2 fails
        // because 2 >= 2. For node 0 every index fails, so it has to be a root. The negative test
        // comes before the cast, which would turn a negative value into a huge unsigned one.
        if (n.m_ParentId != -1 && (n.m_ParentId < 0 || uint32_t(n.m_ParentId) >= i))
            return "a skeleton node's parent does not come before it";
        if (n.m_AxesId != -1 && (n.m_AxesId < 0 || uint32_t(n.m_AxesId) >= skeleton.m_AxesCount))
            return "a skeleton node's axes index is past the axes array";
    }
    // The pose is optional. When given, its count must match exactly, because the whole-pose
    // conversions loop over the skeleton's count and never look at the pose's.
    if (pose != nullptr && (pose->m_Count != skeleton.m_Count || (pose->m_Count != 0 && pose->m_X.IsNull())))
        return "the skeleton's pose does not hold one transform per node";
    return nullptr;
}

// Logs the first fault found and returns false; a null fault text means the skeleton passed.
bool ValidateSkeleton(const Skeleton& skeleton, const SkeletonPose* pose)
{
    const char* fault = FindSkeletonFault(skeleton, pose);
    if (fault == nullptr)
        return true;
    ErrorString((std::string("The skeleton is refused: ") + fault).c_str());
    return false;
}

// ---- joints ----
namespace
{
const float kPi = 3.14159274f;
const float kTwoPi = 6.28318548f;

// w, or 1e-6 where w is exactly 0.
float4 SafeW(float4 q)
{
    const float1 w = math::lane<3>(q);
    return math::select(float4(w), float4(math::float1(1e-6f)), float4(w) == float4::zero());
}

// An angle as a value scaled by the limits (1 at the upper, -1 at the lower).
float4 LimitProject(float4 a, const math::Limit& limit)
{
    // Each lane picks its own limit by the sign of a. With limits -0.5 and 2, an angle of 1 gives
    // 1 / 2 = 0.5 and an angle of -0.25 gives -0.5. A limit of 0 locks that direction to 0, and a
    // limit with the wrong sign passes the angle through unscaled. The quotient is computed in
    // every lane, and the select drops it where the limit is 0.
    const float4 zero = float4::zero();
    const float4 lo = math::select(math::select(a, zero, limit.m_Min == zero), -a / limit.m_Min, limit.m_Min < zero);
    const float4 hi = math::select(math::select(a, zero, limit.m_Max == zero), a / limit.m_Max, limit.m_Max > zero);
    return math::select(hi, lo, a < zero);
}

// Inverse of LimitProject for directions whose limit is not 0; a locked direction gives 0 for any
// input. Values beyond 1 or -1 are not clamped, so they give angles past the limit.
float4 LimitUnproject(float4 d, const math::Limit& limit)
{
    const float4 zero = float4::zero();
    const float4 lo = math::select(math::select(d, zero, limit.m_Min == zero), -limit.m_Min * d, limit.m_Min < zero);
    const float4 hi = math::select(math::select(d, zero, limit.m_Max == zero), d * limit.m_Max, limit.m_Max > zero);
    return math::select(hi, lo, d < zero);
}

float4 Atanf(float4 v)
{
    return float4(std::atan(v.x()), std::atan(v.y()), std::atan(v.z()), std::atan(v.w()));
}

// The shortest arc from u to v, or null when they point exactly apart (no arc is defined).
bool ArcRotation(float4 u, float4 v, float4& q)
{
    // Builds the half-angle rotation without trigonometry. For u = (1,0,0) and v = (0,1,0) the
    // cross product is (0,0,1) and the last lane is 0 + 1, which normalises to a quarter turn
    // about z. The inputs need not have unit length.
    const float4 c = math::xyzOf(math::cross(u, v), math::dot3(u, v) + math::length3(u) * math::length3(v));
    const float d = float(math::dot(c, c));
    // A zero-length input also ends here, and the negated test catches NaN. q is left untouched on
    // failure.
    if (!(d > 1e-30f))
        return false;
    q = math::normalize(c);
    return true;
}

// Null means the node has no axes record, which callers must handle. Other indices are used
// unchecked, relying on the range test in FindSkeletonFault.
const math::Axes* AxesOf(const Skeleton* skeleton, int32_t index)
{
    const int32_t id = skeleton->m_Node[index].m_AxesId;
    return id == -1 ? nullptr : &skeleton->m_AxesArray[id];
}

float4 Position(const SkeletonPose* pose, int32_t index)
{
    return math::xyzOf(pose->m_X[index].t, float4::zero());
}
} // namespace

// Turns a local rotation into three values. Without axes they are xyz / w, the tangent of half the
// angle along the rotation axis: a quarter turn about x gives (1, 0, 0). Dividing by w also makes
// q and -q, the same rotation, give the same values.
float4 SkeletonGetDoF(const Skeleton* skeleton, const SkeletonPose* pose, int32_t index)
{
    const float4 q = pose->m_X[index].q;
    const math::Axes* axes = AxesOf(skeleton, index);
    if (axes == nullptr)
        return math::xyzOf(q / SafeW(q), float4::zero());
    // Moves the rotation into the joint's own frame, undoing the last step of SkeletonSetDoF.
    const float4 qa = math::normalize(math::quatMul(math::quatMul(math::quatConj(axes->m_PreQ), q), axes->m_PostQ));
    float4 angles;
    if (axes->m_Type == 3)
    {
        const float x = qa.x(), y = qa.y(), z = qa.z(), w = qa.w();
        // Sine of the y angle. Close to 1 or -1 the x and z angles turn about the same line and
        // cannot be told apart, which is why the branch below exists.
        float s = 2.0f * (w * y - x * z);
        float4 num, den;
        if (s * s < 0.999995947f)
        {
            num = float4(2.0f * (w * x + y * z), 0.0f, 2.0f * (w * z + x * y), 0.0f);
            // The ones in the unused lanes make their atan2 come out as 0 instead of evaluating 0
            // over 0.
            den = float4(w * w - x * x - y * y + z * z, 1.0f, w * w + x * x - y * y - z * z, 1.0f);
        }
        else
        {
            // Near a quarter turn about y the rest of the rotation goes into x.
            s = s < -1.0f ? -1.0f : s > 1.0f ? 1.0f : s;
            num = float4(2.0f * w * x, 0.0f, 0.0f, 0.0f);
            den = float4(w * w - x * x, 1.0f, 1.0f, 1.0f);
        }
        const float4 atans = math::atan2a(num, den);
        angles = float4(atans.x(), math::asina(math::float1(s)).x(), atans.z(), 0.0f);
    }
    else
    {
        // Works on half-angle tangents. SafeW keeps the division finite for an exact half turn,
        // where w is 0.
        const float4 t = math::xyzOf(qa / SafeW(qa), float4::zero());
        const float tx = t.x(), ty = t.y(), tz = t.z();
        // Types 1 and 2 solve the products formed in SkeletonSetDoF for ty and tz. For type 1 with
        // values (1, 0, 1), the setter gives y = 0 + 1 = 1 and z = 1 - 0 = 1; here k = 2, so y =
        // (1 - 1) / 2 = 0 and z = (1 + 1) / 2 = 1 again.
        const float k = 1.0f + tx * tx;
        float4 v = t;
        if (axes->m_Type == 1)
            v = float4(tx, (ty - tx * tz) / k, (tz + tx * ty) / k, 0.0f);
        else if (axes->m_Type == 2)
            v = float4(tx, (ty + tx * tz) / k, (tz - tx * ty) / k, 0.0f);
        // The joint's sign convention is applied before the limits; the setter does the two in
        // reverse order.
        v = math::chgsign(v, axes->m_Sgn);
        angles = math::float1(2.0f) * Atanf(v);
    }
    return LimitProject(angles, axes->m_Limit);
}

// Replaces only the rotation of the node's local transform; global poses are not updated.
void SkeletonSetDoF(const Skeleton* skeleton, SkeletonPose* pose, const float4& values, int32_t index)
{
    const math::Axes* axes = AxesOf(skeleton, index);
    if (axes == nullptr)
    {
        pose->m_X[index].q = math::normalize(math::xyzOf(values, math::float1(1.0f)));
        return;
    }
    float4 qa;
    if (axes->m_Type == 3)
    {
        // Euler angles as they stand: neither limits nor wrapping.
        float4 s, c;
        math::sincosa(values * math::float1(0.5f), s, c);
        qa = math::eulerHalfToQuat(s, c, 0);
    }
    else
    {
        const float4 a = LimitUnproject(values, axes->m_Limit);
        // Wraps the angle into one turn around zero, working on the magnitude and restoring the
        // sign at the end. For 270 degrees, 270 + 180 = 450, less one full turn is 90, minus 180
        // is -90: the same orientation.
        float4 b = math::abs(a) + math::float1(kPi);
        b = b - math::trunc(b / math::float1(kTwoPi)) * math::float1(kTwoPi);
        const float4 wrapped = math::chgsign(b - math::float1(kPi), a);
        // The bound sits just below a quarter turn, so the cosine stays above 0 and s / c stays
        // finite.
        const float4 h =
            math::clamp(wrapped * math::float1(0.5f), math::float1(-1.57079542f), math::float1(1.57079542f));
        float4 s, c;
        math::sincosa(h, s, c);
        const float4 t = math::chgsign(s / c, axes->m_Sgn);
        const float tx = t.x(), ty = t.y(), tz = t.z();
        // As quaternion products, type 1 is (0, ty, tz, 1) times (tx, 0, 0, 1), and type 2 is the
        // same two factors in the opposite order. Other types use the three tangents directly.
        // SkeletonGetDoF must invert whichever form is chosen, so change both together.
        if (axes->m_Type == 1)
            qa = float4(tx, ty + tx * tz, tz - tx * ty, 1.0f);
        else if (axes->m_Type == 2)
            qa = float4(tx, ty - tx * tz, tz + tx * ty, 1.0f);
        else
            qa = float4(tx, ty, tz, 1.0f);
        qa = math::normalize(qa);
    }
    pose->m_X[index].q = math::normalize(math::quatMul(math::quatMul(axes->m_PreQ, qa), math::quatConj(axes->m_PostQ)));
}

// Turns q by the shortest arc that brings its bone axis, the x axis of the joint frame, onto the
// one in reference. Twist about the bone is not copied from the reference. Both rotations must be
// in the same space; a node without axes has no bone axis, so q stays as it is.
void SkeletonAlign(const Skeleton* skeleton, const float4& reference, float4& q, int32_t index)
{
    const math::Axes* axes = AxesOf(skeleton, index);
    if (axes == nullptr)
        return;
    const float4 boneFrame = math::normalize(math::quatMul(q, axes->m_PostQ));
    const float4 a = math::quatXAxis(math::normalize(math::quatMul(reference, axes->m_PostQ)));
    const float4 b = math::quatXAxis(boneFrame);
    float4 s;
    // Bone axes exactly apart: half a turn about the bone frame's z axis.
    if (!ArcRotation(b, a, s))
        s = math::quatZAxis(boneFrame);
    // The arc was measured in the outer space, so it multiplies from the left.
    q = math::normalize(math::quatMul(s, q));
}

void SkeletonAlign(const Skeleton* skeleton, const SkeletonPose* reference, SkeletonPose* pose, int32_t index)
{
    SkeletonAlign(skeleton, reference->m_X[index].q, pose->m_X[index].q, index);
}

// Lengthens a chain softly as the goal nears or passes its reach. Only the local translations of
// middle and end change, so the global pose must be recomputed before positions are read again.
void Skeleton2BoneAdjustLength(const Skeleton*, int32_t top, int32_t middle, int32_t end, const float4& goal,
                               math::float1 allowance, SkeletonPose* local, SkeletonPose* global)
{
    const float4 a = Position(global, top), b = Position(global, middle), c = Position(global, end);
    const float f = float(allowance);
    const float length = float(math::length3(b - a) + math::length3(c - b));
    const float ratio = float(math::length3(goal - a)) / length;
    // Written as a negated comparison so that a NaN ratio, from a chain of no length with the goal
    // at its top, also returns.
    if (!(ratio > 1.0f - f))
        return;
    // u runs from 0 at ratio 1 - f to 1 at 1 + f, and its square lets the stretch start gently.
    // With f = 0.1, a goal at exactly full length has u = 0.5 and k = 1.025; at ratio 1.1 or
    // beyond k stays at 1.1.
    float u = (ratio - (1.0f - f)) / (2.0f * f);
    u = u < 0.0f ? 0.0f : u > 1.0f ? 1.0f : u;
    const math::float1 k(1.0f + f * u * u);
    local->m_X[middle].t *= k;
    local->m_X[end].t *= k;
}

// Solves in two steps: bend the middle joint until the end is as far from top as the goal, then
// swing the whole chain from top. On entry global must be current for top and for the nodes above
// middle. On return local holds the blended result, while global still has the unblended aim at
// top and stale transforms below it.
void Skeleton2BoneIK(const Skeleton* skeleton, int32_t top, int32_t middle, int32_t end, const float4& goal,
                     float weight, SkeletonPose* local, SkeletonPose* global)
{
    // Saved before anything is changed, since the weight blends against these starting rotations.
    const float4 qa0 = local->m_X[top].q;
    const float4 qb0 = local->m_X[middle].q;

    // The middle joint keeps its twist and most of its bend, in one plane.
    const float4 dof = SkeletonGetDoF(skeleton, local, middle);
    SkeletonSetDoF(skeleton, local, float4(dof.x(), 0.0f, 0.9f * dof.z(), 0.0f), middle);
    SkeletonPoseComputeGlobal(skeleton, local, global, end, middle);

    // Bend the middle joint to the angle that puts the end at the goal's distance.
    {
        const float4 a = Position(global, top), b = Position(global, middle), c = Position(global, end);
        const float4 ba = a - b, bc = c - b;
        const float lab = float(math::length3(ba)), lbc = float(math::length3(bc));
        const float lat = float(math::length3(goal - Position(global, top)));
        const auto clamp1 = [](float v) { return v < -1.0f ? -1.0f : v > 1.0f ? 1.0f : v; };
        // A bone of no length has no angle at the middle joint to change (0 / 0 would turn the
        // rotation into NaN): the chain is only aimed.
        float delta = 0.0f;
        const float lengths = lab * lbc;
        if (lengths > 0.0f)
        {
            const float current = clamp1(float(math::dot3(ba, bc)) / lengths);
            // Law of cosines for the angle between the two bones. Bones of length 1 and a goal at
            // distance 1 give (1 + 1 - 1) / 2 = 0.5, an angle of 60 degrees; from a straight 180
            // the change is -120. Clamping leaves the chain straight for a goal out of reach and
            // folded for one too close.
            const float target = clamp1((lab * lab + lbc * lbc - lat * lat) / (2.0f * lengths));
            delta = (math::acosa(math::float1(target)) - math::acosa(math::float1(current))).x();
        }
        // Turning about this normal by a positive angle opens the joint and by a negative one
        // closes it, matching the sign of delta.
        const float4 bendPlane = math::cross(ba, bc);
        float4 n;
        if (float(math::dot3(bendPlane, bendPlane)) > 1e-30f)
            n = math::normalize(math::xyzOf(bendPlane, float4::zero()));
        else
        {
            // A straight middle joint has no bend plane: bend about its frame's z axis.
            const math::Axes* axes = AxesOf(skeleton, middle);
            const float4 frame = axes == nullptr ? global->m_X[middle].q
                                                 : math::normalize(math::quatMul(global->m_X[middle].q, axes->m_PostQ));
            n = math::quatZAxis(frame);
        }
        float4 s, c2;
        math::sincosa(math::float1(delta * 0.5f), s, c2);
        const float4 bend = math::xyzOf(n * math::lane<0>(s), math::lane<0>(c2));
        global->m_X[middle].q = math::normalize(math::quatMul(bend, global->m_X[middle].q));
    }
    // The bend was applied to the global rotation, so it has to come back to local before it can
    // be blended.
    SkeletonPoseComputeLocal(skeleton, global, local, middle, middle);
    // q and -q are the same rotation. Matching signs first makes the linear blend take the short
    // way round.
    const float4 qb = math::quatSignMatch(qb0, local->m_X[middle].q);
    local->m_X[middle].q = math::normalize(qb0 + math::float1(weight) * (qb - qb0));
    // With a weight below 1 the end is not where the full solve put it, so the aim below needs
    // positions from the blended bend.
    SkeletonPoseComputeGlobal(skeleton, local, global, end, middle);

    // Aim the chain at the goal; a goal exactly opposite the end leaves the aim undefined.
    {
        const float4 a = Position(global, top);
        float4 s;
        if (ArcRotation(Position(global, end) - a, goal - a, s))
        {
            global->m_X[top].q = math::normalize(math::quatMul(s, global->m_X[top].q));
            SkeletonPoseComputeLocal(skeleton, global, local, top, top);
        }
    }
    // If no arc was found, this is still the starting rotation and the blend below changes
    // nothing.
    const float4 qnew = local->m_X[top].q;
    const float4 qa = math::quatSignMatch(qnew, qa0);
    local->m_X[top].q = math::normalize(qnew + math::pow4Complement(math::float1(weight)) * (qa - qnew));
}

// Swings the chain about the line from top to end so that the middle joint points towards the
// hint. The end lies on that line and keeps its position. Only top's rotation is written, in both
// poses, so global transforms below it need recomputing.
void Skeleton2BoneAdjustHint(const Skeleton* skeleton, int32_t top, int32_t middle, int32_t end, const float4& hint,
                             float weight, SkeletonPose* local, SkeletonPose* global, float bendThreshold)
{
    const float4 a = Position(global, top), b = Position(global, middle), c = Position(global, end);
    const float l = float(math::length3(c - a));
    if (!(l > 0.0f))
        return;
    const float4 dir = (c - a) / math::float1(l);
    // Offset of the middle joint from the chain's line, with the part along the line removed; the
    // hint gets the same treatment below. If either offset is zero there is no direction to turn
    // from or to.
    const float4 p = (b - a) - dir * math::dot3(b - a, dir);
    const float4 h = math::xyzOf(hint - a, float4::zero());
    const float4 hp = h - dir * math::dot3(h, dir);
    const float lp = float(math::length3(p)), lh = float(math::length3(hp));
    if (!(lp > 0.0f) || !(lh > 0.0f))
        return;
    // Scaled by the chain's length, so the same bendThreshold suits skeletons of any size.
    const float threshold = bendThreshold * float(math::length3(b - a) + math::length3(c - b));
    if (lp <= threshold)
        return;
    // Fades the correction in as the chain bends, since the offset's direction is unstable when
    // nearly straight: no effect at the threshold, half the weight at 1.5 times it, all of it from
    // twice. A threshold of 0 takes the first branch, so nothing is divided by 0.
    const float w = lp > 2.0f * threshold ? weight : weight * (lp - threshold) / threshold;
    // The weight scales the tangent of the half angle, not the angle. For offsets at right angles,
    // weight 1 gives the full 90 degrees and 0.5 gives 2 * atan(0.5), about 53.
    const float4 arc = math::xyzOf(math::float1(w) * math::cross(p, hp), math::dot3(p, hp) + math::float1(lp * lh));
    // Offsets exactly apart: half a turn about the chain's line.
    const float4 s = float(math::dot(arc, arc)) > 1e-30f ? math::normalize(arc) : math::xyzOf(dir, float4::zero());
    global->m_X[top].q = math::normalize(math::quatMul(s, global->m_X[top].q));
    SkeletonPoseComputeLocal(skeleton, global, local, top, top);
}

// Fills the node's existing axes record from a global pose; a node without one is skipped. side
// false produces the mirrored joint. Limits arrive in degrees and are stored in radians, the unit
// SkeletonGetDoF and SkeletonSetDoF work in.
void SetupAxes(Skeleton* skeleton, const SkeletonPose* global, const SetupAxesInfo& info, int32_t index,
               int32_t axisIndex, bool side, float lengthFactor)
{
    const int32_t axesId = skeleton->m_Node[index].m_AxesId;
    if (axesId == -1)
        return;
    math::Axes& axes = skeleton->m_AxesArray[axesId];
    const math::float1 toRadians(0.0174532924f);
    axes.m_Limit.m_Min = math::xyzOf(info.m_Min * toRadians, float4::zero());
    axes.m_Limit.m_Max = math::xyzOf(info.m_Max * toRadians, float4::zero());
    axes.m_Sgn = math::xyzOf(info.m_Sgn, math::float1(1.0f)) *
                 (side ? float4(1.0f, 1.0f, 1.0f, 1.0f) : float4(-1.0f, 1.0f, -1.0f, -1.0f));
    axes.m_Type = info.m_Type;
    // The sign of lengthFactor affects only the bone's direction in case 0 below, so the stored
    // length uses its magnitude.
    const float absLength = std::fabs(lengthFactor);
    const float4 toAxisNode = axisIndex == -1 ? float4::zero() : Position(global, axisIndex) - Position(global, index);
    axes.m_Length = axisIndex == -1 ? absLength : absLength * float(math::length3(toAxisNode));

    float4 frame = math::quatIdentity();
    // With neither a fixed axis nor a node to point at, the frame stays identity.
    const bool hasDirection = info.m_AxisSelector != 0 || axisIndex != -1;
    if (hasDirection)
    {
        float4 direction;
        switch (info.m_AxisSelector)
        {
        case 0:
            direction = toAxisNode * math::float1(lengthFactor);
            break;
        case -2:
            direction = float4(0, -1, 0, 0);
            break;
        case -1:
            direction = float4(-1, 0, 0, 0);
            break;
        case 1:
            direction = float4(1, 0, 0, 0);
            break;
        case 2:
            direction = float4(0, 1, 0, 0);
            break;
        case 3:
            direction = float4(0, 0, 1, 0);
            break;
        default:
            direction = float4(0, 0, -1, 0);
            break;
        }
        const float4 x = math::normalize(math::xyzOf(direction, float4::zero()));
        // A main axis along the bone makes no frame: the first of +z, +y that does.
        const float4 candidates[] = {math::xyzOf(info.m_MainAxis, float4::zero()), float4(0, 0, 1, 0),
                                     float4(0, 1, 0, 0)};
        float4 m = float4::zero();
        for (const float4& candidate : candidates)
        {
            // The cross product vanishes when the candidate lies along the bone. One of +z and +y
            // is always usable, as x cannot be parallel to both.
            m = math::cross(candidate, x);
            if (float(math::dot3(m, m)) > 1e-12f)
                break;
        }
        const float4 y = math::normalize(math::xyzOf(m, float4::zero()));
        // x and y are perpendicular unit vectors, so z needs no normalising.
        const float4 z = math::cross(x, y);
        frame = math::matrixToQuat(x, y, math::xyzOf(z, float4::zero()));
    }
    // Negating only w gives the inverse rotation, which mirrors the offset for the other side.
    const float4 pre = side ? info.m_PreQ : math::xyzOf(info.m_PreQ, -math::lane<3>(info.m_PreQ));
    const int32_t parent = skeleton->m_Node[index].m_ParentId;
    const float4 parentQ = parent == -1 ? math::quatIdentity() : global->m_X[parent].q;
    // The frame is expressed relative to the parent here and relative to the node itself below. In
    // the pose used for setup the two cancel in SkeletonGetDoF, so with an identity info.m_PreQ
    // that pose reads as zero in all angles.
    axes.m_PreQ = math::normalize(math::quatMul(math::quatMul(math::quatConj(parentQ), pre), frame));
    axes.m_PostQ = math::normalize(math::quatMul(math::quatConj(global->m_X[index].q), frame));
}

// ---- instances ----
template SkeletonPoseT<trsX>* CreateSkeletonPose<trsX>(const Skeleton*, memory::Allocator&);
// The template bodies are in this source file, so other translation units can link only to the
// types listed here. Supporting another type takes an Identity specialisation, a Convert overload
// and its own lines in these groups.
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
