#pragma once
// What one animator binds of its controller: the value slots of the controller's animation set
// attached to the transforms, components and script fields below the animator's root, and the
// avatar's skeleton nodes attached to transforms. Built when the animator binds and destroyed
// when it unbinds or rebinds; the constants reference, never own, the objects they write, and a
// destroyed object clears every binding that points at it.
// Construction, destruction and the default pass run on the main thread; the writers are called
// by the animator's write pass and take no lock.
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/torvik/skeleton/skeleton.h"

#include <cstdint>

class Object;
class Transform;
namespace torvik
{
namespace animation
{
struct AvatarConstant;
struct ControllerConstant;
struct AnimationSet;
} // namespace animation
} // namespace torvik

namespace OrvaneEngine
{
namespace Animation
{
// One transform of the hierarchy below (and including) the root: its path hash ("/"-joined
// names below the root; 0 for the root), and its node in the avatar skeleton (-1 when none).
struct BoundTransform
{
    uint32_t pathHash;
    Transform* transform;
    int32_t skeletonIndex;
};

// A direct child of a flattened root standing for a skeleton node, and the node its skinned
// mesh's root bone is (the node whose pose it takes).
struct FlattenedSkeletonTransform
{
    Transform* transform;
    int32_t skeletonIndex;
    int32_t updateIndex;
};

struct AvatarBindingConstant
{
    uint32_t skeletonBindingsCount; // the avatar skeleton's node count; 0 when flattened
    Transform** skeletonBindings;   // per node, null where unbound
    int32_t transformChangedMask;   // 3 when any skeleton transform is bound
    int32_t rootGameObjectID;
    uint32_t flattenedSkeletonTransformsCount;
    FlattenedSkeletonTransform* flattenedSkeletonTransforms;
    torvik::skeleton::SkeletonPose* defaultSkeletonPose; // null when flattened
};

// Adjacent float curves bound straight to float fields of one object: the writer's fast path.
struct FloatFieldRun
{
    uint32_t first;
    uint32_t count; // 0 once the object is destroyed (its curves are cleared)
    ::Object* target;
    bool rectTransform; // the target derives from RectTransform
};

// One bound transform channel as the writer walks it: the transform and the channel's slot among
// its kind's values. Derived from transformBindings when the animator binds.
struct TransformChannelWrite
{
    Transform* transform;
    uint32_t slot;
    uint32_t unused; // keeps an entry at 16 bytes
};

struct AnimatorGenericBindingConstant
{
    uint32_t transformBindingsSize;
    BoundCurve* transformBindings; // bindType the channel 1-4; empty when flattened
    uint32_t genericBindingsSize;
    BoundCurve* genericBindings; // per float slot
    uint32_t genericPPtrBindingsSize;
    BoundCurve* genericPPtrBindings; // per object-reference slot
    uint8_t* flattenedTransformHasScale; // per flattened skeleton transform; null otherwise
    int32_t transformChangedMask;        // 3, or 11 when a scale channel is bound
    bool hasRectTransform;
    torvik::animation::ControllerBindingConstant* controllerBindingConstant; // owned
    bool skipConstantCurves;
    int32_t rootPositionIndex; // slots of the root's own channels, -1 when none
    int32_t rootRotationIndex;
    int32_t rootScaleIndex;
    // The runs of genericBindings the writer stores without the per-curve kind test, and the
    // field each of their curves writes (indexed like genericBindings).
    uint32_t floatFieldRunCount;
    FloatFieldRun* floatFieldRuns;
    float** floatFieldTargets;
    // The bound transform channels of transformBindings without the unbound ones, positions, then
    // rotations (with Euler channels), then scales, each kind in transformBindings order; what
    // the writer walks when no RectTransform is bound and the values hold every slot it names.
    // A destroyed transform's entries are removed.
    uint32_t transformWritePositions; // the first entries
    uint32_t transformWriteRotations; // the next ones
    uint32_t transformWriteCount;     // all of them; the scales are the last
    TransformChannelWrite* transformWrites;
    uint32_t transformWriteSlotEnds[3]; // per kind, the highest slot written plus one
};

// ---- construction ----
AvatarBindingConstant* CreateAvatarBindingConstant(Transform& root, const torvik::animation::AvatarConstant* avatar,
                                                   torvik::memory::Allocator& allocator);
AvatarBindingConstant* CreateAvatarBindingConstantOpt(Transform& root, const torvik::animation::AvatarConstant* avatar,
                                                      torvik::memory::Allocator& allocator);
AnimatorGenericBindingConstant* CreateAnimatorGenericBindings(const AnimationSetBindings& set, Transform& root,
                                                              const torvik::animation::AvatarConstant* avatar,
                                                              const torvik::animation::ControllerConstant* controller,
                                                              bool allowConstantOptimization,
                                                              torvik::memory::Allocator& allocator, ::Object& animator);
AnimatorGenericBindingConstant*
CreateAnimatorGenericBindingsOpt(const AnimationSetBindings& set, Transform& root,
                                 const torvik::animation::AvatarConstant* avatar,
                                 const torvik::animation::ControllerConstant* controller,
                                 const AvatarBindingConstant* avatarBinding, bool allowConstantOptimization,
                                 torvik::memory::Allocator& allocator, ::Object& animator);
// The set's layout up to valueCount values, default values over it, one TQS record per avatar
// skeleton node (none without nodes) and one root-motion flag per controller layer.
torvik::animation::ControllerBindingConstant*
CreateControllerBindingConstant(const torvik::animation::ControllerConstant* controller,
                                const torvik::animation::AnimationSet* animationSet,
                                const torvik::ValueArrayConstant* layout, uint32_t valueCount,
                                const torvik::animation::AvatarConstant* avatar, torvik::memory::Allocator& allocator);

// Null is ignored; the first two remove their destruction callbacks first, and the generic
// bindings take their controller binding constant with them.
void DestroyAvatarBindingConstant(AvatarBindingConstant* constant, torvik::memory::Allocator& allocator);
void DestroyAnimatorGenericBindings(AnimatorGenericBindingConstant* constant, torvik::memory::Allocator& allocator);
void DestroyControllerBindingConstant(torvik::animation::ControllerBindingConstant* constant,
                                      torvik::memory::Allocator& allocator);

// The constant channels a binding must keep: the animated ones, then the constant ones up to the
// last whose stored value differs (by more than 0.00001) from the scene's current value (the
// transforms', or when a skeleton pose is given, the pose's at each channel's node).
uint32_t CalculateTransformBindingSizeBasedOnConstantOptimization(const AnimationSetBindings& set,
                                                                  const BoundCurve* transformTargets,
                                                                  const torvik::animation::AvatarConstant* avatar,
                                                                  bool fromSkeletonPose);

// ---- reading and writing ----
void GetHumanTransformPropertyValues(const AvatarBindingConstant& avatarBinding,
                                     torvik::skeleton::SkeletonPose& pose);
void SetHumanTransformPropertyValues(const AvatarBindingConstant& avatarBinding,
                                     const torvik::skeleton::SkeletonPose& pose, int firstNode);
void SetGenericTransformPropertyValues(const AnimatorGenericBindingConstant& constant, const torvik::ValueArray& values,
                                       const Transform* skip);
bool HasGenericRootTransformPropertyValues(const AnimatorGenericBindingConstant& constant, bool humanRootMotion);
void SetGenericRootTransformPropertyValues(const AnimatorGenericBindingConstant& constant,
                                           const torvik::ValueArray& values, Transform& root, bool humanRootMotion);
// Every bound curve's slot to its target; an object whose values changed is told once, after
// its run of adjacent curves.
void SetGenericFloatPropertyValues(const AnimatorGenericBindingConstant& constant, const torvik::ValueArray& values);
void SetGenericPPtrPropertyValues(const AnimatorGenericBindingConstant& constant, const torvik::ValueArray& values);
// A flattened hierarchy's exposed transforms from the skeleton's global pose: each takes its
// node's placement relative to node 0 (the root) as local rotation and position; scale is not
// written. Runs on the animator's write job: it writes only the transforms the binding names.
void SetExposedSkeletonTransforms(const torvik::skeleton::SkeletonPoseAffine& globalPose,
                                  const AvatarBindingConstant& avatarBinding);
void SetTransformPropertyApplyMainThread(Transform& root, const AnimatorGenericBindingConstant& constant,
                                         const AvatarBindingConstant* avatarBinding);
void SetFlattenedSkeletonTransformsMainThread(Transform& root, const AvatarBindingConstant* avatarBinding);
// The scene's current values into dynamicValuesDefault: from the bound transforms, or (Opt)
// from the avatar's skeleton pose; then the bound properties and the controller's parameters.
void InitializeDefaultValues(const AnimatorGenericBindingConstant& constant,
                             const torvik::animation::AvatarConstant* avatar, bool fromTransforms);
} // namespace Animation
} // namespace OrvaneEngine
