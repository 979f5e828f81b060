#include "Runtime/Animation/AnimatorAccess.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"

namespace AnimatorAccess
{
namespace
{
// The look-at weights as one call: the body, head and eyes scaled by the overall weight.
void SetLookAtWeightsOf(Animator& a, float weight, float body, float head, float eyes, float clamp)
{
    a.SetLookAtBodyWeight(weight * body);
    a.SetLookAtHeadWeight(weight * head);
    a.SetLookAtEyesWeight(weight * eyes);
    a.SetLookAtClampWeight(clamp);
}
} // namespace

Animator* AsAnimator(Object& object)
{
    return dynamic_object_cast<Animator>(&object);
}

Object* FindAnimator(Orvane::GameObject& gameObject)
{
    return gameObject.QueryComponent<Animator>();
}

// ---- Parameters: the controller playables' result codes (see GetSetValueResult) ----
int SetFloat(Animator& animator, int id, float value)
{
    return animator.SetFloat(id, value);
}

int SetInteger(Animator& animator, int id, int value)
{
    return animator.SetInteger(id, value);
}

int SetBool(Animator& animator, int id, bool value)
{
    return animator.SetBool(id, value);
}

int GetFloat(Animator& animator, int id, float& value)
{
    return animator.GetFloat(id, value);
}

int GetInteger(Animator& animator, int id, int& value)
{
    return animator.GetInteger(id, value);
}

int GetBool(Animator& animator, int id, bool& value)
{
    return animator.GetBool(id, value);
}

int SetTrigger(Animator& animator, int id)
{
    return animator.SetTrigger(id);
}

int ResetTrigger(Animator& animator, int id)
{
    return animator.ResetTrigger(id);
}

int SetFloatDamp(Animator& animator, int id, float value, float dampTime, float deltaTime)
{
    return animator.SetFloatDamp(id, value, dampTime, deltaTime);
}

int ParameterControlledByCurve(Animator& animator, int id)
{
    return animator.ParameterControlledByCurve(id);
}

void ValidateParameterID(Animator& animator, int result, int id)
{
    (void)animator.ValidateParameterID(result, id);
}

void ValidateParameterString(Animator& animator, int result, const std::string& name)
{
    (void)animator.ValidateParameterString(result, name);
}

// ---- Layers and states ----
int GetLayerCount(Animator& animator)
{
    return animator.GetLayerCount();
}

std::string GetLayerName(Animator& animator, int layer)
{
    return animator.GetLayerName(layer);
}

bool GetAnimatorTransitionInfo(Animator& animator, int layer, AnimatorTransitionInfo& info)
{
    return animator.GetAnimatorTransitionInfo(layer, info);
}

std::vector<AnimatorControllerParameter> GetParameters(Animator& animator)
{
    return animator.GetParameters();
}

int GetLayerIndex(Animator& animator, const std::string& name)
{
    return animator.GetLayerIndex(name);
}

float GetLayerWeight(Animator& animator, int layer)
{
    return animator.GetLayerWeight(layer);
}

void SetLayerWeight(Animator& animator, int layer, float weight)
{
    animator.SetLayerWeight(layer, weight);
}

bool IsInTransition(Animator& animator, int layer)
{
    return animator.IsInTransition(layer);
}

bool GetAnimatorStateInfo(Animator& animator, int layer, bool next, AnimatorStateInfo& info)
{
    return animator.GetAnimatorStateInfo(layer, next ? kNextState : kCurrentState, info);
}

bool HasState(Animator& animator, int layer, int stateHash)
{
    return animator.HasState(layer, stateHash);
}

std::string ResolveHash(Animator& animator, int hash)
{
    return animator.ResolveHash(hash);
}

void GotoState(Animator& animator, int layer, int stateHash, float normalizedTime, float transitionDuration)
{
    animator.GotoState(layer, stateHash, normalizedTime, transitionDuration, 0.0f);
}

void GotoStateInFixedTime(Animator& animator, int layer, int stateHash, float fixedTime, float transitionDuration)
{
    animator.GotoStateInFixedTime(layer, stateHash, fixedTime, transitionDuration, 0.0f);
}

// ---- Root motion, body and pose ----
Vector3f GetDeltaPosition(Animator& animator)
{
    return animator.GetDeltaPosition();
}

Quaternionf GetDeltaRotation(Animator& animator)
{
    return animator.GetDeltaRotation();
}

Vector3f GetVelocity(Animator& animator)
{
    return animator.GetVelocity();
}

Vector3f GetAngularVelocity(Animator& animator)
{
    return animator.GetAngualrVelocity();
}

Vector3f GetAvatarPosition(Animator& animator)
{
    return animator.GetAvatarPosition();
}

void SetAvatarPosition(Animator& animator, const Vector3f& value)
{
    animator.SetAvatarPosition(value);
}

Quaternionf GetAvatarRotation(Animator& animator)
{
    return animator.GetAvatarRotation();
}

void SetAvatarRotation(Animator& animator, const Quaternionf& value)
{
    animator.SetAvatarRotation(value);
}

Vector3f GetBodyPosition(Animator& animator)
{
    return animator.GetBodyPosition();
}

void SetBodyPosition(Animator& animator, const Vector3f& value)
{
    animator.SetBodyPosition(value);
}

Quaternionf GetBodyRotation(Animator& animator)
{
    return animator.GetBodyRotation();
}

void SetBodyRotation(Animator& animator, const Quaternionf& value)
{
    animator.SetBodyRotation(value);
}

Vector3f GetPivotPosition(Animator& animator)
{
    return animator.GetPivotPosition();
}

Vector3f GetTargetPosition(Animator& animator)
{
    return animator.GetTargetPosition();
}

Quaternionf GetTargetRotation(Animator& animator)
{
    return animator.GetTargetRotation();
}

float GetGravityWeight(Animator& animator)
{
    return animator.GetGravityWeight();
}

float GetHumanScale(Animator& animator)
{
    return animator.GetHumanScale();
}

float GetPivotWeight(Animator& animator)
{
    return animator.GetPivotWeight();
}

float GetLeftFeetBottomHeight(Animator& animator)
{
    return animator.GetLeftFeetBottomHeight();
}

float GetRightFeetBottomHeight(Animator& animator)
{
    return animator.GetRightFeetBottomHeight();
}

bool HasRootMotion(Animator& animator)
{
    return animator.HasRootMotion();
}

bool IsHuman(Animator& animator)
{
    return animator.IsHuman();
}

bool IsInitialized(Animator& animator)
{
    return animator.IsInitialized();
}

bool IsOptimizable(Animator& animator)
{
    return animator.IsOptimizable();
}

bool GetHasTransformHierarchy(Animator& animator)
{
    return animator.GetHasTransformHierarchy();
}

bool IsMatchingTarget(Animator& animator)
{
    return animator.IsMatchingTarget();
}

bool IsRootTranslationOrRotationControllerByCurves(Animator& animator)
{
    return animator.IsRootTranslationOrRotationControllerByCurves();
}

void ApplyBuiltinRootMotion(Animator& animator)
{
    animator.ApplyBuiltinRootMotion();
}

// ---- IK goals, hints and look-at ----
bool IsInIKPass(Animator& animator)
{
    return animator.IsInIKPass();
}

Vector3f GetGoalPosition(Animator& animator, int goal)
{
    return animator.GetGoalPosition(goal);
}

void SetGoalPosition(Animator& animator, int goal, const Vector3f& position)
{
    animator.SetGoalPosition(goal, position);
}

Quaternionf GetGoalRotation(Animator& animator, int goal)
{
    return animator.GetGoalRotation(goal);
}

void SetGoalRotation(Animator& animator, int goal, const Quaternionf& rotation)
{
    animator.SetGoalRotation(goal, rotation);
}

float GetGoalWeightPosition(Animator& animator, int goal)
{
    return animator.GetGoalWeightPosition(goal);
}

void SetGoalWeightPosition(Animator& animator, int goal, float weight)
{
    animator.SetGoalWeightPosition(goal, weight);
}

float GetGoalWeightRotation(Animator& animator, int goal)
{
    return animator.GetGoalWeightRotation(goal);
}

void SetGoalWeightRotation(Animator& animator, int goal, float weight)
{
    animator.SetGoalWeightRotation(goal, weight);
}

Vector3f GetHintPosition(Animator& animator, int hint)
{
    return animator.GetHintPosition(hint);
}

void SetHintPosition(Animator& animator, int hint, const Vector3f& position)
{
    animator.SetHintPosition(hint, position);
}

float GetHintWeightPosition(Animator& animator, int hint)
{
    return animator.GetHintWeightPosition(hint);
}

void SetHintWeightPosition(Animator& animator, int hint, float weight)
{
    animator.SetHintWeightPosition(hint, weight);
}

void SetLookAtPosition(Animator& animator, const Vector3f& position)
{
    animator.SetLookAtPosition(position);
}

void SetLookAtWeights(Animator& animator, float weight, float body, float head, float eyes, float clamp)
{
    SetLookAtWeightsOf(animator, weight, body, head, eyes, clamp);
}

void SetBoneLocalRotation(Animator& animator, int humanBone, const Quaternionf& rotation)
{
    animator.SetBoneLocalRotation(humanBone, rotation);
}

// ---- Target matching ----
void MatchTarget(Animator& animator, const Vector3f& position, const Quaternionf& rotation, int target,
                 const MatchTargetWeightMask& mask, float startNormalizedTime, float targetNormalizedTime)
{
    animator.MatchTarget(position, rotation, target, mask, startNormalizedTime, targetNormalizedTime);
}

void InterruptMatchTarget(Animator& animator, bool completeMatch)
{
    animator.InterruptMatchTarget(completeMatch);
}

void SetTarget(Animator& animator, int target, float targetNormalizedTime)
{
    animator.SetTarget(target, targetNormalizedTime);
}

// ---- Settings ----
Object* GetRuntimeAnimatorController(Animator& animator)
{
    return animator.GetRuntimeAnimatorController();
}

void SetRuntimeAnimatorController(Animator& animator, Object* controller)
{
    animator.SetRuntimeAnimatorController(dynamic_object_cast<RuntimeAnimatorController>(controller));
}

Object* GetAvatar(Animator& animator)
{
    return animator.GetAvatar();
}

void SetAvatar(Animator& animator, Object* avatar)
{
    animator.SetAvatar(dynamic_object_cast<Avatar>(avatar));
}

Transform* GetAvatarRoot(Animator& animator)
{
    return animator.GetAvatarRoot();
}

bool GetApplyRootMotion(Animator& animator)
{
    return animator.GetApplyRootMotion();
}

void SetApplyRootMotion(Animator& animator, bool flag)
{
    animator.SetApplyRootMotion(flag);
}

bool GetLinearVelocityBlending(Animator& animator)
{
    return animator.GetLinearVelocityBlending();
}

void SetLinearVelocityBlending(Animator& animator, bool flag)
{
    animator.SetLinearVelocityBlending(flag);
}

int GetUpdateMode(Animator& animator)
{
    return int(animator.GetUpdateMode());
}

void SetUpdateMode(Animator& animator, int mode)
{
    animator.SetUpdateMode(Animator::UpdateMode(mode));
}

int GetCullingMode(Animator& animator)
{
    return int(animator.GetCullingMode());
}

void SetCullingMode(Animator& animator, int mode)
{
    animator.SetCullingMode(Animator::CullingMode(mode));
}

float GetSpeed(Animator& animator)
{
    return animator.GetSpeed();
}

void SetSpeed(Animator& animator, float speed)
{
    animator.SetSpeed(speed);
}

float GetFeetPivotActive(Animator& animator)
{
    return animator.GetFeetPivotActive();
}

void SetFeetPivotActive(Animator& animator, float value)
{
    animator.SetFeetPivotActive(value);
}

bool GetStabilizeFeet(Animator& animator)
{
    return animator.GetStabilizeFeet();
}

void SetStabilizeFeet(Animator& animator, bool flag)
{
    animator.SetStabilizeFeet(flag);
}

bool GetLayersAffectMassCenter(Animator& animator)
{
    return animator.GetLayersAffectMassCenter();
}

void SetLayersAffectMassCenter(Animator& animator, bool flag)
{
    animator.SetLayersAffectMassCenter(flag);
}

bool GetLogWarnings(Animator& animator)
{
    return animator.GetLogWarnings();
}

void SetLogWarnings(Animator& animator, bool flag)
{
    animator.SetLogWarnings(flag);
}

bool GetFireEvents(Animator& animator)
{
    return animator.GetFireEvents();
}

void SetFireEvents(Animator& animator, bool flag)
{
    animator.SetFireEvents(flag);
}

bool GetAllowConstantClipSamplingOptimization(Animator& animator)
{
    return animator.GetAllowConstantClipSamplingOptimization();
}

void SetAllowConstantClipSamplingOptimization(Animator& animator, bool flag)
{
    animator.SetAllowConstantClipSamplingOptimization(flag);
}

int GetRecorderMode(Animator& animator)
{
    return animator.GetRecorderMode();
}

// ---- Recorder and playback ----
void StartRecording(Animator& animator, int frameCount)
{
    animator.StartRecording(frameCount);
}

void StopRecording(Animator& animator)
{
    animator.StopRecording();
}

void StartPlayback(Animator& animator)
{
    animator.StartPlayback();
}

void StopPlayback(Animator& animator)
{
    animator.StopPlayback();
}

float GetPlaybackTime(Animator& animator)
{
    return animator.GetPlaybackTime();
}

void SetPlaybackTime(Animator& animator, float time)
{
    animator.SetPlaybackTime(time);
}

float GetRecorderStartTime(Animator& animator)
{
    return animator.GetRecorderStartTime();
}

float GetRecorderStopTime(Animator& animator)
{
    return animator.GetRecorderStopTime();
}

// ---- Other ----
void Rebind(Animator& animator)
{
    animator.Rebind();
}

void UpdateWithDelta(Animator& animator, float deltaTime)
{
    animator.UpdateWithDelta(deltaTime);
}

Transform* GetBoneTransform(Animator& animator, int humanBone)
{
    return animator.GetBoneTransform(humanBone);
}

bool IsBoneTransform(Animator& animator, const Transform* transform)
{
    return animator.IsBoneTransform(transform);
}

std::string GetStats(Animator& animator)
{
    return animator.GetStats();
}
} // namespace AnimatorAccess
