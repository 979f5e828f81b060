/*
 * Carries the script-facing Animator calls to the engine's ::Animator. Calls that use the engine
 * object find it through AnimatorRef::Native(), which raises when there is none, so no animator
 * pointer is held between calls. The std::string overloads make a managed string or a hash and
 * forward to the same members that Register() binds for scripts, so both routes meet in one body.
 * Parameter access goes through a few shared templates that turn a failing status code into an
 * animator diagnostic. IK and look-at wrappers first warn when called outside the IK pass, then
 * forward regardless. Vectors, rotations and object references are converted at the boundary with
 * ToScript, ToNative and the wrapper helpers.
 */
#include "scripting-api/Animation/Animator.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Director/AnimatorControllerResults.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/TorvikUtility.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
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
// Null becomes an empty string, so callers can build a std::string from any managed string without
// a check of their own. After this step a null name and an empty one can no longer be told apart.
std::string TextOf(MonoString* text)
{
    return text != nullptr ? text->text : std::string();
}

// The CRC is unsigned and is reinterpreted as a signed int, because ids cross to scripts as int. A
// CRC of 0xFFFFFFFF therefore comes out as -1: negative ids are ordinary values and must not be
// treated as "not found".
int HashOf(MonoString* name)
{
    return int(ScriptingStringToCRC32(name));
}

// Turns an engine object into its script wrapper, keeping null as null. The cast is static, so
// nothing checks it at run time: the caller must name the wrapper class that belongs to the native
// type, as the controller and avatar getters below do.
template<class Wrapper>
Wrapper* WrapperOf(::Object* native)
{
    return native != nullptr ? static_cast<Wrapper*>(::Scripting::ScriptingWrapperFor(native)) : nullptr;
}

// The look-at weights as one call: the body, head and eyes scaled by the overall weight.
void SetAnimatorLookAtWeights(::Animator& animator, float weight, float body, float head, float eyes, float clamp)
{
    // The overall weight multiplies these three parts but not the clamp. With weight 0.5, body
    // 0.4, head 1 and clamp 0.5 the animator receives body 0.2, head 0.5 and clamp 0.5. A weight
    // of 0 therefore zeroes body, head and eyes and still passes the clamp on.
    animator.SetLookAtBodyWeight(weight * body);
    animator.SetLookAtHeadWeight(weight * head);
    animator.SetLookAtEyesWeight(weight * eyes);
    animator.SetLookAtClampWeight(clamp);
}

// The animator's parameter operations, passed to the shared name and hash paths below.
constexpr auto kAnimatorGetFloat = +[](::Animator& a, int hash, float& v) { return a.GetFloat(hash, v); };
// The unary plus turns each captureless lambda into a plain function pointer, which is the type
// the shared templates take. Each one returns the animator's status code; setters take the value
// by copy, getters fill it through a reference.
constexpr auto kAnimatorSetFloat = +[](::Animator& a, int hash, float v) { return a.SetFloat(hash, v); };
// The script side says Integer and the C++ type is int, so this pair is used with the templates
// instantiated for int.
constexpr auto kAnimatorGetInteger = +[](::Animator& a, int hash, int& v) { return a.GetInteger(hash, v); };
constexpr auto kAnimatorSetInteger = +[](::Animator& a, int hash, int v) { return a.SetInteger(hash, v); };
// Kept apart from the integer pair because the value reference must really be a bool; the int and
// bool getters are not interchangeable as function pointers.
constexpr auto kAnimatorGetBool = +[](::Animator& a, int hash, bool& v) { return a.GetBool(hash, v); };
constexpr auto kAnimatorSetBool = +[](::Animator& a, int hash, bool v) { return a.SetBool(hash, v); };
// Triggers carry no value, so these two have a shorter signature and go through TriggerByName and
// TriggerByID instead of the set templates.
constexpr auto kAnimatorSetTrigger = +[](::Animator& a, int hash) { return a.SetTrigger(hash); };
constexpr auto kAnimatorResetTrigger = +[](::Animator& a, int hash) { return a.ResetTrigger(hash); };

// Null for null and for a wrapper whose native object is gone.
::Object* NativeOfWrapper(const Object* wrapper)
{
    // The liveness test has to come before NativeObjectOrRaise, which is the raising lookup. In
    // this order a destroyed object is handed on as null instead of ending the caller's assignment
    // with an exception.
    return wrapper != nullptr && ObjectRefBase::IsNativeObjectAlive(wrapper)
               ? &ObjectRefBase::NativeObjectOrRaise(wrapper)
               : nullptr;
}
} // namespace

::Animator& AnimatorRef::Native() const
{
    ::Animator* animator = dynamic_object_cast<::Animator>(&NativeObjectOrRaise(GetWrapper()));
    // NativeObjectOrRaise returns a reference, so a null here means that the object exists but is
    // not an ::Animator. That case raises the same null reference error as a missing object, and
    // callers can use the result without a test.
    if (animator == nullptr)
        RaiseNullReference();
    return *animator;
}

// Static, so it needs no animator. The result can be kept and passed to the ID variants:
// GetFloatID(StringToHash(name)) makes the same animator call as GetFloatString(name), without
// hashing the name each time.
int AnimatorRef::StringToHash(MonoString* name)
{
    return HashOf(name);
}

// Goes through a managed string so that C++ and script callers share one hash function. An id
// computed here has to equal the one a script computes for the same text, or the two sides would
// address different parameters and states.
int AnimatorRef::StringToHash(const std::string& name)
{
    return HashOf(scripting_string_new(name));
}

// ---- Parameters: a failure is the animator's diagnostic, never an exception ----

template<class T>
T AnimatorRef::GetParameterByName(MonoString* name, int (*get)(::Animator&, int, T&)) const
{
    ::Animator& animator = Native();
    // Value-initialised to 0, 0.0 or false. If the getter fails without writing to it, that
    // default is what the caller gets, next to the diagnostic.
    T value{};
    // The name is only hashed for the lookup. Its text is needed again just on failure, which is
    // why TextOf is left to the error branch and a successful read builds no std::string.
    const int result = get(animator, HashOf(name), value);
    if (result != kParameterIsValid)
        (void)animator.ValidateParameterString(result, TextOf(name));
    return value;
}

// Same path as the name version, but the diagnostic can only quote the number, as the text behind
// an id is not known here.
template<class T>
T AnimatorRef::GetParameterByID(int id, int (*get)(::Animator&, int, T&)) const
{
    ::Animator& animator = Native();
    // As in the name version, the default stands in for the value when the getter leaves it
    // unwritten.
    T value{};
    const int result = get(animator, id, value);
    if (result != kParameterIsValid)
        (void)animator.ValidateParameterID(result, id);
    return value;
}

// T is given explicitly by the callers, so the value and the function pointer must agree on it.
// Nothing is returned: a script learns of an unknown name or a wrong type only from the
// diagnostic.
template<class T>
void AnimatorRef::SetParameterByName(MonoString* name, T value, int (*set)(::Animator&, int, T)) const
{
    ::Animator& animator = Native();
    // The status both decides whether to report and tells the animator what to report, so it is
    // passed on unchanged rather than reduced to a bool.
    const int result = set(animator, HashOf(name), value);
    if (result != kParameterIsValid)
        (void)animator.ValidateParameterString(result, TextOf(name));
}

// The id is used as it comes, with no hashing. It has to be a value from StringToHash or an equal
// hash, not a parameter's position in get_parameters().
template<class T>
void AnimatorRef::SetParameterByID(int id, T value, int (*set)(::Animator&, int, T)) const
{
    ::Animator& animator = Native();
    const int result = set(animator, id, value);
    if (result != kParameterIsValid)
        (void)animator.ValidateParameterID(result, id);
}

// Shared by setting and resetting a trigger; the function pointer is the only difference between
// the two. Failures are reported as for the value setters.
void AnimatorRef::TriggerByName(MonoString* name, int (*trigger)(::Animator&, int)) const
{
    ::Animator& animator = Native();
    const int result = trigger(animator, HashOf(name));
    if (result != kParameterIsValid)
        (void)animator.ValidateParameterString(result, TextOf(name));
}

// Counterpart of TriggerByName for a hash that the caller already holds; the diagnostic then names
// the id.
void AnimatorRef::TriggerByID(int id, int (*trigger)(::Animator&, int)) const
{
    ::Animator& animator = Native();
    const int result = trigger(animator, id);
    if (result != kParameterIsValid)
        (void)animator.ValidateParameterID(result, id);
}

// This and the std::string overloads after it only build the managed string and call the bound
// member. Lookup, status check and diagnostic stay in one place, so a change there reaches C++ and
// script callers alike. Each call creates a new managed string; code that runs often can avoid
// that with StringToHash and the ID members.
float AnimatorRef::GetFloat(const std::string& name) const
{
    return GetFloatString(scripting_string_new(name));
}

void AnimatorRef::SetFloat(const std::string& name, float value) const
{
    SetFloatString(scripting_string_new(name), value);
}

// The four-argument overload takes the damped path, which calls SetFloatDamp on the animator; the
// two-argument one above sets the value directly.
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

// A query, not a read of the parameter: it asks whether a curve drives the value.
bool AnimatorRef::IsParameterControlledByCurve(const std::string& name) const
{
    return IsParameterControlledByCurveString(scripting_string_new(name));
}

// ---- Playing states ----

void AnimatorRef::Play(const std::string& stateName, int layer, float normalizedTime) const
{
    // Hashing picks the overload that takes an int as its first argument, so this is not a
    // recursive call. An int passed for the state name is therefore taken as a hash.
    Play(StringToHash(stateName), layer, normalizedTime);
}

void AnimatorRef::PlayInFixedTime(const std::string& stateName, int layer, float fixedTime) const
{
    // Differs from Play in the unit of the last argument: a fixed time here, a normalized time
    // there. The two reach different animator calls and the numbers cannot be swapped.
    PlayInFixedTime(StringToHash(stateName), layer, fixedTime);
}

void AnimatorRef::CrossFade(const std::string& stateName, float transitionDuration, int layer,
                            float normalizedTime) const
{
    // The transition duration stands before the layer in this signature, whereas Play takes the
    // layer second. Both are numeric, so swapped arguments would still convert and compile.
    CrossFade(StringToHash(stateName), transitionDuration, layer, normalizedTime);
}

void AnimatorRef::CrossFadeInFixedTime(const std::string& stateName, float transitionDuration, int layer,
                                       float fixedTime) const
{
    // The offset into the target state is a fixed time, handled by the same animator call as
    // PlayInFixedTime.
    CrossFadeInFixedTime(StringToHash(stateName), transitionDuration, layer, fixedTime);
}

// ---- Layers and states ----

std::string AnimatorRef::GetLayerName(int layerIndex) const
{
    // TextOf makes a null managed string an empty name, so the result can always be used as text.
    return TextOf(GetLayerNameInternal(layerIndex));
}

int AnimatorRef::GetLayerIndex(const std::string& layerName) const
{
    return GetLayerIndexInternal(scripting_string_new(layerName));
}

std::string AnimatorRef::ResolveHashName(int hash) const
{
    // The reverse of StringToHash, answered by the animator. It is a lookup, since a CRC cannot be
    // turned back into its text by calculation.
    return TextOf(ResolveHashInternal(hash));
}

// Serves both the current and the next state; the flag selects which one the animator is asked
// for. GetCurrentAnimatorStateInfo passes false and GetNextAnimatorStateInfo passes true.
AnimatorStateInfo AnimatorRef::StateInfo(int layerIndex, bool next) const
{
    // Cleared first, so the caller gets a default-valued struct, not stray memory, whenever the
    // animator leaves it unfilled.
    AnimatorStateInfo info{};
    Native().GetAnimatorStateInfo(layerIndex, next ? kNextState : kCurrentState, info);
    return info;
}

AnimatorTransitionInfo AnimatorRef::GetAnimatorTransitionInfo(int layerIndex) const
{
    // Cleared for the same reason as in StateInfo; no status is looked at, so a caller cannot tell
    // an unfilled result from one that holds default values.
    AnimatorTransitionInfo info{};
    Native().GetAnimatorTransitionInfo(layerIndex, info);
    return info;
}

// The animator fills an array of engine structs, and ToScriptClipInfos then makes the script-side
// list from it. The engine array lives only for this call.
std::vector<AnimatorClipInfo> AnimatorRef::GetCurrentAnimatorClipInfo(int layerIndex) const
{
    dynamic_array<::AnimatorClipInfo> clips;
    Native().GetAnimatorClipInfo(layerIndex, false, clips);
    return ToScriptClipInfos(clips);
}

std::vector<AnimatorClipInfo> AnimatorRef::GetNextAnimatorClipInfo(int layerIndex) const
{
    dynamic_array<::AnimatorClipInfo> clips;
    // The flag is the one difference from the current-state version: true asks for the clips of
    // the next state.
    Native().GetAnimatorClipInfo(layerIndex, true, clips);
    return ToScriptClipInfos(clips);
}

// ---- Behaviours ----

MonoObject* AnimatorRef::TypeObjectOf(const std::type_info& type)
{
    // Goes from a C++ type to its managed class and then to that class's type object, the form
    // GetBehaviourInternal expects from a script. This lets C++ code ask for behaviours by C++
    // type through the same entry.
    return scripting_class_get_object(mono_orvane_class_for_cpp_type(type));
}

// A checked downcast in managed terms: the same pointer comes back when the object's class is the
// wanted class or derives from it, otherwise null. A null object and a C++ type without a managed
// class also give null. The false argument leaves interfaces out of the test, so only the chain of
// base classes counts.
MonoObject* AnimatorRef::OfType(MonoObject* object, const std::type_info& type)
{
    MonoClass* klass = mono_orvane_class_for_cpp_type(type);
    return object != nullptr && klass != nullptr &&
                   mono_class_is_subclass_of(mono_object_get_class(object), klass, false)
               ? object
               : nullptr;
}

MonoObject* AnimatorRef::GetBehaviourInternal(MonoObject* type) const
{
    ::Animator& animator = Native();
    // A missing type is the caller's error and raises, while a type with no matching behaviour is
    // a normal outcome and returns null. The animator is looked up first, so a dead animator is
    // reported ahead of a null type.
    if (type == nullptr)
        RaiseNullReference();
    ::MonoBehaviour* behaviour = animator.GetBehaviour(scripting_class_from_systemtypeinstance(type));
    // The engine's MonoBehaviour is only the native half; the script wants the managed instance
    // attached to it.
    return behaviour != nullptr ? behaviour->GetInstance() : nullptr;
}

// List version of GetBehaviourInternal with the same two raising cases. No match gives an empty
// list.
std::vector<ScriptRef<ScriptableObject>> AnimatorRef::GetBehavioursInternal(MonoObject* type) const
{
    ::Animator& animator = Native();
    if (type == nullptr)
        RaiseNullReference();
    // The pointers are borrowed from the animator and used only within this call; what the caller
    // receives are references to the managed instances.
    dynamic_array<::MonoBehaviour*> behaviours;
    animator.GetBehaviours(scripting_class_from_systemtypeinstance(type), behaviours);
    std::vector<ScriptRef<ScriptableObject>> result;
    result.reserve(behaviours.size());
    // The dynamic_cast gives null for an instance that is not a ScriptableObject, and that null is
    // still added. The result therefore has one entry per behaviour found, in the animator's
    // order, and a caller must allow for null entries.
    for (::MonoBehaviour* behaviour : behaviours)
        result.emplace_back(dynamic_cast<ScriptableObject*>(behaviour->GetInstance()));
    return result;
}

// ---- Root motion, body and pose ----

#define ORVANE_ANIMATOR_OUT_GETTER(TYPE, NAME)                                                                         \
    TYPE AnimatorRef::get_##NAME() const                                                                               \
    {                                                                                                                  \
        TYPE value{};                                                                                                  \
        INTERNAL_get_##NAME(value);                                                                                    \
        return value;                                                                                                  \
    }
// Each line defines one property getter that passes a local to the bound INTERNAL_get_ member of
// the same name and returns it. A new property needs both a line here and that member, or the
// expansion does not compile. The macro is undefined right after use to keep it out of the rest of
// the code.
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
    // The setting is tested first, so with warnings off the IK pass is not queried at all. This
    // only logs and returns; the callers below go on with their get or set either way, and a value
    // set outside the pass is still handed to the animator.
    if (get_logWarnings() && !CheckIfInIKPassInternal())
        Debug::LogWarning("Setting and getting Body Position/Rotation, IK Goals, Lookat and BoneLocalRotation should "
                          "only be done in OnAnimatorIK or OnStateIK");
}

// Pattern for the IK getters and setters that follow: check the pass, turn the enum into the int
// the bound call takes, then forward. The check sits in these wrappers and not in the internal
// calls, so code that calls an internal member directly gets no warning.
Vector3 AnimatorRef::GetIKPosition(AvatarIKGoal goal) const
{
    CheckIfInIKPass();
    Vector3 value;
    // The local needs no set-up, because the internal call assigns it in full or raises before
    // returning.
    INTERNAL_CALL_GetIKPositionInternal(int(goal), value);
    return value;
}

void AnimatorRef::SetIKPosition(AvatarIKGoal goal, const Vector3& goalPosition) const
{
    CheckIfInIKPass();
    // The goal position stays in script types up to here; the internal call converts it for the
    // engine.
    INTERNAL_CALL_SetIKPositionInternal(int(goal), goalPosition);
}

// The check runs before a read too, because the warning covers getting as well as setting.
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

// Position and rotation of one goal have separate weights, so changing this one leaves the
// rotation weight to its own setter.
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

// Hints are numbered by their own enum and use the animator's hint calls. A hint index and a goal
// index are both plain ints past this point, so the typed enum here is what keeps them apart.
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

// The internal member has its words in another order, GetHintWeightPositionInternal, and is bound
// for scripts under that name; a search for the setter's pattern does not find it.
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

// The four part weights are passed on unscaled. The overall weight is applied in
// SetAnimatorLookAtWeights, so a caller must not multiply it in beforehand or it would count
// twice.
void AnimatorRef::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight,
                                  float clampWeight) const
{
    CheckIfInIKPass();
    SetLookAtWeightsInternal(weight, bodyWeight, headWeight, eyesWeight, clampWeight);
}

// Counts as an IK-pass operation as well, which is why it carries the same check as the goals and
// the look-at calls.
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
    // The explicit float fixes the template's T, and the function pointer has to match it. The
    // short members from here on differ only in that type, in the operation, and in name or id.
    return GetParameterByName<float>(name, kAnimatorGetFloat);
}

float AnimatorRef::GetFloatID(int id) const
{
    return GetParameterByID<float>(id, kAnimatorGetFloat);
}

void AnimatorRef::SetFloatString(MonoString* name, float value) const
{
    SetParameterByName<float>(name, value, kAnimatorSetFloat);
}

void AnimatorRef::SetFloatID(int id, float value) const
{
    // Bound beside the name version as its own entry, so a script that keeps hashes never sends
    // the string across.
    SetParameterByID<float>(id, value, kAnimatorSetFloat);
}

int AnimatorRef::GetIntegerString(MonoString* name) const
{
    // A parameter that exists with another type is a matter for the animator's status code; there
    // is no conversion between float, int and bool here.
    return GetParameterByName<int>(name, kAnimatorGetInteger);
}

int AnimatorRef::GetIntegerID(int id) const
{
    return GetParameterByID<int>(id, kAnimatorGetInteger);
}

void AnimatorRef::SetIntegerString(MonoString* name, int value) const
{
    SetParameterByName<int>(name, value, kAnimatorSetInteger);
}

void AnimatorRef::SetIntegerID(int id, int value) const
{
    SetParameterByID<int>(id, value, kAnimatorSetInteger);
}

bool AnimatorRef::GetBoolString(MonoString* name) const
{
    return GetParameterByName<bool>(name, kAnimatorGetBool);
}

bool AnimatorRef::GetBoolID(int id) const
{
    return GetParameterByID<bool>(id, kAnimatorGetBool);
}

void AnimatorRef::SetBoolString(MonoString* name, bool value) const
{
    SetParameterByName<bool>(name, value, kAnimatorSetBool);
}

void AnimatorRef::SetBoolID(int id, bool value) const
{
    SetParameterByID<bool>(id, value, kAnimatorSetBool);
}

void AnimatorRef::SetFloatStringDamp(MonoString* name, float value, float dampTime, float deltaTime) const
{
    ::Animator& a = Native();
    // The text is copied before the animator call here, so this path builds a std::string on
    // success as well. The shared templates do so only on failure.
    const std::string text = TextOf(name);
    // Written out by hand because the two extra arguments do not fit the setter signature that
    // SetParameterByName takes. The status handling is the same.
    const int result = a.SetFloatDamp(HashOf(name), value, dampTime, deltaTime);
    if (result != kParameterIsValid)
        (void)a.ValidateParameterString(result, text);
}

void AnimatorRef::SetFloatIDDamp(int id, float value, float dampTime, float deltaTime) const
{
    ::Animator& a = Native();
    // The caller supplies the time step along with the damping time; nothing in this layer reads a
    // clock.
    const int result = a.SetFloatDamp(id, value, dampTime, deltaTime);
    if (result != kParameterIsValid)
        (void)a.ValidateParameterID(result, id);
}

void AnimatorRef::SetTriggerString(MonoString* name) const
{
    // Joins the trigger path at TriggerByName, so an unknown trigger name ends in a diagnostic
    // just as an unknown float does.
    TriggerByName(name, kAnimatorSetTrigger);
}

void AnimatorRef::SetTriggerID(int id) const
{
    TriggerByID(id, kAnimatorSetTrigger);
}

void AnimatorRef::ResetTriggerString(MonoString* name) const
{
    TriggerByName(name, kAnimatorResetTrigger);
}

void AnimatorRef::ResetTriggerID(int id) const
{
    TriggerByID(id, kAnimatorResetTrigger);
}

bool AnimatorRef::IsParameterControlledByCurveString(MonoString* name) const
{
    // The animator answers with a status code, and only the exact "controlled by curve" code
    // counts as true. Any other code, including one for a parameter that cannot be found, gives
    // false, and no diagnostic is requested here as the get and set paths do.
    return Native().ParameterControlledByCurve(HashOf(name)) == kParameterIsControlledByCurve;
}

bool AnimatorRef::IsParameterControlledByCurveID(int id) const
{
    return Native().ParameterControlledByCurve(id) == kParameterIsControlledByCurve;
}

void AnimatorRef::PlayInternal(int stateNameHash, int layer, float normalizedTime) const
{
    // Playing is a cross-fade of zero length: the fourth argument is the transition duration, as
    // CrossFadeInternal shows. The layer comes first in the engine call, while the script
    // signature starts with the hash; both are ints, so the compiler would not notice them
    // swapped.
    Native().GotoState(layer, stateNameHash, normalizedTime, 0.0f, 0.0f);
}

void AnimatorRef::PlayInFixedTimeInternal(int stateNameHash, int layer, float fixedTime) const
{
    // The third argument is a fixed time here, which is why this uses GotoStateInFixedTime and not
    // GotoState with a converted value.
    Native().GotoStateInFixedTime(layer, stateNameHash, fixedTime, 0.0f, 0.0f);
}

void AnimatorRef::CrossFadeInternal(int stateNameHash, float transitionDuration, int layer, float normalizedTime) const
{
    // The arguments are reordered for the engine: duration 0.25, layer 0 and offset 0.5 arrive as
    // layer 0, the hash, 0.5, then 0.25. The two floats are as easy to mix up as the two ints.
    Native().GotoState(layer, stateNameHash, normalizedTime, transitionDuration, 0.0f);
}

void AnimatorRef::CrossFadeInFixedTimeInternal(int stateNameHash, float transitionDuration, int layer,
                                               float fixedTime) const
{
    // Same reordering as in CrossFadeInternal, with the state offset given as a fixed time.
    Native().GotoStateInFixedTime(layer, stateNameHash, fixedTime, transitionDuration, 0.0f);
}

int AnimatorRef::get_layerCount() const
{
    return Native().GetLayerCount();
}

int AnimatorRef::get_parameterCount() const
{
    return int(Native().GetParameters().size());
}

// Builds a new list on each call, one script object per engine parameter and in the engine's
// order. Code that needs several parameters should keep the list instead of calling this in a
// loop.
std::vector<ScriptRef<AnimatorControllerParameter>> AnimatorRef::get_parameters() const
{
    std::vector<ScriptRef<AnimatorControllerParameter>> result;
    for (const ::AnimatorControllerParameter& parameter : Native().GetParameters())
        result.push_back(AnimatorControllerParameter::From(parameter));
    return result;
}

ScriptRef<AnimatorControllerParameter> AnimatorRef::GetParameter(int index) const
{
    // Takes a snapshot of the whole list for one entry, so the bounds test and the access below
    // see the same count.
    std::vector<ScriptRef<AnimatorControllerParameter>> parameters = get_parameters();
    // The negative case is tested first because the cast to size_t is only meaningful for index 0
    // and up. With three parameters, 0 to 2 pass, and 3 throws with "Index 3 is out of range
    // (count 3)". Unlike a bad name or id, a bad index does raise an exception.
    if (index < 0 || size_t(index) >= parameters.size())
        throw System::IndexOutOfRangeException("Index " + std::to_string(index) + " is out of range (count " +
                                               std::to_string(parameters.size()) + ")");
    return parameters[size_t(index)];
}

MonoString* AnimatorRef::GetLayerNameInternal(int layerIndex) const
{
    return scripting_string_new(Native().GetLayerName(layerIndex));
}

int AnimatorRef::GetLayerIndexInternal(MonoString* layerName) const
{
    // The engine call takes text rather than a hash, so a null name arrives as an empty one.
    return Native().GetLayerIndex(TextOf(layerName));
}

float AnimatorRef::GetLayerWeight(int layerIndex) const
{
    return Native().GetLayerWeight(layerIndex);
}

void AnimatorRef::SetLayerWeight(int layerIndex, float weight) const
{
    Native().SetLayerWeight(layerIndex, weight);
}

AnimatorStateInfo AnimatorRef::GetCurrentAnimatorStateInfo(int layerIndex) const
{
    // Runs through StateInfo, so the current and the next state share the same clearing and
    // lookup.
    return StateInfo(layerIndex, false);
}

AnimatorStateInfo AnimatorRef::GetNextAnimatorStateInfo(int layerIndex) const
{
    return StateInfo(layerIndex, true);
}

bool AnimatorRef::IsInTransition(int layerIndex) const
{
    return Native().IsInTransition(layerIndex);
}

bool AnimatorRef::HasState(int layerIndex, int stateID) const
{
    // The state is given by hash, the layer by index, and the layer comes first. The play and
    // cross-fade members above take these two the other way round.
    return Native().HasState(layerIndex, stateID);
}

MonoString* AnimatorRef::ResolveHashInternal(int hash) const
{
    return scripting_string_new(Native().ResolveHash(hash));
}

// The INTERNAL_get_ members write their result through a reference. The get_ functions generated
// above turn that back into a return value for C++ callers.
void AnimatorRef::INTERNAL_get_deltaPosition(Vector3& value) const
{
    value = ToScript(Native().GetDeltaPosition());
}

void AnimatorRef::INTERNAL_get_velocity(Vector3& value) const
{
    value = ToScript(Native().GetVelocity());
}

void AnimatorRef::INTERNAL_get_angularVelocity(Vector3& value) const
{
    value = ToScript(Native().GetAngualrVelocity());
}

void AnimatorRef::INTERNAL_get_rootPosition(Vector3& value) const
{
    // The script's root position is what the engine calls the avatar position.
    // INTERNAL_set_rootPosition writes to the same place, so getter and setter belong together and
    // must be changed together.
    value = ToScript(Native().GetAvatarPosition());
}

void AnimatorRef::INTERNAL_get_bodyPosition(Vector3& value) const
{
    value = ToScript(Native().GetBodyPosition());
}

void AnimatorRef::INTERNAL_get_pivotPosition(Vector3& value) const
{
    value = ToScript(Native().GetPivotPosition());
}

void AnimatorRef::INTERNAL_get_targetPosition(Vector3& value) const
{
    value = ToScript(Native().GetTargetPosition());
}

void AnimatorRef::INTERNAL_get_deltaRotation(Quaternion& value) const
{
    value = ToScript(Native().GetDeltaRotation());
}

void AnimatorRef::INTERNAL_get_rootRotation(Quaternion& value) const
{
    // As with the position, root rotation on the script side is avatar rotation in the engine.
    value = ToScript(Native().GetAvatarRotation());
}

void AnimatorRef::INTERNAL_get_bodyRotation(Quaternion& value) const
{
    value = ToScript(Native().GetBodyRotation());
}

void AnimatorRef::INTERNAL_get_targetRotation(Quaternion& value) const
{
    value = ToScript(Native().GetTargetRotation());
}

void AnimatorRef::INTERNAL_set_rootPosition(const Vector3& value) const
{
    // ToNative is the counterpart of the ToScript used by the getters.
    Native().SetAvatarPosition(ToNative(value));
}

void AnimatorRef::INTERNAL_set_rootRotation(const Quaternion& value) const
{
    Native().SetAvatarRotation(ToNative(value));
}

void AnimatorRef::INTERNAL_set_bodyPosition(const Vector3& value) const
{
    Native().SetBodyPosition(ToNative(value));
}

void AnimatorRef::INTERNAL_set_bodyRotation(const Quaternion& value) const
{
    Native().SetBodyRotation(ToNative(value));
}

float AnimatorRef::get_gravityWeight() const
{
    return Native().GetGravityWeight();
}

float AnimatorRef::get_humanScale() const
{
    return Native().GetHumanScale();
}

float AnimatorRef::get_pivotWeight() const
{
    return Native().GetPivotWeight();
}

float AnimatorRef::get_leftFeetBottomHeight() const
{
    return Native().GetLeftFeetBottomHeight();
}

float AnimatorRef::get_rightFeetBottomHeight() const
{
    return Native().GetRightFeetBottomHeight();
}

bool AnimatorRef::get_hasRootMotion() const
{
    return Native().HasRootMotion();
}

bool AnimatorRef::get_isHuman() const
{
    return Native().IsHuman();
}

bool AnimatorRef::get_isInitialized() const
{
    return Native().IsInitialized();
}

bool AnimatorRef::get_isOptimizable() const
{
    return Native().IsOptimizable();
}

bool AnimatorRef::get_hasTransformHierarchy() const
{
    return Native().GetHasTransformHierarchy();
}

bool AnimatorRef::get_isMatchingTarget() const
{
    return Native().IsMatchingTarget();
}

bool AnimatorRef::get_isRootPositionOrRotationControlledByCurves() const
{
    return Native().IsRootTranslationOrRotationControllerByCurves();
}

void AnimatorRef::ApplyBuiltinRootMotion() const
{
    Native().ApplyBuiltinRootMotion();
}

bool AnimatorRef::CheckIfInIKPassInternal() const
{
    // Holds just the query. The wrapper CheckIfInIKPass adds the test of the warning setting and
    // the message.
    return Native().IsInIKPass();
}

void AnimatorRef::INTERNAL_CALL_GetIKPositionInternal(int goal, Vector3& value) const
{
    // The goal is passed on as a bare int with no range check at this level; the C++ wrappers get
    // theirs from the enum.
    value = ToScript(Native().GetGoalPosition(goal));
}

void AnimatorRef::INTERNAL_CALL_SetIKPositionInternal(int goal, const Vector3& goalPosition) const
{
    Native().SetGoalPosition(goal, ToNative(goalPosition));
}

void AnimatorRef::INTERNAL_CALL_GetIKRotationInternal(int goal, Quaternion& value) const
{
    value = ToScript(Native().GetGoalRotation(goal));
}

void AnimatorRef::INTERNAL_CALL_SetIKRotationInternal(int goal, const Quaternion& goalRotation) const
{
    Native().SetGoalRotation(goal, ToNative(goalRotation));
}

float AnimatorRef::GetIKPositionWeightInternal(int goal) const
{
    return Native().GetGoalWeightPosition(goal);
}

void AnimatorRef::SetIKPositionWeightInternal(int goal, float value) const
{
    Native().SetGoalWeightPosition(goal, value);
}

float AnimatorRef::GetIKRotationWeightInternal(int goal) const
{
    return Native().GetGoalWeightRotation(goal);
}

void AnimatorRef::SetIKRotationWeightInternal(int goal, float value) const
{
    Native().SetGoalWeightRotation(goal, value);
}

void AnimatorRef::INTERNAL_CALL_GetIKHintPositionInternal(int hint, Vector3& value) const
{
    value = ToScript(Native().GetHintPosition(hint));
}

void AnimatorRef::INTERNAL_CALL_SetIKHintPositionInternal(int hint, const Vector3& hintPosition) const
{
    Native().SetHintPosition(hint, ToNative(hintPosition));
}

float AnimatorRef::GetHintWeightPositionInternal(int hint) const
{
    return Native().GetHintWeightPosition(hint);
}

void AnimatorRef::SetIKHintPositionWeightInternal(int hint, float value) const
{
    Native().SetHintWeightPosition(hint, value);
}

void AnimatorRef::INTERNAL_CALL_SetLookAtPositionInternal(const Vector3& lookAtPosition) const
{
    Native().SetLookAtPosition(ToNative(lookAtPosition));
}

void AnimatorRef::SetLookAtWeightsInternal(float weight, float bodyWeight, float headWeight, float eyesWeight,
                                           float clampWeight) const
{
    // The scaling by the overall weight happens in this one call, so script and C++ callers get
    // the same result.
    SetAnimatorLookAtWeights(Native(), weight, bodyWeight, headWeight, eyesWeight, clampWeight);
}

void AnimatorRef::INTERNAL_CALL_SetBoneLocalRotationInternal(int humanBoneId, const Quaternion& rotation) const
{
    Native().SetBoneLocalRotation(humanBoneId, ToNative(rotation));
}

void AnimatorRef::INTERNAL_CALL_MatchTarget(const Vector3& matchPosition, const Quaternion& matchRotation,
                                            int targetBodyPart, const MatchTargetWeightMask& weightMask,
                                            float startNormalizedTime, float targetNormalizedTime) const
{
    // The position and rotation are converted, while the weight mask goes through in its script
    // type, which the engine call accepts as it is. Both times are normalized, start first.
    Native().MatchTarget(ToNative(matchPosition), ToNative(matchRotation), targetBodyPart, weightMask,
                         startNormalizedTime, targetNormalizedTime);
}

void AnimatorRef::InterruptMatchTargetInternal(bool completeMatch) const
{
    Native().InterruptMatchTarget(completeMatch);
}

void AnimatorRef::SetTargetInternal(int targetIndex, float targetNormalizedTime) const
{
    Native().SetTarget(targetIndex, targetNormalizedTime);
}

int AnimatorRef::get_recorderMode() const
{
    return Native().GetRecorderMode();
}

void AnimatorRef::StartRecording(int frameCount) const
{
    Native().StartRecording(frameCount);
}

void AnimatorRef::StopRecording() const
{
    Native().StopRecording();
}

void AnimatorRef::StartPlayback() const
{
    Native().StartPlayback();
}

void AnimatorRef::StopPlayback() const
{
    Native().StopPlayback();
}

float AnimatorRef::get_playbackTime() const
{
    return Native().GetPlaybackTime();
}

void AnimatorRef::set_playbackTime(float value) const
{
    Native().SetPlaybackTime(value);
}

float AnimatorRef::get_recorderStartTime() const
{
    return Native().GetRecorderStartTime();
}

float AnimatorRef::get_recorderStopTime() const
{
    return Native().GetRecorderStopTime();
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
    // The engine holds the native controller and scripts need its wrapper. No controller assigned
    // means null, not an exception.
    return WrapperOf<RuntimeAnimatorController>(Native().GetRuntimeAnimatorController());
}

// Looks up the animator before touching the value, so a dead animator raises whatever was passed.
// A null value and a wrapper whose native object is gone both start the cast from null, so the two
// cases look the same to the animator.
void AnimatorRef::set_runtimeAnimatorController(RuntimeAnimatorController* value) const
{
    ::Animator& a = Native();
    a.SetRuntimeAnimatorController(dynamic_object_cast<::RuntimeAnimatorController>(NativeOfWrapper(value)));
}

Avatar* AnimatorRef::get_avatar() const
{
    return WrapperOf<Avatar>(Native().GetAvatar());
}

// Treats null and destroyed avatars as the controller setter does.
void AnimatorRef::set_avatar(Avatar* value) const
{
    ::Animator& a = Native();
    a.SetAvatar(dynamic_object_cast<::Avatar>(NativeOfWrapper(value)));
}

TransformRef AnimatorRef::get_avatarRoot() const
{
    return ScriptTransformOf(Native().GetAvatarRoot());
}

bool AnimatorRef::get_applyRootMotion() const
{
    return Native().GetApplyRootMotion();
}

void AnimatorRef::set_applyRootMotion(bool value) const
{
    Native().SetApplyRootMotion(value);
}

bool AnimatorRef::get_linearVelocityBlending() const
{
    return Native().GetLinearVelocityBlending();
}

void AnimatorRef::set_linearVelocityBlending(bool value) const
{
    Native().SetLinearVelocityBlending(value);
}

// The mode crosses to scripts as an int and is bound as plain get_updateMode, so the numbers of
// the engine enum are part of the script interface. Renumbering it would change what scripts read
// and set.
int AnimatorRef::get_updateModeInternal() const
{
    return int(Native().GetUpdateMode());
}

void AnimatorRef::set_updateModeInternal(int value) const
{
    // The int is cast as it stands, with no range check, so the caller has to supply a number that
    // belongs to the enum.
    Native().SetUpdateMode(::Animator::UpdateMode(value));
}

int AnimatorRef::get_cullingModeInternal() const
{
    return int(Native().GetCullingMode());
}

void AnimatorRef::set_cullingModeInternal(int value) const
{
    // The same rule as for the update mode: the number must be one of the engine's culling modes.
    Native().SetCullingMode(::Animator::CullingMode(value));
}

float AnimatorRef::get_speed() const
{
    return Native().GetSpeed();
}

void AnimatorRef::set_speed(float value) const
{
    Native().SetSpeed(value);
}

float AnimatorRef::get_feetPivotActive() const
{
    return Native().GetFeetPivotActive();
}

void AnimatorRef::set_feetPivotActive(float value) const
{
    Native().SetFeetPivotActive(value);
}

bool AnimatorRef::get_stabilizeFeet() const
{
    return Native().GetStabilizeFeet();
}

void AnimatorRef::set_stabilizeFeet(bool value) const
{
    Native().SetStabilizeFeet(value);
}

bool AnimatorRef::get_layersAffectMassCenter() const
{
    return Native().GetLayersAffectMassCenter();
}

void AnimatorRef::set_layersAffectMassCenter(bool value) const
{
    Native().SetLayersAffectMassCenter(value);
}

// Besides being a script property, this decides whether CheckIfInIKPass does anything.
bool AnimatorRef::get_logWarnings() const
{
    return Native().GetLogWarnings();
}

void AnimatorRef::set_logWarnings(bool value) const
{
    Native().SetLogWarnings(value);
}

bool AnimatorRef::get_fireEvents() const
{
    return Native().GetFireEvents();
}

void AnimatorRef::set_fireEvents(bool value) const
{
    Native().SetFireEvents(value);
}

bool AnimatorRef::get_allowConstantClipSamplingOptimization() const
{
    return Native().GetAllowConstantClipSamplingOptimization();
}

void AnimatorRef::set_allowConstantClipSamplingOptimization(bool value) const
{
    Native().SetAllowConstantClipSamplingOptimization(value);
}

void AnimatorRef::Rebind() const
{
    Native().Rebind();
}

// Advances the animator by the caller's own time step, using an engine call whose name differs
// from the script's Update.
void AnimatorRef::Update(float deltaTime) const
{
    Native().UpdateWithDelta(deltaTime);
}

// The engine returns a native transform and the script needs a reference to it, which
// ScriptTransformOf makes. The bone arrives as an int, the numeric value of the human bone enum.
TransformRef AnimatorRef::GetBoneTransformInternal(int humanBoneId) const
{
    return ScriptTransformOf(Native().GetBoneTransform(humanBoneId));
}

bool AnimatorRef::IsBoneTransform(const TransformRef& transform) const
{
    ::Animator& a = Native();
    // The script reference is turned back into an engine transform, because the animator compares
    // native objects and not wrappers.
    return a.IsBoneTransform(EngineTransformOf(transform));
}

bool AnimatorRef::IsControlled(const TransformRef& transform) const
{
    (void)Native();
    return false;
}

MonoString* AnimatorRef::GetStatsInternal() const
{
    return scripting_string_new(Native().GetStats());
}

void RegisterAnimatorClass()
{
    // Names the managed class and makes it a child of Behaviour, so it takes its inherited members
    // from there.
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", "Animator").Parent(EngineClass("Behaviour"));
    RegisterRendererFaceClass(builder);
}

void AnimatorRef::Register()
{
    // The class is registered before its calls are bound to it by full name; keep this ahead of
    // the binders below.
    RegisterAnimatorClass();
    // Bound apart from the rest because it is static and has no animator to work on. The
    // static_cast is needed to pick the MonoString overload, as the address of an overloaded
    // function is otherwise ambiguous.
    InternalCallBinder<Object*>("OrvaneEngine.Animator")
        .Static<static_cast<int (*)(MonoString*)>(&AnimatorRef::StringToHash)>("StringToHash");
    // The string is the name the script side calls, so it must match the script declaration
    // exactly; the C++ member may be called something else. PlayInternal is bound as "Play",
    // get_updateModeInternal as "get_updateMode" and SetLookAtWeightsInternal as
    // "SetLookAtWeightInternal". Renaming a C++ member is harmless to scripts as long as its
    // string stays, and a new internal call needs its own line here before scripts can reach it.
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
        .Bind<&AnimatorRef::GetAnimatorTransitionInfo>("GetAnimatorTransitionInfo")
        .Bind<&AnimatorRef::GetCurrentAnimatorClipInfo>("GetCurrentAnimatorClipInfo")
        .Bind<&AnimatorRef::GetNextAnimatorClipInfo>("GetNextAnimatorClipInfo")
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
        .Bind<&AnimatorRef::GetStatsInternal>("GetStats")
        .Bind<&AnimatorRef::GetBehaviourInternal>("GetBehaviour")
        .Bind<&AnimatorRef::GetBehavioursInternal>("GetBehaviours");
}
} // namespace OrvaneEngine
