/*
 * Copies the panel's prefab under a dialog, stores which dialog owns the copy, and on a click
 * hands that owner to the main scene as the dialog to return to. The owner is stored after the
 * copy is made and has to be set before a click, which reads it.
 */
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
    const OrvaneEngine::GameObjectRef instance = AppLogic::Frame::CreatePanel(
        AppLogic::Frame::PrefabPath(kPrefabName), OrvaneEngine::TransformRef(parent), "GuiNoPassportPanel");
    if (!instance)
        return nullptr;
    // A prefab can load and copy well and still lack the component, so this case gets its own log
    // line.
    GuiNoPassportPanel* panel = instance.GetComponent<GuiNoPassportPanel>().GetWrapper();
    if (panel == nullptr)
    {
        LogModule::Warn("GuiNoPassportPanel: the prefab {0} holds no panel", kPrefabName);
        return nullptr;
    }
    panel->SetOwner(owner);
    return panel;
}

void GuiNoPassportPanel::BtnAddPassportClick()
{
    // The third argument is the return target: a panel owned by SafetyCheck comes back to
    // SafetyCheck.
    AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::AddPassport, nullptr, m_OwnerDlg, false);
}

MonoClass* GuiNoPassportPanel::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "GuiNoPassportPanel")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<GuiNoPassportPanel>()
        .Method<&GuiNoPassportPanel::BtnAddPassportClick>("BtnAddPassportClick");
}
