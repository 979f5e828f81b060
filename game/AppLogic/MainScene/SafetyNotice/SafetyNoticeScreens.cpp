#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeScreens.h"

#include "game/AppLogic/AppManager.h"
#include "game/Global/Singleton.h"
#include "scripting-api/UI/Text.h"

namespace AppLogic::MainScene::SafetyNotice
{
SafetyNoticeData* NoticeStore()
{
    AppManager* app = Singleton<AppManager>::InstanceIfExists();
    return app != nullptr ? app->Notices() : nullptr;
}

ScreenParts::ScreenParts(OrvaneEngine::MonoBehaviour* owner) : m_Root(OrvaneEngine::BehaviourRef(owner).get_transform())
{
}

OrvaneEngine::GameObjectRef ScreenParts::Object(const char* name) const
{
    return VqGUI::GUICtrl::FindNamedPart(m_Root, name);
}

void ScreenParts::SetText(const char* name, const std::string& text) const
{
    if (auto* part = Get<OrvaneEngine::UI::Text>(name))
        part->set_text(text);
}

void ScreenParts::Show(const char* name, bool shown) const
{
    if (const OrvaneEngine::GameObjectRef part = Object(name))
        part.SetActive(shown);
}
} // namespace AppLogic::MainScene::SafetyNotice
