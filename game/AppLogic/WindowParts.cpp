#include "game/AppLogic/WindowParts.h"

#include "scripting-api/MonoBehaviourRef.h"

namespace AppLogic
{
OrvaneEngine::TransformRef FindPartBelow(const OrvaneEngine::TransformRef& parent, const std::string& name, int depth)
{
    if (!parent || depth > kPartSearchDepth)
        return OrvaneEngine::TransformRef();
    const int count = parent.get_childCount();
    for (int i = 0; i < count; ++i)
    {
        const OrvaneEngine::TransformRef child = parent.GetChild(i);
        if (child.get_gameObject().get_name() == name)
            return child;
    }
    for (int i = 0; i < count; ++i)
        if (const OrvaneEngine::TransformRef found = FindPartBelow(parent.GetChild(i), name, depth + 1))
            return found;
    return OrvaneEngine::TransformRef();
}

OrvaneEngine::GameObjectRef FindPart(OrvaneEngine::MonoBehaviour* owner, const char* name)
{
    if (owner == nullptr)
        return OrvaneEngine::GameObjectRef();
    const OrvaneEngine::TransformRef found =
        FindPartBelow(OrvaneEngine::TransformRef(OrvaneEngine::MonoBehaviourRef(owner).get_transform()), name);
    return found ? found.get_gameObject() : OrvaneEngine::GameObjectRef();
}

void SetPartActive(const OrvaneEngine::GameObjectRef& part, bool active)
{
    if (part)
        part.SetActive(active);
}
} // namespace AppLogic
