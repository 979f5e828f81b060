// The parts of a screen, window or dialog, found below its behaviour's object by name (its
// children first, then theirs, to a bounded depth): components to use or keep, texts to set,
// objects to show or hide, behaviours to enable. This is the one way the app finds a part. A
// missing part is skipped, so a prefab without one of them still opens; in debug mode the first
// miss of each part of each window is logged.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/ObjectRef.h"

#include <string>

namespace AppLogic
{
class ScreenParts
{
public:
    // Without an owner every part is missing.
    explicit ScreenParts(const OrvaneEngine::MonoBehaviour* owner);
    OrvaneEngine::GameObjectRef Object(const char* name) const;
    template<class T>
    T* Get(const char* name) const
    {
        const OrvaneEngine::GameObjectRef part = Object(name);
        return part ? part.GetComponent<T>().GetWrapper() : nullptr;
    }
    // The part's component kept across frames: it reads as null once its object is gone.
    template<class T>
    OrvaneEngine::ObjectRef<T> Keep(const char* name) const
    {
        return OrvaneEngine::ObjectRef<T>(Get<T>(name));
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
