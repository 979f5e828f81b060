#include "game/AppLogic/MainScene/AppMain/GuiNoPassportPanel.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/MainScene/AppMain/FramePanels.h"
#include "game/Global/LogModule.h"

GuiNoPassportPanel* GuiNoPassportPanel::AddNoPassportPanel(const OrvaneEngine::RectTransformRef& parent,
                                                           AppLogic::EnumSubDlg owner)
{
    if (!parent)
        return nullptr;
    GuiNoPassportPanel* panel =
        AppLogic::Frame::CreatePanelOf<GuiNoPassportPanel>(OrvaneEngine::TransformRef(parent), "GuiNoPassportPanel");
    if (panel == nullptr)
        return nullptr;
    panel->SetOwner(owner);
    return panel;
}

void GuiNoPassportPanel::BtnAddPassportClick()
{
    AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::AddPassport, nullptr, m_OwnerDlg, false);
}

MonoClass* GuiNoPassportPanel::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "GuiNoPassportPanel")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<GuiNoPassportPanel>()
        .Method<&GuiNoPassportPanel::BtnAddPassportClick>("BtnAddPassportClick");
}
