#include "game/AppLogic/MainScene/Login/GuiAppLoginDlg2.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"

void GuiAppLoginDlg2::Init(const CppMsg::CppMsgStrInfo*, bool)
{
    if (VqGUI::CommonDlg::GuiCommonDlg::get_Instance() != nullptr)
        VqGUI::CommonDlg::GuiCommonDlg::CloseAll();
}

void GuiAppLoginDlg2::OnBtnLoginClick()
{
    AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::Login, nullptr, AppLogic::EnumSubDlg::None, false);
}

MonoClass* GuiAppLoginDlg2::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "GuiAppLoginDlg2")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<GuiAppLoginDlg2>()
        .Method<&GuiAppLoginDlg2::OnBtnLoginClick>("OnBtnLoginClick");
}
