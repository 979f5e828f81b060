/*
 * Builds avatars for scripts, humanoid from a bone description or generic from a root motion bone
 * name. Both routes resolve the game object, prepare a native description and meet in
 * BuildAvatarFor, which makes the avatar, runs the engine's builder and returns the wrapper. The
 * human route converts its description with ToNativeDescription; the generic one starts from a
 * default description and sets one field.
 */
#include "scripting-api/Animation/AvatarBuilder.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/Animation/Avatar.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/ObjectRef.h"

namespace OrvaneEngine
{
namespace
{
// Null for a missing or destroyed game object.
Orvane::GameObject* NativeGameObjectOf(Object* go)
{
    // An object of another class also gives null, through the cast below, so callers have a single
    // failure to test for.
    if (go == nullptr || !ObjectRefBase::IsNativeObjectAlive(go))
        return nullptr;
    return dynamic_object_cast<Orvane::GameObject>(&ObjectRefBase::NativeObjectOrRaise(go));
}

// A new avatar built from the game object's hierarchy: an empty one when the build fails, whose
// text is logged.
Avatar* BuildAvatarFor(Orvane::GameObject& go, const ::HumanDescription& description,
                       const ::AvatarBuilder::Options& options)
{
    auto* avatar =
        static_cast<::Avatar*>(::Object::Produce(::Avatar::kClassID, 0, kMemAnimation, kCreateObjectDefault));
    avatar->Reset();
    // An empty text means success. A failure does not stop the function: the avatar is still
    // awakened and returned, so callers must ask the avatar itself whether it is valid.
    const std::string error = ::AvatarBuilder::BuildAvatar(*avatar, go, false, description, options);
    if (!error.empty())
        ErrorString(error.c_str());
    avatar->AwakeFromLoad(kDefaultAwakeFromLoad);
    return Avatar::From(avatar);
}

// ---- internal calls ----

Avatar* AvatarBuilder_BuildHumanAvatarMono(Object* go, const HumanDescription& description)
{
    Orvane::GameObject* native = NativeGameObjectOf(go);
    // Managed code arrives here without passing the check in BuildHumanAvatar, so the test is made
    // again before native is dereferenced.
    if (native == nullptr)
        ObjectRefBase::RaiseNullReference();
    return BuildAvatarFor(*native, ToNativeDescription(description), {kHumanoid, false, true});
}

Avatar* AvatarBuilder_BuildGenericAvatar(Object* go, MonoString* rootMotionTransformName)
{
    Orvane::GameObject* native = NativeGameObjectOf(go);
    // The human route raises the plain null-reference error; this one raises a null exception with
    // its own text, for a destroyed object as well.
    if (native == nullptr)
        Scripting::RaiseNullException("go is null");
    ::HumanDescription description;
    description.m_RootMotionBoneName = rootMotionTransformName != nullptr ? rootMotionTransformName->text : "";
    return BuildAvatarFor(*native, description, {kGeneric, false, false});
}
} // namespace

::HumanDescription ToNativeDescription(const HumanDescription& description)
{
    ::HumanDescription native;
    // Bones are copied one for one and in order; no name is looked up or checked here.
    native.m_Human.reserve(description.human.size());
    for (const HumanBone& bone : description.human)
    {
        ::HumanBone& out = native.m_Human.emplace_back();
        out.m_BoneName = bone.m_BoneName;
        out.m_HumanName = bone.m_HumanName;
        out.m_Limit.m_Min = ToNative(bone.limit.m_Min);
        out.m_Limit.m_Max = ToNative(bone.limit.m_Max);
        out.m_Limit.m_Center = ToNative(bone.limit.m_Center);
        out.m_Limit.m_AxisLength = bone.limit.m_AxisLength;
        // The script flag says that defaults are used and the native one that the limit is
        // modified, so the sense is reversed: 1 gives false, 0 or any other value gives true. The
        // limits above are copied in both cases.
        out.m_Limit.m_Modified = bone.limit.m_UseDefaultValues != 1;
    }
    native.m_Skeleton.reserve(description.skeleton.size());
    for (const SkeletonBone& bone : description.skeleton)
    {
        ::SkeletonBone& out = native.m_Skeleton.emplace_back();
        out.m_Name = bone.name;
        out.m_Position = ToNative(bone.position);
        out.m_Rotation = ToNative(bone.rotation);
        out.m_Scale = ToNative(bone.scale);
        // Any nonzero value counts as modified: 0 gives false, 2 gives true.
        out.m_TransformModified = bone.transformModified != 0;
    }
    native.m_ArmTwist = description.m_ArmTwist;
    native.m_ForeArmTwist = description.m_ForeArmTwist;
    native.m_UpperLegTwist = description.m_UpperLegTwist;
    native.m_LegTwist = description.m_LegTwist;
    native.m_ArmStretch = description.m_ArmStretch;
    native.m_LegStretch = description.m_LegStretch;
    native.m_FeetSpacing = description.m_FeetSpacing;
    native.m_HasTranslationDoF = description.m_HasTranslationDoF;
    return native;
}

Avatar* AvatarBuilder::BuildHumanAvatar(const GameObjectRef& go, const HumanDescription& description)
{
    // Raises before the internal call is reached; calling BuildHumanAvatarMono directly ends in
    // the same error.
    if (!go)
        ObjectRefBase::RaiseNullReference();
    return BuildHumanAvatarMono(go, description);
}

Avatar* AvatarBuilder::BuildHumanAvatarMono(const GameObjectRef& go, const HumanDescription& description)
{
    return AvatarBuilder_BuildHumanAvatarMono(go.GetWrapper(), description);
}

Avatar* AvatarBuilder::BuildGenericAvatar(const GameObjectRef& go, const std::string& rootMotionTransformName)
{
    // No check is needed before this call, as a null game object is refused inside it.
    return AvatarBuilder_BuildGenericAvatar(go.GetWrapper(), scripting_string_new(rootMotionTransformName));
}

void AvatarBuilder::Register()
{
    EngineClassBuilder("OrvaneEngine", "AvatarBuilder").Parent(mono_orvane_defaults().objectClass).Sealed();
    InternalCallBinder<Object*>("OrvaneEngine.AvatarBuilder")
        .Static<&AvatarBuilder_BuildHumanAvatarMono>("INTERNAL_CALL_BuildHumanAvatarMono")
        .Static<&AvatarBuilder_BuildGenericAvatar>("BuildGenericAvatar");
}
} // namespace OrvaneEngine
