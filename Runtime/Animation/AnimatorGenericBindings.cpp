/*
 * Ties the slots of an animation value array to the transforms, float fields and object references
 * of a transform hierarchy, and copies values between the two. Creation walks the hierarchy,
 * matches it to the set's paths or the avatar's nodes, trims constant transform curves that
 * already hold their value, and fills the default values last, since these are read through the
 * finished bindings. The setters then push a value array out; transform writes leave change bits
 * pending until SendTransformChangedToModifiedTransforms is called on the root. A binding constant
 * registers its own address as a destroy listener on its targets, so it must not move, and its
 * Destroy function has to run, with the allocator that built it, while that address is still
 * valid.
 */
#include "Runtime/Animation/AnimatorGenericBindings.h"

#include "Runtime/Animation/AnimationUtility.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Graphics/TransformPath.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Simd/xform.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/torvik/animation/animationset.h"
#include "Runtime/torvik/animation/avatar.h"
#include "Runtime/torvik/animation/controller.h"
#include "Runtime/torvik/generic/valuearray.h"
#include "Runtime/torvik/memory/Allocator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace OrvaneEngine
{
namespace Animation
{
namespace
{
// Absolute and applied to each component in the channel's own unit, so an Euler channel is
// compared in degrees.
constexpr float kConstantTolerance = 0.00001f;
constexpr float kRadiansToDegrees = 57.29578f;

// The numbers are compared directly with the bindType of the set's transform bindings, so they
// cannot be renumbered here alone. Several range checks also rely on the four being contiguous,
// from position to Euler.
enum TransformChannel : int
{
    kChannelPosition = 1,
    kChannelRotation = 2,
    kChannelScale = 3,
    kChannelEuler = 4,
};

// Each record is value-initialised, so entries that the caller never fills hold T's defaults. A
// count of zero gives null, which works because users loop by the stored count. The Destroy
// functions return the memory without running element destructors, so T must not own anything.
template<class T>
T* AllocateRecords(uint32_t count, torvik::memory::Allocator& allocator)
{
    if (count == 0)
        return nullptr;
    T* records = static_cast<T*>(allocator.Allocate(uint32_t(sizeof(T) * count), alignof(T)));
    for (uint32_t i = 0; i < count; ++i)
        new (&records[i]) T();
    return records;
}

template<class T>
T* NewConstant(torvik::memory::Allocator& allocator)
{
    return new (allocator.Allocate(uint32_t(sizeof(T)), alignof(T))) T();
}

// A missing avatar and an avatar without a skeleton both come out as null here. The helpers below
// turn that into zero nodes or node -1, so their callers need no avatar test of their own.
const torvik::skeleton::Skeleton* AvatarSkeleton(const torvik::animation::AvatarConstant* avatar)
{
    if (avatar == nullptr || avatar->m_AvatarSkeleton.IsNull())
        return nullptr;
    return avatar->m_AvatarSkeleton.Get();
}

uint32_t SkeletonNodeCount(const torvik::animation::AvatarConstant* avatar)
{
    const torvik::skeleton::Skeleton* skeleton = AvatarSkeleton(avatar);
    return skeleton != nullptr ? skeleton->m_Count : 0;
}

int32_t FindAvatarNode(const torvik::animation::AvatarConstant* avatar, uint32_t pathHash)
{
    const torvik::skeleton::Skeleton* skeleton = AvatarSkeleton(avatar);
    return skeleton != nullptr ? torvik::skeleton::SkeletonFindNode(skeleton, pathHash) : -1;
}

// The reverse index array has an entry for each avatar node, with -1 for a node that is no human
// bone. For {-1, 0, 1, -1}, nodes 1 and 2 are human bones, and node 4 lies past the array and
// counts as not human.
bool IsHumanBone(const torvik::animation::AvatarConstant* avatar, int32_t node)
{
    if (avatar == nullptr || node < 0 || !torvik::animation::AvatarIsHuman(*avatar) ||
        uint32_t(node) >= avatar->m_HumanSkeletonReverseIndexCount)
        return false;
    return avatar->m_HumanSkeletonReverseIndexArray.Get()[node] != -1;
}

// Depth-first, parent before children in child order; each entry's skeleton node by path in the
// avatar skeleton, or (flattened) by the entry's path hash among the avatar's node name ids.
std::vector<BoundTransform> BuildTransformMap(Transform& root, const torvik::animation::AvatarConstant* avatar,
                                              bool byNameID)
{
    std::vector<BoundTransform> map;
    struct Step
    {
        Transform* transform;
        // The CRC before its final step. A child extends its parent's running value by its own
        // name, so no path is hashed again from the root; CRCDone yields the finished hash for
        // lookups without ending the running one.
        uint32_t running;
        int depth;
    };
    std::vector<Step> stack;
    stack.push_back({&root, kEmptyPathHash, 0});
    while (!stack.empty())
    {
        // Copied rather than referenced, because the pop and the pushes below would invalidate a
        // reference into the stack.
        const Step step = stack.back();
        stack.pop_back();
        const uint32_t pathHash = CRCDone(step.running);
        int32_t node = -1;
        if (byNameID)
        {
            if (avatar != nullptr)
            {
                const uint32_t* ids = avatar->m_SkeletonNameIDArray.Get();
                for (uint32_t i = 0; i < avatar->m_SkeletonNameIDCount; ++i)
                    if (ids[i] == pathHash)
                    {
                        node = int32_t(i);
                        break;
                    }
            }
        }
        else
            node = FindAvatarNode(avatar, pathHash);
        map.push_back({pathHash, step.transform, node});
        // A transform at the depth limit is still listed; only its children are left out.
        if (step.depth >= kMaxTransformPathRecursion)
            continue;
        // Pushed from last to first so that the stack hands them back in child order: children A,
        // B, C go in as C, B, A, and A's whole subtree is listed before B.
        for (int i = step.transform->GetChildrenCount() - 1; i >= 0; --i)
        {
            Transform& child = step.transform->GetChild(i);
            const char* name = child.GetGameObjectPtr() != nullptr ? child.GetGameObject().GetName() : "";
            stack.push_back({&child, AppendPathToHash(step.running, name), step.depth + 1});
        }
    }
    return map;
}

// The first match in depth-first order wins, so of two siblings with the same name only the first
// can be reached by path.
const BoundTransform* FindByPath(const std::vector<BoundTransform>& map, uint32_t pathHash)
{
    for (const BoundTransform& entry : map)
        if (entry.pathHash == pathHash)
            return &entry;
    return nullptr;
}

const BoundTransform* FindByNode(const std::vector<BoundTransform>& map, int32_t node)
{
    // Entries without a node carry -1, so searching for -1 would otherwise return the first
    // unmatched transform.
    if (node < 0)
        return nullptr;
    for (const BoundTransform& entry : map)
        if (entry.skeletonIndex == node)
            return &entry;
    return nullptr;
}

math::float4 Float4(const Vector3f& v, float w)
{
    return math::float4(v.x, v.y, v.z, w);
}

math::float4 Float4(const Quaternionf& q)
{
    return math::float4(q.x, q.y, q.z, q.w);
}

Vector3f ToVector3(const math::float4& v)
{
    return Vector3f(v.x(), v.y(), v.z());
}

// Interpolated or blended components need not have length one, and the rotation field is written
// directly, so the value is normalised on the way in.
Quaternionf ToUnitQuaternion(const math::float4& v)
{
    return NormalizeSafe(Quaternionf(v.x(), v.y(), v.z(), v.w()));
}

Transform* TransformOf(const BoundCurve& curve)
{
    return static_cast<Transform*>(curve.targetObject);
}

// ---- transform writes ----

void WritePosition(Transform& transform, const math::float4& value, bool compare)
{
    // The compare form leaves the decision about a change to the transform's own operation. The
    // direct form marks the change bit even when the value is the same, in exchange for a plain
    // store.
    if (compare)
        transform.SetLocalPositionOnCompareWithoutNotification(ToVector3(value));
    else
    {
        transform.GetLocalPositionField() = ToVector3(value);
        transform.OrPendingChangeMask(kPositionChanged);
    }
}

void WriteRotation(Transform& transform, const math::float4& value, bool compare)
{
    if (compare)
        transform.SetLocalRotationOnCompareWithoutNotification(ToUnitQuaternion(value));
    else
    {
        transform.GetLocalRotationField() = ToUnitQuaternion(value);
        transform.OrPendingChangeMask(kRotationChanged);
    }
}

void WriteScale(Transform& transform, const math::float4& value, bool compare)
{
    if (compare)
        transform.SetLocalScaleOnCompareWithoutNotification(ToVector3(value));
    else
    {
        transform.GetLocalScaleField() = ToVector3(value);
        transform.OrPendingChangeMask(kScaleChanged);
        // Has to follow the store above, because it derives the type from the scale now in the
        // field.
        transform.RecalculateTransformType();
    }
}

// The slot a channel reads, or null when the index lies outside the values.
math::float4* ChannelSlot(const torvik::ValueArray& values, int channel, int32_t index)
{
    if (index < 0)
        return nullptr;
    switch (channel)
    {
    case kChannelPosition:
        return uint32_t(index) < values.m_PositionCount ? &values.m_PositionValues.Get()[index] : nullptr;
    case kChannelRotation:
    // An Euler channel shares the quaternion slots. Its value is already a quaternion by the time
    // it is written, which is why WriteChannel treats both forms alike.
    case kChannelEuler:
        return uint32_t(index) < values.m_QuaternionCount ? &values.m_QuaternionValues.Get()[index] : nullptr;
    case kChannelScale:
        return uint32_t(index) < values.m_ScaleCount ? &values.m_ScaleValues.Get()[index] : nullptr;
    default:
        return nullptr;
    }
}

void WriteChannel(Transform& transform, int channel, const math::float4& value, bool compare)
{
    switch (channel)
    {
    case kChannelPosition:
        WritePosition(transform, value, compare);
        break;
    case kChannelRotation:
    case kChannelEuler:
        WriteRotation(transform, value, compare);
        break;
    case kChannelScale:
        WriteScale(transform, value, compare);
        break;
    default:
        break;
    }
}

// ---- destruction guard ----

void ForEachBoundCurve(AnimatorGenericBindingConstant& constant, const auto& visit)
{
    // Registering, unregistering and clearing all go through this one walk, so they cover the same
    // three arrays. A new array of curves has to be added here, or its targets could be destroyed
    // without being cleared.
    for (uint32_t i = 0; i < constant.transformBindingsSize; ++i)
        visit(constant.transformBindings[i]);
    for (uint32_t i = 0; i < constant.genericBindingsSize; ++i)
        visit(constant.genericBindings[i]);
    for (uint32_t i = 0; i < constant.genericPPtrBindingsSize; ++i)
        visit(constant.genericPPtrBindings[i]);
}

// Runs while a target is being destroyed and drops every raw pointer to it that the setters would
// follow. userData is the constant that registered itself.
void GenericBindingsDestroyed(void* userData, void* sender, int eventCode)
{
    if (eventCode != kWillDestroyEvent)
        return;
    auto& constant = *static_cast<AnimatorGenericBindingConstant*>(userData);
    ForEachBoundCurve(constant,
                      [sender](BoundCurve& curve)
                      {
                          // Reset in place rather than removed: a float or reference curve's index
                          // is also its value slot, so closing the gap would shift every later
                          // curve onto the wrong value.
                          if (curve.targetObject == sender)
                              curve = BoundCurve();
                      });
    // The run stays in the list with a count of zero, so the run cursor in
    // SetGenericFloatPropertyValues still gets past it. With first 4 and count 0 the loop stores
    // nothing, moves to the next run, and then steps over curve 4 and its neighbours one by one as
    // unbound.
    for (uint32_t r = 0; r < constant.floatFieldRunCount; ++r)
        if (constant.floatFieldRuns[r].target == sender)
            constant.floatFieldRuns[r].count = 0;
    // The write list loses the transform's entries, its kinds' boundaries moving with them.
    uint32_t kept = 0;
    // Lowered in copies because the loop classifies each index by the old boundaries. With 2
    // positions, 2 rotations and 1 scale, losing entries 1 and 3 leaves 1 position, 1 rotation and
    // 3 entries in all.
    uint32_t positions = constant.transformWritePositions;
    uint32_t rotations = constant.transformWriteRotations;
    for (uint32_t i = 0; i < constant.transformWriteCount; ++i)
    {
        if (constant.transformWrites[i].transform != sender)
        {
            // kept never exceeds i, so compacting in place overwrites no entry that is still to be
            // read.
            constant.transformWrites[kept++] = constant.transformWrites[i];
            continue;
        }
        if (i < constant.transformWritePositions)
            --positions;
        else if (i < constant.transformWritePositions + constant.transformWriteRotations)
            --rotations;
    }
    // transformWriteSlotEnds is left as it was. It may now be higher than needed, which at worst
    // sends a short value array down the slower path.
    constant.transformWritePositions = positions;
    constant.transformWriteRotations = rotations;
    constant.transformWriteCount = kept;
}

// Index into the three write groups and into transformWriteSlotEnds: 0 for position, 1 for both
// rotation forms, 2 for scale. SetGenericTransformPropertyValues depends on the same order.
int ChannelKind(int channel)
{
    return channel == kChannelPosition ? 0 : channel == kChannelScale ? 2 : 1;
}

// The write list of the bound transform channels, grouped by kind. Grouping keeps every result:
// the kinds write different fields and the type a scale write recalculates reads only the scale,
// while a rotation and an Euler channel of one transform keep their order within their kind.
void BuildTransformWrites(AnimatorGenericBindingConstant& constant, torvik::memory::Allocator& allocator)
{
    std::vector<TransformChannelWrite> kinds[3];
    for (uint32_t i = 0; i < constant.transformBindingsSize; ++i)
    {
        const BoundCurve& curve = constant.transformBindings[i];
        // Curves that were cleared while binding fall out here, so every entry of the write list
        // has a transform and a valid slot.
        if (curve.bindType < kChannelPosition || curve.bindType > kChannelEuler || curve.targetObject == nullptr)
            continue;
        const int kind = ChannelKind(curve.bindType);
        kinds[kind].push_back({TransformOf(curve), curve.attribute, 0});
        // One past the highest slot used by the kind: position slots 0, 1 and 4 give 5. One
        // comparison with the value count then covers every write of that kind.
        constant.transformWriteSlotEnds[kind] = std::max(constant.transformWriteSlotEnds[kind], curve.attribute + 1);
    }
    const size_t count = kinds[0].size() + kinds[1].size() + kinds[2].size();
    if (count == 0)
        return;
    constant.transformWrites = AllocateRecords<TransformChannelWrite>(uint32_t(count), allocator);
    TransformChannelWrite* at = constant.transformWrites;
    for (const std::vector<TransformChannelWrite>& kind : kinds)
        at = std::copy(kind.begin(), kind.end(), at);
    // The number of scales is not stored; it is what remains of the total after positions and
    // rotations.
    constant.transformWritePositions = uint32_t(kinds[0].size());
    constant.transformWriteRotations = uint32_t(kinds[1].size());
    constant.transformWriteCount = uint32_t(count);
}

// Maximal runs of adjacent float-field curves on one object.
void BuildFloatFieldRuns(AnimatorGenericBindingConstant& constant, torvik::memory::Allocator& allocator)
{
    std::vector<FloatFieldRun> runs;
    const BoundCurve* curves = constant.genericBindings;
    // No increment in the loop header, because both branches advance i themselves, the second by
    // the length of the run.
    for (uint32_t i = 0; i < constant.genericBindingsSize;)
    {
        const BoundCurve& curve = curves[i];
        if (curve.bindType != kGenericBindFloat || curve.targetPtr == nullptr)
        {
            ++i;
            continue;
        }
        // The type test is made once here and kept with the run, so the per-frame writer does not
        // repeat it.
        FloatFieldRun run = {i, 0, curve.targetObject,
                             curve.targetObject != nullptr && curve.targetObject->IsDerivedFrom(kClassRectTransform)};
        // The first curve already meets these conditions, so a run holds at least one. Targets A,
        // A, B, unbound, B give the runs (0, 2, A), (2, 1, B) and (4, 1, B): an unbound curve
        // splits a run even when the object is the same.
        while (i < constant.genericBindingsSize && curves[i].bindType == kGenericBindFloat &&
               curves[i].targetPtr != nullptr && curves[i].targetObject == run.target)
        {
            ++run.count;
            ++i;
        }
        runs.push_back(run);
    }
    if (runs.empty())
        return;
    constant.floatFieldRunCount = uint32_t(runs.size());
    constant.floatFieldRuns = AllocateRecords<FloatFieldRun>(uint32_t(runs.size()), allocator);
    std::copy(runs.begin(), runs.end(), constant.floatFieldRuns);
    // Indexed by curve, not by position within a run, so the same index reads both this table and
    // the float values. Entries outside the runs stay null and are not read.
    constant.floatFieldTargets = AllocateRecords<float*>(constant.genericBindingsSize, allocator);
    for (const FloatFieldRun& run : runs)
        for (uint32_t i = run.first; i < run.first + run.count; ++i)
            constant.floatFieldTargets[i] = static_cast<float*>(curves[i].targetPtr);
}

void RegisterGenericBindingsGuard(AnimatorGenericBindingConstant& constant)
{
    ForEachBoundCurve(constant,
                      [&constant](BoundCurve& curve)
                      {
                          // Several curves usually share one object, such as the position and
                          // rotation of a transform. The check registers the listener once per
                          // object and constant.
                          if (curve.targetObject != nullptr &&
                              !curve.targetObject->HasEvent(&GenericBindingsDestroyed, &constant))
                              curve.targetObject->AddEvent(&GenericBindingsDestroyed, &constant);
                      });
}

void UnregisterGenericBindingsGuard(AnimatorGenericBindingConstant& constant)
{
    ForEachBoundCurve(constant,
                      [&constant](BoundCurve& curve)
                      {
                          // Targets that were destroyed earlier were nulled by the listener, so no
                          // call is made on a dead object.
                          if (curve.targetObject != nullptr)
                              curve.targetObject->RemoveEvent(&GenericBindingsDestroyed, &constant);
                      });
}

// The visitor receives a reference to the stored pointer, which lets the destroy listener null it
// in place. CreateAvatarBindingConstant fills the first array and CreateAvatarBindingConstantOpt
// the second.
void ForEachAvatarTransform(AvatarBindingConstant& constant, const auto& visit)
{
    for (uint32_t i = 0; i < constant.skeletonBindingsCount; ++i)
        visit(constant.skeletonBindings[i]);
    for (uint32_t i = 0; i < constant.flattenedSkeletonTransformsCount; ++i)
        visit(constant.flattenedSkeletonTransforms[i].transform);
}

// Nulls the pointer but keeps the entry, since the index into skeletonBindings is the skeleton
// node. Readers of both arrays test for null.
void AvatarBindingDestroyed(void* userData, void* sender, int eventCode)
{
    if (eventCode != kWillDestroyEvent)
        return;
    ForEachAvatarTransform(*static_cast<AvatarBindingConstant*>(userData),
                           [sender](Transform*& transform)
                           {
                               if (transform == sender)
                                   transform = nullptr;
                           });
}

void RegisterAvatarBindingGuard(AvatarBindingConstant& constant)
{
    ForEachAvatarTransform(constant,
                           [&constant](Transform*& transform)
                           {
                               if (transform != nullptr && !transform->HasEvent(&AvatarBindingDestroyed, &constant))
                                   transform->AddEvent(&AvatarBindingDestroyed, &constant);
                           });
}

// ---- generic bindings ----

// The stored constant of a constant transform binding differs from the scene's value.
bool DiffersFromConstant(const math::float4& current, const float* stored, int count)
{
    // Only the first count components take part, so the filler w of a position or scale is
    // ignored. A quaternion and its negation count as different although they are the same
    // rotation; the effect is only that the curve is kept.
    for (int c = 0; c < count; ++c)
        if (std::fabs(current[c] - stored[c]) > kConstantTolerance)
            return true;
    return false;
}

// Brings a transform's values into the form in which the set stores the constants of the given
// channel. False means the binding is not a transform channel and out was not written.
bool CurrentChannelValue(int channel, const math::trsX& x, math::float4& out)
{
    switch (channel)
    {
    case kChannelPosition:
        out = x.t;
        return true;
    case kChannelRotation:
        out = x.q;
        return true;
    case kChannelScale:
        out = x.s;
        return true;
    case kChannelEuler:
    {
        // Constants of an Euler channel are compared in degrees, while the conversion yields
        // radians: 1.570796 times the factor gives about 90.
        const Vector3f euler =
            QuaternionToEuler(Quaternionf(x.q.x(), x.q.y(), x.q.z(), x.q.w()), math::kOrderZXY) * kRadiansToDegrees;
        out = Float4(euler, 0.0f);
        return true;
    }
    default:
        return false;
    }
}

math::trsX TransformValues(const Transform& transform)
{
    return {Float4(transform.GetLocalPosition(), 0.0f), Float4(transform.GetLocalRotation()),
            Float4(transform.GetLocalScale(), 1.0f)};
}

// The layout's count once the dropped transform bindings (those with a value slot) are gone.
uint32_t BoundValueCount(const AnimationSetBindings& set, uint32_t boundCount)
{
    const torvik::ValueArrayConstant* layout = set.animationSet != nullptr ? set.animationSet->m_ValuesConstant : nullptr;
    uint32_t count = layout != nullptr ? layout->m_Count : 0;
    for (uint32_t i = boundCount; i < set.transformBindingsSize; ++i)
    {
        const int channel = set.transformBindings[i].bindType;
        // A binding takes one layout entry whatever its number of floats, so dropping a position
        // and a scale from a layout of 10 leaves 8. The test for zero keeps the unsigned count
        // from wrapping.
        if (channel >= kChannelPosition && channel <= kChannelEuler && count > 0)
            --count;
    }
    return count;
}

// Each transform binding's value slot within its kind, in binding order (both rotation forms
// counting as one kind); -1 for a channel that has no slot.
std::vector<int32_t> TransformSlots(const AnimationSetBindings& set, uint32_t count)
{
    // Position, rotation, scale, position, Euler give 0, 0, 0, 1, 1. A slot depends only on the
    // bindings before it, so trimming constant bindings off the end leaves the remaining slots
    // unchanged.
    std::vector<int32_t> slots(count, -1);
    int32_t position = -1, rotation = -1, scale = -1;
    for (uint32_t i = 0; i < count; ++i)
    {
        switch (set.transformBindings[i].bindType)
        {
        case kChannelPosition:
            slots[i] = ++position;
            break;
        case kChannelRotation:
        case kChannelEuler:
            slots[i] = ++rotation;
            break;
        case kChannelScale:
            slots[i] = ++scale;
            break;
        default:
            break;
        }
    }
    return slots;
}

// Notes for each skeleton node which value slot holds its position, rotation and scale, the
// inverse of the binding order. nodes must have at least boundCount entries. The map arrives
// filled with -1, and channels without a binding keep that.
void BindControllerTQSMap(const AnimationSetBindings& set, uint32_t boundCount, const std::vector<int32_t>& nodes,
                          torvik::animation::ControllerBindingConstant& controllerBinding, uint32_t nodeCount)
{
    torvik::animation::SkeletonTQSMap* map = controllerBinding.skeletonTQSMap;
    if (map == nullptr)
        return;
    const std::vector<int32_t> slots = TransformSlots(set, boundCount);
    for (uint32_t i = 0; i < boundCount; ++i)
    {
        const int32_t node = nodes[i];
        // A path that matches no avatar node still has a slot and may still drive a transform; it
        // just has no place in a map indexed by node.
        if (node < 0 || uint32_t(node) >= nodeCount)
            continue;
        switch (set.transformBindings[i].bindType)
        {
        case kChannelPosition:
            map[node].m_TIndex = slots[i];
            break;
        case kChannelRotation:
        case kChannelEuler:
            map[node].m_QIndex = slots[i];
            break;
        case kChannelScale:
            map[node].m_SIndex = slots[i];
            break;
        default:
            break;
        }
    }
}

// Sets up the parts that both creation paths share. Transform bindings are left to the caller,
// because their number depends on how many constant curves are trimmed.
AnimatorGenericBindingConstant* NewGenericConstant(const AnimationSetBindings& set,
                                                   torvik::memory::Allocator& allocator)
{
    auto* constant = NewConstant<AnimatorGenericBindingConstant>(allocator);
    constant->genericBindingsSize = set.genericBindingsSize;
    // Full size even if many curves stay unbound, so that curve i always belongs to value slot i.
    constant->genericBindings = AllocateRecords<BoundCurve>(set.genericBindingsSize, allocator);
    constant->genericPPtrBindingsSize = set.genericPPtrBindingsSize;
    constant->genericPPtrBindings = AllocateRecords<BoundCurve>(set.genericPPtrBindingsSize, allocator);
    // Zero is a valid slot, so -1 has to stand for a root that is not animated.
    constant->rootPositionIndex = -1;
    constant->rootRotationIndex = -1;
    constant->rootScaleIndex = -1;
    return constant;
}

// Binds the float and reference curves: the binding cache resolves each on the transform
// `transformFor` answers (the curve stays unbound when it answers none).
template<class TransformFor>
void BindPropertyCurves(const AnimationSetBindings& set, AnimatorGenericBindingConstant& constant,
                        const TransformFor& transformFor)
{
    GenericAnimationBindingCache& cache = GetGenericAnimationBindingCache();
    for (uint32_t i = 0; i < set.genericBindingsSize; ++i)
    {
        // A copy, because transformFor may rewrite the path before the cache sees it, as the
        // flattened path does, and the set is shared input.
        GenericBinding binding = set.genericBindings[i];
        if (Transform* base = transformFor(binding))
            cache.BindGeneric(binding, *base, constant.genericBindings[i]);
    }
    for (uint32_t i = 0; i < set.genericPPtrBindingsSize; ++i)
    {
        GenericBinding binding = set.genericPPtrBindings[i];
        if (Transform* base = transformFor(binding))
            cache.BindPPtrGeneric(binding, *base, constant.genericPPtrBindings[i]);
    }
}

const torvik::ValueArrayConstant* SetLayout(const AnimationSetBindings& set)
{
    return set.animationSet != nullptr ? set.animationSet->m_ValuesConstant : nullptr;
}

// Which object a writer pass last changed: it is told when the pass moves on to another changed
// object, and at the end (the curves of one component are adjacent in slot order).
class ChangedObjects
{
public:
    ChangedObjects() = default;
    // A copy would announce the last changed object a second time from its own destructor.
    ChangedObjects(const ChangedObjects&) = delete;
    // The last object of a pass has no successor to trigger its call, so the end of the scope does
    // it. The tracker therefore has to be a local of the writer that fills it.
    ~ChangedObjects()
    {
        if (m_Changed != nullptr)
            BoundCurveValueAwakeGeneric(*m_Changed);
    }
    // Works out the layout flag from the object; the run path passes the flag it stored at build
    // time instead.
    void Changed(::Object* target) { Changed(target, target != nullptr && target->IsDerivedFrom(kClassRectTransform)); }
    void Changed(::Object* target, bool rectTransform)
    {
        // Repeated changes to one object collapse into a single call. Targets A, A, B produce one
        // call for A when B arrives and one for B at the end, whereas A, B, A would announce A
        // twice.
        if (target == m_Changed)
            return;
        if (m_Changed != nullptr)
            BoundCurveValueAwakeGeneric(*m_Changed);
        m_Changed = target;
        // A layout's fields are not among its transform's channels: its position must be redone.
        if (rectTransform)
            static_cast<Transform*>(target)->OrPendingChangeMask(kPositionChanged);
    }

private:
    ::Object* m_Changed = nullptr;
};

// By bits, as the bound-curve setter judges a change.
inline bool StoreFloatField(float* field, float value)
{
    // With a comparison by bits, rewriting the same NaN is no change, while going from 0.0 to -0.0
    // is one. memcpy reads the bits without breaking the aliasing rules.
    uint32_t previous = 0;
    uint32_t next = 0;
    std::memcpy(&previous, field, sizeof(float));
    std::memcpy(&next, &value, sizeof(float));
    *field = value;
    return previous != next;
}
} // namespace

// ---- construction ----

AvatarBindingConstant* CreateAvatarBindingConstant(Transform& root, const torvik::animation::AvatarConstant* avatar,
                                                   torvik::memory::Allocator& allocator)
{
    auto* constant = NewConstant<AvatarBindingConstant>(allocator);
    constant->rootGameObjectID = root.GetGameObjectPtr() != nullptr ? root.GetGameObject().GetInstanceID() : 0;
    const torvik::skeleton::Skeleton* skeleton = AvatarSkeleton(avatar);
    const uint32_t nodeCount = SkeletonNodeCount(avatar);
    // Sized for the whole skeleton so that the node index addresses it directly; nodes that are
    // not wanted or have no transform stay null.
    constant->skeletonBindingsCount = nodeCount;
    constant->skeletonBindings = AllocateRecords<Transform*>(nodeCount, allocator);
    if (skeleton != nullptr)
        constant->defaultSkeletonPose = torvik::skeleton::CreateSkeletonPose<math::trsX>(skeleton, allocator);
    // The node count is tested first because a null avatar gives zero there, and the second test
    // dereferences the avatar. Returning here skips registration, as no transform has been bound
    // yet.
    if (nodeCount == 0 || avatar->m_HumanSkeletonIndexCount == 0)
        return constant;

    // Marks the human bones and the chain above the first one. Other avatar nodes are left out
    // even if the hierarchy has transforms for them.
    std::vector<bool> wanted(nodeCount, false);
    const int32_t* humanToAvatar = avatar->m_HumanSkeletonIndexArray.Get();
    for (uint32_t h = 0; h < avatar->m_HumanSkeletonIndexCount; ++h)
    {
        const int32_t node = humanToAvatar[h];
        if (node < 0 || uint32_t(node) >= nodeCount)
            continue;
        wanted[size_t(node)] = true;
        // The first human bone's ancestors carry it to the root.
        if (h != 0)
            continue;
        int32_t p = skeleton->m_Node[node].m_ParentId;
        // If the first bone is node 3 with parent 1, whose parent is 0, nodes 1 and 0 are marked
        // and the walk ends at parent -1. The step limit ends the loop even if the parent ids form
        // a cycle.
        for (uint32_t steps = 0; p >= 0 && uint32_t(p) < nodeCount && steps < nodeCount; ++steps)
        {
            wanted[size_t(p)] = true;
            p = skeleton->m_Node[p].m_ParentId;
        }
    }
    const std::vector<BoundTransform> map = BuildTransformMap(root, avatar, false);
    for (const BoundTransform& entry : map)
    {
        const int32_t node = entry.skeletonIndex;
        // If two transforms resolve to the same node, the first in depth-first order keeps it.
        if (node >= 0 && wanted[size_t(node)] && constant->skeletonBindings[node] == nullptr)
        {
            constant->skeletonBindings[node] = entry.transform;
            constant->transformChangedMask = kPositionChanged | kRotationChanged;
        }
    }
    // Needs the bindings above. It replaces the default pose of bound nodes with the transforms'
    // current values, while unbound nodes keep what CreateSkeletonPose gave them.
    GetHumanTransformPropertyValues(*constant, *constant->defaultSkeletonPose);
    RegisterAvatarBindingGuard(*constant);
    return constant;
}

// The flattened counterpart, for hierarchies whose skeleton nodes are mostly not present as
// transforms. It binds the exposed transforms directly under the root and matches them through the
// avatar's name ids instead of full skeleton paths.
AvatarBindingConstant* CreateAvatarBindingConstantOpt(Transform& root, const torvik::animation::AvatarConstant* avatar,
                                                      torvik::memory::Allocator& allocator)
{
    auto* constant = NewConstant<AvatarBindingConstant>(allocator);
    constant->rootGameObjectID = root.GetGameObjectPtr() != nullptr ? root.GetGameObject().GetInstanceID() : 0;
    const std::vector<BoundTransform> map = BuildTransformMap(root, avatar, true);
    std::vector<FlattenedSkeletonTransform> flattened;
    for (const BoundTransform& entry : map)
    {
        // Deeper transforms follow their exposed ancestor, and the root itself is not an exposed
        // node.
        if (entry.transform->GetParent() != &root)
            continue;
        // Both indices start at the transform's own node. Only updateIndex may be redirected to a
        // skinned mesh's root bone; skeletonIndex continues to say which node poses the transform.
        FlattenedSkeletonTransform f = {entry.transform, entry.skeletonIndex, entry.skeletonIndex};
        Orvane::GameObject* gameObject = entry.transform->GetGameObjectPtr();
        const auto* skin = gameObject != nullptr ? gameObject->QueryComponent<SkinnedMeshRenderer>() : nullptr;
        const Mesh* mesh = skin != nullptr ? skin->GetMesh() : nullptr;
        if (mesh != nullptr && mesh->GetRootBoneNameHash() != 0)
        {
            const int32_t node = FindAvatarNode(avatar, mesh->GetRootBoneNameHash());
            if (node != -1)
                f.updateIndex = node;
        }
        // The test is on updateIndex, so a skinned transform whose own path matches no node is
        // kept when its root bone is found. Its skeletonIndex is then -1, and
        // SetExposedSkeletonTransforms passes over it.
        if (f.updateIndex != -1)
            flattened.push_back(f);
    }
    constant->flattenedSkeletonTransformsCount = uint32_t(flattened.size());
    constant->flattenedSkeletonTransforms =
        AllocateRecords<FlattenedSkeletonTransform>(uint32_t(flattened.size()), allocator);
    std::copy(flattened.begin(), flattened.end(), constant->flattenedSkeletonTransforms);
    RegisterAvatarBindingGuard(*constant);
    return constant;
}

// Returns how many leading transform bindings must stay bound. Non-constant bindings come first
// and always stay; a constant one matters only if its stored value differs from the current one,
// taken from the avatar's pose or from the target transforms.
uint32_t CalculateTransformBindingSizeBasedOnConstantOptimization(const AnimationSetBindings& set,
                                                                  const BoundCurve* transformTargets,
                                                                  const torvik::animation::AvatarConstant* avatar,
                                                                  bool fromSkeletonPose)
{
    uint32_t result = set.transformBindingsNonConstantSize;
    uint32_t valueIndex = 0;
    const torvik::skeleton::SkeletonPose* pose =
        fromSkeletonPose && avatar != nullptr && !avatar->m_AvatarSkeletonPose.IsNull()
            ? avatar->m_AvatarSkeletonPose.Get()
            : nullptr;
    for (uint32_t i = set.transformBindingsNonConstantSize; i < set.transformBindingsSize; ++i)
    {
        const TransformBinding& binding = set.transformBindings[i];
        const int count = GetCurveCountForBindingType(uint32_t(binding.bindType));
        // The cursor moves on before any check can skip the binding, because a skipped binding
        // still owns its floats. With counts of 3 and then 4, the second binding reads from index
        // 3 whether or not the first was compared.
        const uint32_t first = valueIndex;
        valueIndex += uint32_t(count);
        // Once the stored constants run out, the remaining bindings cannot be compared and do not
        // extend the result.
        if (valueIndex > set.constantCurveValueCount)
            break;
        math::trsX current;
        if (fromSkeletonPose)
        {
            const int32_t node = FindAvatarNode(avatar, binding.path);
            if (pose == nullptr || node < 0 || uint32_t(node) >= pose->m_Count)
                continue;
            current = pose->m_X[node];
        }
        else
        {
            // A path without a transform, or a human bone, has a null target, so its constant
            // alone gives no reason to keep it.
            const Transform* target = transformTargets != nullptr ? TransformOf(transformTargets[i]) : nullptr;
            if (target == nullptr)
                continue;
            current = TransformValues(*target);
        }
        math::float4 value;
        if (!CurrentChannelValue(binding.bindType, current, value))
            continue;
        // The result is a prefix length, so one differing binding keeps all those before it. With
        // 5 non-constant bindings and a difference at index 6, 7 stay, including the matching one
        // at index 5.
        if (DiffersFromConstant(value, set.constantCurveValues + first, count))
            result = i + 1;
    }
    return result;
}

// Builds the value layout, its default values, the node map and the root motion flag of each
// layer. avatar, controller and animationSet are kept as plain pointers, so they must outlive the
// constant.
torvik::animation::ControllerBindingConstant*
CreateControllerBindingConstant(const torvik::animation::ControllerConstant* controller,
                                const torvik::animation::AnimationSet* animationSet,
                                const torvik::ValueArrayConstant* layout, uint32_t valueCount,
                                const torvik::animation::AvatarConstant* avatar, torvik::memory::Allocator& allocator)
{
    auto* constant = NewConstant<torvik::animation::ControllerBindingConstant>(allocator);
    constant->avatar = avatar;
    constant->controller = controller;
    constant->animationSet = animationSet;
    // Entries of trimmed bindings are cut off here, and the clamp keeps the copy within the source
    // layout.
    const uint32_t count = layout != nullptr ? std::min(valueCount, layout->m_Count) : 0;
    constant->dynamicValuesConstant = layout != nullptr
                                          ? torvik::CreateValueArrayConstantCopy(layout, count, allocator)
                                          : torvik::CreateValueArrayConstant(torvik::kFloatType, 0, allocator);
    constant->dynamicValuesDefault = torvik::CreateValueArray(constant->dynamicValuesConstant, allocator);

    const uint32_t nodeCount = SkeletonNodeCount(avatar);
    constant->skeletonTQSMap = AllocateRecords<torvik::animation::SkeletonTQSMap>(nodeCount, allocator);
    // Zero would name the first slot of each kind, so unmapped channels are marked explicitly;
    // BindControllerTQSMap later fills in the bound ones.
    for (uint32_t i = 0; i < nodeCount; ++i)
        constant->skeletonTQSMap[i] = {-1, -1, -1};

    const uint32_t layerCount = controller != nullptr ? controller->m_LayerCount : 0;
    constant->layerRootMotionMask = AllocateRecords<uint8_t>(layerCount, allocator);
    uint32_t rootMotionPath = 0;
    if (avatar != nullptr && avatar->m_RootMotionBoneIndex >= 0 &&
        uint32_t(avatar->m_RootMotionBoneIndex) < nodeCount)
        rootMotionPath = AvatarSkeleton(avatar)->m_ID[avatar->m_RootMotionBoneIndex];
    for (uint32_t l = 0; l < layerCount; ++l)
    {
        const torvik::animation::LayerConstant& layer = *controller->m_LayerArray.Get()[l].Get();
        const torvik::animation::SkeletonMask* mask =
            layer.m_SkeletonMask.IsNull() ? nullptr : layer.m_SkeletonMask.Get();
        // A layer without a mask, or with an empty one, takes part in root motion. Starting as
        // included also keeps the loop below from reading a null mask.
        bool included = mask == nullptr || mask->m_Count == 0;
        for (uint32_t e = 0; !included && e < mask->m_Count; ++e)
        {
            const torvik::animation::SkeletonMaskElement& element = mask->m_Data.Get()[e];
            // The root motion bone must be listed with a weight above zero. An entry with weight 0
            // leaves the layer out, as does a mask that does not name the bone.
            included = element.m_PathHash == rootMotionPath && element.m_Weight > 0.0f;
        }
        constant->layerRootMotionMask[l] = included ? 1 : 0;
    }
    return constant;
}

// Binds each transform curve straight to the transform at its path. Targets are resolved for the
// whole set before trimming, because the trim compares each constant with what its transform holds
// now.
AnimatorGenericBindingConstant* CreateAnimatorGenericBindings(const AnimationSetBindings& set, Transform& root,
                                                              const torvik::animation::AvatarConstant* avatar,
                                                              const torvik::animation::ControllerConstant* controller,
                                                              bool allowConstantOptimization,
                                                              torvik::memory::Allocator& allocator, ::Object&)
{
    const std::vector<BoundTransform> map = BuildTransformMap(root, avatar, false);

    // Each transform binding's target and skeleton node; a human bone's transform is the human
    // pose's to drive.
    std::vector<BoundCurve> targets(set.transformBindingsSize);
    std::vector<int32_t> nodes(set.transformBindingsSize, -1);
    for (uint32_t i = 0; i < set.transformBindingsSize; ++i)
    {
        const BoundTransform* entry = FindByPath(map, set.transformBindings[i].path);
        if (entry == nullptr)
            continue;
        // Stored before the human bone test on purpose: the bone's transform stays unbound, but
        // its slots still enter the node map.
        nodes[i] = entry->skeletonIndex;
        if (IsHumanBone(avatar, entry->skeletonIndex))
            continue;
        targets[i].targetObject = entry->transform;
    }
    const uint32_t boundCount =
        allowConstantOptimization
            ? CalculateTransformBindingSizeBasedOnConstantOptimization(set, targets.data(), avatar, false)
            : set.transformBindingsSize;

    AnimatorGenericBindingConstant* constant = NewGenericConstant(set, allocator);
    constant->transformBindingsSize = boundCount;
    constant->transformBindings = AllocateRecords<BoundCurve>(boundCount, allocator);
    // A single RectTransform among the targets, or as the root, switches every transform write of
    // this constant to the compare operations.
    constant->hasRectTransform = root.IsDerivedFrom(kClassRectTransform);
    const std::vector<int32_t> slots = TransformSlots(set, boundCount);
    for (uint32_t i = 0; i < boundCount; ++i)
    {
        BoundCurve& curve = constant->transformBindings[i];
        const int channel = set.transformBindings[i].bindType;
        // The slot is kept with the curve, so that a cleared curve shifts no other one.
        curve.bindType = channel;
        curve.attribute = uint32_t(slots[i]);
        curve.targetObject = targets[i].targetObject;
        Transform* target = TransformOf(curve);
        // The cleared curve keeps its place in the array. The setters and the write list builder
        // skip it, and the slots of the other curves are unaffected.
        if (target == nullptr || slots[i] < 0)
        {
            curve = BoundCurve();
            continue;
        }
        constant->transformChangedMask |= kPositionChanged | kRotationChanged;
        if (channel == kChannelScale)
            constant->transformChangedMask |= kScaleChanged;
        if (target->IsDerivedFrom(kClassRectTransform))
            constant->hasRectTransform = true;
        // The root's slots are also recorded apart, so that SetGenericRootTransformPropertyValues
        // can write them without searching. Both rotation forms share one index, as they share one
        // kind of slot.
        if (target == &root)
        {
            if (channel == kChannelPosition)
                constant->rootPositionIndex = slots[i];
            else if (channel == kChannelScale)
                constant->rootScaleIndex = slots[i];
            else
                constant->rootRotationIndex = slots[i];
        }
    }

    // The hierarchy only confirms that the path exists. The curve is bound from the root, and the
    // cache follows the path from there.
    BindPropertyCurves(set, *constant,
                       [&map, &root](const GenericBinding& binding) -> Transform*
                       { return FindByPath(map, binding.path) != nullptr ? &root : nullptr; });

    // The order from here matters: the node map goes into the controller constant, the runs and
    // write list are made from curves already bound, and the default values need both the
    // controller constant and the curves.
    constant->controllerBindingConstant =
        CreateControllerBindingConstant(controller, set.animationSet, SetLayout(set), BoundValueCount(set, boundCount),
                                        avatar, allocator);
    BindControllerTQSMap(set, boundCount, nodes, *constant->controllerBindingConstant, SkeletonNodeCount(avatar));
    BuildFloatFieldRuns(*constant, allocator);
    BuildTransformWrites(*constant, allocator);
    RegisterGenericBindingsGuard(*constant);
    InitializeDefaultValues(*constant, avatar, true);
    // True only when trimming was allowed and every constant transform binding went. With 5
    // non-constant bindings, a bound count of 5 sets it, while 7 means two constant curves still
    // have to be evaluated.
    constant->skipConstantCurves = allowConstantOptimization && boundCount == set.transformBindingsNonConstantSize;
    return constant;
}

// Builds the constant for a flattened hierarchy. Transform curves are not bound to transforms
// here; they reach the skeleton through the node map, and constants are trimmed against the
// avatar's default pose instead of the scene.
AnimatorGenericBindingConstant*
CreateAnimatorGenericBindingsOpt(const AnimationSetBindings& set, Transform& root,
                                 const torvik::animation::AvatarConstant* avatar,
                                 const torvik::animation::ControllerConstant* controller,
                                 const AvatarBindingConstant* avatarBinding, bool allowConstantOptimization,
                                 torvik::memory::Allocator& allocator, ::Object&)
{
    const std::vector<BoundTransform> map = BuildTransformMap(root, avatar, true);
    const uint32_t boundCount =
        allowConstantOptimization ? CalculateTransformBindingSizeBasedOnConstantOptimization(set, nullptr, avatar, true)
                                  : set.transformBindingsSize;
    AnimatorGenericBindingConstant* constant = NewGenericConstant(set, allocator);

    // A flattened transform carries scale when a scale curve drives its node or an ancestor
    // node short of a human bone (the human pose carries no scale).
    const torvik::skeleton::Skeleton* skeleton = AvatarSkeleton(avatar);
    const uint32_t nodeCount = SkeletonNodeCount(avatar);
    if (avatarBinding != nullptr && avatarBinding->flattenedSkeletonTransformsCount != 0)
    {
        // Indexed by skeleton node. It starts with the nodes that have a scale curve of their own,
        // and the pass below spreads that to their descendants.
        std::vector<uint8_t> nodeHasScale(nodeCount, 0);
        for (uint32_t i = 0; i < boundCount; ++i)
        {
            if (set.transformBindings[i].bindType != kChannelScale)
                continue;
            const int32_t node = FindAvatarNode(avatar, set.transformBindings[i].path);
            if (node >= 0)
                nodeHasScale[size_t(node)] = 1;
        }
        const bool human = avatar != nullptr && torvik::animation::AvatarIsHuman(*avatar);
        // One forward pass is enough because a parent is consulted only when its index is lower,
        // so its flag is final by then. With scale on node 2, child 4 and its child 6 are flagged
        // in turn. Node 0 has no parent to inherit from.
        for (uint32_t n = 1; n < nodeCount; ++n)
        {
            const int32_t parent = skeleton->m_Node[n].m_ParentId;
            // Resetting the flag also stops inheritance: nodes below a human bone start without
            // scale unless they have a curve of their own.
            if (human && IsHumanBone(avatar, int32_t(n)))
                nodeHasScale[n] = 0;
            else if (parent >= 0 && uint32_t(parent) < n && nodeHasScale[size_t(parent)] != 0)
                nodeHasScale[n] = 1;
        }
        const uint32_t flattenedCount = avatarBinding->flattenedSkeletonTransformsCount;
        constant->flattenedTransformHasScale = AllocateRecords<uint8_t>(flattenedCount, allocator);
        for (uint32_t f = 0; f < flattenedCount; ++f)
        {
            const int32_t node = avatarBinding->flattenedSkeletonTransforms[f].skeletonIndex;
            constant->flattenedTransformHasScale[f] =
                node >= 0 && uint32_t(node) < nodeCount ? nodeHasScale[size_t(node)] : 0;
        }
    }

    // A curve binds on the flattened transform standing for its path's node, addressed there by
    // that transform's own path.
    BindPropertyCurves(set, *constant,
                       [&map, &root, avatar](GenericBinding& binding) -> Transform*
                       {
                           // The curve's path names a skeleton node, which may exist only in the
                           // avatar. Going through the node finds the transform that stands for
                           // it, and without one the curve stays unbound.
                           const BoundTransform* entry = FindByNode(map, FindAvatarNode(avatar, binding.path));
                           if (entry == nullptr)
                               return nullptr;
                           binding.path = entry->pathHash;
                           return &root;
                       });

    // Taken from the avatar by path rather than from the hierarchy, since most nodes need not have
    // a transform here.
    std::vector<int32_t> nodes(boundCount, -1);
    for (uint32_t i = 0; i < boundCount; ++i)
        nodes[i] = FindAvatarNode(avatar, set.transformBindings[i].path);
    constant->controllerBindingConstant =
        CreateControllerBindingConstant(controller, set.animationSet, SetLayout(set), BoundValueCount(set, boundCount),
                                        avatar, allocator);
    BindControllerTQSMap(set, boundCount, nodes, *constant->controllerBindingConstant, nodeCount);
    BuildFloatFieldRuns(*constant, allocator);
    BuildTransformWrites(*constant, allocator);
    RegisterGenericBindingsGuard(*constant);
    // Defaults come from the avatar's pose, because there are no bound transforms to read.
    InitializeDefaultValues(*constant, avatar, false);
    constant->skipConstantCurves = allowConstantOptimization && boundCount == set.transformBindingsNonConstantSize;
    return constant;
}

// ---- destruction ----

void DestroyAvatarBindingConstant(AvatarBindingConstant* constant, torvik::memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // The listeners go first: a target that is destroyed later would otherwise call back with the
    // address of freed memory.
    ForEachAvatarTransform(*constant,
                           [constant](Transform*& transform)
                           {
                               if (transform != nullptr)
                                   transform->RemoveEvent(&AvatarBindingDestroyed, constant);
                           });
    torvik::skeleton::DestroySkeletonPose(constant->defaultSkeletonPose, allocator);
    allocator.Deallocate(constant->skeletonBindings);
    allocator.Deallocate(constant->flattenedSkeletonTransforms);
    allocator.Deallocate(constant);
}

// Frees only what CreateControllerBindingConstant allocated. The avatar, controller and animation
// set it points to belong to others.
void DestroyControllerBindingConstant(torvik::animation::ControllerBindingConstant* constant,
                                      torvik::memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    torvik::DestroyValueArray(constant->dynamicValuesDefault, allocator);
    torvik::DestroyValueArrayConstant(constant->dynamicValuesConstant, allocator);
    allocator.Deallocate(constant->skeletonTQSMap);
    allocator.Deallocate(constant->layerRootMotionMask);
    allocator.Deallocate(constant);
}

void DestroyAnimatorGenericBindings(AnimatorGenericBindingConstant* constant, torvik::memory::Allocator& allocator)
{
    if (constant == nullptr)
        return;
    // Has to come before the arrays are freed, because it finds the listening objects through the
    // curves.
    UnregisterGenericBindingsGuard(*constant);
    DestroyControllerBindingConstant(constant->controllerBindingConstant, allocator);
    allocator.Deallocate(constant->transformBindings);
    allocator.Deallocate(constant->genericBindings);
    allocator.Deallocate(constant->genericPPtrBindings);
    allocator.Deallocate(constant->flattenedTransformHasScale);
    allocator.Deallocate(constant->floatFieldRuns);
    allocator.Deallocate(constant->floatFieldTargets);
    allocator.Deallocate(constant->transformWrites);
    allocator.Deallocate(constant);
}

// ---- reading and writing ----

void GetHumanTransformPropertyValues(const AvatarBindingConstant& avatarBinding, torvik::skeleton::SkeletonPose& pose)
{
    // The pose and the binding may differ in size, so only their common nodes are read. A node
    // whose transform is null keeps its value in the pose.
    const uint32_t n = std::min(avatarBinding.skeletonBindingsCount, pose.m_Count);
    for (uint32_t i = 0; i < n; ++i)
        if (const Transform* transform = avatarBinding.skeletonBindings[i])
            pose.m_X[i] = TransformValues(*transform);
}

void SetHumanTransformPropertyValues(const AvatarBindingConstant& avatarBinding,
                                     const torvik::skeleton::SkeletonPose& pose, int firstNode)
{
    const uint32_t n = std::min(avatarBinding.skeletonBindingsCount, pose.m_Count);
    // Nodes below firstNode keep their transforms as they are, so 1 leaves the skeleton's root
    // node alone. A negative value is taken as 0 before the unsigned cast.
    for (uint32_t i = uint32_t(std::max(firstNode, 0)); i < n; ++i)
    {
        Transform* transform = avatarBinding.skeletonBindings[i];
        if (transform == nullptr)
            continue;
        // Position and rotation only: the human pose carries no scale, so the transform's scale
        // and type stay as they are.
        transform->GetLocalPositionField() = ToVector3(pose.m_X[i].t);
        transform->GetLocalRotationField() = ToUnitQuaternion(pose.m_X[i].q);
        transform->OrPendingChangeMask(kPositionChanged | kRotationChanged);
    }
}

// Writes every bound transform channel except those of skip, which lets a caller leave out a
// transform that is handled elsewhere, such as the root. Changes are marked but not sent.
void SetGenericTransformPropertyValues(const AnimatorGenericBindingConstant& constant, const torvik::ValueArray& values,
                                       const Transform* skip)
{
    // The write list, when it can stand for the bindings: every slot it names is in the values
    // and no write goes through the compare-and-set operations.
    const uint32_t* ends = constant.transformWriteSlotEnds;
    // The slots are checked once per kind instead of once per write. If the positions need 5 slots
    // and the array holds 4, the whole call takes the loop below, which leaves out slot 4 and
    // still writes the rest.
    if (!constant.hasRectTransform && ends[0] <= values.m_PositionCount && ends[1] <= values.m_QuaternionCount &&
        ends[2] <= values.m_ScaleCount)
    {
        const TransformChannelWrite* write = constant.transformWrites;
        // The three groups lie back to back. With 2 positions, 3 rotations and 6 entries in all,
        // rotations start at 2, scales at 5, and the list ends at 6.
        const TransformChannelWrite* const rotations = write + constant.transformWritePositions;
        const TransformChannelWrite* const scales = rotations + constant.transformWriteRotations;
        const TransformChannelWrite* const end = write + constant.transformWriteCount;
        const math::float4* position = values.m_PositionValues.Get();
        const math::float4* rotation = values.m_QuaternionValues.Get();
        const math::float4* scale = values.m_ScaleValues.Get();
        for (; write != rotations; ++write)
            if (write->transform != skip)
            {
                write->transform->GetLocalPositionField() = ToVector3(position[write->slot]);
                write->transform->OrPendingChangeMask(kPositionChanged);
            }
        for (; write != scales; ++write)
            if (write->transform != skip)
            {
                write->transform->GetLocalRotationField() = ToUnitQuaternion(rotation[write->slot]);
                write->transform->OrPendingChangeMask(kRotationChanged);
            }
        for (; write != end; ++write)
            if (write->transform != skip)
            {
                write->transform->GetLocalScaleField() = ToVector3(scale[write->slot]);
                write->transform->OrPendingChangeMask(kScaleChanged);
                write->transform->RecalculateTransformType();
            }
        return;
    }
    // The general path, in binding order, with each slot checked on its own.
    for (uint32_t i = 0; i < constant.transformBindingsSize; ++i)
    {
        const BoundCurve& curve = constant.transformBindings[i];
        Transform* target = TransformOf(curve);
        if (curve.bindType == kGenericUnbound || target == nullptr || target == skip)
            continue;
        if (const math::float4* slot = ChannelSlot(values, curve.bindType, int32_t(curve.attribute)))
            WriteChannel(*target, curve.bindType, *slot, constant.hasRectTransform);
    }
}

// Tells whether SetGenericRootTransformPropertyValues has a root channel to write. Under human
// root motion, position and rotation come from elsewhere, so only a scale curve counts.
bool HasGenericRootTransformPropertyValues(const AnimatorGenericBindingConstant& constant, bool humanRootMotion)
{
    if (humanRootMotion || (constant.rootPositionIndex == -1 && constant.rootRotationIndex == -1))
        return constant.rootScaleIndex != -1;
    return true;
}

void SetGenericRootTransformPropertyValues(const AnimatorGenericBindingConstant& constant,
                                           const torvik::ValueArray& values, Transform& root, bool humanRootMotion)
{
    const bool compare = constant.hasRectTransform;
    if (!humanRootMotion)
    {
        // A root channel without a curve has index -1, for which ChannelSlot answers null, so the
        // root keeps its current value.
        if (const math::float4* slot = ChannelSlot(values, kChannelPosition, constant.rootPositionIndex))
            WritePosition(root, *slot, compare);
        if (const math::float4* slot = ChannelSlot(values, kChannelRotation, constant.rootRotationIndex))
            WriteRotation(root, *slot, compare);
    }
    if (const math::float4* slot = ChannelSlot(values, kChannelScale, constant.rootScaleIndex))
        WriteScale(root, *slot, compare);
    // Sent even if no root slot was written, so that changes marked earlier in the hierarchy also
    // go out.
    root.SendTransformChangedToModifiedTransforms();
}

void SetGenericFloatPropertyValues(const AnimatorGenericBindingConstant& constant, const torvik::ValueArray& values)
{
    ChangedObjects changed;
    const float* v = values.m_FloatValues.Get();
    const uint32_t n = std::min(constant.genericBindingsSize, values.m_FloatCount);
    // Runs are stored by ascending first index, so one cursor moving along with i finds each of
    // them without a search.
    uint32_t run = 0;
    for (uint32_t i = 0; i < n;)
    {
        if (run < constant.floatFieldRunCount && constant.floatFieldRuns[run].first == i)
        {
            const FloatFieldRun& r = constant.floatFieldRuns[run++];
            // The value array may be shorter than the bindings, in which case a run is cut at n. A
            // run of 4 from index 6 with n at 8 stores two values.
            const uint32_t end = std::min(r.first + r.count, n);
            bool any = false;
            // The compound form does not short-circuit, so every field is stored even after a
            // change has been seen.
            for (; i < end; ++i)
                any |= StoreFloatField(constant.floatFieldTargets[i], v[i]);
            if (any)
                changed.Changed(r.target, r.rectTransform);
            // i already stands behind the run, so the increment at the bottom must not be reached.
            continue;
        }
        const BoundCurve& curve = constant.genericBindings[i];
        // Curves outside the runs are not plain float fields and go through the setter, whose
        // result says whether the target needs to be told.
        if (curve.bindType != kGenericUnbound && SetBoundCurveFloatValueInline(curve, v[i]))
            changed.Changed(curve.targetObject);
        ++i;
    }
}

void SetGenericPPtrPropertyValues(const AnimatorGenericBindingConstant& constant, const torvik::ValueArray& values)
{
    ChangedObjects changed;
    // Object references travel through the value array as integers, one per curve in binding
    // order.
    const int32_t* v = values.m_IntValues.Get();
    const uint32_t n = std::min(constant.genericPPtrBindingsSize, values.m_IntCount);
    for (uint32_t i = 0; i < n; ++i)
    {
        const BoundCurve& curve = constant.genericPPtrBindings[i];
        if (curve.bindType != kGenericUnbound && SetBoundCurveIntValue(curve, v[i]))
            changed.Changed(curve.targetObject);
    }
}

void SetExposedSkeletonTransforms(const torvik::skeleton::SkeletonPoseAffine& globalPose,
                                  const AvatarBindingConstant& avatarBinding)
{
    if (globalPose.m_Count == 0)
        return;
    // Node 0 is the frame that exposed transforms are relative to, as they sit directly under the
    // root. With node 0 at (1, 0, 0), unrotated, and a node at (1, 2, 0), the local position
    // becomes (0, 2, 0).
    const math::affineX& root = globalPose.m_X[0];
    for (uint32_t i = 0; i < avatarBinding.flattenedSkeletonTransformsCount; ++i)
    {
        const FlattenedSkeletonTransform& exposed = avatarBinding.flattenedSkeletonTransforms[i];
        const int32_t node = exposed.skeletonIndex;
        if (exposed.transform == nullptr || node < 0 || uint32_t(node) >= globalPose.m_Count)
            continue;
        // The rotation of the scale-free matrix (a mirrored one turned proper first). The position
        // is written with it: an exposed transform is a direct child of the root, so a node that
        // only turns under a turning parent still moves.
        const math::trsX local = torvik::animation::AffineToTrs(math::invMul(root, globalPose.m_X[node]));
        Transform& transform = *exposed.transform;
        transform.GetLocalRotationField() = ToUnitQuaternion(local.q);
        transform.GetLocalPositionField() = ToVector3(local.t);
        transform.OrPendingChangeMask(kPositionChanged | kRotationChanged);
        transform.RecalculateTransformType();
    }
}

// The field writes above only leave change bits behind, and this step sends them out for the whole
// hierarchy. It therefore has to follow the property writes.
void SetTransformPropertyApplyMainThread(Transform& root, const AnimatorGenericBindingConstant&,
                                         const AvatarBindingConstant*)
{
    root.SendTransformChangedToModifiedTransforms();
}

void SetFlattenedSkeletonTransformsMainThread(Transform& root, const AvatarBindingConstant*)
{
    root.SendTransformChangedToModifiedTransforms();
}

// Fills the values a slot has when nothing animates it. Transform slots come from the bound
// transforms or the avatar's pose, property slots from the bound objects, and controller
// parameters are copied last.
void InitializeDefaultValues(const AnimatorGenericBindingConstant& constant,
                             const torvik::animation::AvatarConstant* avatar, bool fromTransforms)
{
    torvik::animation::ControllerBindingConstant* binding = constant.controllerBindingConstant;
    if (binding == nullptr || binding->dynamicValuesDefault == nullptr)
        return;
    torvik::ValueArray& defaults = *binding->dynamicValuesDefault;
    // The pose branch may use the avatar without a null test because a node map is allocated only
    // when the avatar has skeleton nodes.
    if (fromTransforms)
    {
        for (uint32_t i = 0; i < constant.transformBindingsSize; ++i)
        {
            const BoundCurve& curve = constant.transformBindings[i];
            const Transform* target = TransformOf(curve);
            if (curve.bindType == kGenericUnbound || target == nullptr)
                continue;
            // Goes by the slot stored in the curve, not by the loop index, since cleared curves
            // still take up a slot of their kind.
            math::float4* slot = ChannelSlot(defaults, curve.bindType, int32_t(curve.attribute));
            if (slot == nullptr)
                continue;
            switch (curve.bindType)
            {
            case kChannelPosition:
                *slot = Float4(target->GetLocalPosition(), 0.0f);
                break;
            case kChannelScale:
                *slot = Float4(target->GetLocalScale(), 1.0f);
                break;
            // Both rotation forms end here, because an Euler slot holds a quaternion as well.
            default:
                *slot = Float4(target->GetLocalRotation());
                break;
            }
        }
    }
    else if (binding->skeletonTQSMap != nullptr && !avatar->m_AvatarSkeletonPose.IsNull())
        torvik::animation::ValueFromSkeletonPose(*AvatarSkeleton(avatar), *avatar->m_AvatarSkeletonPose.Get(),
                                                 binding->skeletonTQSMap, defaults);

    // Unbound curves are skipped, so their slots keep the value the array was created with.
    const uint32_t floats = std::min(constant.genericBindingsSize, defaults.m_FloatCount);
    for (uint32_t i = 0; i < floats; ++i)
        if (constant.genericBindings[i].bindType != kGenericUnbound)
            defaults.m_FloatValues.Get()[i] = GetBoundCurveFloatValue(constant.genericBindings[i]);
    const uint32_t ints = std::min(constant.genericPPtrBindingsSize, defaults.m_IntCount);
    for (uint32_t i = 0; i < ints; ++i)
        if (constant.genericPPtrBindings[i].bindType != kGenericUnbound)
            defaults.m_IntValues.Get()[i] = GetBoundCurveIntValue(constant.genericPPtrBindings[i]);

    // The controller's parameters drive the Animator's own float curves.
    const torvik::animation::ControllerConstant* controller = binding->controller;
    const torvik::animation::AnimationSet* set = binding->animationSet;
    // The index map is usable only if it has exactly one entry per controller parameter; otherwise
    // the parameters are left out altogether.
    if (controller != nullptr && set != nullptr && !controller->m_Values.IsNull() &&
        !controller->m_DefaultValues.IsNull() && set->m_ParameterValueIndex != nullptr &&
        set->m_ParameterCount == controller->m_Values->m_Count)
    {
        // The map names float slots; floats lead the layout, so a slot is also its layout entry.
        std::vector<int32_t> map(set->m_ParameterValueIndex, set->m_ParameterValueIndex + set->m_ParameterCount);
        // Trimming may have shortened the layout since the map was made. With 8 entries left, 7
        // stays and 8 becomes -1, so no parameter points past the end. The edit is made on a copy,
        // because the set's map is shared.
        for (int32_t& entry : map)
            if (entry >= int32_t(binding->dynamicValuesConstant->m_Count))
                entry = -1;
        // Comes after the scene values were read, so for a float driven by a parameter the
        // controller's default replaces the value found on the object.
        torvik::ValueArrayReverseCopy(controller->m_Values.Get(), controller->m_DefaultValues.Get(),
                                      binding->dynamicValuesConstant, &defaults, map.data());
    }
}
} // namespace Animation
} // namespace OrvaneEngine
