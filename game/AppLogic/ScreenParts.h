// The parts of a screen, found below its behaviour's object by name: texts to set, objects to
// show or hide, behaviours to enable. A missing part is skipped, so a prefab without one of
// them still opens.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "scripting-api/BehaviourRef.h"

#include <string>

namespace AppLogic
{
class ScreenParts
{
public:
    explicit ScreenParts(OrvaneEngine::MonoBehaviour* owner);
    OrvaneEngine::GameObjectRef Object(const char* name) const;
    template<class T>
    T* Get(const char* name) const
    {
        return VqGUI::GUICtrl::NamedPartComponent<T>(m_Root, name);
    }
    void SetText(const char* name, const std::string& text) const;
    // The text of the named part, empty when there is none.
    std::string Text(const char* name) const;
    void Show(const char* name, bool shown) const;
    // Enables the named part's behaviour of type T (a text or an image), not its object.
    template<class T>
    void Enable(const char* name, bool enabled) const
    {
        if (T* part = Get<T>(name))
            OrvaneEngine::BehaviourRef(part).set_enabled(enabled);
    }

private:
    OrvaneEngine::TransformRef m_Root;
};
} // namespace AppLogic
