#include "game/AppLogic/MainScene/Passport/PassportCodeParts.h"

#include "game/AppLogic/ScreenParts.h"
#include "game/AppLogic/WindowParts.h"
#include "game/VqGUI/CommonControl/DisappearAfterTime.h"
#include "scripting-api/UI/Button.h"
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/Text.h"

namespace AppLogic::MainScene::Passport::CodeParts
{
std::string Code(OrvaneEngine::MonoBehaviour* owner)
{
    const auto* field = AppLogic::ScreenParts(owner).Get<OrvaneEngine::UI::InputField>("EdtCode");
    return field != nullptr ? field->get_text() : std::string();
}

void SetCode(OrvaneEngine::MonoBehaviour* owner, const std::string& code)
{
    if (auto* field = AppLogic::ScreenParts(owner).Get<OrvaneEngine::UI::InputField>("EdtCode"))
        field->set_text(code);
}

void SetPhone(OrvaneEngine::MonoBehaviour* owner, const std::string& phone)
{
    if (auto* field = AppLogic::ScreenParts(owner).Get<OrvaneEngine::UI::InputField>("EdtPhone"))
    {
        field->set_text(phone);
        field->set_readOnly(true);
        field->set_interactable(false);
    }
}

bool HasCodeField(OrvaneEngine::MonoBehaviour* owner)
{
    return AppLogic::ScreenParts(owner).Get<OrvaneEngine::UI::InputField>("EdtCode") != nullptr;
}

bool HasPhoneField(OrvaneEngine::MonoBehaviour* owner)
{
    return AppLogic::ScreenParts(owner).Get<OrvaneEngine::UI::InputField>("EdtPhone") != nullptr;
}

void SetOkUsable(OrvaneEngine::MonoBehaviour* owner, bool usable)
{
    if (auto* ok = AppLogic::ScreenParts(owner).Get<OrvaneEngine::UI::Button>("BtnOk"))
        ok->set_interactable(usable);
}

void SetGetCode(OrvaneEngine::MonoBehaviour* owner, bool usable, const std::string& caption)
{
    if (auto* button = AppLogic::ScreenParts(owner).Get<OrvaneEngine::UI::Button>("BtnGetCode"))
        button->set_interactable(usable);
    if (auto* text = AppLogic::ScreenParts(owner).Get<OrvaneEngine::UI::Text>("BtnGetCodeText"))
        text->set_text(caption);
}

void ShowHint(OrvaneEngine::MonoBehaviour* owner, bool shown)
{
    auto* hint = AppLogic::ScreenParts(owner).Get<VqGUI::CommonControl::DisappearAfterTime>("Hint");
    if (hint == nullptr)
    {
        SetPartActive(AppLogic::ScreenParts(owner).Object("Hint"), shown);
        return;
    }
    if (shown)
        hint->Show();
    else
        hint->Hide();
}
} // namespace AppLogic::MainScene::Passport::CodeParts
