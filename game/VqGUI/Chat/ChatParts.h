// How the chat's behaviours find their parts: by path below their own object, when nothing
// wired them before they woke (tests wire them by hand, the prefabs by name).
#pragma once
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/TransformRef.h"

#include <functional>
#include <string>

namespace VqGUI::Chat
{
// The target a behaviour gives a widget's text event (a link click, an input change): a plain
// object, not the behaviour's script object, which the widget would hold while the behaviour
// holds the widget.
struct HrefForward
{
    std::function<void(std::string)> call;
    void On(std::string name)
    {
        if (call)
            call(std::move(name));
    }
};

inline OrvaneEngine::TransformRef OwnTransform(const OrvaneEngine::MonoBehaviour* self)
{
    return OrvaneEngine::TransformRef(
        OrvaneEngine::MonoBehaviourRef(const_cast<OrvaneEngine::MonoBehaviour*>(self)).get_transform());
}

inline OrvaneEngine::GameObjectRef OwnObject(const OrvaneEngine::MonoBehaviour* self)
{
    return OrvaneEngine::MonoBehaviourRef(const_cast<OrvaneEngine::MonoBehaviour*>(self)).get_gameObject();
}

inline OrvaneEngine::TransformRef PartTransform(const OrvaneEngine::MonoBehaviour* self, const std::string& path)
{
    return OwnTransform(self).Find(path);
}

// Fills `ref` with the T on the part at `path` unless it is set already.
template<class T>
void FindPart(OrvaneEngine::ObjectRef<T>& ref, const OrvaneEngine::MonoBehaviour* self, const std::string& path)
{
    if (ref)
        return;
    if (const OrvaneEngine::TransformRef part = PartTransform(self, path))
        ref = part.template GetComponent<T>();
}

inline void FindPart(OrvaneEngine::GameObjectRef& ref, const OrvaneEngine::MonoBehaviour* self,
                     const std::string& path)
{
    if (ref)
        return;
    if (const OrvaneEngine::TransformRef part = PartTransform(self, path))
        ref = part.get_gameObject();
}

inline void FindPart(OrvaneEngine::RectTransformRef& ref, const OrvaneEngine::MonoBehaviour* self,
                     const std::string& path)
{
    if (ref)
        return;
    if (const OrvaneEngine::TransformRef part = PartTransform(self, path))
        ref = OrvaneEngine::RectTransformRef::From(part);
}

inline void SetObjectActive(const OrvaneEngine::GameObjectRef& object, bool active)
{
    if (object)
        object.SetActive(active);
}

template<class T>
void SetObjectActive(const OrvaneEngine::ObjectRef<T>& component, bool active)
{
    if (component)
        OrvaneEngine::MonoBehaviourRef(component.GetWrapper()).get_gameObject().SetActive(active);
}

template<class T>
bool ObjectActive(const OrvaneEngine::ObjectRef<T>& component)
{
    return component && OrvaneEngine::MonoBehaviourRef(component.GetWrapper()).get_gameObject().get_activeInHierarchy();
}
} // namespace VqGUI::Chat
