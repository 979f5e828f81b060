#pragma once
// The engine's narrow access to the scripting runtime for object wrappers and calls by name,
// light enough for the object model's headers.
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

class Object;

namespace Scripting
{
// The wrapper of an engine object, created on demand; null when the object's class has no
// managed class (or no scripting manager exists).
ScriptingObjectPtr ScriptingWrapperFor(Object* object);
// Stores the native pointer in a wrapper (null detaches it).
void SetCachedPtrOnScriptingWrapper(ScriptingObjectPtr wrapper, void* pointer);
// The native pointer a wrapper holds; null when detached (the native object is gone).
void* GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr wrapper);
// Stores the instance ID in a wrapper (0 marks the native object as gone).
void SetInstanceIDOnScriptingWrapper(ScriptingObjectPtr wrapper, int instanceID);
int GetInstanceIDFromScriptingWrapper(ScriptingObjectPtr wrapper);

enum class InvokeResult
{
    kInvoked,
    kMethodNotFound,
};
// Calls a static method of an engine script class (found by class name in the engine's
// managed library) with one object argument. A managed exception is dropped unlogged.
InvokeResult CallStaticMethodWithObject(const char* className, const char* methodName, ScriptingObjectPtr argument);
// The same with one integer argument; a managed exception is logged.
InvokeResult CallStaticMethodWithInt(const char* className, const char* methodName, int argument);
} // namespace Scripting

// Strong handles that keep a wrapper alive; 0 is never a valid handle.
uint32_t scripting_gchandle_new(ScriptingObjectPtr object);
void scripting_gchandle_free(uint32_t handle);
ScriptingObjectPtr scripting_gchandle_get_target(uint32_t handle);

// The class behind a managed type object; null for null or an object that is no type.
ScriptingClassPtr scripting_class_from_systemtypeinstance(ScriptingObjectPtr typeObject);
bool scripting_class_is_subclass_of(ScriptingClassPtr klass, ScriptingClassPtr parent);
const char* scripting_class_get_name(ScriptingClassPtr klass);
