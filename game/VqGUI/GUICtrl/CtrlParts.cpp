#include "game/VqGUI/GUICtrl/CtrlParts.h"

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

OrvaneEngine::GameObjectRef OwnObject(OrvaneEngine::MonoBehaviour* self)
{
    return OrvaneEngine::BehaviourRef(self).get_gameObject();
}

float FiniteOr(float value, float fallback, const char* what)
{
    if (std::isfinite(value))
        return value;
    OrvaneEngine::Debug::LogWarning(std::string(what) + " is not a finite number; " + std::to_string(fallback) +
                                    " is used");
    return fallback;
}
} // namespace VqGUI::GUICtrl
