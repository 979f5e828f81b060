#pragma once
// An animation event: a named call placed at a time on a clip. When playback passes its time,
// FireEvent calls the method of that name on every script of the target's game object, with no
// argument or with the one its parameter type asks for.
#include "Runtime/Animation/Director/AnimatorInfoRecords.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/AnimationScriptingClasses.h"

#include <string>

struct TrackedReferenceBase;
namespace Orvane
{
class Component;
}

// The animator passes its state record through to receivers as the script side reads it, and
// its clip record converted by the animator.
// The animator's conversion of its clip record for an event (installed by the animator).
using AnimatorClipInfoToMonoFunction = void (*)(const AnimatorClipInfo& info, ScriptRef<MonoObject>& out);
void SetAnimatorClipInfoToMono(AnimatorClipInfoToMonoFunction function);

struct AnimationEvent
{
    float time = 0;
    std::string functionName;
    std::string stringParameter;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0;
    int intParameter = 0;
    int messageOptions = 0;
    // Set only for the duration of a call: the legacy state firing, or the animator's records.
    TrackedReferenceBase* stateSender = nullptr;
    const AnimatorStateInfo* animatorStateInfo = nullptr;
    const AnimatorClipInfo* animatorClipInfo = nullptr;

    static const char* GetTypeString() { return "AnimationEvent"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

template<class TransferFunction>
void AnimationEvent::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(time, "time");
    transfer.Transfer(functionName, "functionName");
    transfer.Transfer(stringParameter, "data");
    transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
    transfer.Transfer(floatParameter, "floatParameter");
    transfer.Transfer(intParameter, "intParameter");
    transfer.Transfer(messageOptions, "messageOptions");
}

// Whether FireEvent could call anything on the component's game object: it is active and has a
// script behaviour with an instance. A walk over an object without one fires nothing.
bool HasAnimationEventReceivers(Orvane::Component& component);
// Whether FireEvent with this function name would find a method: one of the object's script
// behaviours with an instance has it (whatever its parameters).
bool HasAnimationEventReceiver(Orvane::Component& component, const char* functionName);
// False only when the component's game object is inactive.
bool FireEvent(AnimationEvent& event, Orvane::Component& component, TrackedReferenceBase* state,
               const AnimatorStateInfo* animatorStateInfo, const AnimatorClipInfo* animatorClipInfo);
void AnimationEventToMono(const AnimationEvent& event, MonoAnimationEvent& out);
void AnimationEventFromMono(const MonoAnimationEvent& value, AnimationEvent& out);
