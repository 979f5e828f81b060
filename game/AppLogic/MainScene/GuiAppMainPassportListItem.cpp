#include "game/AppLogic/MainScene/GuiAppMainPassportListItem.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/AppLogic/WindowParts.h"
#include "game/CppInterface/CppGuiEventHandler.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "scripting-api/UI/Text.h"

namespace AppLogic::MainScene
{
namespace
{
constexpr int kRowWaitTimeoutText = 10012;
constexpr float kRowWaitSeconds = 20.0f;
constexpr float kRowWaitTextSeconds = 1.0f;
} // namespace

void ShowPassportStateParts(OrvaneEngine::MonoBehaviour* owner, bool normal, int normalParts, int rebindParts)
{
    for (int i = 1; i <= normalParts; ++i)
        SetPartActive(AppLogic::ScreenParts(owner).Object(("Normal" + std::to_string(i)).c_str()), normal);
    for (int i = 1; i <= rebindParts; ++i)
        SetPartActive(AppLogic::ScreenParts(owner).Object(("Rebind" + std::to_string(i)).c_str()), !normal);
}

void GuiAppMainPassportListItem::SetPassPortInfo(const CppMsg::CppMsgPassportInfo& info)
{
    if (OrvaneEngine::UI::Text* name = AppLogic::ScreenParts(this).Get<OrvaneEngine::UI::Text>("NameText"))
        name->set_text(PassportInfoMgr::TransForShow(info.passportName.value_or(std::string())));
    ShowPassportStateParts(this, info.state == CppMsg::CppMsgPassportInfo_PassportState::PASSPORT_VALID, 2, 3);
    // Messages are not copyable: the row keeps its own record of the fields.
    m_Info = std::make_shared<CppMsg::CppMsgPassportInfo>();
    m_Info->passportName = info.passportName;
    m_Info->state = info.state;
    m_Info->bIsCurrPassport = info.bIsCurrPassport;
    m_Info->bHadSecurityKey = info.bHadSecurityKey;
    m_Info->bGameLock = info.bGameLock;
}

void GuiAppMainPassportListItem::ItemClick()
{
    using VqGUI::CommonDlg::GuiCommonDlg;
    if (m_Info == nullptr)
        return;
    if (m_Info->state != CppMsg::CppMsgPassportInfo_PassportState::PASSPORT_VALID)
    {
        GuiCommonDlg::ShowOk(
            GameContent::Config::StrDefConfig::GetStrById(kRebindQuestionText),
            [this] { DoRebind(VqGUI::CommonDlg::EnumCommonDlgResult::Ok); }, std::string(), 0);
        return;
    }
    GuiCommonDlg::ShowWait(kChangeWaitText, kRowWaitTimeoutText, nullptr, kRowWaitSeconds, kRowWaitTextSeconds);
    VqSingleton<CppInterface::CppGuiEventHandler>::GetInstance()->Handle(
        kChangeCtrl, kChangeEventType, {kChangeCommand, m_Info->passportName.value_or(std::string())});
}

void GuiAppMainPassportListItem::DoRebind(VqGUI::CommonDlg::EnumCommonDlgResult result)
{
    if (result != VqGUI::CommonDlg::EnumCommonDlgResult::Ok || m_Info == nullptr)
        return;
    CppMsg::CppMsgStrInfo name;
    name.infos = {m_Info->passportName.value_or(std::string())};
    AppMainScene::ShowDlg(EnumSubDlg::AddPassport, &name, EnumSubDlg::AppMain, false);
}

MonoClass* GuiAppMainPassportListItem::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic.MainScene", "GuiAppMainPassportListItem")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<GuiAppMainPassportListItem>()
        .Method<&GuiAppMainPassportListItem::ItemClick>("ItemClick");
}
} // namespace AppLogic::MainScene
