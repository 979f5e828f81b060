#include "game/AppLogic/AppMainScene.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/Global/LogModule.h"

#include <string>

namespace AppLogic
{
namespace
{
IAppMainSceneView* s_View = nullptr;
}

void AppMainScene::SetView(IAppMainSceneView* view)
{
    s_View = view;
}

SubDlgObject* AppMainScene::GetDlg(EnumSubDlg dlg)
{
    return s_View ? s_View->GetDlg(dlg) : nullptr;
}

void AppMainScene::ShowDlg(EnumSubDlg dlg, const CppMsg::CppMsgStrInfo* info, EnumSubDlg returnTo, bool flag)
{
    if (!s_View)
    {
        LogModule::LogDebug("dialog " + std::to_string(static_cast<int>(dlg)) + " shown, returning to " +
                            std::to_string(static_cast<int>(returnTo)));
        return;
    }
    s_View->ShowDlg(dlg, info, returnTo, flag);
}

void AppMainScene::FlushPlayerWindow(int mode)
{
    if (s_View)
        s_View->FlushPlayerWindow(mode);
}

void AppMainScene::Reflash()
{
    if (s_View)
        s_View->Reflash();
    else
        LogModule::LogDebug("main scene dialogs refreshed");
}

EnumSubDlg AppMainScene::CurrShowDlg()
{
    return s_View ? s_View->CurrShowDlg() : EnumSubDlg::None;
}

void AppMainScene::Start()
{
    LogModule::Info(kStartedLog);
}

MonoClass* AppMainScene::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic", "AppMainScene")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<AppMainScene>()
        .Method<&AppMainScene::Start>("Start");
}
namespace
{
EnumSubDlg s_RememberedGameDlg = EnumSubDlg::GameMain;
}

EnumSubDlg AppMainScene::RememberedGameDlg()
{
    return s_RememberedGameDlg;
}

void AppMainScene::SetRememberedGameDlg(EnumSubDlg dlg)
{
    s_RememberedGameDlg = dlg;
}
} // namespace AppLogic
