#pragma once
// The two halves of an engine object that scripts can see: the native object and its managed
// wrapper. Lookup and creation on demand, connection under the object-creation lock, the
// wrapper of an engine-tracked reference, and the engine class a managed class stands for.
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

class Object;

// A native object whose managed object is found through a strong handle it keeps.
struct TrackedReferenceBase
{
    uint32_t m_MonoObjectReference = 0;
};

// A new wrapper of the managed class bound to the class ID; null without a scripting
// manager, for a class ID outside the table or one bound to no class.
ScriptingObjectPtr MonoInstantiateScriptingWrapperForClassID(int classID);

namespace Scripting
{
// Binds a new wrapper to a native object, unless another wrapper got there first: the
// wrapper now connected is returned.
ScriptingObjectPtr ConnectScriptingWrapperToObject(ScriptingObjectPtr wrapper, Object* object);
ScriptingObjectPtr GetScriptingWrapperForInstanceID(int instanceID);
ScriptingObjectPtr TrackedReferenceBaseToScriptingObjectImpl(TrackedReferenceBase* reference, ScriptingClassPtr klass);
// The native object goes away: its wrapper forgets it (calls through it then fail as on a dead
// object) and the handle is freed.
void ReleaseTrackedReferenceWrapper(TrackedReferenceBase& reference);
ScriptingArrayPtr CreateScriptingArrayFromScriptingObjects(ScriptingObjectPtr* objects, int count,
                                                           ScriptingClassPtr elementClass);
// The engine class ID the managed class stands for, or -1.
int GetClassIDFromScriptingClass(ScriptingClassPtr klass);
} // namespace Scripting
