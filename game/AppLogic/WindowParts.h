// What the windows do with the parts they found (ScreenParts.h): a kept part read while it
// lives, and a part shown or hidden when it exists.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/TransformRef.h"

#include <string>

namespace AppLogic
{
template<class T>
T* Alive(const OrvaneEngine::ObjectRef<T>& part)
{
    return part ? part.GetWrapper() : nullptr;
}
// Shows or hides a part that may be missing.
void SetPartActive(const OrvaneEngine::GameObjectRef& part, bool active);
} // namespace AppLogic
