#pragma once
// The base of state machine behaviours: script objects on controller states and sub-state
// machines whose callbacks run as the animator's state machines enter, update, leave or
// post-process them. Every callback is empty here; the animator calls a class's overrides,
// with or without the controller playable as the last argument.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Animation/AnimatorInfo.h"

namespace OrvaneEngine
{
namespace Experimental::Director
{
class AnimatorControllerPlayable;
}

struct StateMachineBehaviour : ScriptableObject
{
    using ControllerPlayable = Experimental::Director::AnimatorControllerPlayable;

    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(MonoObject*, AnimatorStateInfo, int) {}
    virtual void OnStateEnter(MonoObject*, AnimatorStateInfo, int, ControllerPlayable*) {}
    virtual void OnStateUpdate(MonoObject*, AnimatorStateInfo, int) {}
    virtual void OnStateUpdate(MonoObject*, AnimatorStateInfo, int, ControllerPlayable*) {}
    virtual void OnStateExit(MonoObject*, AnimatorStateInfo, int) {}
    virtual void OnStateExit(MonoObject*, AnimatorStateInfo, int, ControllerPlayable*) {}
    virtual void OnStateMove(MonoObject*, AnimatorStateInfo, int) {}
    virtual void OnStateMove(MonoObject*, AnimatorStateInfo, int, ControllerPlayable*) {}
    virtual void OnStateIK(MonoObject*, AnimatorStateInfo, int) {}
    virtual void OnStateIK(MonoObject*, AnimatorStateInfo, int, ControllerPlayable*) {}
    virtual void OnStateMachineEnter(MonoObject*, int) {}
    virtual void OnStateMachineEnter(MonoObject*, int, ControllerPlayable*) {}
    virtual void OnStateMachineExit(MonoObject*, int) {}
    virtual void OnStateMachineExit(MonoObject*, int, ControllerPlayable*) {}

    // The behaviour class, the shared attribute and the record value types the callbacks take.
    static void Register();
};
} // namespace OrvaneEngine
