/*
 * Sets up the security tools tab: it requests the passport info, puts the frame's bars around the
 * dialog and selects its tab. A click on the lock entry then opens the lock dialog, with this
 * tab's own dialog id passed along.
 */
#include "game/AppLogic/MainScene/SecretTool/GuiSecretToolMainDlg.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/MainScene/AppFrame.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/Global/Singleton.h"

namespace AppLogic::MainScene::SecretTool
{
void GuiSecretToolMainDlg::Init(const CppMsg::CppMsgStrInfo*, bool)
{
    Singleton<PassportInfoMgr>::Get()->ReqPassportInfo(false);
    // m_Frame is handed to AddFrameBars before SelectTab works on it, so the two calls keep this
    // order.
    AddFrameBars(this, m_Frame);
    SelectTab(m_Frame, FrameTab::SecretTool);
}

void GuiSecretToolMainDlg::SecretLockItemClick()
{
    AppMainScene::ShowDlg(EnumSubDlg::SecretLock, nullptr, EnumSubDlg::SecurityTools, false);
}

MonoClass* GuiSecretToolMainDlg::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic.MainScene.SecretTool", "GuiSecretToolMainDlg")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<GuiSecretToolMainDlg>()
        .Method<&GuiSecretToolMainDlg::SecretLockItemClick>("SecretLockItemClick");
}
} // namespace AppLogic::MainScene::SecretTool
