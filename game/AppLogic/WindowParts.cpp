#include "game/AppLogic/WindowParts.h"

#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "scripting-api/MonoBehaviourRef.h"

namespace AppLogic
{
OrvaneEngine::GameObjectRef FindPart(OrvaneEngine::MonoBehaviour* owner, const char* name)
{
    if (owner == nullptr)
        return OrvaneEngine::GameObjectRef();
    return VqGUI::GUICtrl::FindNamedPart(
        OrvaneEngine::TransformRef(OrvaneEngine::MonoBehaviourRef(owner).get_transform()), name);
}

void SetPartActive(const OrvaneEngine::GameObjectRef& part, bool active)
{
    if (part)
        part.SetActive(active);
}
} // namespace AppLogic
