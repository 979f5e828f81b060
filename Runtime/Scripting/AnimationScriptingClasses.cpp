/*
 * Looks up the two script animation classes by full name and gives AnimationEvent its C++ object
 * type, so that a checked cast can later reach the event value stored in a script object.
 */
#include "Runtime/Scripting/AnimationScriptingClasses.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MonoMetadata.h"
#include "Runtime/Scripting/ScriptingApi.h"

AnimationScriptingClasses GetAnimationScriptingClasses()
{
    AnimationScriptingClasses classes;
    classes.animationEvent = scripting_class_from_fullname("OrvaneEngine.dll", "OrvaneEngine", "AnimationEvent");
    classes.animationState = scripting_class_from_fullname("OrvaneEngine.dll", "OrvaneEngine", "AnimationState");
    // The descriptors declare the class without code; its objects are event values.
    if (classes.animationEvent != nullptr && classes.animationEvent->factory == nullptr)
        ManagedClassBuilder(classes.animationEvent).CppType<ScriptAnimationEventObject>();
    return classes;
}

MonoAnimationEvent* GetScriptAnimationEventValue(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return nullptr;
    auto* event = dynamic_cast<ScriptAnimationEventObject*>(object);
    // The pointer leads into the object itself, so it is valid only while that object lives.
    return event != nullptr ? &event->value : nullptr;
}
