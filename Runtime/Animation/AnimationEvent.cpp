/*
 * Delivers animation events to script methods and converts events between their native and script
 * forms. FireEvent walks the components of the game object and looks up the event's function on
 * each script behaviour; CallReceiver then builds the script form, chooses an argument by the
 * method's parameter type and invokes it. The state and clip pointers are lent to the event only
 * for the length of each call. AnimationEventFromMono goes the other way and does not touch those
 * pointers.
 */
#include "Runtime/Animation/AnimationEvent.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingArguments.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
// Element type codes of the runtime's parameter types.
enum : int
{
    kParameterInt = 0x08,
    kParameterFloat = 0x0c,
    kParameterString = 0x0e,
};

// Converts clip info for AnimationEventToMono; while it is null, the script event's clip info
// stays null.
AnimatorClipInfoToMonoFunction s_AnimatorClipInfoToMono = nullptr;

// The script class of an engine object: its script's for a behaviour, else its wrapper's.
ScriptingClassPtr ScriptClassOf(Object& object, ScriptingObjectPtr wrapper)
{
    if (auto* behaviour = dynamic_object_cast<MonoBehaviour>(&object))
        return behaviour->GetClass();
    return wrapper != nullptr ? scripting_object_get_class(wrapper) : nullptr;
}

// The argument for the method's one parameter; false when the parameter cannot take one.
bool AddArgument(ScriptingInvocation& invocation, ScriptingTypePtr parameterType, const AnimationEvent& event,
                 const MonoAnimationEvent& value)
{
    // Numbers come from the native event, while the string is the script string already made in
    // value. The tests run from the exact types to the wider ones, and a parameter that matches
    // none of them returns false, which makes CallReceiver log an error instead of calling.
    const int code = scripting_type_get_type(parameterType);
    ScriptingClassPtr parameterClass = scripting_class_from_type(parameterType);
    if (code == kParameterFloat)
    {
        invocation.arguments.AddFloat(event.floatParameter);
        return true;
    }
    if (code == kParameterInt)
    {
        invocation.arguments.AddInt(event.intParameter);
        return true;
    }
    if (code == kParameterString)
    {
        invocation.arguments.AddObject(static_cast<ScriptingObjectPtr>(value.stringParameter.Get()));
        return true;
    }
    const AnimationScriptingClasses classes = GetAnimationScriptingClasses();
    if (parameterClass != nullptr && parameterClass == classes.animationEvent)
    {
        // Each receiver gets an event object of its own, so fields changed by one receiver are not
        // seen by the next.
        ScriptingObjectPtr object = scripting_object_new(classes.animationEvent);
        MonoAnimationEvent* filled = GetScriptAnimationEventValue(object);
        if (filled == nullptr)
            return false;
        *filled = value;
        invocation.arguments.AddObject(object);
        return true;
    }
    ScriptingClassPtr objectClass = GetCoreScriptingClasses().object;
    if (parameterClass != nullptr && objectClass != nullptr &&
        scripting_class_is_subclass_of(parameterClass, objectClass))
    {
        Object* referenced = event.objectReferenceParameter;
        if (referenced == nullptr)
        {
            // A missing reference still makes the call, with null as the argument.
            invocation.arguments.AddObject(nullptr);
            return true;
        }
        ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(referenced);
        ScriptingClassPtr referencedClass = ScriptClassOf(*referenced, wrapper);
        // The object must fit the declared parameter: a texture sent to a method that takes a
        // Material is not added, fails the enum test below as well, and the call is refused.
        if (wrapper != nullptr && referencedClass != nullptr &&
            scripting_class_is_subclass_of(referencedClass, parameterClass))
        {
            invocation.arguments.AddObject(wrapper);
            return true;
        }
    }
    if (parameterClass != nullptr && scripting_class_is_enum(parameterClass))
    {
        // Enums take the event's integer: an intParameter of 2 arrives as the enum value 2.
        invocation.arguments.AddEnum(event.intParameter);
        return true;
    }
    return false;
}

void CallReceiver(AnimationEvent& event, MonoBehaviour& behaviour, ScriptingMethodMono method)
{
    MonoAnimationEvent value;
    AnimationEventToMono(event, value);
    // Holds the script instance across the call, so that the connection test after Invoke has an
    // instance to ask about.
    ScriptRef<MonoObject> instance(behaviour.GetInstance());
    ScriptingInvocation invocation(method);
    invocation.object = instance.Get();
    invocation.logContext = behaviour.GetInstanceID();

    const int parameterCount = scripting_method_get_argument_count(method.method);
    // A method without parameters is called with no argument; two or more are refused without
    // looking at their types.
    bool usable = parameterCount <= 1;
    if (parameterCount == 1)
        usable = AddArgument(invocation, scripting_method_get_nth_argumenttype(method.method, 0), event, value);
    if (!usable)
    {
        // Only this receiver is given up; FireEvent goes on with the next component.
        ErrorStringObject(Format("Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 "
                                 "parameters and the parameter can only be: string, float, int, enum, Object and "
                                 "AnimationEvent.",
                                 event.functionName.c_str(), behaviour.GetScriptClassName().c_str())
                              .c_str(),
                          behaviour.GetInstanceID());
        return;
    }

    // A receiver that destroys objects has them destroyed after its call, not under it.
    const bool disabled = GetDisableImmediateDestruction();
    // The earlier setting is saved and put back because calls can nest: if a receiver fires
    // another event, the inner call finds true and restores true, and only the outermost one
    // returns to the original value. Script exceptions come back through the pointer passed to
    // Invoke, so the restore below is still reached.
    SetDisableImmediateDestruction(true);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    SetDisableImmediateDestruction(disabled);
    // The return value is handed on only if the call raised no exception and the instance is still
    // connected, as the receiver may have cut that connection itself.
    if (exception == nullptr && result != nullptr && MonoBehaviour::IsInstanceConnected(instance.Get()))
        behaviour.HandleCoroutineReturnValue(method, result);
}
} // namespace

void SetAnimatorClipInfoToMono(AnimatorClipInfoToMonoFunction function)
{
    s_AnimatorClipInfoToMono = function;
}

namespace
{
// The component at index i when it is a script behaviour (class 114 exactly, as events search)
// with an instance, else null. By index: a receiver may add or remove components meanwhile.
MonoBehaviour* ScriptedBehaviourAt(Orvane::GameObject& go, int i)
{
    if (go.GetComponentClassIDAtIndex(i) != MonoBehaviour::kClassID)
        return nullptr;
    // The cast relies on the exact class ID test above.
    auto& behaviour = static_cast<MonoBehaviour&>(go.GetComponentAtIndex(i));
    return behaviour.GetInstance() != nullptr ? &behaviour : nullptr;
}
} // namespace

// True means only that some script could listen, not that it has a method for a given event. An
// inactive object has no receivers, in line with FireEvent.
bool HasAnimationEventReceivers(Orvane::Component& component)
{
    Orvane::GameObject& go = component.GetGameObject();
    if (!go.IsActive())
        return false;
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (ScriptedBehaviourAt(go, i) != nullptr)
            return true;
    return false;
}

// Uses the same lookup as FireEvent but ignores the parameters, so a method found here can still
// be refused when the event fires.
bool HasAnimationEventReceiver(Orvane::Component& component, const char* functionName)
{
    Orvane::GameObject& go = component.GetGameObject();
    if (!go.IsActive())
        return false;
    for (int i = 0; i < go.GetComponentCount(); ++i)
        if (MonoBehaviour* behaviour = ScriptedBehaviourAt(go, i);
            behaviour != nullptr && behaviour->FindMethod(functionName).method != nullptr)
            return true;
    return false;
}

// Calls the function on each script behaviour that has it, not just the first. The result is false
// only for an inactive object; an active one without a matching method still returns true.
bool FireEvent(AnimationEvent& event, Orvane::Component& component, TrackedReferenceBase* state,
               const AnimatorStateInfo* animatorStateInfo, const AnimatorClipInfo* animatorClipInfo)
{
    Orvane::GameObject& go = component.GetGameObject();
    if (!go.IsActive())
        return false;
    for (int i = 0; i < go.GetComponentCount(); ++i)
    {
        MonoBehaviour* behaviour = ScriptedBehaviourAt(go, i);
        if (behaviour == nullptr)
            continue;
        ScriptingMethodMono method = behaviour->FindMethod(event.functionName.c_str());
        if (method.method == nullptr)
            continue;
        // The pointers belong to the caller. They are set just before the call and cleared right
        // after it, so the event never keeps one beyond the time it is valid.
        event.stateSender = state;
        event.animatorStateInfo = animatorStateInfo;
        event.animatorClipInfo = animatorClipInfo;
        CallReceiver(event, *behaviour, method);
        event.stateSender = nullptr;
        event.animatorStateInfo = nullptr;
        event.animatorClipInfo = nullptr;
    }
    return true;
}

void AnimationEventToMono(const AnimationEvent& event, MonoAnimationEvent& out)
{
    out.time = event.time;
    out.functionName = ScriptRef<MonoString>(scripting_string_new(event.functionName));
    out.stringParameter = ScriptRef<MonoString>(scripting_string_new(event.stringParameter));
    Object* referenced = event.objectReferenceParameter;
    out.objectReferenceParameter =
        ScriptRef<MonoObject>(referenced != nullptr ? Scripting::ScriptingWrapperFor(referenced) : nullptr);
    out.floatParameter = event.floatParameter;
    out.intParameter = event.intParameter;
    out.messageOptions = event.messageOptions;
    // A state sender wins over clip info: 1 with a state, 2 with clip info alone, 0 with neither.
    out.source = event.stateSender != nullptr ? 1 : event.animatorClipInfo != nullptr ? 2 : 0;
    out.stateSender = nullptr;
    if (event.stateSender != nullptr)
        out.stateSender = ScriptRef<MonoObject>(Scripting::TrackedReferenceBaseToScriptingObjectImpl(
            event.stateSender, GetAnimationScriptingClasses().animationState));
    // The state info is copied as raw bytes, so both sides must have the same size; a field added
    // to only one of them stops the build here. Clearing first makes an event without state info
    // read as zeros.
    static_assert(sizeof(out.animatorStateInfo) == sizeof(AnimatorStateInfo));
    std::memset(out.animatorStateInfo, 0, sizeof(out.animatorStateInfo));
    if (event.animatorStateInfo != nullptr)
        std::memcpy(out.animatorStateInfo, event.animatorStateInfo, sizeof(AnimatorStateInfo));
    out.animatorClipInfo = nullptr;
    if (event.animatorClipInfo != nullptr && s_AnimatorClipInfoToMono != nullptr)
        s_AnimatorClipInfoToMono(*event.animatorClipInfo, out.animatorClipInfo);
}

// Leaves the state and clip pointers of out as they were, since only FireEvent lends them.
void AnimationEventFromMono(const MonoAnimationEvent& value, AnimationEvent& out)
{
    out.time = value.time;
    out.functionName = scripting_cpp_string_for(value.functionName.Get());
    out.stringParameter = scripting_cpp_string_for(value.stringParameter.Get());
    // Stays null when the script event has no object, so an older reference in out is overwritten
    // rather than kept.
    Object* native = nullptr;
    if (value.objectReferenceParameter)
        native =
            static_cast<Object*>(Scripting::GetCachedPtrFromScriptingWrapper(value.objectReferenceParameter.Get()));
    out.objectReferenceParameter = native;
    out.floatParameter = value.floatParameter;
    out.intParameter = value.intParameter;
    out.messageOptions = value.messageOptions;
}
