/*
 * Calls the script callbacks of state machine behaviours and checks their signatures beforehand. A
 * table ties each message to a method-cache slot and a method name, and registration and dispatch
 * both read it, so the two stay in step. The two public fire methods build a key and meet in
 * FireBehaviour, which looks up the key's range of behaviour indices and invokes the cached method
 * of each usable behaviour in order. Callbacks can change the sender while the loop runs, so its
 * state and behaviour list are read again on each pass.
 */
#include "Runtime/Animation/Director/StateMachineBehaviourPlayer.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <typeinfo>

namespace
{
struct BehaviourCallback
{
    uint32_t message;
    // Index into the methods of a behaviour's script cache; registration and dispatch must use the
    // same one.
    int slot;
    const char* name;
};

// Messages are single bits in rising order, states first: RegisterStateMachineBehaviourMethods
// relies on 16 being the last state message when it picks a validator.
constexpr BehaviourCallback kBehaviourCallbacks[] = {
    {1, kMethodOnStateEnter, "OnStateEnter"},
    {2, kMethodOnStateExit, "OnStateExit"},
    {4, kMethodOnStateUpdate, "OnStateUpdate"},
    {8, kMethodOnStateMove, "OnStateMove"},
    {16, kMethodOnStateIK, "OnStateIK"},
    {32, kMethodOnStateMachineEnter, "OnStateMachineEnter"},
    {64, kMethodOnStateMachineExit, "OnStateMachineExit"},
};

const BehaviourCallback* FindBehaviourCallback(uint32_t message)
{
    // Compared for equality, not tested as bits: a combined message such as 3 (enter and exit)
    // matches no entry and gives null.
    for (const BehaviourCallback& callback : kBehaviourCallbacks)
        if (callback.message == message)
            return &callback;
    return nullptr;
}

ScriptingClassPtr EngineClass(const char* name)
{
    return scripting_class_from_fullname("OrvaneEngine.dll", "OrvaneEngine", name);
}

// A state callback takes (Animator, AnimatorStateInfo, int) and may take the controller playable
// last; a state machine callback takes (Animator, int) and may take the playable too. Parameter
// classes are checked once the engine library declares them all.
ScriptingMethodMono ValidateBehaviourMethod(ScriptingMethodMono method, ScriptingClassPtr klass, Object* object,
                                            bool isState)
{
    const int count = scripting_method_get_argument_count(method.method);
    // The optional playable is not counted here, so a state callback has 3 or 4 parameters and a
    // state machine callback 2 or 3.
    const int least = isState ? 3 : 2;
    if (count != least && count != least + 1)
        return CheckMethodParameters(method, klass, nullptr, least, object, nullptr) ? method : ScriptingMethodMono();
    const ScriptingClassPtr animator = EngineClass("Animator");
    const ScriptingClassPtr info = EngineClass("AnimatorStateInfo");
    const ScriptingClassPtr integer = mono_orvane_class_for_cpp_type(typeid(int32_t));
    const ScriptingClassPtr playable = scripting_class_from_fullname(
        "OrvaneEngine.dll", "OrvaneEngine.Experimental.Director", "AnimatorControllerPlayable");
    // A class that can't be resolved leaves nothing to compare with, so the method is accepted on
    // its parameter count alone. The playable's class matters only when the method has the extra
    // parameter.
    if (animator == nullptr || integer == nullptr || (isState && info == nullptr) ||
        (count == least + 1 && playable == nullptr))
        return method;
    bool valid;
    if (isState)
        valid = count == 3 ? Check3MethodParameters(method, klass, animator, info, integer, object, nullptr)
                           : Check4MethodParameters(method, klass, animator, info, integer, playable, object, nullptr);
    else
        valid = count == 2 ? Check2MethodParameters(method, klass, animator, integer, object, nullptr)
                           : Check3MethodParameters(method, klass, animator, integer, playable, object, nullptr);
    // An empty method means refused; the dispatch skips a slot whose method is null.
    return valid ? method : ScriptingMethodMono();
}

ScriptingMethodMono ValidateStateMethod(ScriptingMethodMono method, ScriptingClassPtr klass, Object* object)
{
    return ValidateBehaviourMethod(method, klass, object, true);
}

ScriptingMethodMono ValidateStateMachineMethod(ScriptingMethodMono method, ScriptingClassPtr klass, Object* object)
{
    return ValidateBehaviourMethod(method, klass, object, false);
}

// Objects a callback destroys go after the dispatch, so no caller's reference dangles.
class DeferredDestruction
{
public:
    // The earlier setting is kept, not assumed to be false: a dispatch started from inside a
    // callback puts back true, and the outer one stays deferred until its own end.
    DeferredDestruction() : m_Was(GetDisableImmediateDestruction()) { SetDisableImmediateDestruction(true); }
    ~DeferredDestruction() { SetDisableImmediateDestruction(m_Was); }
    DeferredDestruction(const DeferredDestruction&) = delete;
    DeferredDestruction& operator=(const DeferredDestruction&) = delete;

private:
    bool m_Was;
};
} // namespace

void RegisterStateMachineBehaviourMethods()
{
    // Must run over the same table the dispatch uses; messages 1 to 16 get the state signature, 32
    // and 64 the state machine one.
    for (const BehaviourCallback& callback : kBehaviourCallbacks)
        RegisterValidateMethodCallback(callback.slot,
                                       callback.message <= 16 ? &ValidateStateMethod : &ValidateStateMachineMethod,
                                       callback.name);
}

bool StateMachineBehaviourPlayer::IsSenderEnabled() const
{
    return m_Sender != nullptr && m_Sender->IsInitialized();
}

bool StateMachineBehaviourPlayer::HasStateMachineBehaviour() const
{
    return m_Sender != nullptr && m_Sender->HasStateMachineBehaviour();
}

StateRange StateMachineBehaviourPlayer::FindStateBehavioursRange(const StateKey& key) const
{
    const StateMachineBehaviourVectorDescription* description =
        m_Sender != nullptr ? m_Sender->GetStateMachineBehaviourVectorDescription() : nullptr;
    return description != nullptr ? description->Find(key) : StateRange();
}

bool StateMachineBehaviourPlayer::FireStateBehaviour(AnimatorStateInfo& info, int32_t layerIndex, uint32_t message)
{
    StateKey key;
    // The full path hash is the key's state part, so states that share a short name in different
    // sub-state machines stay apart.
    key.m_StateID = uint32_t(info.m_FullPathHash);
    key.m_LayerIndex = layerIndex;
    return FireBehaviour(key, &info, layerIndex, message);
}

bool StateMachineBehaviourPlayer::FireStateMachineBehaviour(uint32_t message, uint32_t fullPathID, int32_t layerIndex)
{
    StateKey key;
    key.m_StateID = fullPathID;
    key.m_LayerIndex = layerIndex;
    // The layer serves only to find the behaviours; the script's integer argument is the path
    // hash. With hash 700 on layer 2 the key is (700, 2) and the callback receives 700.
    return FireBehaviour(key, nullptr, int32_t(fullPathID), message);
}

bool StateMachineBehaviourPlayer::FireBehaviour(const StateKey& key, const AnimatorStateInfo* info, int32_t value,
                                                uint32_t message)
{
    if (m_Sender == nullptr)
        return false;
    const StateMachineBehaviourVectorDescription* description = m_Sender->GetStateMachineBehaviourVectorDescription();
    if (description == nullptr)
        return false;
    // A start of 4 and a count of 2 visits entries 4 and 5 of the index list; with a count of 0
    // the loop is skipped and the result is false.
    const StateRange range = description->Find(key);
    const bool isStateMessage = info != nullptr;
    ScriptingObjectPtr animator = m_Owner != nullptr ? Scripting::ScriptingWrapperFor(m_Owner) : nullptr;
    // Declared outside the loop so that it covers the whole dispatch, including the early breaks.
    DeferredDestruction deferred;
    bool fired = false;
    for (uint32_t i = 0; i < range.m_Count; ++i)
    {
        // A callback may have destroyed the controller or the animator.
        if (!m_Sender->IsInitialized())
            break;
        // Widened before adding, so that the sum is not formed in 32 bits. Running past the index
        // list ends the loop, while a bad behaviour index below skips just that entry.
        const size_t at = size_t(range.m_StartIndex) + i;
        if (at >= description->m_StateMachineBehaviourIndices.size())
            break;
        // Read again each time: a callback may have changed the list.
        const StateMachineBehaviourVector& behaviours = m_Sender->GetStateMachineBehaviours();
        const uint32_t index = description->m_StateMachineBehaviourIndices[at];
        if (index >= behaviours.size())
            continue;
        MonoBehaviour* behaviour = behaviours[index];
        // Null or disabled behaviours, and those without a script instance, are passed over
        // without counting as fired.
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr || !behaviour->GetEnabled())
            continue;
        const BehaviourCallback* callback = FindBehaviourCallback(message);
        if (callback == nullptr)
        {
            // Printed in hexadecimal, once per usable behaviour in the range: message 128 appears
            // as 80.
            WarningString(Format("Unknow Message ID: %x", message).c_str());
            continue;
        }
        const MonoScriptCache* cache = behaviour->GetScriptCache();
        if (cache == nullptr || size_t(callback->slot) >= cache->GetMethods().size())
            continue;
        const ScriptingMethodMono method = cache->GetMethods()[size_t(callback->slot)];
        if (method.IsNull())
            continue;
        ScriptingInvocation invocation(method);
        invocation.object = behaviour->GetInstance();
        invocation.logContext = behaviour->GetInstanceID();
        invocation.arguments.AddObject(animator);
        // A fresh copy for each callback, so changes a script makes to it reach neither the
        // caller's record nor the next behaviour. It is declared outside the block because its
        // address is among the arguments until Invoke returns.
        AnimatorStateInfo copy{};
        if (isStateMessage)
        {
            copy = *info;
            invocation.arguments.AddStruct(&copy);
        }
        invocation.arguments.AddInt(value);
        // The argument list has to match the method's own parameter count, so the playable is
        // added only for the longer form, and as null when none is bound.
        if (scripting_method_get_argument_count(method.method) == (isStateMessage ? 4 : 3))
            invocation.arguments.AddObject(m_Playable != nullptr ? m_Playable->GetScriptInstance() : nullptr);
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
        // One clean call is enough for true; an exception does not stop the remaining behaviours
        // from being called.
        fired = fired || exception == nullptr;
    }
    return fired;
}
