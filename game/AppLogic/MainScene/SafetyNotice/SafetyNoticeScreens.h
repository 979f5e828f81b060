// What the notice screens share: the store they show, their parts by name, and the refresh of
// the top panels' notice indicator.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "scripting-api/BehaviourRef.h"

#include <string>

namespace AppLogic::MainScene::SafetyNotice
{
class SafetyNoticeData;

// The application manager's store, or null.
SafetyNoticeData* NoticeStore();

// The parts of a screen, found below the behaviour's object by name; missing parts are skipped.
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
} // namespace AppLogic::MainScene::SafetyNotice
