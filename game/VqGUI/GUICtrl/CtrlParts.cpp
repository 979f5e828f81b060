/*
 * Implements the helpers through which controls reach their wired parts. Showing and querying a
 * part go through PartObject, which turns a missing or destroyed component into an empty handle,
 * so callers need no check of their own. The rest converts part lists to and from managed arrays,
 * finds objects by name in a hierarchy and replaces numbers that are not finite.
 */
#include "game/VqGUI/GUICtrl/CtrlParts.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/Debug.h"

#include <cmath>

namespace VqGUI::GUICtrl
{
OrvaneEngine::GameObjectRef PartObject(const ScriptRef<MonoObject>& part)
{
    auto* component = LivePart<OrvaneEngine::Component>(part);
    if (component == nullptr)
        return OrvaneEngine::GameObjectRef();
    return OrvaneEngine::ComponentRef(component).get_gameObject();
}

void SetShown(const ScriptRef<MonoObject>& part, bool shown)
{
    if (const OrvaneEngine::GameObjectRef go = PartObject(part))
        go.SetActive(shown);
}

bool IsShown(const ScriptRef<MonoObject>& part)
{
    const OrvaneEngine::GameObjectRef go = PartObject(part);
    return go && go.get_activeSelf();
}

std::vector<ScriptRef<MonoObject>> PartsOf(const ScriptRef<MonoArray>& stored)
{
    std::vector<ScriptRef<MonoObject>> parts;
    MonoArray* array = stored.Get();
    // An array of plain values counts as missing, since its elements cannot be read as object
    // pointers. Null elements are kept, so indexes match the stored array.
    if (array == nullptr || !array->holdsReferences)
        return parts;
    const uintptr_t length = mono_array_length(array);
    for (uintptr_t i = 0; i < length; ++i)
        parts.emplace_back(*reinterpret_cast<MonoObject**>(mono_array_addr_with_size(array, sizeof(MonoObject*), i)));
    return parts;
}

ScriptRef<MonoArray> StoreParts(MonoClass* elementClass, const std::vector<ScriptRef<MonoObject>>& parts)
{
    MonoArray* array = mono_array_new(mono_domain_get(), elementClass, parts.size());
    // The write barrier tells the garbage collector about each stored reference; with a plain
    // pointer store it could miss that the array refers to the object.
    for (size_t i = 0; i < parts.size(); ++i)
        mono_gc_wbarrier_set_arrayref(array, mono_array_addr_with_size(array, sizeof(MonoObject*), i), parts[i].Get());
    return ScriptRef<MonoArray>(array);
}

MonoClass* UIClass(const char* name)
{
    return mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.UI.dll"), "OrvaneEngine.UI", name);
}

OrvaneEngine::GameObjectRef OwnObject(OrvaneEngine::MonoBehaviour* self)
{
    return OrvaneEngine::BehaviourRef(self).get_gameObject();
}

namespace
{
constexpr int kPartSearchDepth = 16;

OrvaneEngine::TransformRef FindPartBelow(const OrvaneEngine::TransformRef& parent, const std::string& name, int depth)
{
    // Depth 0 looks at the root's children, so a limit of 16 lets the walk cover 17 levels.
    if (depth > kPartSearchDepth)
        return OrvaneEngine::TransformRef();
    const int count = parent.get_childCount();
    for (int i = 0; i < count; ++i)
    {
        const OrvaneEngine::TransformRef child = parent.GetChild(i);
        if (child.get_gameObject().get_name() == name)
            return child;
    }
    // Reached only when no direct child matches. The subtrees are searched one after another, so a
    // deep match under the first child is found before a shallower one under the second.
    for (int i = 0; i < count; ++i)
        if (const OrvaneEngine::TransformRef found = FindPartBelow(parent.GetChild(i), name, depth + 1))
            return found;
    return OrvaneEngine::TransformRef();
}
} // namespace

OrvaneEngine::GameObjectRef FindNamedPart(const OrvaneEngine::TransformRef& root, const std::string& name)
{
    if (!root)
        return OrvaneEngine::GameObjectRef();
    // The root's own name is not compared, only those of objects below it.
    const OrvaneEngine::TransformRef found = FindPartBelow(root, name, 0);
    return found ? found.get_gameObject() : OrvaneEngine::GameObjectRef();
}

float FiniteOr(float value, float fallback, const char* what)
{
    // Refuses NaN and both infinities. The name passed in must not be null, as a std::string is
    // built from it.
    if (std::isfinite(value))
        return value;
    OrvaneEngine::Debug::LogWarning(std::string(what) + " is not a finite number; " + std::to_string(fallback) +
                                    " is used");
    return fallback;
}
} // namespace VqGUI::GUICtrl
