/*
 * Fills one strip entry: the passport record is stored first, then the name and head parts are
 * looked up and set from it.
 */
#include "game/AppLogic/MainScene/QRCodeLogin/GuiQrPassportItem.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/MainScene/AppMain/GuiPassportHead.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/AppLogic/WindowParts.h"
#include "scripting-api/UI/Text.h"

namespace AppLogic::MainScene::QRCodeLogin
{
void GuiQrPassportItem::SetInfo(std::shared_ptr<CppMsg::CppMsgPassportInfo> info)
{
    m_Info = std::move(info);
    // A null record is still stored, so GetInfo then returns null, and the parts stay untouched.
    if (m_Info == nullptr)
        return;
    // A part that is not found is skipped; a record without a name goes through TransForShow as an
    // empty string.
    if (OrvaneEngine::UI::Text* name = AppLogic::ScreenParts(this).Get<OrvaneEngine::UI::Text>(kNamePart))
        name->set_text(PassportInfoMgr::TransForShow(m_Info->passportName.value_or(std::string())));
    if (GuiPassportHead* head = AppLogic::ScreenParts(this).Get<GuiPassportHead>(kHeadPart))
        head->SetPassportInfo(*m_Info);
}

MonoClass* GuiQrPassportItem::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic.MainScene.QRCodeLogin", "GuiQrPassportItem")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<GuiQrPassportItem>();
}
} // namespace AppLogic::MainScene::QRCodeLogin
