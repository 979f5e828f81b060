#pragma once
// The pieces the union of a controller's clip bindings is built from: how many curves a binding
// has, the key's hash and strict equality for the union map, and the order the distinct
// bindings take their value slots in (animated before constant, transforms first, by channel,
// then by class and the key's other fields).
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/torvik/generic/valuearray.h"

#include <cstdint>

class AnimationClip;
template<class T>
class PPtr;
namespace torvik
{
struct ValueArrayConstant;
namespace memory
{
class Allocator;
}
namespace animation
{
struct AnimationSet;
struct ControllerConstant;
struct AvatarConstant;
struct SkeletonTQSMap;

// What one animator binds of its controller's values, built from its avatar, its controller and
// the controller's animation set; the avatar stages read the avatar constant through it.
struct ControllerBindingConstant
{
    ValueArrayConstant* dynamicValuesConstant = nullptr;
    ValueArray* dynamicValuesDefault = nullptr;
    SkeletonTQSMap* skeletonTQSMap = nullptr;
    uint8_t* layerRootMotionMask = nullptr;
    const AvatarConstant* avatar = nullptr;
    const ControllerConstant* controller = nullptr;
    const AnimationSet* animationSet = nullptr;
};
} // namespace animation
} // namespace torvik

namespace OrvaneEngine
{
namespace Animation
{
// The working record of one distinct binding while the union is built.
struct BoundIndex
{
    int32_t valueType = 10; // 10: no slot
    int32_t index = -1;
    int32_t constantState = 0; // 0 not seen, 2 constant and equal in every clip so far, 3 animated
    float constantValues[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// Channel 2 (quaternion rotation) has 4 curves; positions, scales and Euler rotations 3; any
// other binding 1.
int GetCurveCountForBindingType(uint32_t channel);

struct GenericBindingHashFunctor
{
    size_t operator()(const GenericBinding& binding) const { return size_t(binding.path ^ binding.attribute); }
};

struct GenericBindingStrictEqual
{
    bool operator()(const GenericBinding& a, const GenericBinding& b) const
    {
        return a.path == b.path && a.attribute == b.attribute && a.script == b.script && a.classID == b.classID &&
               a.customType == b.customType && a.isPPtrCurve == b.isPPtrCurve;
    }
};

// The union map's empty key: path and attribute all ones, the rest zero.
GenericBinding GenericBindingEmptyKey();

// One entry of the sorted union: the binding and its working record.
struct BindingAndIndex
{
    GenericBinding binding;
    BoundIndex* bound;
};

// A strict weak order; the first rule that differs decides: higher constant state first; two
// transform bindings by channel (the two rotation forms as one) then path; otherwise by class
// with transforms first; then reference flag, custom type, path, script and attribute (4 as 2).
struct BindingSort
{
    bool operator()(const BindingAndIndex& a, const BindingAndIndex& b) const;
};

// One animated or constant transform channel: the transform's path and the channel (1 position,
// 2 rotation, 3 scale, 4 Euler rotation).
struct TransformBinding
{
    uint32_t path;
    int32_t bindType;
};

// The union of a controller's clip bindings and the set its clips evaluate through; built once
// per controller asset and shared by every animator playing it.
struct AnimationSetBindings
{
    uint32_t genericBindingsSize;
    GenericBinding* genericBindings; // float curves off transforms, muscles excepted, in slot order
    uint32_t genericPPtrBindingsSize;
    GenericBinding* genericPPtrBindings;       // object-reference curves, in slot order
    uint32_t transformBindingsNonConstantSize; // the leading animated transform bindings
    uint32_t transformBindingsSize;
    TransformBinding* transformBindings;
    uint32_t constantCurveValueCount;
    float* constantCurveValues; // the constant transform bindings' values, 3 or 4 each, in order
    torvik::animation::AnimationSet* animationSet;
    // Every clip's reference table as instance IDs, end to end: the set's integer remaps point
    // here, so that no reference record is read as a plain integer.
    uint32_t integerRemapSize;
    int32_t* integerRemap;
};

// A null clip, or one without a runtime asset, takes no part; nor does one with more than 32,767
// curves, which the 16-bit curve maps cannot index (one warning names it).
AnimationSetBindings* CreateAnimationSetBindings(::AnimationClip* const* clips, uint32_t clipCount, int layerCount,
                                                 const torvik::ValueArrayConstant* controllerValues,
                                                 torvik::memory::Allocator& allocator);
// One layer, no controller parameters (a single clip's bindings).
AnimationSetBindings* CreateAnimationSetBindings(::AnimationClip* const* clips, uint32_t clipCount,
                                                 torvik::memory::Allocator& allocator);
// The controller's layers and parameters, with a value mask per layer from its skeleton mask;
// null for a null controller.
AnimationSetBindings* CreateAnimationSetBindings(const torvik::animation::ControllerConstant* controller,
                                                 ::AnimationClip* const* clips, uint32_t clipCount,
                                                 torvik::memory::Allocator& allocator);
// A clip reference that names no loaded clip becomes an empty entry.
AnimationSetBindings* CreateAnimationSetBindings(const torvik::animation::ControllerConstant* controller,
                                                 const PPtr<::AnimationClip>* clips, uint32_t clipCount,
                                                 torvik::memory::Allocator& allocator);
void DestroyAnimationSetBindings(AnimationSetBindings* bindings, torvik::memory::Allocator& allocator);
} // namespace Animation
} // namespace OrvaneEngine
