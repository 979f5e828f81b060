// Finding a window's parts by the names of its child objects: prefabs keep their parts under
// fixed names, and a window that lacks one simply does without it.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/TransformRef.h"

#include <string>

namespace AppLogic
{
// The named object below the behaviour's own object (its children first, then theirs, to a
// bounded depth), or an empty handle.
OrvaneEngine::GameObjectRef FindPart(OrvaneEngine::MonoBehaviour* owner, const char* name);
template<class T>
T* FindPartComponent(OrvaneEngine::MonoBehaviour* owner, const char* name)
{
    const OrvaneEngine::GameObjectRef part = FindPart(owner, name);
    return part ? part.GetComponent<T>().GetWrapper() : nullptr;
}
// A part's component kept across frames: it reads as null once its object is gone.
template<class T>
OrvaneEngine::ObjectRef<T> BindPart(OrvaneEngine::MonoBehaviour* owner, const char* name)
{
    return OrvaneEngine::ObjectRef<T>(FindPartComponent<T>(owner, name));
}
template<class T>
T* Alive(const OrvaneEngine::ObjectRef<T>& part)
{
    return part ? part.GetWrapper() : nullptr;
}
// Shows or hides a part that may be missing.
void SetPartActive(const OrvaneEngine::GameObjectRef& part, bool active);
} // namespace AppLogic
