#include "game/AppLogic/ScreenParts.h"

#include "scripting-api/UI/Text.h"

namespace AppLogic
{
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

std::string ScreenParts::Text(const char* name) const
{
    auto* part = Get<OrvaneEngine::UI::Text>(name);
    return part != nullptr ? part->get_text() : std::string();
}

void ScreenParts::Show(const char* name, bool shown) const
{
    if (const OrvaneEngine::GameObjectRef part = Object(name))
        part.SetActive(shown);
}
} // namespace AppLogic
