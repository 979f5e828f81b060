/*
 * Turns a click on a menu entry into a tool dialog, a web page or an offer to add a passport.
 * OnClicked decides from m_ToolType and the default passport whether to call OpenTool at once or
 * to ask first, and the answer comes back through OnUserSelect. Accepting opens the add-passport
 * dialog and not the tool that was clicked, so the tool needs another click afterwards.
 */
#include "game/AppLogic/MainScene/AppMain/AppToolItem.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/GameContent/Config/CommonConfigString.h"
#include "game/Global/LogModule.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/UI/UIStoredFields.h"

using AppLogic::EnumSubDlg;

namespace
{
// The position is the tool type: type 2 opens the QR code login. The range test in OpenTool must
// match the length of this table.
constexpr EnumSubDlg kToolDialogs[4] = {EnumSubDlg::SafetyCheck, EnumSubDlg::SecretLock, EnumSubDlg::QRCodeLogin,
                                        EnumSubDlg::ConnectionLog};

bool IsWebTool(int32_t type)
{
    return type >= 4 && type <= 6;
}

bool HasDefaultPassport()
{
    const AppLogic::PassportInfoMgr* passports = Singleton<AppLogic::PassportInfoMgr>::Get();
    return passports != nullptr && passports->GetDefaultPassport() != nullptr;
}
} // namespace

void AppToolItem::OnClicked()
{
    // A type outside 0 to 6, such as 9, is treated like a dialog tool here: it reaches the warning
    // in OpenTool only once there is a default passport.
    if (HasDefaultPassport() || IsWebTool(m_ToolType))
    {
        OpenTool();
        return;
    }
    const OrvaneEngine::ObjectRef<AppToolItem> self(this);
    VqGUI::CommonDlg::GuiCommonDlg::ShowOkCancel(
        ZQ::GET_STR(kAskAddPassportText),
        [self](VqGUI::CommonDlg::EnumCommonDlgResult result)
        {
            // The entry may be gone with its menu by the time the question is answered.
            if (self)
                self.GetWrapper()->OnUserSelect(result);
        },
        "", ZQ::GET_STR(kAddPassportOkText), ZQ::GET_STR(kAddPassportCancelText));
}

void AppToolItem::OpenTool() const
{
    if (m_ToolType >= 0 && m_ToolType < 4)
    {
        AppLogic::AppMainScene::ShowDlg(kToolDialogs[m_ToolType], nullptr, EnumSubDlg::SecurityTools, false);
        return;
    }
    if (IsWebTool(m_ToolType))
    {
        // Types 4, 5 and 6 become 0, 1 and 2, the places in kWebKeys and kWebTitles.
        const int web = m_ToolType - 4;
        ZQ::ShowWeb(GameContent::Config::GetCommonConfigString(kWebKeys[web]), ZQ::GET_STR(kWebTitles[web]),
                    AppLogic::EnumSubDlgAppCommon::CloseToMain);
        return;
    }
    LogModule::Warn("AppToolItem: no tool of type {0}", m_ToolType);
}

void AppToolItem::OnUserSelect(VqGUI::CommonDlg::EnumCommonDlgResult result)
{
    // Any answer but Ok does nothing.
    if (result == VqGUI::CommonDlg::EnumCommonDlgResult::Ok)
        AppLogic::AppMainScene::ShowDlg(EnumSubDlg::AddPassport, nullptr, EnumSubDlg::SecurityTools, false);
}

MonoClass* AppToolItem::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, "", "AppToolItem");
    builder.Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<AppToolItem>()
        .Method<&AppToolItem::OnClicked>("OnClicked");
    OrvaneEngine::UI::StoredFields fields(builder);
    // Bound by name and offset so that stored data can fill the type; an entry without any keeps
    // 0, the safety check.
    fields.Int("m_ToolType", ORVANE_SCRIPT_FIELD_OFFSET(AppToolItem, m_ToolType));
    return builder;
}
