#pragma once
// The engine's narrow access to the scripting runtime for object wrappers and calls by
// name. Until the scripting backend exists every engine class answers "no script class":
// no wrapper is ever made, and a call by name reports that the method was not found.
// Callers tolerate both, as they must for classes without a script counterpart.
#include <cstdint>

class Object;

struct ScriptingObject;
using ScriptingObjectPtr = ScriptingObject*;
struct ScriptingClass;
using ScriptingClassPtr = ScriptingClass*;

namespace Scripting
{
// The wrapper of an engine object, created on demand; null when the object's class has no
// script class.
ScriptingObjectPtr ScriptingWrapperFor(Object* object);
// Stores the native pointer in a wrapper (null detaches it).
void SetCachedPtrOnScriptingWrapper(ScriptingObjectPtr wrapper, Object* object);
// Stores the instance ID in a wrapper (0 marks the native object as gone).
void SetInstanceIDOnScriptingWrapper(ScriptingObjectPtr wrapper, int instanceID);

enum class InvokeResult
{
    kInvoked,
    kMethodNotFound,
};
// Calls a static method of an engine script class by name with one object argument. A
// managed exception is returned through the result and never thrown into native code.
InvokeResult CallStaticMethodWithObject(const char* className, const char* methodName, ScriptingObjectPtr argument);
// The same with one integer argument.
InvokeResult CallStaticMethodWithInt(const char* className, const char* methodName, int argument);
} // namespace Scripting

// Garbage-collector handles that keep a wrapper alive; 0 is never a valid handle.
uint32_t scripting_gchandle_new(ScriptingObjectPtr object);
void scripting_gchandle_free(uint32_t handle);

// The script class of a type object; null for an invalid one (always, until scripts exist).
ScriptingClassPtr scripting_class_from_systemtypeinstance(ScriptingObjectPtr typeObject);
bool scripting_class_is_subclass_of(ScriptingClassPtr klass, ScriptingClassPtr base);
const char* scripting_class_get_name(ScriptingClassPtr klass);
