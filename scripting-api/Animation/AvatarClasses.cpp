/*
 * Registers the animator's enumerations, the avatar value structs and the avatar and human classes
 * with the managed runtime, in that order. The two templates tie each C++ type to its script name,
 * while the classes bind their own internal calls in their Register methods.
 */
#include "scripting-api/Animation/AvatarClasses.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "scripting-api/Animation/AnimatorUtility.h"
#include "scripting-api/Animation/Avatar.h"
#include "scripting-api/Animation/AvatarBuilder.h"
#include "scripting-api/Animation/AvatarEnums.h"
#include "scripting-api/Animation/HumanPose.h"
#include "scripting-api/Animation/HumanPoseHandler.h"
#include "scripting-api/Animation/HumanTrait.h"
#include "scripting-api/EngineClassRegistration.h"

#include <cstdint>

namespace OrvaneEngine
{
namespace
{
// The size given to the runtime is the struct's own sizeof, so T must be a complete type here, and
// a field added to the struct changes the registered size with it.
template<class T>
void RegisterAvatarValueType(const char* name)
{
    EngineClassBuilder("OrvaneEngine", name).ValueType(int(sizeof(T))).Sealed().template CppType<T>();
}

// The underlying class is the one for int32_t, so T has to be an enumeration declared over
// int32_t.
template<class T>
void RegisterAvatarEnum(const char* name)
{
    EngineClassBuilder("OrvaneEngine", name)
        .Enum(mono_orvane_class_for_cpp_type(typeid(int32_t)))
        .template CppType<T>();
}
} // namespace

void RegisterAvatarClasses()
{
    RegisterAvatarEnum<AvatarIKGoal>("AvatarIKGoal");
    RegisterAvatarEnum<AvatarIKHint>("AvatarIKHint");
    RegisterAvatarEnum<AvatarTarget>("AvatarTarget");
    RegisterAvatarEnum<HumanBodyBones>("HumanBodyBones");
    RegisterAvatarEnum<AnimatorUpdateMode>("AnimatorUpdateMode");
    RegisterAvatarEnum<AnimatorCullingMode>("AnimatorCullingMode");
    RegisterAvatarEnum<AnimatorRecorderMode>("AnimatorRecorderMode");
    RegisterAvatarValueType<HumanLimit>("HumanLimit");
    RegisterAvatarValueType<HumanBone>("HumanBone");
    RegisterAvatarValueType<SkeletonBone>("SkeletonBone");
    RegisterAvatarValueType<HumanDescription>("HumanDescription");
    RegisterAvatarValueType<HumanPose>("HumanPose");
    Avatar::Register();
    HumanTrait::Register();
    AvatarBuilder::Register();
    HumanPoseHandler::Register();
    AnimatorUtility::Register();
}
} // namespace OrvaneEngine
