/*
 * Connects the script-side controller playable to its native node, which holds the parameters,
 * layers and states. A public method converts its arguments and calls a matching ACP_ function,
 * which resolves the node and forwards the request; Register binds those same ACP_ functions as
 * internal calls, so C++ callers and managed scripts share one path. Names are hashed to integer
 * ids before a parameter or state is reached. Parameter reads and writes run through ByName or
 * ById, which turn a failed status into logged warnings and a default value. The node is resolved
 * anew on each call, so a missing one raises at the point of use.
 */
#include "scripting-api/Director/AnimatorControllerPlayable.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Animation/TorvikUtility.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "scripting-api/EngineClassRegistration.h"

namespace OrvaneEngine::Experimental::Director
{
namespace
{
using Self = AnimatorControllerPlayable;

// A null script string becomes empty text, so the callers below need no null test of their own.
std::string TextOf(MonoString* text)
{
    return text != nullptr ? text->text : std::string();
}

MonoString* ScriptString(const std::string& text)
{
    return scripting_string_new(text);
}

::AnimatorControllerPlayable& NodeOf(Self* self)
{
    // Goes through the checked accessor, so an ACP_ function raises when the wrapper has no node
    // or has one of another type.
    return self->Native();
}

// ---- internal calls ----

void ACP_InstantiateEnginePlayable(Self* self, OrvaneEngine::Object* controller)
{
    auto* node = ORVANE_NEW(::AnimatorControllerPlayable, kMemDirector)(static_cast<ScriptingObjectPtr>(self));
    // The cast to ::Playable* comes before the conversion to an integer because m_Ptr holds a base
    // address; Native() later casts back down from the base with a type check.
    self->m_Ptr = static_cast<intptr_t>(reinterpret_cast<uintptr_t>(static_cast<::Playable*>(node)));
    // A destroyed controller's wrapper holds no native object: the playable gets none.
    node->SetAnimatorControllerObject(controller != nullptr ? static_cast<::Object*>(controller->m_CachedPtr.load())
                                                            : nullptr);
}

OrvaneEngine::Object* ACP_get_animatorController(Self* self)
{
    ::Object* asset = NodeOf(self).GetAsset();
    // A node without a controller asset gives null, so the wrapper lookup runs only for an
    // existing asset.
    return asset != nullptr ? static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(asset)) : nullptr;
}

int ACP_get_layerCount(Self* self)
{
    return NodeOf(self).GetLayerCount();
}

MonoString* ACP_GetLayerName(Self* self, int layer)
{
    return ScriptString(NodeOf(self).GetLayerName(layer));
}

int ACP_GetLayerIndex(Self* self, MonoString* name)
{
    // The temporary string lives until the end of this full expression, which covers the call.
    // Storing the c_str() pointer in a variable first would leave it dangling. A null name is
    // looked up as empty text.
    return NodeOf(self).GetLayerIndex(TextOf(name).c_str());
}

float ACP_GetLayerWeight(Self* self, int layer)
{
    return NodeOf(self).GetLayerWeight(layer);
}

void ACP_SetLayerWeight(Self* self, int layer, float weight)
{
    NodeOf(self).SetLayerWeight(layer, weight);
}

// Shared by the current-state and next-state queries, which differ only in the selector they pass.
AnimatorStateInfo StateInfo(Self* self, int layer, StateInfoIndex which)
{
    // Value-initialised before the call, so fields the node does not fill, for instance when it
    // has no state to report, do not hold leftover memory.
    AnimatorStateInfo info{};
    NodeOf(self).GetAnimatorStateInfo(layer, which, info);
    return info;
}

AnimatorStateInfo ACP_GetCurrentAnimatorStateInfo(Self* self, int layer)
{
    return StateInfo(self, layer, kCurrentState);
}

AnimatorStateInfo ACP_GetNextAnimatorStateInfo(Self* self, int layer)
{
    return StateInfo(self, layer, kNextState);
}

AnimatorTransitionInfo ACP_GetAnimatorTransitionInfo(Self* self, int layer)
{
    AnimatorTransitionInfo info{};
    NodeOf(self).GetAnimatorTransitionInfo(layer, info);
    return info;
}

// Gathers native clip entries into a temporary array and converts them to the script type. The
// flag selects the state: false for the current one, true for the next.
std::vector<AnimatorClipInfo> ClipInfo(Self* self, int layer, bool next)
{
    dynamic_array<::AnimatorClipInfo> clips;
    NodeOf(self).GetAnimatorClipInfo(layer, next, clips);
    return ToScriptClipInfos(clips);
}

std::vector<AnimatorClipInfo> ACP_GetCurrentAnimatorClipInfo(Self* self, int layer)
{
    return ClipInfo(self, layer, false);
}

std::vector<AnimatorClipInfo> ACP_GetNextAnimatorClipInfo(Self* self, int layer)
{
    return ClipInfo(self, layer, true);
}

bool ACP_IsInTransition(Self* self, int layer)
{
    return NodeOf(self).IsInTransition(layer);
}

bool ACP_HasState(Self* self, int layer, int stateHash)
{
    return NodeOf(self).HasState(layer, stateHash);
}

MonoString* ACP_ResolveHash(Self* self, int hash)
{
    return ScriptString(NodeOf(self).ResolveHash(hash));
}

int ACP_get_parameterCount(Self* self)
{
    // Counts the same list that get_parameters walks, so valid GetParameter indices run from 0 to
    // this value minus one as long as the list is unchanged.
    return int(NodeOf(self).GetParameters().size());
}

std::vector<ScriptRef<AnimatorControllerParameter>> ACP_get_parameters(Self* self)
{
    // Built afresh on each call, in the node's order; the position in this vector is the index
    // GetParameter takes.
    std::vector<ScriptRef<AnimatorControllerParameter>> result;
    for (const ::AnimatorControllerParameter& parameter : NodeOf(self).GetParameters())
        result.push_back(AnimatorControllerParameter::From(parameter));
    return result;
}

// The same hash as the Animator's, so a name hashed on either side finds the same parameter.
int ACP_StringToHash(MonoString* name)
{
    // The 32-bit CRC is reinterpreted as a signed int, so a hash with its top bit set comes out
    // negative: 0x80000000 becomes -2147483648. Negative ids are therefore ordinary and must not
    // be treated as "not found".
    return int(ScriptingStringToCRC32(name));
}

// A failed access logs the controller's warnings for the parameter's name or id.
template<class T, class Access>
T ByName(Self* self, MonoString* name, Access access)
{
    ::AnimatorControllerPlayable& node = NodeOf(self);
    // Value-initialised so that the access starts from 0 or false. For setters T is just a
    // placeholder and this variable goes unused.
    T value{};
    // The access returns a status and delivers its result through the reference, which keeps a
    // legitimate 0 or false distinct from a failure.
    const int result = access(node, ACP_StringToHash(name), value);
    if (result != kParameterIsValid)
    {
        // The access saw only the hash, so the original text is passed along for the warnings.
        node.ValidateParameterString(result, TextOf(name));
        // Returns a fresh default rather than value, so nothing a failed access may have written
        // reaches the caller.
        return T{};
    }
    return value;
}

// The counterpart of ByName for callers that already hold the hash. It skips the hashing and
// reports a failure by id, since no name is available here.
template<class T, class Access>
T ById(Self* self, int id, Access access)
{
    ::AnimatorControllerPlayable& node = NodeOf(self);
    T value{};
    const int result = access(node, id, value);
    if (result != kParameterIsValid)
    {
        node.ValidateParameterID(result, id);
        return T{};
    }
    return value;
}

// Adapters that give the three typed getters one shape: node, id, output reference, status
// returned. ByName and ById can then share their failure handling across types.
auto GetFloatAccess = [](::AnimatorControllerPlayable& node, int id, float& value) { return node.GetFloat(id, value); };
auto GetBoolAccess = [](::AnimatorControllerPlayable& node, int id, bool& value) { return node.GetBool(id, value); };
auto GetIntAccess = [](::AnimatorControllerPlayable& node, int id, int& value) { return node.GetInteger(id, value); };

float ACP_GetFloatString(Self* self, MonoString* name)
{
    return ByName<float>(self, name, GetFloatAccess);
}
float ACP_GetFloatID(Self* self, int id)
{
    return ById<float>(self, id, GetFloatAccess);
}
bool ACP_GetBoolString(Self* self, MonoString* name)
{
    return ByName<bool>(self, name, GetBoolAccess);
}
bool ACP_GetBoolID(Self* self, int id)
{
    return ById<bool>(self, id, GetBoolAccess);
}
int ACP_GetIntegerString(Self* self, MonoString* name)
{
    return ByName<int>(self, name, GetIntAccess);
}
int ACP_GetIntegerID(Self* self, int id)
{
    return ById<int>(self, id, GetIntAccess);
}

void ACP_SetFloatString(Self* self, MonoString* name, float value)
{
    // Setters reuse ByName for its status check and warnings. The int template argument and the
    // unnamed int& satisfy its signature, and the returned value is dropped. Capturing by
    // reference is sound because the lambda runs before ByName returns.
    ByName<int>(self, name, [&](::AnimatorControllerPlayable& node, int id, int&) { return node.SetFloat(id, value); });
}
void ACP_SetFloatID(Self* self, int id, float value)
{
    ById<int>(self, id, [&](::AnimatorControllerPlayable& node, int i, int&) { return node.SetFloat(i, value); });
}
void ACP_SetBoolString(Self* self, MonoString* name, bool value)
{
    ByName<int>(self, name, [&](::AnimatorControllerPlayable& node, int id, int&) { return node.SetBool(id, value); });
}
void ACP_SetBoolID(Self* self, int id, bool value)
{
    ById<int>(self, id, [&](::AnimatorControllerPlayable& node, int i, int&) { return node.SetBool(i, value); });
}
void ACP_SetIntegerString(Self* self, MonoString* name, int value)
{
    ByName<int>(self, name,
                [&](::AnimatorControllerPlayable& node, int id, int&) { return node.SetInteger(id, value); });
}
void ACP_SetIntegerID(Self* self, int id, int value)
{
    ById<int>(self, id, [&](::AnimatorControllerPlayable& node, int i, int&) { return node.SetInteger(i, value); });
}
void ACP_SetTriggerString(Self* self, MonoString* name)
{
    // A trigger carries no value, so the lambda captures nothing; setting and resetting otherwise
    // follow the same checked path as the other parameter writes.
    ByName<int>(self, name, [](::AnimatorControllerPlayable& node, int id, int&) { return node.SetTrigger(id); });
}
void ACP_SetTriggerID(Self* self, int id)
{
    ById<int>(self, id, [](::AnimatorControllerPlayable& node, int i, int&) { return node.SetTrigger(i); });
}
void ACP_ResetTriggerString(Self* self, MonoString* name)
{
    ByName<int>(self, name, [](::AnimatorControllerPlayable& node, int id, int&) { return node.ResetTrigger(id); });
}
void ACP_ResetTriggerID(Self* self, int id)
{
    ById<int>(self, id, [](::AnimatorControllerPlayable& node, int i, int&) { return node.ResetTrigger(i); });
}
bool ACP_IsParameterControlledByCurveString(Self* self, MonoString* name)
{
    // This query bypasses ByName, so it issues no validation warning of its own. Any status other
    // than the one compared here reads as false, which means false does not prove that the
    // parameter exists.
    return NodeOf(self).ParameterControlledByCurve(ACP_StringToHash(name)) == kParameterIsControlledByCurve;
}
bool ACP_IsParameterControlledByCurveID(Self* self, int id)
{
    return NodeOf(self).ParameterControlledByCurve(id) == kParameterIsControlledByCurve;
}

void ACP_Play(Self* self, int stateHash, int layer, float normalizedTime)
{
    // The node takes the layer before the hash, the reverse of the script order. Both are int, so
    // swapping them would still compile. Play(h, 1, 0.5f) becomes GotoState(1, h, 0.5f, 0, 0): a
    // move to the state with a transition duration of 0.
    NodeOf(self).GotoState(layer, stateHash, normalizedTime, 0.0f, 0.0f);
}
void ACP_PlayInFixedTime(Self* self, int stateHash, int layer, float fixedTime)
{
    // The start time goes to the fixed-time entry point unconverted; sending it to GotoState would
    // have it read as a normalized time.
    NodeOf(self).GotoStateInFixedTime(layer, stateHash, fixedTime, 0.0f, 0.0f);
}
void ACP_CrossFade(Self* self, int stateHash, float transitionDuration, int layer, float normalizedTime)
{
    // The duration comes second in the script call but fourth here, after the start time.
    // CrossFade(h, 0.25f, 0, 0.5f) becomes GotoState(0, h, 0.5f, 0.25f, 0).
    NodeOf(self).GotoState(layer, stateHash, normalizedTime, transitionDuration, 0.0f);
}
void ACP_CrossFadeInFixedTime(Self* self, int stateHash, float transitionDuration, int layer, float fixedTime)
{
    NodeOf(self).GotoStateInFixedTime(layer, stateHash, fixedTime, transitionDuration, 0.0f);
}

// The public methods are const because they leave the wrapper itself alone, even when they change
// the native node. The ACP_ functions take a non-const pointer, the form the internal-call binder
// is given, so constness is dropped here in one place.
Self* Mutable(const Self* self)
{
    return const_cast<Self*>(self);
}
} // namespace

// NoNode keeps the base from creating a plain animation node, so m_Ptr is written once, with the
// controller node.
AnimatorControllerPlayable::AnimatorControllerPlayable(OrvaneEngine::Object* controller) : AnimationPlayable(NoNode())
{
    ACP_InstantiateEnginePlayable(this, controller);
}

::AnimatorControllerPlayable& AnimatorControllerPlayable::Native() const
{
    // NativeOrRaise deals with a wrapper that has no node; the cast then checks that the node is a
    // controller node. A mismatch raises rather than letting controller calls run on another node
    // type.
    auto* node = dynamic_cast<::AnimatorControllerPlayable*>(&NativeOrRaise());
    if (node == nullptr)
        throw System::NullReferenceException("GetRef");
    return *node;
}

OrvaneEngine::Object* AnimatorControllerPlayable::get_animatorController() const
{
    return ACP_get_animatorController(Mutable(this));
}
int AnimatorControllerPlayable::get_layerCount() const
{
    return ACP_get_layerCount(Mutable(this));
}
std::string AnimatorControllerPlayable::GetLayerName(int layer) const
{
    // The name travels as a script string between the two layers and is copied back into a
    // std::string here, with null turning into empty text.
    return TextOf(ACP_GetLayerName(Mutable(this), layer));
}
int AnimatorControllerPlayable::GetLayerIndex(const std::string& name) const
{
    return ACP_GetLayerIndex(Mutable(this), ScriptString(name));
}
float AnimatorControllerPlayable::GetLayerWeight(int layer) const
{
    return ACP_GetLayerWeight(Mutable(this), layer);
}
void AnimatorControllerPlayable::SetLayerWeight(int layer, float weight) const
{
    ACP_SetLayerWeight(Mutable(this), layer, weight);
}
AnimatorStateInfo AnimatorControllerPlayable::GetCurrentAnimatorStateInfo(int layer) const
{
    return ACP_GetCurrentAnimatorStateInfo(Mutable(this), layer);
}
AnimatorStateInfo AnimatorControllerPlayable::GetNextAnimatorStateInfo(int layer) const
{
    return ACP_GetNextAnimatorStateInfo(Mutable(this), layer);
}
AnimatorTransitionInfo AnimatorControllerPlayable::GetAnimatorTransitionInfo(int layer) const
{
    return ACP_GetAnimatorTransitionInfo(Mutable(this), layer);
}
std::vector<AnimatorClipInfo> AnimatorControllerPlayable::GetCurrentAnimatorClipInfo(int layer) const
{
    return ACP_GetCurrentAnimatorClipInfo(Mutable(this), layer);
}
std::vector<AnimatorClipInfo> AnimatorControllerPlayable::GetNextAnimatorClipInfo(int layer) const
{
    return ACP_GetNextAnimatorClipInfo(Mutable(this), layer);
}
bool AnimatorControllerPlayable::IsInTransition(int layer) const
{
    return ACP_IsInTransition(Mutable(this), layer);
}
bool AnimatorControllerPlayable::HasState(int layer, int stateHash) const
{
    return ACP_HasState(Mutable(this), layer, stateHash);
}
std::string AnimatorControllerPlayable::ResolveHash(int hash) const
{
    return TextOf(ACP_ResolveHash(Mutable(this), hash));
}
int AnimatorControllerPlayable::get_parameterCount() const
{
    return ACP_get_parameterCount(Mutable(this));
}
std::vector<ScriptRef<AnimatorControllerParameter>> AnimatorControllerPlayable::get_parameters() const
{
    return ACP_get_parameters(Mutable(this));
}
ScriptRef<AnimatorControllerParameter> AnimatorControllerPlayable::GetParameter(int index) const
{
    // The list is fetched once, and the bounds check, the message and the element all use that
    // copy. Each call builds the whole list, so a loop over parameters is cheaper with one
    // get_parameters call.
    std::vector<ScriptRef<AnimatorControllerParameter>> parameters = get_parameters();
    // The negative test comes first so that the cast to size_t sees a non-negative number. With 2
    // parameters, indices 0 and 1 pass and 2 raises.
    if (index < 0 || size_t(index) >= parameters.size())
        throw System::IndexOutOfRangeException("Index " + std::to_string(index) + " is out of range (count " +
                                               std::to_string(parameters.size()) + ")");
    return parameters[size_t(index)];
}
// Needs no node or instance, so a caller can hash a name once and pass the id to the int overloads
// afterwards.
int AnimatorControllerPlayable::StringToHash(const std::string& name)
{
    return ACP_StringToHash(ScriptString(name));
}

// In the pairs below, the name overload builds a script string and hashes it on each call, while
// the id overload goes straight to the node. Both yield 0 or false after a failed read.
float AnimatorControllerPlayable::GetFloat(const std::string& name) const
{
    return ACP_GetFloatString(Mutable(this), ScriptString(name));
}
float AnimatorControllerPlayable::GetFloat(int id) const
{
    return ACP_GetFloatID(Mutable(this), id);
}
bool AnimatorControllerPlayable::GetBool(const std::string& name) const
{
    return ACP_GetBoolString(Mutable(this), ScriptString(name));
}
bool AnimatorControllerPlayable::GetBool(int id) const
{
    return ACP_GetBoolID(Mutable(this), id);
}
int AnimatorControllerPlayable::GetInteger(const std::string& name) const
{
    return ACP_GetIntegerString(Mutable(this), ScriptString(name));
}
int AnimatorControllerPlayable::GetInteger(int id) const
{
    return ACP_GetIntegerID(Mutable(this), id);
}
void AnimatorControllerPlayable::SetFloat(const std::string& name, float value) const
{
    ACP_SetFloatString(Mutable(this), ScriptString(name), value);
}
void AnimatorControllerPlayable::SetFloat(int id, float value) const
{
    ACP_SetFloatID(Mutable(this), id, value);
}
void AnimatorControllerPlayable::SetBool(const std::string& name, bool value) const
{
    ACP_SetBoolString(Mutable(this), ScriptString(name), value);
}
void AnimatorControllerPlayable::SetBool(int id, bool value) const
{
    ACP_SetBoolID(Mutable(this), id, value);
}
void AnimatorControllerPlayable::SetInteger(const std::string& name, int value) const
{
    ACP_SetIntegerString(Mutable(this), ScriptString(name), value);
}
void AnimatorControllerPlayable::SetInteger(int id, int value) const
{
    ACP_SetIntegerID(Mutable(this), id, value);
}
void AnimatorControllerPlayable::SetTrigger(const std::string& name) const
{
    ACP_SetTriggerString(Mutable(this), ScriptString(name));
}
void AnimatorControllerPlayable::SetTrigger(int id) const
{
    ACP_SetTriggerID(Mutable(this), id);
}
void AnimatorControllerPlayable::ResetTrigger(const std::string& name) const
{
    ACP_ResetTriggerString(Mutable(this), ScriptString(name));
}
void AnimatorControllerPlayable::ResetTrigger(int id) const
{
    ACP_ResetTriggerID(Mutable(this), id);
}
bool AnimatorControllerPlayable::IsParameterControlledByCurve(const std::string& name) const
{
    return ACP_IsParameterControlledByCurveString(Mutable(this), ScriptString(name));
}
bool AnimatorControllerPlayable::IsParameterControlledByCurve(int id) const
{
    return ACP_IsParameterControlledByCurveID(Mutable(this), id);
}

void AnimatorControllerPlayable::Play(const std::string& state, int layer, float normalizedTime) const
{
    // The hash is an int, so this selects the int overload below rather than calling itself. State
    // names use the same hash function as parameter names.
    Play(StringToHash(state), layer, normalizedTime);
}
void AnimatorControllerPlayable::Play(int stateHash, int layer, float normalizedTime) const
{
    ACP_Play(Mutable(this), stateHash, layer, normalizedTime);
}
void AnimatorControllerPlayable::PlayInFixedTime(const std::string& state, int layer, float fixedTime) const
{
    PlayInFixedTime(StringToHash(state), layer, fixedTime);
}
void AnimatorControllerPlayable::PlayInFixedTime(int stateHash, int layer, float fixedTime) const
{
    ACP_PlayInFixedTime(Mutable(this), stateHash, layer, fixedTime);
}
void AnimatorControllerPlayable::CrossFade(const std::string& state, float transitionDuration, int layer,
                                           float normalizedTime) const
{
    // Defaults have already been filled in by the time this runs, so the layer and start time pass
    // through unchanged.
    CrossFade(StringToHash(state), transitionDuration, layer, normalizedTime);
}
void AnimatorControllerPlayable::CrossFade(int stateHash, float transitionDuration, int layer,
                                           float normalizedTime) const
{
    ACP_CrossFade(Mutable(this), stateHash, transitionDuration, layer, normalizedTime);
}
void AnimatorControllerPlayable::CrossFadeInFixedTime(const std::string& state, float transitionDuration, int layer,
                                                      float fixedTime) const
{
    CrossFadeInFixedTime(StringToHash(state), transitionDuration, layer, fixedTime);
}
void AnimatorControllerPlayable::CrossFadeInFixedTime(int stateHash, float transitionDuration, int layer,
                                                      float fixedTime) const
{
    ACP_CrossFadeInFixedTime(Mutable(this), stateHash, transitionDuration, layer, fixedTime);
}

// These six overrides keep input edits away from the native node. Unlike the base versions they
// ignore their arguments, so a null source or a bad index logs the refusal and returns a failure
// value instead of raising.
int AnimatorControllerPlayable::AddInput(AnimationPlayable*)
{
    return RefuseAddInput();
}
bool AnimatorControllerPlayable::SetInput(AnimationPlayable*, int)
{
    return RefuseSetInput();
}
bool AnimatorControllerPlayable::SetInputs(const std::vector<AnimationPlayable*>&)
{
    return RefuseSetInput();
}
bool AnimatorControllerPlayable::RemoveInput(int)
{
    return RefuseRemoveInput();
}
bool AnimatorControllerPlayable::RemoveInput(AnimationPlayable*)
{
    return RefuseRemoveInput();
}
bool AnimatorControllerPlayable::RemoveAllInputs()
{
    return RefuseRemoveInput();
}

void AnimatorControllerPlayable::Register()
{
    // AnimationPlayable must already be registered under this name. AnimationPlayable::Register
    // ensures that by calling this function as its last step.
    MonoClass* animation = mono_class_from_name(mono_orvane_register_image("OrvaneEngine.dll"),
                                                "OrvaneEngine.Experimental.Director", "AnimationPlayable");
    EngineClassBuilder("OrvaneEngine.Experimental.Director", "AnimatorControllerPlayable")
        .Parent(animation)
        .Sealed()
        .CppType<AnimatorControllerPlayable>();
    // The strings are the names the managed side binds to, so renaming a C++ function is harmless
    // while changing a string breaks its binding. Overloads taking a name or an id have separate
    // entries, with String and ID suffixes. StringToHash is bound as Static because it takes no
    // self. The play and cross-fade entries take hashes, so names must be hashed beforehand.
    InternalCallBinder<Self*>("OrvaneEngine.Experimental.Director.AnimatorControllerPlayable")
        .Instance<&ACP_InstantiateEnginePlayable>("InstantiateEnginePlayable")
        .Instance<&ACP_get_animatorController>("get_animatorController")
        .Instance<&ACP_get_layerCount>("get_layerCount")
        .Instance<&ACP_GetLayerName>("GetLayerName")
        .Instance<&ACP_GetLayerIndex>("GetLayerIndex")
        .Instance<&ACP_GetLayerWeight>("GetLayerWeight")
        .Instance<&ACP_SetLayerWeight>("SetLayerWeight")
        .Instance<&ACP_GetCurrentAnimatorStateInfo>("GetCurrentAnimatorStateInfo")
        .Instance<&ACP_GetNextAnimatorStateInfo>("GetNextAnimatorStateInfo")
        .Instance<&ACP_GetAnimatorTransitionInfo>("GetAnimatorTransitionInfo")
        .Instance<&ACP_GetCurrentAnimatorClipInfo>("GetCurrentAnimatorClipInfo")
        .Instance<&ACP_GetNextAnimatorClipInfo>("GetNextAnimatorClipInfo")
        .Instance<&ACP_IsInTransition>("IsInTransition")
        .Instance<&ACP_HasState>("HasState")
        .Instance<&ACP_ResolveHash>("ResolveHash")
        .Instance<&ACP_get_parameterCount>("get_parameterCount")
        .Instance<&ACP_get_parameters>("get_parameters")
        .Static<&ACP_StringToHash>("StringToHash")
        .Instance<&ACP_GetFloatString>("GetFloatString")
        .Instance<&ACP_GetFloatID>("GetFloatID")
        .Instance<&ACP_GetBoolString>("GetBoolString")
        .Instance<&ACP_GetBoolID>("GetBoolID")
        .Instance<&ACP_GetIntegerString>("GetIntegerString")
        .Instance<&ACP_GetIntegerID>("GetIntegerID")
        .Instance<&ACP_SetFloatString>("SetFloatString")
        .Instance<&ACP_SetFloatID>("SetFloatID")
        .Instance<&ACP_SetBoolString>("SetBoolString")
        .Instance<&ACP_SetBoolID>("SetBoolID")
        .Instance<&ACP_SetIntegerString>("SetIntegerString")
        .Instance<&ACP_SetIntegerID>("SetIntegerID")
        .Instance<&ACP_SetTriggerString>("SetTriggerString")
        .Instance<&ACP_SetTriggerID>("SetTriggerID")
        .Instance<&ACP_ResetTriggerString>("ResetTriggerString")
        .Instance<&ACP_ResetTriggerID>("ResetTriggerID")
        .Instance<&ACP_IsParameterControlledByCurveString>("IsParameterControlledByCurveString")
        .Instance<&ACP_IsParameterControlledByCurveID>("IsParameterControlledByCurveID")
        .Instance<&ACP_Play>("Play")
        .Instance<&ACP_PlayInFixedTime>("PlayInFixedTime")
        .Instance<&ACP_CrossFade>("CrossFade")
        .Instance<&ACP_CrossFadeInFixedTime>("CrossFadeInFixedTime");
}
} // namespace OrvaneEngine::Experimental::Director
