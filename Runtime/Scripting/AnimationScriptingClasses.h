#pragma once
// The script classes the animation module hands values to: the event object a receiver with an
// AnimationEvent parameter gets, and the legacy state class that wraps an event's sender. Both
// are declared by the engine library's descriptors; the script API gives them their members.
#include "Platform/ManagedRuntime/MonoObject.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// The script-side event: the fields of the script class, in their order. The references are
// held, so a value kept by a script stays valid however long the script keeps it.
struct MonoAnimationEvent
{
    float time = 0;
    ScriptRef<MonoString> functionName;
    ScriptRef<MonoString> stringParameter;
    ScriptRef<MonoObject> objectReferenceParameter;
    float floatParameter = 0;
    int intParameter = 0;
    int messageOptions = 0;
    int source = 0; // 1 fired by a legacy state, 2 fired with animator clip info, 0 otherwise
    ScriptRef<MonoObject> stateSender;
    uint8_t animatorStateInfo[36] = {}; // copied when present
    ScriptRef<MonoObject> animatorClipInfo;
};

// The object of the script AnimationEvent class: its fields are one value.
struct ScriptAnimationEventObject : MonoObject
{
    MonoAnimationEvent value;
};

struct AnimationScriptingClasses
{
    ScriptingClassPtr animationEvent = nullptr;
    ScriptingClassPtr animationState = nullptr;
};

// Looked up in the loaded engine library on each call (null members when it is not loaded);
// the event class is given its object type the first time it is found without one.
AnimationScriptingClasses GetAnimationScriptingClasses();

// The event value of a script AnimationEvent object; null for null or an object of another class.
MonoAnimationEvent* GetScriptAnimationEventValue(ScriptingObjectPtr object);
