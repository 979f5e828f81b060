#include "game/AppLogic/MainScene/Passport/PassportCodeParts.h"

#include "game/AppLogic/WindowParts.h"
#include "game/VqGUI/CommonControl/DisappearAfterTime.h"
#include "scripting-api/UI/Button.h"
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/Text.h"

namespace AppLogic::MainScene::Passport::CodeParts
{
std::string Code(OrvaneEngine::MonoBehaviour* owner)
{
    const auto* field = FindPartComponent<OrvaneEngine::UI::InputField>(owner, "EdtCode");
    return field != nullptr ? field->get_text() : std::string();
}

void SetCode(OrvaneEngine::MonoBehaviour* owner, const std::string& code)
{
    if (auto* field = FindPartComponent<OrvaneEngine::UI::InputField>(owner, "EdtCode"))
        field->set_text(code);
}

void SetPhone(OrvaneEngine::MonoBehaviour* owner, const std::string& phone)
{
    if (auto* field = FindPartComponent<OrvaneEngine::UI::InputField>(owner, "EdtPhone"))
    {
        field->set_text(phone);
        field->set_readOnly(true);
        field->set_interactable(false);
    }
}

bool HasCodeField(OrvaneEngine::MonoBehaviour* owner)
{
    return FindPartComponent<OrvaneEngine::UI::InputField>(owner, "EdtCode") != nullptr;
}

bool HasPhoneField(OrvaneEngine::MonoBehaviour* owner)
{
    return FindPartComponent<OrvaneEngine::UI::InputField>(owner, "EdtPhone") != nullptr;
}

void SetOkUsable(OrvaneEngine::MonoBehaviour* owner, bool usable)
{
    if (auto* ok = FindPartComponent<OrvaneEngine::UI::Button>(owner, "BtnOk"))
        ok->set_interactable(usable);
}

void SetGetCode(OrvaneEngine::MonoBehaviour* owner, bool usable, const std::string& caption)
{
    if (auto* button = FindPartComponent<OrvaneEngine::UI::Button>(owner, "BtnGetCode"))
        button->set_interactable(usable);
    if (auto* text = FindPartComponent<OrvaneEngine::UI::Text>(owner, "BtnGetCodeText"))
        text->set_text(caption);
}

void ShowHint(OrvaneEngine::MonoBehaviour* owner, bool shown)
{
    auto* hint = FindPartComponent<VqGUI::CommonControl::DisappearAfterTime>(owner, "Hint");
    if (hint == nullptr)
    {
        SetPartActive(FindPart(owner, "Hint"), shown);
        return;
    }
    if (shown)
        hint->Show();
    else
        hint->Hide();
}
} // namespace AppLogic::MainScene::Passport::CodeParts
