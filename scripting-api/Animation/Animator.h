/*
 * Wraps a native animator in a typed handle with two tiers of members. The upper tier takes
 * std::string, enums and default arguments; the lower tier, under the internal calls heading,
 * takes MonoString pointers, plain ints and out parameters. The inline members show the path
 * between them: defaults are filled in, an enum is cast to int, and the call is handed down
 * unchanged. No instance data is declared here, so what a setter changes lives in the native
 * animator, and that is why even the setters are const. Order matters for the IK members, which
 * belong inside the IK pass.
 */
#pragma once
// The animator component as scripts see it: parameters by name or hash, playing and
// cross-fading states, layers and state records, root motion and the body, IK goals and look-at
// (which warn outside the IK pass when the animator logs warnings), target matching and the
// component's settings. Every member asks the native animator; a destroyed one raises the
// null-reference error first. Vectors and parameters stored in no controller are script-side
// only (GetVector answers zero without asking).
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/Animation/AnimatorControllerParameter.h"
#include "scripting-api/Animation/AnimatorInfo.h"
#include "scripting-api/Animation/AvatarEnums.h"
#include "scripting-api/Animation/MatchTargetWeightMask.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/Vector3.h"

#include <limits>
#include <string>
#include <typeinfo>
#include <vector>

// The native class sits in the global namespace, so code inside OrvaneEngine writes ::Animator to
// name it. A forward declaration is enough because the header uses it only by reference and in
// function pointer types.
class Animator;
struct MonoString;

namespace OrvaneEngine
{
// Both appear here only as pointers, so the header compiles without their definitions. Code that
// looks inside an Avatar or a controller has to include the defining header itself.
class Avatar;
class RuntimeAnimatorController;

// The constructors are inherited, so a handle is made the same way as any BehaviourRef. Native()
// returns a reference rather than a pointer, which leaves callers no null to test: a missing
// animator has to be reported by raising before it returns.
class AnimatorRef : public BehaviourRef
{
public:
    using BehaviourRef::BehaviourRef;
    ::Animator& Native() const;

    // The default that means "no start time given". Zero could not serve, since it is a real time
    // at the start of a state, whereas no real time equals minus infinity. It is passed down as it
    // is, so code receiving a time must test for it before doing arithmetic: adding any finite
    // number still gives minus infinity.
    static constexpr float kNegativeInfinity = -std::numeric_limits<float>::infinity();

    // The CRC-32 of the name's UTF-8 bytes; 0 for null and for the empty name.
    static int StringToHash(MonoString* name);
    // The result is the id that the int overloads below accept, so a name used often can be hashed
    // once and kept. The 32-bit checksum comes back as a signed int: when its top bit is set the
    // id is negative, so a negative id is an ordinary value and not an error. Different names can
    // in principle share an id.
    static int StringToHash(const std::string& name);

    // ---- Parameters ----
    float GetFloat(const std::string& name) const;
    // The pattern for all the parameter pairs: the int overload forwards straight to the ID call,
    // while the name overload has to get from std::string to the MonoString that the String call
    // takes. A literal 0 picks the int overload, because an exact match beats a conversion to
    // std::string.
    float GetFloat(int id) const { return GetFloatID(id); }
    void SetFloat(const std::string& name, float value) const;
    void SetFloat(int id, float value) const { SetFloatID(id, value); }
    void SetFloat(const std::string& name, float value, float dampTime, float deltaTime) const;
    // Leads to a different internal call from the two-argument SetFloat, so adding the damping
    // arguments changes the behaviour and not just the precision. Neither dampTime nor deltaTime
    // has a default, so a call with three arguments matches no overload and does not compile.
    void SetFloat(int id, float value, float dampTime, float deltaTime) const
    {
        SetFloatIDDamp(id, value, dampTime, deltaTime);
    }
    bool GetBool(const std::string& name) const;
    bool GetBool(int id) const { return GetBoolID(id); }
    void SetBool(const std::string& name, bool value) const;
    void SetBool(int id, bool value) const { SetBoolID(id, value); }
    int GetInteger(const std::string& name) const;
    int GetInteger(int id) const { return GetIntegerID(id); }
    void SetInteger(const std::string& name, int value) const;
    void SetInteger(int id, int value) const { SetIntegerID(id, value); }
    void SetTrigger(const std::string& name) const;
    // The controller's parameters, fresh on each call; raises past the end of the list.
    ScriptRef<AnimatorControllerParameter> GetParameter(int index) const;
    // A trigger is set or reset without a value, which is why it has no bool argument and no
    // getter beside it, unlike SetBool and GetBool.
    void SetTrigger(int id) const { SetTriggerID(id); }
    void ResetTrigger(const std::string& name) const;
    void ResetTrigger(int id) const { ResetTriggerID(id); }
    bool IsParameterControlledByCurve(const std::string& name) const;
    bool IsParameterControlledByCurve(int id) const { return IsParameterControlledByCurveID(id); }
    // No controller parameter holds a vector or quaternion: nothing is asked, nothing is stored.
    Vector3 GetVector(const std::string&) const { return Vector3(); }
    // Native() is not called here, so this answers the same for any handle. A vector given to
    // SetVector is dropped, and the next read still returns a default Vector3.
    Vector3 GetVector(int) const { return Vector3(); }
    // The answer is the identity rotation, with w at 1. Four zeros would not be a rotation at all,
    // so a caller can apply this result and leave an orientation unchanged.
    Quaternion GetQuaternion(const std::string&) const { return Quaternion{0.0f, 0.0f, 0.0f, 1.0f}; }
    Quaternion GetQuaternion(int) const { return Quaternion{0.0f, 0.0f, 0.0f, 1.0f}; }
    void SetVector(const std::string&, const Vector3&) const {}
    void SetVector(int, const Vector3&) const {}
    void SetQuaternion(const std::string&, const Quaternion&) const {}
    void SetQuaternion(int, const Quaternion&) const {}

    // ---- Playing states: a layer of -1 is the layer holding the state ----
    void Play(const std::string& stateName, int layer = -1, float normalizedTime = kNegativeInfinity) const;
    // The second argument is the layer, where CrossFade has the transition duration. Both are
    // numbers, so a mix-up compiles: Play(hash, 0.25f) converts 0.25 to layer 0 and leaves the
    // time at its default.
    void Play(int stateNameHash, int layer = -1, float normalizedTime = kNegativeInfinity) const
    {
        PlayInternal(stateNameHash, layer, normalizedTime);
    }
    void PlayInFixedTime(const std::string& stateName, int layer = -1, float fixedTime = kNegativeInfinity) const;
    // The time here is on another scale than in Play. A normalized time of 0.5 is halfway through
    // the state whatever its length, but a fixed time of 0.5 is not a fraction of it, so the two
    // cannot be swapped without converting.
    void PlayInFixedTime(int stateNameHash, int layer = -1, float fixedTime = kNegativeInfinity) const
    {
        PlayInFixedTimeInternal(stateNameHash, layer, fixedTime);
    }
    void CrossFade(const std::string& stateName, float transitionDuration, int layer = -1,
                   float normalizedTime = kNegativeInfinity) const;
    // Only the duration is required. CrossFade(hash, 0.25f) becomes CrossFadeInternal(hash, 0.25f,
    // -1, minus infinity), so the layer is left to be found and the start time is marked as not
    // given.
    void CrossFade(int stateNameHash, float transitionDuration, int layer = -1,
                   float normalizedTime = kNegativeInfinity) const
    {
        CrossFadeInternal(stateNameHash, transitionDuration, layer, normalizedTime);
    }
    // Unlike PlayInFixedTime, the fixed time defaults to the state's start.
    void CrossFadeInFixedTime(const std::string& stateName, float transitionDuration, int layer = -1,
                              float fixedTime = 0.0f) const;
    // The 0.0f default must stay equal to that of the name overload above, or the same call would
    // start at a different time depending on whether it was made by name or by hash.
    void CrossFadeInFixedTime(int stateNameHash, float transitionDuration, int layer = -1, float fixedTime = 0.0f) const
    {
        CrossFadeInFixedTimeInternal(stateNameHash, transitionDuration, layer, fixedTime);
    }
    // The literal zeros select the int overload of Play with state hash 0 and layer 0. No other
    // layer is addressed, and no state is named; only the time comes from the caller.
    void ForceStateNormalizedTime(float normalizedTime) const { Play(0, 0, normalizedTime); }

    // ---- Behaviours: the state machine behaviours of the controller's states ----
    // The first behaviour of class T; null when no state has one (or what is found is no T).
    template<class T>
    T* GetBehaviour() const
    {
        // typeid(T) names the class at compile time without needing an object, and the type object
        // made from it drives the search. OfType then filters the result by script class, and
        // dynamic_cast turns the MonoObject pointer into a T. A null at either step passes through
        // as null, so the caller must test the result. T has to be a complete type.
        return dynamic_cast<T*>(OfType(GetBehaviourInternal(TypeObjectOf(typeid(T))), typeid(T)));
    }
    // Every behaviour of class T, in a new array of T.
    template<class T>
    std::vector<ScriptRef<T>> GetBehaviours() const
    {
        // The search returns the base ScriptableObject type, so each element needs its own cast
        // below. The vector is a local copy and stays put while the loop runs.
        const std::vector<ScriptRef<ScriptableObject>> found = GetBehavioursInternal(TypeObjectOf(typeid(T)));
        // Sized up front, so the result has as many slots as were found and keeps their order. A
        // slot whose object fails OfType or the cast holds null: three found with one mismatch
        // gives three entries, one of them null. Callers should test each element.
        std::vector<ScriptRef<T>> typed(found.size());
        for (size_t i = 0; i < found.size(); ++i)
            typed[i] = dynamic_cast<T*>(OfType(found[i].Get(), typeid(T)));
        return typed;
    }
    // The script type object of a script class, and the object when it is of that class (else null).
    static MonoObject* TypeObjectOf(const std::type_info& type);
    // Takes the type_info rather than a template argument, so the check is written once and the
    // two templates above share it. It must run before the dynamic_cast there, which only sees the
    // C++ class.
    static MonoObject* OfType(MonoObject* object, const std::type_info& type);

    // ---- Layers and states ----
    std::string GetLayerName(int layerIndex) const;
    int GetLayerIndex(const std::string& layerName) const;
    std::string ResolveHashName(int hash) const;

    // ---- Root motion, body and pose ----
    Vector3 get_deltaPosition() const;
    // The delta, velocity, pivot and target values can only be read. The root and body positions
    // and rotations also have setters, which hand the value by reference directly to the matching
    // INTERNAL_set call.
    Quaternion get_deltaRotation() const;
    Vector3 get_velocity() const;
    Vector3 get_angularVelocity() const;
    Vector3 get_rootPosition() const;
    void set_rootPosition(const Vector3& value) const { INTERNAL_set_rootPosition(value); }
    Quaternion get_rootRotation() const;
    void set_rootRotation(const Quaternion& value) const { INTERNAL_set_rootRotation(value); }
    Vector3 get_bodyPosition() const;
    void set_bodyPosition(const Vector3& value) const { INTERNAL_set_bodyPosition(value); }
    Quaternion get_bodyRotation() const;
    void set_bodyRotation(const Quaternion& value) const { INTERNAL_set_bodyRotation(value); }
    Vector3 get_pivotPosition() const;
    Vector3 get_targetPosition() const;
    Quaternion get_targetRotation() const;

    // ---- IK and look-at: each checks the IK pass first ----
    Vector3 GetIKPosition(AvatarIKGoal goal) const;
    // Position and rotation each carry a separate weight, so setting a goal's position says
    // nothing about its rotation or about either weight. Hints differ: they have a position and a
    // position weight, but no rotation members.
    void SetIKPosition(AvatarIKGoal goal, const Vector3& goalPosition) const;
    Quaternion GetIKRotation(AvatarIKGoal goal) const;
    void SetIKRotation(AvatarIKGoal goal, const Quaternion& goalRotation) const;
    float GetIKPositionWeight(AvatarIKGoal goal) const;
    void SetIKPositionWeight(AvatarIKGoal goal, float value) const;
    float GetIKRotationWeight(AvatarIKGoal goal) const;
    void SetIKRotationWeight(AvatarIKGoal goal, float value) const;
    Vector3 GetIKHintPosition(AvatarIKHint hint) const;
    void SetIKHintPosition(AvatarIKHint hint, const Vector3& hintPosition) const;
    float GetIKHintPositionWeight(AvatarIKHint hint) const;
    void SetIKHintPositionWeight(AvatarIKHint hint, float value) const;
    void SetLookAtPosition(const Vector3& lookAtPosition) const;
    // The defaults put the whole look on the head: body 0, head 1, eyes 0. They are repeated in
    // SetLookAtWeightInternal below, and the two lists must be changed together or the checked and
    // unchecked forms will look differently.
    void SetLookAtWeight(float weight, float bodyWeight = 0.0f, float headWeight = 1.0f, float eyesWeight = 0.0f,
                         float clampWeight = 0.5f) const;
    // The same without the IK-pass check.
    void SetLookAtWeightInternal(float weight, float bodyWeight = 0.0f, float headWeight = 1.0f,
                                 float eyesWeight = 0.0f, float clampWeight = 0.5f) const
    {
        // The plural call takes no defaults and needs all five weights.
        // SetLookAtWeightInternal(0.8f) arrives here as 0.8, 0, 1, 0, 0.5.
        SetLookAtWeightsInternal(weight, bodyWeight, headWeight, eyesWeight, clampWeight);
    }
    void SetBoneLocalRotation(HumanBodyBones humanBoneId, const Quaternion& rotation) const;

    // ---- Target matching ----
    void MatchTarget(const Vector3& matchPosition, const Quaternion& matchRotation, AvatarTarget targetBodyPart,
                     const MatchTargetWeightMask& weightMask, float startNormalizedTime,
                     float targetNormalizedTime = 1.0f) const
    {
        // The body part travels as the enum's integer value, so renumbering AvatarTarget would
        // change which part is matched. Both times are normalized, and leaving out the last one
        // makes the match run to 1, the end of the state.
        INTERNAL_CALL_MatchTarget(matchPosition, matchRotation, int(targetBodyPart), weightMask, startNormalizedTime,
                                  targetNormalizedTime);
    }
    void InterruptMatchTarget(bool completeMatch = true) const { InterruptMatchTargetInternal(completeMatch); }
    void SetTarget(AvatarTarget targetIndex, float targetNormalizedTime) const
    {
        SetTargetInternal(int(targetIndex), targetNormalizedTime);
    }

    // ---- Settings ----
    AnimatorUpdateMode get_updateMode() const { return AnimatorUpdateMode(get_updateModeInternal()); }
    void set_updateMode(AnimatorUpdateMode value) const { set_updateModeInternal(int(value)); }
    bool get_animatePhysics() const { return get_updateMode() == AnimatorUpdateMode::AnimatePhysics; }
    // A two-way view of the update mode. Passing false writes Normal even if the mode was neither
    // Normal nor AnimatePhysics, so copying the value with
    // set_animatePhysics(get_animatePhysics()) can lose another mode.
    void set_animatePhysics(bool value) const
    {
        set_updateMode(value ? AnimatorUpdateMode::AnimatePhysics : AnimatorUpdateMode::Normal);
    }
    AnimatorCullingMode get_cullingMode() const { return AnimatorCullingMode(get_cullingModeInternal()); }
    void set_cullingMode(AnimatorCullingMode value) const { set_cullingModeInternal(int(value)); }
    // The naming is turned round compared with the update and culling modes: here the plain
    // get_recorderMode is the internal int call, and the Value suffix marks the enum version.
    // There is no setter; the recording and playback calls below are the related actions.
    AnimatorRecorderMode get_recorderModeValue() const { return AnimatorRecorderMode(get_recorderMode()); }

    // ---- Other ----
    TransformRef GetBoneTransform(HumanBodyBones humanBoneId) const
    {
        return GetBoneTransformInternal(int(humanBoneId));
    }
    std::string GetStatsText() const;

    static void Register();

    // ---- The internal calls ----
    float GetFloatString(MonoString* name) const;
    float GetFloatID(int id) const;
    void SetFloatString(MonoString* name, float value) const;
    // The ID and String forms are separate functions and not overloads, so each has a name of its
    // own to be bound under.
    void SetFloatID(int id, float value) const;
    int GetIntegerString(MonoString* name) const;
    int GetIntegerID(int id) const;
    void SetIntegerString(MonoString* name, int value) const;
    void SetIntegerID(int id, int value) const;
    bool GetBoolString(MonoString* name) const;
    bool GetBoolID(int id) const;
    void SetBoolString(MonoString* name, bool value) const;
    void SetBoolID(int id, bool value) const;
    void SetFloatStringDamp(MonoString* name, float value, float dampTime, float deltaTime) const;
    void SetFloatIDDamp(int id, float value, float dampTime, float deltaTime) const;
    void SetTriggerString(MonoString* name) const;
    void SetTriggerID(int id) const;
    void ResetTriggerString(MonoString* name) const;
    void ResetTriggerID(int id) const;
    bool IsParameterControlledByCurveString(MonoString* name) const;
    bool IsParameterControlledByCurveID(int id) const;
    void PlayInternal(int stateNameHash, int layer, float normalizedTime) const;
    void PlayInFixedTimeInternal(int stateNameHash, int layer, float fixedTime) const;
    void CrossFadeInternal(int stateNameHash, float transitionDuration, int layer, float normalizedTime) const;
    void CrossFadeInFixedTimeInternal(int stateNameHash, float transitionDuration, int layer, float fixedTime) const;
    int get_layerCount() const;
    int get_parameterCount() const;
    // Returned by value, so each call builds a new vector. Keep the result in a local when looping
    // instead of calling this, or GetParameter, on every pass.
    std::vector<ScriptRef<AnimatorControllerParameter>> get_parameters() const;
    MonoString* GetLayerNameInternal(int layerIndex) const;
    int GetLayerIndexInternal(MonoString* layerName) const;
    float GetLayerWeight(int layerIndex) const;
    void SetLayerWeight(int layerIndex, float weight) const;
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layerIndex) const;
    // Takes the same arguments as the current-state call. The private StateInfo below covers both,
    // with its bool choosing between them.
    AnimatorStateInfo GetNextAnimatorStateInfo(int layerIndex) const;
    // Zeros outside a transition.
    AnimatorTransitionInfo GetAnimatorTransitionInfo(int layerIndex) const;
    // The clips the layer's current or next state plays, copied into a new array each call.
    std::vector<AnimatorClipInfo> GetCurrentAnimatorClipInfo(int layerIndex) const;
    std::vector<AnimatorClipInfo> GetNextAnimatorClipInfo(int layerIndex) const;
    bool IsInTransition(int layerIndex) const;
    bool HasState(int layerIndex, int stateID) const;
    MonoString* ResolveHashInternal(int hash) const;
    // These hand the value back through a reference, where the public getters of the same name
    // return it. Outside code should prefer the public form, which needs no variable prepared
    // beforehand.
    void INTERNAL_get_deltaPosition(Vector3& value) const;
    void INTERNAL_get_velocity(Vector3& value) const;
    void INTERNAL_get_angularVelocity(Vector3& value) const;
    void INTERNAL_get_rootPosition(Vector3& value) const;
    void INTERNAL_get_bodyPosition(Vector3& value) const;
    void INTERNAL_get_pivotPosition(Vector3& value) const;
    void INTERNAL_get_targetPosition(Vector3& value) const;
    void INTERNAL_get_deltaRotation(Quaternion& value) const;
    void INTERNAL_get_rootRotation(Quaternion& value) const;
    void INTERNAL_get_bodyRotation(Quaternion& value) const;
    void INTERNAL_get_targetRotation(Quaternion& value) const;
    void INTERNAL_set_rootPosition(const Vector3& value) const;
    void INTERNAL_set_rootRotation(const Quaternion& value) const;
    void INTERNAL_set_bodyPosition(const Vector3& value) const;
    void INTERNAL_set_bodyRotation(const Quaternion& value) const;
    float get_gravityWeight() const;
    float get_humanScale() const;
    float get_pivotWeight() const;
    float get_leftFeetBottomHeight() const;
    float get_rightFeetBottomHeight() const;
    bool get_hasRootMotion() const;
    bool get_isHuman() const;
    bool get_isInitialized() const;
    bool get_isOptimizable() const;
    bool get_hasTransformHierarchy() const;
    bool get_isMatchingTarget() const;
    bool get_isRootPositionOrRotationControlledByCurves() const;
    void ApplyBuiltinRootMotion() const;
    // Answers the question without warning. The private CheckIfInIKPass is the one that warns, and
    // it returns nothing, so the member calling it gets no answer to branch on.
    bool CheckIfInIKPassInternal() const;
    void INTERNAL_CALL_GetIKPositionInternal(int goal, Vector3& value) const;
    void INTERNAL_CALL_SetIKPositionInternal(int goal, const Vector3& goalPosition) const;
    void INTERNAL_CALL_GetIKRotationInternal(int goal, Quaternion& value) const;
    void INTERNAL_CALL_SetIKRotationInternal(int goal, const Quaternion& goalRotation) const;
    float GetIKPositionWeightInternal(int goal) const;
    void SetIKPositionWeightInternal(int goal, float value) const;
    float GetIKRotationWeightInternal(int goal) const;
    void SetIKRotationWeightInternal(int goal, float value) const;
    void INTERNAL_CALL_GetIKHintPositionInternal(int hint, Vector3& value) const;
    void INTERNAL_CALL_SetIKHintPositionInternal(int hint, const Vector3& hintPosition) const;
    // The counterpart of SetIKHintPositionWeightInternal, although the words in the name come in
    // another order. Search for both spellings when changing hint weights.
    float GetHintWeightPositionInternal(int hint) const;
    void SetIKHintPositionWeightInternal(int hint, float value) const;
    void INTERNAL_CALL_SetLookAtPositionInternal(const Vector3& lookAtPosition) const;
    void SetLookAtWeightsInternal(float weight, float bodyWeight, float headWeight, float eyesWeight,
                                  float clampWeight) const;
    void INTERNAL_CALL_SetBoneLocalRotationInternal(int humanBoneId, const Quaternion& rotation) const;
    void INTERNAL_CALL_MatchTarget(const Vector3& matchPosition, const Quaternion& matchRotation, int targetBodyPart,
                                   const MatchTargetWeightMask& weightMask, float startNormalizedTime,
                                   float targetNormalizedTime) const;
    void InterruptMatchTargetInternal(bool completeMatch) const;
    void SetTargetInternal(int targetIndex, float targetNormalizedTime) const;
    int get_recorderMode() const;
    void StartRecording(int frameCount) const;
    void StopRecording() const;
    void StartPlayback() const;
    void StopPlayback() const;
    float get_playbackTime() const;
    void set_playbackTime(float value) const;
    float get_recorderStartTime() const;
    float get_recorderStopTime() const;
    void set_recorderStartTime(float value) const;
    void set_recorderStopTime(float value) const;
    RuntimeAnimatorController* get_runtimeAnimatorController() const;
    void set_runtimeAnimatorController(RuntimeAnimatorController* value) const;
    Avatar* get_avatar() const;
    void set_avatar(Avatar* value) const;
    TransformRef get_avatarRoot() const;
    bool get_applyRootMotion() const;
    void set_applyRootMotion(bool value) const;
    bool get_linearVelocityBlending() const;
    void set_linearVelocityBlending(bool value) const;
    int get_updateModeInternal() const;
    void set_updateModeInternal(int value) const;
    int get_cullingModeInternal() const;
    void set_cullingModeInternal(int value) const;
    float get_speed() const;
    void set_speed(float value) const;
    // A float, not a flag, in spite of the name, so values between 0 and 1 are kept and comparing
    // it as a bool would lose them.
    float get_feetPivotActive() const;
    void set_feetPivotActive(float value) const;
    bool get_stabilizeFeet() const;
    void set_stabilizeFeet(bool value) const;
    bool get_layersAffectMassCenter() const;
    void set_layersAffectMassCenter(bool value) const;
    bool get_logWarnings() const;
    void set_logWarnings(bool value) const;
    bool get_fireEvents() const;
    void set_fireEvents(bool value) const;
    bool get_allowConstantClipSamplingOptimization() const;
    void set_allowConstantClipSamplingOptimization(bool value) const;
    void Rebind() const;
    void Update(float deltaTime) const;
    TransformRef GetBoneTransformInternal(int humanBoneId) const;
    bool IsBoneTransform(const TransformRef& transform) const;
    bool IsControlled(const TransformRef& transform) const;
    MonoString* GetStatsInternal() const;
    // A null type raises the null-reference error.
    MonoObject* GetBehaviourInternal(MonoObject* type) const;
    std::vector<ScriptRef<ScriptableObject>> GetBehavioursInternal(MonoObject* type) const;

private:
    // The script side's warning when an IK member runs outside the IK pass.
    void CheckIfInIKPass() const;
    // The getter's int is its return code and the value comes back through the T reference, so a
    // failed read can be told apart from a real 0 or false. T must be the exact type in the
    // getter's signature.
    template<class T>
    T GetParameterByName(MonoString* name, int (*get)(::Animator&, int, T&)) const;
    template<class T>
    T GetParameterByID(int id, int (*get)(::Animator&, int, T&)) const;
    // T is deduced from both the value and the setter, and the two must agree. A float value with
    // a setter taking float gives T = float; an int value with that same setter does not compile,
    // so no silent conversion happens.
    template<class T>
    void SetParameterByName(MonoString* name, T value, int (*set)(::Animator&, int, T)) const;
    template<class T>
    void SetParameterByID(int id, T value, int (*set)(::Animator&, int, T)) const;
    // Set and reset share this helper: the function pointer decides which one happens, and it
    // takes no value because triggers have none.
    void TriggerByName(MonoString* name, int (*trigger)(::Animator&, int)) const;
    void TriggerByID(int id, int (*trigger)(::Animator&, int)) const;
    AnimatorStateInfo StateInfo(int layerIndex, bool next) const;
};

// The least behaviour class state machine behaviours receive the animator as.
void RegisterAnimatorClass();
} // namespace OrvaneEngine
