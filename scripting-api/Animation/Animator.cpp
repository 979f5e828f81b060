#include "scripting-api/Animation/Animator.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Animation/AnimatorAccess.h"
#include "Runtime/Animation/Director/AnimatorControllerResults.h"
#include "Runtime/Animation/TorvikUtility.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "scripting-api/Animation/Avatar.h"
#include "scripting-api/Animation/RuntimeAnimatorController.h"
#include "scripting-api/Debug.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/FaceInternalCalls.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/RendererFaceSupport.h"

namespace OrvaneEngine
{
namespace
{
std::string TextOf(MonoString* text)
{
    return text != nullptr ? text->text : std::string();
}

int HashOf(MonoString* name)
{
    return int(ScriptingStringToCRC32(name));
}

template<class Wrapper>
Wrapper* WrapperOf(::Object* native)
{
    return native != nullptr ? static_cast<Wrapper*>(::Scripting::ScriptingWrapperFor(native)) : nullptr;
}

// Null for null and for a wrapper whose native object is gone.
::Object* NativeOfWrapper(const Object* wrapper)
{
    return wrapper != nullptr && ObjectRefBase::IsNativeObjectAlive(wrapper)
               ? &ObjectRefBase::NativeObjectOrRaise(wrapper)
               : nullptr;
}
} // namespace

::Animator& AnimatorRef::Native() const
{
    ::Animator* animator = AnimatorAccess::AsAnimator(NativeObjectOrRaise(GetWrapper()));
    if (animator == nullptr)
        RaiseNullReference();
    return *animator;
}

int AnimatorRef::StringToHash(MonoString* name)
{
    return HashOf(name);
}

int AnimatorRef::StringToHash(const std::string& name)
{
    return HashOf(scripting_string_new(name));
}

// ---- Parameters: a failure is the animator's diagnostic, never an exception ----

template<class T>
T AnimatorRef::GetParameterByName(MonoString* name, int (*get)(::Animator&, int, T&)) const
{
    ::Animator& animator = Native();
    T value{};
    const int result = get(animator, HashOf(name), value);
    if (result != kParameterIsValid)
        AnimatorAccess::ValidateParameterString(animator, result, TextOf(name));
    return value;
}

template<class T>
T AnimatorRef::GetParameterByID(int id, int (*get)(::Animator&, int, T&)) const
{
    ::Animator& animator = Native();
    T value{};
    const int result = get(animator, id, value);
    if (result != kParameterIsValid)
        AnimatorAccess::ValidateParameterID(animator, result, id);
    return value;
}

template<class T>
void AnimatorRef::SetParameterByName(MonoString* name, T value, int (*set)(::Animator&, int, T)) const
{
    ::Animator& animator = Native();
    const int result = set(animator, HashOf(name), value);
    if (result != kParameterIsValid)
        AnimatorAccess::ValidateParameterString(animator, result, TextOf(name));
}

template<class T>
void AnimatorRef::SetParameterByID(int id, T value, int (*set)(::Animator&, int, T)) const
{
    ::Animator& animator = Native();
    const int result = set(animator, id, value);
    if (result != kParameterIsValid)
        AnimatorAccess::ValidateParameterID(animator, result, id);
}

void AnimatorRef::TriggerByName(MonoString* name, int (*trigger)(::Animator&, int)) const
{
    ::Animator& animator = Native();
    const int result = trigger(animator, HashOf(name));
    if (result != kParameterIsValid)
        AnimatorAccess::ValidateParameterString(animator, result, TextOf(name));
}

void AnimatorRef::TriggerByID(int id, int (*trigger)(::Animator&, int)) const
{
    ::Animator& animator = Native();
    const int result = trigger(animator, id);
    if (result != kParameterIsValid)
        AnimatorAccess::ValidateParameterID(animator, result, id);
}

float AnimatorRef::GetFloat(const std::string& name) const
{
    return GetFloatString(scripting_string_new(name));
}

void AnimatorRef::SetFloat(const std::string& name, float value) const
{
    SetFloatString(scripting_string_new(name), value);
}

void AnimatorRef::SetFloat(const std::string& name, float value, float dampTime, float deltaTime) const
{
    SetFloatStringDamp(scripting_string_new(name), value, dampTime, deltaTime);
}

bool AnimatorRef::GetBool(const std::string& name) const
{
    return GetBoolString(scripting_string_new(name));
}

void AnimatorRef::SetBool(const std::string& name, bool value) const
{
    SetBoolString(scripting_string_new(name), value);
}

int AnimatorRef::GetInteger(const std::string& name) const
{
    return GetIntegerString(scripting_string_new(name));
}

void AnimatorRef::SetInteger(const std::string& name, int value) const
{
    SetIntegerString(scripting_string_new(name), value);
}

void AnimatorRef::SetTrigger(const std::string& name) const
{
    SetTriggerString(scripting_string_new(name));
}

void AnimatorRef::ResetTrigger(const std::string& name) const
{
    ResetTriggerString(scripting_string_new(name));
}

bool AnimatorRef::IsParameterControlledByCurve(const std::string& name) const
{
    return IsParameterControlledByCurveString(scripting_string_new(name));
}

// ---- Playing states ----

void AnimatorRef::Play(const std::string& stateName, int layer, float normalizedTime) const
{
    Play(StringToHash(stateName), layer, normalizedTime);
}

void AnimatorRef::PlayInFixedTime(const std::string& stateName, int layer, float fixedTime) const
{
    PlayInFixedTime(StringToHash(stateName), layer, fixedTime);
}

void AnimatorRef::CrossFade(const std::string& stateName, float transitionDuration, int layer,
                            float normalizedTime) const
{
    CrossFade(StringToHash(stateName), transitionDuration, layer, normalizedTime);
}

void AnimatorRef::CrossFadeInFixedTime(const std::string& stateName, float transitionDuration, int layer,
                                       float fixedTime) const
{
    CrossFadeInFixedTime(StringToHash(stateName), transitionDuration, layer, fixedTime);
}

// ---- Layers and states ----

std::string AnimatorRef::GetLayerName(int layerIndex) const
{
    return TextOf(GetLayerNameInternal(layerIndex));
}

int AnimatorRef::GetLayerIndex(const std::string& layerName) const
{
    return GetLayerIndexInternal(scripting_string_new(layerName));
}

std::string AnimatorRef::ResolveHashName(int hash) const
{
    return TextOf(ResolveHashInternal(hash));
}

AnimatorStateInfo AnimatorRef::StateInfo(int layerIndex, bool next) const
{
    AnimatorStateInfo info{};
    AnimatorAccess::GetAnimatorStateInfo(Native(), layerIndex, next, info);
    return info;
}

// ---- Root motion, body and pose ----

#define ORVANE_ANIMATOR_OUT_GETTER(TYPE, NAME)                                                                         \
    TYPE AnimatorRef::get_##NAME() const                                                                               \
    {                                                                                                                  \
        TYPE value{};                                                                                                  \
        INTERNAL_get_##NAME(value);                                                                                    \
        return value;                                                                                                  \
    }
ORVANE_ANIMATOR_OUT_GETTER(Vector3, deltaPosition)
ORVANE_ANIMATOR_OUT_GETTER(Quaternion, deltaRotation)
ORVANE_ANIMATOR_OUT_GETTER(Vector3, velocity)
ORVANE_ANIMATOR_OUT_GETTER(Vector3, angularVelocity)
ORVANE_ANIMATOR_OUT_GETTER(Vector3, rootPosition)
ORVANE_ANIMATOR_OUT_GETTER(Quaternion, rootRotation)
ORVANE_ANIMATOR_OUT_GETTER(Vector3, bodyPosition)
ORVANE_ANIMATOR_OUT_GETTER(Quaternion, bodyRotation)
ORVANE_ANIMATOR_OUT_GETTER(Vector3, pivotPosition)
ORVANE_ANIMATOR_OUT_GETTER(Vector3, targetPosition)
ORVANE_ANIMATOR_OUT_GETTER(Quaternion, targetRotation)
#undef ORVANE_ANIMATOR_OUT_GETTER

// ---- IK and look-at ----

void AnimatorRef::CheckIfInIKPass() const
{
    if (get_logWarnings() && !CheckIfInIKPassInternal())
        Debug::LogWarning("Setting and getting Body Position/Rotation, IK Goals, Lookat and BoneLocalRotation should "
                          "only be done in OnAnimatorIK or OnStateIK");
}

Vector3 AnimatorRef::GetIKPosition(AvatarIKGoal goal) const
{
    CheckIfInIKPass();
    Vector3 value;
    INTERNAL_CALL_GetIKPositionInternal(int(goal), value);
    return value;
}

void AnimatorRef::SetIKPosition(AvatarIKGoal goal, const Vector3& goalPosition) const
{
    CheckIfInIKPass();
    INTERNAL_CALL_SetIKPositionInternal(int(goal), goalPosition);
}

Quaternion AnimatorRef::GetIKRotation(AvatarIKGoal goal) const
{
    CheckIfInIKPass();
    Quaternion value;
    INTERNAL_CALL_GetIKRotationInternal(int(goal), value);
    return value;
}

void AnimatorRef::SetIKRotation(AvatarIKGoal goal, const Quaternion& goalRotation) const
{
    CheckIfInIKPass();
    INTERNAL_CALL_SetIKRotationInternal(int(goal), goalRotation);
}

float AnimatorRef::GetIKPositionWeight(AvatarIKGoal goal) const
{
    CheckIfInIKPass();
    return GetIKPositionWeightInternal(int(goal));
}

void AnimatorRef::SetIKPositionWeight(AvatarIKGoal goal, float value) const
{
    CheckIfInIKPass();
    SetIKPositionWeightInternal(int(goal), value);
}

float AnimatorRef::GetIKRotationWeight(AvatarIKGoal goal) const
{
    CheckIfInIKPass();
    return GetIKRotationWeightInternal(int(goal));
}

void AnimatorRef::SetIKRotationWeight(AvatarIKGoal goal, float value) const
{
    CheckIfInIKPass();
    SetIKRotationWeightInternal(int(goal), value);
}

Vector3 AnimatorRef::GetIKHintPosition(AvatarIKHint hint) const
{
    CheckIfInIKPass();
    Vector3 value;
    INTERNAL_CALL_GetIKHintPositionInternal(int(hint), value);
    return value;
}

void AnimatorRef::SetIKHintPosition(AvatarIKHint hint, const Vector3& hintPosition) const
{
    CheckIfInIKPass();
    INTERNAL_CALL_SetIKHintPositionInternal(int(hint), hintPosition);
}

float AnimatorRef::GetIKHintPositionWeight(AvatarIKHint hint) const
{
    CheckIfInIKPass();
    return GetHintWeightPositionInternal(int(hint));
}

void AnimatorRef::SetIKHintPositionWeight(AvatarIKHint hint, float value) const
{
    CheckIfInIKPass();
    SetIKHintPositionWeightInternal(int(hint), value);
}

void AnimatorRef::SetLookAtPosition(const Vector3& lookAtPosition) const
{
    CheckIfInIKPass();
    INTERNAL_CALL_SetLookAtPositionInternal(lookAtPosition);
}

void AnimatorRef::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight,
                                  float clampWeight) const
{
    CheckIfInIKPass();
    SetLookAtWeightsInternal(weight, bodyWeight, headWeight, eyesWeight, clampWeight);
}

void AnimatorRef::SetBoneLocalRotation(HumanBodyBones humanBoneId, const Quaternion& rotation) const
{
    CheckIfInIKPass();
    INTERNAL_CALL_SetBoneLocalRotationInternal(int(humanBoneId), rotation);
}

std::string AnimatorRef::GetStatsText() const
{
    return TextOf(GetStatsInternal());
}

// ---- The internal calls ----

float AnimatorRef::GetFloatString(MonoString* name) const
{
    return GetParameterByName<float>(name, &AnimatorAccess::GetFloat);
}

float AnimatorRef::GetFloatID(int id) const
{
    return GetParameterByID<float>(id, &AnimatorAccess::GetFloat);
}

void AnimatorRef::SetFloatString(MonoString* name, float value) const
{
    SetParameterByName<float>(name, value, &AnimatorAccess::SetFloat);
}

void AnimatorRef::SetFloatID(int id, float value) const
{
    SetParameterByID<float>(id, value, &AnimatorAccess::SetFloat);
}

int AnimatorRef::GetIntegerString(MonoString* name) const
{
    return GetParameterByName<int>(name, &AnimatorAccess::GetInteger);
}

int AnimatorRef::GetIntegerID(int id) const
{
    return GetParameterByID<int>(id, &AnimatorAccess::GetInteger);
}

void AnimatorRef::SetIntegerString(MonoString* name, int value) const
{
    SetParameterByName<int>(name, value, &AnimatorAccess::SetInteger);
}

void AnimatorRef::SetIntegerID(int id, int value) const
{
    SetParameterByID<int>(id, value, &AnimatorAccess::SetInteger);
}

bool AnimatorRef::GetBoolString(MonoString* name) const
{
    return GetParameterByName<bool>(name, &AnimatorAccess::GetBool);
}

bool AnimatorRef::GetBoolID(int id) const
{
    return GetParameterByID<bool>(id, &AnimatorAccess::GetBool);
}

void AnimatorRef::SetBoolString(MonoString* name, bool value) const
{
    SetParameterByName<bool>(name, value, &AnimatorAccess::SetBool);
}

void AnimatorRef::SetBoolID(int id, bool value) const
{
    SetParameterByID<bool>(id, value, &AnimatorAccess::SetBool);
}

void AnimatorRef::SetFloatStringDamp(MonoString* name, float value, float dampTime, float deltaTime) const
{
    ::Animator& a = Native();
    const std::string text = TextOf(name);
    const int result = AnimatorAccess::SetFloatDamp(a, HashOf(name), value, dampTime, deltaTime);
    if (result != kParameterIsValid)
        AnimatorAccess::ValidateParameterString(a, result, text);
}

void AnimatorRef::SetFloatIDDamp(int id, float value, float dampTime, float deltaTime) const
{
    ::Animator& a = Native();
    const int result = AnimatorAccess::SetFloatDamp(a, id, value, dampTime, deltaTime);
    if (result != kParameterIsValid)
        AnimatorAccess::ValidateParameterID(a, result, id);
}

void AnimatorRef::SetTriggerString(MonoString* name) const
{
    TriggerByName(name, &AnimatorAccess::SetTrigger);
}

void AnimatorRef::SetTriggerID(int id) const
{
    TriggerByID(id, &AnimatorAccess::SetTrigger);
}

void AnimatorRef::ResetTriggerString(MonoString* name) const
{
    TriggerByName(name, &AnimatorAccess::ResetTrigger);
}

void AnimatorRef::ResetTriggerID(int id) const
{
    TriggerByID(id, &AnimatorAccess::ResetTrigger);
}

bool AnimatorRef::IsParameterControlledByCurveString(MonoString* name) const
{
    return AnimatorAccess::ParameterControlledByCurve(Native(), HashOf(name)) == kParameterIsControlledByCurve;
}

bool AnimatorRef::IsParameterControlledByCurveID(int id) const
{
    return AnimatorAccess::ParameterControlledByCurve(Native(), id) == kParameterIsControlledByCurve;
}

void AnimatorRef::PlayInternal(int stateNameHash, int layer, float normalizedTime) const
{
    AnimatorAccess::GotoState(Native(), layer, stateNameHash, normalizedTime, 0.0f);
}

void AnimatorRef::PlayInFixedTimeInternal(int stateNameHash, int layer, float fixedTime) const
{
    AnimatorAccess::GotoStateInFixedTime(Native(), layer, stateNameHash, fixedTime, 0.0f);
}

void AnimatorRef::CrossFadeInternal(int stateNameHash, float transitionDuration, int layer, float normalizedTime) const
{
    AnimatorAccess::GotoState(Native(), layer, stateNameHash, normalizedTime, transitionDuration);
}

void AnimatorRef::CrossFadeInFixedTimeInternal(int stateNameHash, float transitionDuration, int layer,
                                               float fixedTime) const
{
    AnimatorAccess::GotoStateInFixedTime(Native(), layer, stateNameHash, fixedTime, transitionDuration);
}

int AnimatorRef::get_layerCount() const
{
    return AnimatorAccess::GetLayerCount(Native());
}

int AnimatorRef::get_parameterCount() const
{
    return int(AnimatorAccess::GetParameters(Native()).size());
}

std::vector<ScriptRef<AnimatorControllerParameter>> AnimatorRef::get_parameters() const
{
    std::vector<ScriptRef<AnimatorControllerParameter>> result;
    for (const ::AnimatorControllerParameter& parameter : AnimatorAccess::GetParameters(Native()))
        result.push_back(AnimatorControllerParameter::From(parameter));
    return result;
}

ScriptRef<AnimatorControllerParameter> AnimatorRef::GetParameter(int index) const
{
    std::vector<ScriptRef<AnimatorControllerParameter>> parameters = get_parameters();
    if (index < 0 || size_t(index) >= parameters.size())
        throw System::IndexOutOfRangeException("Index " + std::to_string(index) + " is out of range (count " +
                                               std::to_string(parameters.size()) + ")");
    return parameters[size_t(index)];
}

MonoString* AnimatorRef::GetLayerNameInternal(int layerIndex) const
{
    return scripting_string_new(AnimatorAccess::GetLayerName(Native(), layerIndex));
}

int AnimatorRef::GetLayerIndexInternal(MonoString* layerName) const
{
    return AnimatorAccess::GetLayerIndex(Native(), TextOf(layerName));
}

float AnimatorRef::GetLayerWeight(int layerIndex) const
{
    return AnimatorAccess::GetLayerWeight(Native(), layerIndex);
}

void AnimatorRef::SetLayerWeight(int layerIndex, float weight) const
{
    AnimatorAccess::SetLayerWeight(Native(), layerIndex, weight);
}

AnimatorStateInfo AnimatorRef::GetCurrentAnimatorStateInfo(int layerIndex) const
{
    return StateInfo(layerIndex, false);
}

AnimatorStateInfo AnimatorRef::GetNextAnimatorStateInfo(int layerIndex) const
{
    return StateInfo(layerIndex, true);
}

bool AnimatorRef::IsInTransition(int layerIndex) const
{
    return AnimatorAccess::IsInTransition(Native(), layerIndex);
}

bool AnimatorRef::HasState(int layerIndex, int stateID) const
{
    return AnimatorAccess::HasState(Native(), layerIndex, stateID);
}

MonoString* AnimatorRef::ResolveHashInternal(int hash) const
{
    return scripting_string_new(AnimatorAccess::ResolveHash(Native(), hash));
}

void AnimatorRef::INTERNAL_get_deltaPosition(Vector3& value) const
{
    value = ToScript(AnimatorAccess::GetDeltaPosition(Native()));
}

void AnimatorRef::INTERNAL_get_velocity(Vector3& value) const
{
    value = ToScript(AnimatorAccess::GetVelocity(Native()));
}

void AnimatorRef::INTERNAL_get_angularVelocity(Vector3& value) const
{
    value = ToScript(AnimatorAccess::GetAngularVelocity(Native()));
}

void AnimatorRef::INTERNAL_get_rootPosition(Vector3& value) const
{
    value = ToScript(AnimatorAccess::GetAvatarPosition(Native()));
}

void AnimatorRef::INTERNAL_get_bodyPosition(Vector3& value) const
{
    value = ToScript(AnimatorAccess::GetBodyPosition(Native()));
}

void AnimatorRef::INTERNAL_get_pivotPosition(Vector3& value) const
{
    value = ToScript(AnimatorAccess::GetPivotPosition(Native()));
}

void AnimatorRef::INTERNAL_get_targetPosition(Vector3& value) const
{
    value = ToScript(AnimatorAccess::GetTargetPosition(Native()));
}

void AnimatorRef::INTERNAL_get_deltaRotation(Quaternion& value) const
{
    value = ToScript(AnimatorAccess::GetDeltaRotation(Native()));
}

void AnimatorRef::INTERNAL_get_rootRotation(Quaternion& value) const
{
    value = ToScript(AnimatorAccess::GetAvatarRotation(Native()));
}

void AnimatorRef::INTERNAL_get_bodyRotation(Quaternion& value) const
{
    value = ToScript(AnimatorAccess::GetBodyRotation(Native()));
}

void AnimatorRef::INTERNAL_get_targetRotation(Quaternion& value) const
{
    value = ToScript(AnimatorAccess::GetTargetRotation(Native()));
}

void AnimatorRef::INTERNAL_set_rootPosition(const Vector3& value) const
{
    AnimatorAccess::SetAvatarPosition(Native(), ToNative(value));
}

void AnimatorRef::INTERNAL_set_rootRotation(const Quaternion& value) const
{
    AnimatorAccess::SetAvatarRotation(Native(), ToNative(value));
}

void AnimatorRef::INTERNAL_set_bodyPosition(const Vector3& value) const
{
    AnimatorAccess::SetBodyPosition(Native(), ToNative(value));
}

void AnimatorRef::INTERNAL_set_bodyRotation(const Quaternion& value) const
{
    AnimatorAccess::SetBodyRotation(Native(), ToNative(value));
}

float AnimatorRef::get_gravityWeight() const
{
    return AnimatorAccess::GetGravityWeight(Native());
}

float AnimatorRef::get_humanScale() const
{
    return AnimatorAccess::GetHumanScale(Native());
}

float AnimatorRef::get_pivotWeight() const
{
    return AnimatorAccess::GetPivotWeight(Native());
}

float AnimatorRef::get_leftFeetBottomHeight() const
{
    return AnimatorAccess::GetLeftFeetBottomHeight(Native());
}

float AnimatorRef::get_rightFeetBottomHeight() const
{
    return AnimatorAccess::GetRightFeetBottomHeight(Native());
}

bool AnimatorRef::get_hasRootMotion() const
{
    return AnimatorAccess::HasRootMotion(Native());
}

bool AnimatorRef::get_isHuman() const
{
    return AnimatorAccess::IsHuman(Native());
}

bool AnimatorRef::get_isInitialized() const
{
    return AnimatorAccess::IsInitialized(Native());
}

bool AnimatorRef::get_isOptimizable() const
{
    return AnimatorAccess::IsOptimizable(Native());
}

bool AnimatorRef::get_hasTransformHierarchy() const
{
    return AnimatorAccess::GetHasTransformHierarchy(Native());
}

bool AnimatorRef::get_isMatchingTarget() const
{
    return AnimatorAccess::IsMatchingTarget(Native());
}

bool AnimatorRef::get_isRootPositionOrRotationControlledByCurves() const
{
    return AnimatorAccess::IsRootTranslationOrRotationControllerByCurves(Native());
}

void AnimatorRef::ApplyBuiltinRootMotion() const
{
    AnimatorAccess::ApplyBuiltinRootMotion(Native());
}

bool AnimatorRef::CheckIfInIKPassInternal() const
{
    return AnimatorAccess::IsInIKPass(Native());
}

void AnimatorRef::INTERNAL_CALL_GetIKPositionInternal(int goal, Vector3& value) const
{
    value = ToScript(AnimatorAccess::GetGoalPosition(Native(), goal));
}

void AnimatorRef::INTERNAL_CALL_SetIKPositionInternal(int goal, const Vector3& goalPosition) const
{
    AnimatorAccess::SetGoalPosition(Native(), goal, ToNative(goalPosition));
}

void AnimatorRef::INTERNAL_CALL_GetIKRotationInternal(int goal, Quaternion& value) const
{
    value = ToScript(AnimatorAccess::GetGoalRotation(Native(), goal));
}

void AnimatorRef::INTERNAL_CALL_SetIKRotationInternal(int goal, const Quaternion& goalRotation) const
{
    AnimatorAccess::SetGoalRotation(Native(), goal, ToNative(goalRotation));
}

float AnimatorRef::GetIKPositionWeightInternal(int goal) const
{
    return AnimatorAccess::GetGoalWeightPosition(Native(), goal);
}

void AnimatorRef::SetIKPositionWeightInternal(int goal, float value) const
{
    AnimatorAccess::SetGoalWeightPosition(Native(), goal, value);
}

float AnimatorRef::GetIKRotationWeightInternal(int goal) const
{
    return AnimatorAccess::GetGoalWeightRotation(Native(), goal);
}

void AnimatorRef::SetIKRotationWeightInternal(int goal, float value) const
{
    AnimatorAccess::SetGoalWeightRotation(Native(), goal, value);
}

void AnimatorRef::INTERNAL_CALL_GetIKHintPositionInternal(int hint, Vector3& value) const
{
    value = ToScript(AnimatorAccess::GetHintPosition(Native(), hint));
}

void AnimatorRef::INTERNAL_CALL_SetIKHintPositionInternal(int hint, const Vector3& hintPosition) const
{
    AnimatorAccess::SetHintPosition(Native(), hint, ToNative(hintPosition));
}

float AnimatorRef::GetHintWeightPositionInternal(int hint) const
{
    return AnimatorAccess::GetHintWeightPosition(Native(), hint);
}

void AnimatorRef::SetIKHintPositionWeightInternal(int hint, float value) const
{
    AnimatorAccess::SetHintWeightPosition(Native(), hint, value);
}

void AnimatorRef::INTERNAL_CALL_SetLookAtPositionInternal(const Vector3& lookAtPosition) const
{
    AnimatorAccess::SetLookAtPosition(Native(), ToNative(lookAtPosition));
}

void AnimatorRef::SetLookAtWeightsInternal(float weight, float bodyWeight, float headWeight, float eyesWeight,
                                           float clampWeight) const
{
    AnimatorAccess::SetLookAtWeights(Native(), weight, bodyWeight, headWeight, eyesWeight, clampWeight);
}

void AnimatorRef::INTERNAL_CALL_SetBoneLocalRotationInternal(int humanBoneId, const Quaternion& rotation) const
{
    AnimatorAccess::SetBoneLocalRotation(Native(), humanBoneId, ToNative(rotation));
}

void AnimatorRef::INTERNAL_CALL_MatchTarget(const Vector3& matchPosition, const Quaternion& matchRotation,
                                            int targetBodyPart, const MatchTargetWeightMask& weightMask,
                                            float startNormalizedTime, float targetNormalizedTime) const
{
    AnimatorAccess::MatchTarget(Native(), ToNative(matchPosition), ToNative(matchRotation), targetBodyPart, weightMask,
                                startNormalizedTime, targetNormalizedTime);
}

void AnimatorRef::InterruptMatchTargetInternal(bool completeMatch) const
{
    AnimatorAccess::InterruptMatchTarget(Native(), completeMatch);
}

void AnimatorRef::SetTargetInternal(int targetIndex, float targetNormalizedTime) const
{
    AnimatorAccess::SetTarget(Native(), targetIndex, targetNormalizedTime);
}

int AnimatorRef::get_recorderMode() const
{
    return AnimatorAccess::GetRecorderMode(Native());
}

void AnimatorRef::StartRecording(int frameCount) const
{
    AnimatorAccess::StartRecording(Native(), frameCount);
}

void AnimatorRef::StopRecording() const
{
    AnimatorAccess::StopRecording(Native());
}

void AnimatorRef::StartPlayback() const
{
    AnimatorAccess::StartPlayback(Native());
}

void AnimatorRef::StopPlayback() const
{
    AnimatorAccess::StopPlayback(Native());
}

float AnimatorRef::get_playbackTime() const
{
    return AnimatorAccess::GetPlaybackTime(Native());
}

void AnimatorRef::set_playbackTime(float value) const
{
    AnimatorAccess::SetPlaybackTime(Native(), value);
}

float AnimatorRef::get_recorderStartTime() const
{
    return AnimatorAccess::GetRecorderStartTime(Native());
}

float AnimatorRef::get_recorderStopTime() const
{
    return AnimatorAccess::GetRecorderStopTime(Native());
}

void AnimatorRef::set_recorderStartTime(float value) const
{
    (void)value; // kept as the script side has it: no effect, no check
}

void AnimatorRef::set_recorderStopTime(float value) const
{
    (void)value; // kept as the script side has it: no effect, no check
}

RuntimeAnimatorController* AnimatorRef::get_runtimeAnimatorController() const
{
    return WrapperOf<RuntimeAnimatorController>(AnimatorAccess::GetRuntimeAnimatorController(Native()));
}

void AnimatorRef::set_runtimeAnimatorController(RuntimeAnimatorController* value) const
{
    ::Animator& a = Native();
    AnimatorAccess::SetRuntimeAnimatorController(a, NativeOfWrapper(value));
}

Avatar* AnimatorRef::get_avatar() const
{
    return WrapperOf<Avatar>(AnimatorAccess::GetAvatar(Native()));
}

void AnimatorRef::set_avatar(Avatar* value) const
{
    ::Animator& a = Native();
    AnimatorAccess::SetAvatar(a, NativeOfWrapper(value));
}

TransformRef AnimatorRef::get_avatarRoot() const
{
    return ScriptTransformOf(AnimatorAccess::GetAvatarRoot(Native()));
}

bool AnimatorRef::get_applyRootMotion() const
{
    return AnimatorAccess::GetApplyRootMotion(Native());
}

void AnimatorRef::set_applyRootMotion(bool value) const
{
    AnimatorAccess::SetApplyRootMotion(Native(), value);
}

bool AnimatorRef::get_linearVelocityBlending() const
{
    return AnimatorAccess::GetLinearVelocityBlending(Native());
}

void AnimatorRef::set_linearVelocityBlending(bool value) const
{
    AnimatorAccess::SetLinearVelocityBlending(Native(), value);
}

int AnimatorRef::get_updateModeInternal() const
{
    return AnimatorAccess::GetUpdateMode(Native());
}

void AnimatorRef::set_updateModeInternal(int value) const
{
    AnimatorAccess::SetUpdateMode(Native(), value);
}

int AnimatorRef::get_cullingModeInternal() const
{
    return AnimatorAccess::GetCullingMode(Native());
}

void AnimatorRef::set_cullingModeInternal(int value) const
{
    AnimatorAccess::SetCullingMode(Native(), value);
}

float AnimatorRef::get_speed() const
{
    return AnimatorAccess::GetSpeed(Native());
}

void AnimatorRef::set_speed(float value) const
{
    AnimatorAccess::SetSpeed(Native(), value);
}

float AnimatorRef::get_feetPivotActive() const
{
    return AnimatorAccess::GetFeetPivotActive(Native());
}

void AnimatorRef::set_feetPivotActive(float value) const
{
    AnimatorAccess::SetFeetPivotActive(Native(), value);
}

bool AnimatorRef::get_stabilizeFeet() const
{
    return AnimatorAccess::GetStabilizeFeet(Native());
}

void AnimatorRef::set_stabilizeFeet(bool value) const
{
    AnimatorAccess::SetStabilizeFeet(Native(), value);
}

bool AnimatorRef::get_layersAffectMassCenter() const
{
    return AnimatorAccess::GetLayersAffectMassCenter(Native());
}

void AnimatorRef::set_layersAffectMassCenter(bool value) const
{
    AnimatorAccess::SetLayersAffectMassCenter(Native(), value);
}

bool AnimatorRef::get_logWarnings() const
{
    return AnimatorAccess::GetLogWarnings(Native());
}

void AnimatorRef::set_logWarnings(bool value) const
{
    AnimatorAccess::SetLogWarnings(Native(), value);
}

bool AnimatorRef::get_fireEvents() const
{
    return AnimatorAccess::GetFireEvents(Native());
}

void AnimatorRef::set_fireEvents(bool value) const
{
    AnimatorAccess::SetFireEvents(Native(), value);
}

bool AnimatorRef::get_allowConstantClipSamplingOptimization() const
{
    return AnimatorAccess::GetAllowConstantClipSamplingOptimization(Native());
}

void AnimatorRef::set_allowConstantClipSamplingOptimization(bool value) const
{
    AnimatorAccess::SetAllowConstantClipSamplingOptimization(Native(), value);
}

void AnimatorRef::Rebind() const
{
    AnimatorAccess::Rebind(Native());
}

void AnimatorRef::Update(float deltaTime) const
{
    AnimatorAccess::UpdateWithDelta(Native(), deltaTime);
}

TransformRef AnimatorRef::GetBoneTransformInternal(int humanBoneId) const
{
    return ScriptTransformOf(AnimatorAccess::GetBoneTransform(Native(), humanBoneId));
}

bool AnimatorRef::IsBoneTransform(const TransformRef& transform) const
{
    ::Animator& a = Native();
    return AnimatorAccess::IsBoneTransform(a, EngineTransformOf(transform));
}

bool AnimatorRef::IsControlled(const TransformRef& transform) const
{
    (void)Native();
    return false;
}

MonoString* AnimatorRef::GetStatsInternal() const
{
    return scripting_string_new(AnimatorAccess::GetStats(Native()));
}

void RegisterAnimatorClass()
{
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", "Animator").Parent(EngineClass("Behaviour"));
    RegisterRendererFaceClass(builder);
}

void AnimatorRef::Register()
{
    RegisterAnimatorClass();
    InternalCallBinder<Object*>("OrvaneEngine.Animator")
        .Static<static_cast<int (*)(MonoString*)>(&AnimatorRef::StringToHash)>("StringToHash");
    FaceCalls("OrvaneEngine.Animator")
        .Bind<&AnimatorRef::GetFloatString>("GetFloatString")
        .Bind<&AnimatorRef::GetFloatID>("GetFloatID")
        .Bind<&AnimatorRef::SetFloatString>("SetFloatString")
        .Bind<&AnimatorRef::SetFloatID>("SetFloatID")
        .Bind<&AnimatorRef::GetIntegerString>("GetIntegerString")
        .Bind<&AnimatorRef::GetIntegerID>("GetIntegerID")
        .Bind<&AnimatorRef::SetIntegerString>("SetIntegerString")
        .Bind<&AnimatorRef::SetIntegerID>("SetIntegerID")
        .Bind<&AnimatorRef::GetBoolString>("GetBoolString")
        .Bind<&AnimatorRef::GetBoolID>("GetBoolID")
        .Bind<&AnimatorRef::SetBoolString>("SetBoolString")
        .Bind<&AnimatorRef::SetBoolID>("SetBoolID")
        .Bind<&AnimatorRef::SetFloatStringDamp>("SetFloatStringDamp")
        .Bind<&AnimatorRef::SetFloatIDDamp>("SetFloatIDDamp")
        .Bind<&AnimatorRef::SetTriggerString>("SetTriggerString")
        .Bind<&AnimatorRef::SetTriggerID>("SetTriggerID")
        .Bind<&AnimatorRef::ResetTriggerString>("ResetTriggerString")
        .Bind<&AnimatorRef::ResetTriggerID>("ResetTriggerID")
        .Bind<&AnimatorRef::IsParameterControlledByCurveString>("IsParameterControlledByCurveString")
        .Bind<&AnimatorRef::IsParameterControlledByCurveID>("IsParameterControlledByCurveID")
        .Bind<&AnimatorRef::PlayInternal>("Play")
        .Bind<&AnimatorRef::PlayInFixedTimeInternal>("PlayInFixedTime")
        .Bind<&AnimatorRef::CrossFadeInternal>("CrossFade")
        .Bind<&AnimatorRef::CrossFadeInFixedTimeInternal>("CrossFadeInFixedTime")
        .Bind<&AnimatorRef::get_layerCount>("get_layerCount")
        .Bind<&AnimatorRef::get_parameterCount>("get_parameterCount")
        .Bind<&AnimatorRef::get_parameters>("get_parameters")
        .Bind<&AnimatorRef::GetLayerNameInternal>("GetLayerName")
        .Bind<&AnimatorRef::GetLayerIndexInternal>("GetLayerIndex")
        .Bind<&AnimatorRef::GetLayerWeight>("GetLayerWeight")
        .Bind<&AnimatorRef::SetLayerWeight>("SetLayerWeight")
        .Bind<&AnimatorRef::GetCurrentAnimatorStateInfo>("GetCurrentAnimatorStateInfo")
        .Bind<&AnimatorRef::GetNextAnimatorStateInfo>("GetNextAnimatorStateInfo")
        .Bind<&AnimatorRef::IsInTransition>("IsInTransition")
        .Bind<&AnimatorRef::HasState>("HasState")
        .Bind<&AnimatorRef::ResolveHashInternal>("ResolveHash")
        .Bind<&AnimatorRef::INTERNAL_get_deltaPosition>("INTERNAL_get_deltaPosition")
        .Bind<&AnimatorRef::INTERNAL_get_velocity>("INTERNAL_get_velocity")
        .Bind<&AnimatorRef::INTERNAL_get_angularVelocity>("INTERNAL_get_angularVelocity")
        .Bind<&AnimatorRef::INTERNAL_get_rootPosition>("INTERNAL_get_rootPosition")
        .Bind<&AnimatorRef::INTERNAL_get_bodyPosition>("INTERNAL_get_bodyPosition")
        .Bind<&AnimatorRef::INTERNAL_get_pivotPosition>("INTERNAL_get_pivotPosition")
        .Bind<&AnimatorRef::INTERNAL_get_targetPosition>("INTERNAL_get_targetPosition")
        .Bind<&AnimatorRef::INTERNAL_get_deltaRotation>("INTERNAL_get_deltaRotation")
        .Bind<&AnimatorRef::INTERNAL_get_rootRotation>("INTERNAL_get_rootRotation")
        .Bind<&AnimatorRef::INTERNAL_get_bodyRotation>("INTERNAL_get_bodyRotation")
        .Bind<&AnimatorRef::INTERNAL_get_targetRotation>("INTERNAL_get_targetRotation")
        .Bind<&AnimatorRef::INTERNAL_set_rootPosition>("INTERNAL_set_rootPosition")
        .Bind<&AnimatorRef::INTERNAL_set_rootRotation>("INTERNAL_set_rootRotation")
        .Bind<&AnimatorRef::INTERNAL_set_bodyPosition>("INTERNAL_set_bodyPosition")
        .Bind<&AnimatorRef::INTERNAL_set_bodyRotation>("INTERNAL_set_bodyRotation")
        .Bind<&AnimatorRef::get_gravityWeight>("get_gravityWeight")
        .Bind<&AnimatorRef::get_humanScale>("get_humanScale")
        .Bind<&AnimatorRef::get_pivotWeight>("get_pivotWeight")
        .Bind<&AnimatorRef::get_leftFeetBottomHeight>("get_leftFeetBottomHeight")
        .Bind<&AnimatorRef::get_rightFeetBottomHeight>("get_rightFeetBottomHeight")
        .Bind<&AnimatorRef::get_hasRootMotion>("get_hasRootMotion")
        .Bind<&AnimatorRef::get_isHuman>("get_isHuman")
        .Bind<&AnimatorRef::get_isInitialized>("get_isInitialized")
        .Bind<&AnimatorRef::get_isOptimizable>("get_isOptimizable")
        .Bind<&AnimatorRef::get_hasTransformHierarchy>("get_hasTransformHierarchy")
        .Bind<&AnimatorRef::get_isMatchingTarget>("get_isMatchingTarget")
        .Bind<&AnimatorRef::get_isRootPositionOrRotationControlledByCurves>(
            "get_isRootPositionOrRotationControlledByCurves")
        .Bind<&AnimatorRef::ApplyBuiltinRootMotion>("ApplyBuiltinRootMotion")
        .Bind<&AnimatorRef::CheckIfInIKPassInternal>("CheckIfInIKPassInternal")
        .Bind<&AnimatorRef::INTERNAL_CALL_GetIKPositionInternal>("INTERNAL_CALL_GetIKPositionInternal")
        .Bind<&AnimatorRef::INTERNAL_CALL_SetIKPositionInternal>("INTERNAL_CALL_SetIKPositionInternal")
        .Bind<&AnimatorRef::INTERNAL_CALL_GetIKRotationInternal>("INTERNAL_CALL_GetIKRotationInternal")
        .Bind<&AnimatorRef::INTERNAL_CALL_SetIKRotationInternal>("INTERNAL_CALL_SetIKRotationInternal")
        .Bind<&AnimatorRef::GetIKPositionWeightInternal>("GetIKPositionWeightInternal")
        .Bind<&AnimatorRef::SetIKPositionWeightInternal>("SetIKPositionWeightInternal")
        .Bind<&AnimatorRef::GetIKRotationWeightInternal>("GetIKRotationWeightInternal")
        .Bind<&AnimatorRef::SetIKRotationWeightInternal>("SetIKRotationWeightInternal")
        .Bind<&AnimatorRef::INTERNAL_CALL_GetIKHintPositionInternal>("INTERNAL_CALL_GetIKHintPositionInternal")
        .Bind<&AnimatorRef::INTERNAL_CALL_SetIKHintPositionInternal>("INTERNAL_CALL_SetIKHintPositionInternal")
        .Bind<&AnimatorRef::GetHintWeightPositionInternal>("GetHintWeightPositionInternal")
        .Bind<&AnimatorRef::SetIKHintPositionWeightInternal>("SetIKHintPositionWeightInternal")
        .Bind<&AnimatorRef::INTERNAL_CALL_SetLookAtPositionInternal>("INTERNAL_CALL_SetLookAtPositionInternal")
        .Bind<&AnimatorRef::SetLookAtWeightsInternal>("SetLookAtWeightInternal")
        .Bind<&AnimatorRef::INTERNAL_CALL_SetBoneLocalRotationInternal>("INTERNAL_CALL_SetBoneLocalRotationInternal")
        .Bind<&AnimatorRef::INTERNAL_CALL_MatchTarget>("INTERNAL_CALL_MatchTarget")
        .Bind<&AnimatorRef::InterruptMatchTargetInternal>("InterruptMatchTarget")
        .Bind<&AnimatorRef::SetTargetInternal>("SetTarget")
        .Bind<&AnimatorRef::get_recorderMode>("get_recorderMode")
        .Bind<&AnimatorRef::StartRecording>("StartRecording")
        .Bind<&AnimatorRef::StopRecording>("StopRecording")
        .Bind<&AnimatorRef::StartPlayback>("StartPlayback")
        .Bind<&AnimatorRef::StopPlayback>("StopPlayback")
        .Bind<&AnimatorRef::get_playbackTime>("get_playbackTime")
        .Bind<&AnimatorRef::set_playbackTime>("set_playbackTime")
        .Bind<&AnimatorRef::get_recorderStartTime>("get_recorderStartTime")
        .Bind<&AnimatorRef::get_recorderStopTime>("get_recorderStopTime")
        .Bind<&AnimatorRef::set_recorderStartTime>("set_recorderStartTime")
        .Bind<&AnimatorRef::set_recorderStopTime>("set_recorderStopTime")
        .Bind<&AnimatorRef::get_runtimeAnimatorController>("get_runtimeAnimatorController")
        .Bind<&AnimatorRef::set_runtimeAnimatorController>("set_runtimeAnimatorController")
        .Bind<&AnimatorRef::get_avatar>("get_avatar")
        .Bind<&AnimatorRef::set_avatar>("set_avatar")
        .Bind<&AnimatorRef::get_avatarRoot>("get_avatarRoot")
        .Bind<&AnimatorRef::get_applyRootMotion>("get_applyRootMotion")
        .Bind<&AnimatorRef::set_applyRootMotion>("set_applyRootMotion")
        .Bind<&AnimatorRef::get_linearVelocityBlending>("get_linearVelocityBlending")
        .Bind<&AnimatorRef::set_linearVelocityBlending>("set_linearVelocityBlending")
        .Bind<&AnimatorRef::get_updateModeInternal>("get_updateMode")
        .Bind<&AnimatorRef::set_updateModeInternal>("set_updateMode")
        .Bind<&AnimatorRef::get_cullingModeInternal>("get_cullingMode")
        .Bind<&AnimatorRef::set_cullingModeInternal>("set_cullingMode")
        .Bind<&AnimatorRef::get_speed>("get_speed")
        .Bind<&AnimatorRef::set_speed>("set_speed")
        .Bind<&AnimatorRef::get_feetPivotActive>("get_feetPivotActive")
        .Bind<&AnimatorRef::set_feetPivotActive>("set_feetPivotActive")
        .Bind<&AnimatorRef::get_stabilizeFeet>("get_stabilizeFeet")
        .Bind<&AnimatorRef::set_stabilizeFeet>("set_stabilizeFeet")
        .Bind<&AnimatorRef::get_layersAffectMassCenter>("get_layersAffectMassCenter")
        .Bind<&AnimatorRef::set_layersAffectMassCenter>("set_layersAffectMassCenter")
        .Bind<&AnimatorRef::get_logWarnings>("get_logWarnings")
        .Bind<&AnimatorRef::set_logWarnings>("set_logWarnings")
        .Bind<&AnimatorRef::get_fireEvents>("get_fireEvents")
        .Bind<&AnimatorRef::set_fireEvents>("set_fireEvents")
        .Bind<&AnimatorRef::get_allowConstantClipSamplingOptimization>("get_allowConstantClipSamplingOptimization")
        .Bind<&AnimatorRef::set_allowConstantClipSamplingOptimization>("set_allowConstantClipSamplingOptimization")
        .Bind<&AnimatorRef::Rebind>("Rebind")
        .Bind<&AnimatorRef::Update>("Update")
        .Bind<&AnimatorRef::GetBoneTransformInternal>("GetBoneTransform")
        .Bind<&AnimatorRef::IsBoneTransform>("IsBoneTransform")
        .Bind<&AnimatorRef::IsControlled>("IsControlled")
        .Bind<&AnimatorRef::GetStatsInternal>("GetStats");
}
} // namespace OrvaneEngine
