// What the GUI controls share about the parts a prefab wires into them: a part is held as a
// stored script reference, may be missing or already destroyed, and is shown or hidden by
// activating its object.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/UI/WidgetSupport.h"

#include <vector>

struct MonoArray;
struct MonoClass;

namespace VqGUI::GUICtrl
{
// The part as a live component of type T, else null.
template<class T>
T* LivePart(const ScriptRef<MonoObject>& part)
{
    auto* live = dynamic_cast<T*>(part.Get());
    return live != nullptr && OrvaneEngine::UI::AliveScript(live) ? live : nullptr;
}
// The object of a live part (a component), else an empty handle.
OrvaneEngine::GameObjectRef PartObject(const ScriptRef<MonoObject>& part);
// Nothing for a missing part.
void SetShown(const ScriptRef<MonoObject>& part, bool shown);
// The part's own active flag; false for a missing part.
bool IsShown(const ScriptRef<MonoObject>& part);
// The elements of a stored array of references, in order; none for a missing array.
std::vector<ScriptRef<MonoObject>> PartsOf(const ScriptRef<MonoArray>& stored);
// A stored array of element class holding the parts, so copies of the prefab carry them.
ScriptRef<MonoArray> StoreParts(MonoClass* elementClass, const std::vector<ScriptRef<MonoObject>>& parts);
// A class of the UI library by name ("Text", "Graphic"), for stored fields of UI parts.
MonoClass* UIClass(const char* name);
// The game object of a behaviour.
OrvaneEngine::GameObjectRef OwnObject(OrvaneEngine::MonoBehaviour* self);
// The first object of that name below root, nearer levels first; an empty handle when none.
// Prefabs are shallow: the walk stops at a depth no prefab of ours reaches.
OrvaneEngine::GameObjectRef FindNamedPart(const OrvaneEngine::TransformRef& root, const std::string& name);
// The component T of the named part, else null.
template<class T>
T* NamedPartComponent(const OrvaneEngine::TransformRef& root, const std::string& name)
{
    const OrvaneEngine::GameObjectRef part = FindNamedPart(root, name);
    return part ? part.GetComponent<T>().GetWrapper() : nullptr;
}
// A finite value, else the fallback with one warning line naming what was refused.
float FiniteOr(float value, float fallback, const char* what);
} // namespace VqGUI::GUICtrl
