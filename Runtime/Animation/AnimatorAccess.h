/*
 * Callers drive an animator through free functions that take it by reference and exchange plain
 * numbers, strings and math types, so forward declarations of the engine classes are enough here.
 * AsAnimator comes first: its result is tested for null, then dereferenced for the other calls.
 * Parameter calls return an int code and hand back what they read through a reference; the code
 * can then go to one of the Validate functions. Goals, hints, bones, targets and modes travel as
 * int, so the compiler does not catch a value from the wrong set.
 */
#pragma once
// The animator's operations as plain functions, which the animator's script face calls. Script-API
// files may include the animator's header; this forwarding only keeps the face's existing calls.
// Each operation takes the native animator; an object of another class is refused by the
// caller's lookup (AsAnimator).
#include "Runtime/Animation/Director/AnimatorInfoRecords.h"
#include "Runtime/Animation/MatchTargetWeightMask.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <string>
#include <vector>

class Animator;
struct AnimatorControllerParameter;
class Object;
namespace Orvane
{
// Has to be declared inside Orvane; a global declaration would name a different class and
// FindAnimator would no longer match its callers.
class GameObject;
}
class Transform;

namespace AnimatorAccess
{
// Null for an object that is not an animator.
Animator* AsAnimator(Object& object);
// The game object's animator as a plain object; null when it has none.
Object* FindAnimator(Orvane::GameObject& gameObject);

// ---- Parameters: the controller playables' result codes (see GetSetValueResult) ----
int SetFloat(Animator& animator, int id, float value);
int SetInteger(Animator& animator, int id, int value);
int SetBool(Animator& animator, int id, bool value);
// The return value is the result code, not the parameter. Test it before using value, and keep it
// apart from kAnimatorHasNoController (64), the code set aside for an animator without a
// controller playable.
int GetFloat(Animator& animator, int id, float& value);
int GetInteger(Animator& animator, int id, int& value);
int GetBool(Animator& animator, int id, bool& value);
int SetTrigger(Animator& animator, int id);
int ResetTrigger(Animator& animator, int id);
// IAnimatorControllerAccess offers plain GetFloat and SetFloat but no damped write, so the easing
// has to happen above that interface. The caller supplies the time step.
int SetFloatDamp(Animator& animator, int id, float value, float dampTime, float deltaTime);
// Not a yes or no: the interface's codes are 16 for a curve-driven parameter and 1 for one that is
// not, so both count as true in a plain condition. Compare with 16.
int ParameterControlledByCurve(Animator& animator, int id);
// Takes the code an earlier parameter call returned, with the same id, because the code alone does
// not say which parameter it concerns.
void ValidateParameterID(Animator& animator, int result, int id);
void ValidateParameterString(Animator& animator, int result, const std::string& name);

// ---- Layers and states ----
int GetLayerCount(Animator& animator);
std::string GetLayerName(Animator& animator, int layer);
int GetLayerIndex(Animator& animator, const std::string& name);
float GetLayerWeight(Animator& animator, int layer);
// Writes are meant for every controller playable and reads for the first, so with two of them
// GetLayerWeight does not speak for the second.
void SetLayerWeight(Animator& animator, int layer, float weight);
bool IsInTransition(Animator& animator, int layer);
// Use info only after a true result: the default in IAnimatorControllerAccess returns false
// without touching it.
bool GetAnimatorTransitionInfo(Animator& animator, int layer, AnimatorTransitionInfo& info);
// The first controller playable's parameters; empty without one.
std::vector<AnimatorControllerParameter> GetParameters(Animator& animator);
// The flag stands in for the interface's StateInfoIndex. Asking for the next state outside a
// transition is an ordinary false, not an error.
bool GetAnimatorStateInfo(Animator& animator, int layer, bool next, AnimatorStateInfo& info);
bool HasState(Animator& animator, int layer, int stateHash);
// The controller asset keys its names by uint32_t, while the hash is signed here. 0xFFFFFFFF
// arrives as -1 and converts back to the same bits, so a negative hash is not wrong in itself.
std::string ResolveHash(Animator& animator, int hash);
// The interface's GotoState also takes a transitionTime, which callers cannot choose here. The
// fixed-time variant has the same parameter types, so mixing up the two compiles without a
// warning.
void GotoState(Animator& animator, int layer, int stateHash, float normalizedTime, float transitionDuration);
void GotoStateInFixedTime(Animator& animator, int layer, int stateHash, float fixedTime, float transitionDuration);

// ---- Root motion, body and pose ----
Vector3f GetDeltaPosition(Animator& animator);
Quaternionf GetDeltaRotation(Animator& animator);
Vector3f GetVelocity(Animator& animator);
Vector3f GetAngularVelocity(Animator& animator);
Vector3f GetAvatarPosition(Animator& animator);
void SetAvatarPosition(Animator& animator, const Vector3f& value);
Quaternionf GetAvatarRotation(Animator& animator);
void SetAvatarRotation(Animator& animator, const Quaternionf& value);
Vector3f GetBodyPosition(Animator& animator);
void SetBodyPosition(Animator& animator, const Vector3f& value);
Quaternionf GetBodyRotation(Animator& animator);
void SetBodyRotation(Animator& animator, const Quaternionf& value);
Vector3f GetPivotPosition(Animator& animator);
Vector3f GetTargetPosition(Animator& animator);
Quaternionf GetTargetRotation(Animator& animator);
float GetGravityWeight(Animator& animator);
float GetHumanScale(Animator& animator);
float GetPivotWeight(Animator& animator);
float GetLeftFeetBottomHeight(Animator& animator);
float GetRightFeetBottomHeight(Animator& animator);
bool HasRootMotion(Animator& animator);
bool IsHuman(Animator& animator);
bool IsInitialized(Animator& animator);
bool IsOptimizable(Animator& animator);
bool GetHasTransformHierarchy(Animator& animator);
bool IsMatchingTarget(Animator& animator);
bool IsRootTranslationOrRotationControllerByCurves(Animator& animator);
void ApplyBuiltinRootMotion(Animator& animator);

// ---- IK goals, hints and look-at ----
bool IsInIKPass(Animator& animator);
Vector3f GetGoalPosition(Animator& animator, int goal);
void SetGoalPosition(Animator& animator, int goal, const Vector3f& position);
Quaternionf GetGoalRotation(Animator& animator, int goal);
void SetGoalRotation(Animator& animator, int goal, const Quaternionf& rotation);
float GetGoalWeightPosition(Animator& animator, int goal);
void SetGoalWeightPosition(Animator& animator, int goal, float weight);
float GetGoalWeightRotation(Animator& animator, int goal);
void SetGoalWeightRotation(Animator& animator, int goal, float weight);
Vector3f GetHintPosition(Animator& animator, int hint);
// Hints have a position and a position weight but no rotation, unlike goals, which have a separate
// weight for each.
void SetHintPosition(Animator& animator, int hint, const Vector3f& position);
float GetHintWeightPosition(Animator& animator, int hint);
void SetHintWeightPosition(Animator& animator, int hint, float weight);
// Look-at has setters only; a caller that needs the values later must keep its own copy.
void SetLookAtPosition(Animator& animator, const Vector3f& position);
// Five floats in a row: the compiler cannot notice swapped arguments, so keep the order weight,
// body, head, eyes, clamp.
void SetLookAtWeights(Animator& animator, float weight, float body, float head, float eyes, float clamp);
void SetBoneLocalRotation(Animator& animator, int humanBone, const Quaternionf& rotation);

// ---- Target matching ----
void MatchTarget(Animator& animator, const Vector3f& position, const Quaternionf& rotation, int target,
                 const MatchTargetWeightMask& mask, float startNormalizedTime, float targetNormalizedTime);
void InterruptMatchTarget(Animator& animator, bool completeMatch);
void SetTarget(Animator& animator, int target, float targetNormalizedTime);

// ---- Settings ----
Object* GetRuntimeAnimatorController(Animator& animator);
// Takes a plain Object so that callers need no controller class; the signature therefore accepts
// an object of any class.
void SetRuntimeAnimatorController(Animator& animator, Object* controller);
Object* GetAvatar(Animator& animator);
void SetAvatar(Animator& animator, Object* avatar);
Transform* GetAvatarRoot(Animator& animator);
bool GetApplyRootMotion(Animator& animator);
void SetApplyRootMotion(Animator& animator, bool flag);
bool GetLinearVelocityBlending(Animator& animator);
void SetLinearVelocityBlending(Animator& animator, bool flag);
int GetUpdateMode(Animator& animator);
void SetUpdateMode(Animator& animator, int mode);
int GetCullingMode(Animator& animator);
void SetCullingMode(Animator& animator, int mode);
float GetSpeed(Animator& animator);
void SetSpeed(Animator& animator, float speed);
// A float in spite of its name, so do not narrow it to bool on the way through.
float GetFeetPivotActive(Animator& animator);
void SetFeetPivotActive(Animator& animator, float value);
bool GetStabilizeFeet(Animator& animator);
void SetStabilizeFeet(Animator& animator, bool flag);
bool GetLayersAffectMassCenter(Animator& animator);
void SetLayersAffectMassCenter(Animator& animator, bool flag);
bool GetLogWarnings(Animator& animator);
void SetLogWarnings(Animator& animator, bool flag);
bool GetFireEvents(Animator& animator);
void SetFireEvents(Animator& animator, bool flag);
bool GetAllowConstantClipSamplingOptimization(Animator& animator);
void SetAllowConstantClipSamplingOptimization(Animator& animator, bool flag);
// Has no setter here; recording and playback are started and stopped through the four calls below.
int GetRecorderMode(Animator& animator);

// ---- Recorder and playback ----
void StartRecording(Animator& animator, int frameCount);
void StopRecording(Animator& animator);
void StartPlayback(Animator& animator);
void StopPlayback(Animator& animator);
float GetPlaybackTime(Animator& animator);
void SetPlaybackTime(Animator& animator, float time);
float GetRecorderStartTime(Animator& animator);
float GetRecorderStopTime(Animator& animator);

// ---- Other ----
void Rebind(Animator& animator);
void UpdateWithDelta(Animator& animator, float deltaTime);
Transform* GetBoneTransform(Animator& animator, int humanBone);
bool IsBoneTransform(Animator& animator, const Transform* transform);
std::string GetStats(Animator& animator);
} // namespace AnimatorAccess
