#include "game/AppLogic/MainScene/AppMain/GuiMainTopPanel.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/MainScene/AppMain/FramePanels.h"
#include "game/CppInterface/CppInfoGetter.h"
#include "game/Global/LogModule.h"
#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "scripting-api/UI/UIStoredFields.h"

#include <algorithm>
#include <exception>

namespace
{
using TopPanelRef = OrvaneEngine::ObjectRef<GuiMainTopPanel>;

std::vector<TopPanelRef>& TopPanelRegistry()
{
    static std::vector<TopPanelRef> panels;
    return panels;
}

std::function<bool()>& TopPanelNoticeSource()
{
    static std::function<bool()> source;
    return source;
}

// Destroyed bars leave the registry, so it does not grow with every dialog made in a run.
void DropDestroyedTopPanels()
{
    std::erase_if(TopPanelRegistry(), [](const TopPanelRef& panel) { return !panel; });
}
} // namespace

GuiMainTopPanel* GuiMainTopPanel::AddTop(const OrvaneEngine::TransformRef& parent)
{
    GuiMainTopPanel* panel = AppLogic::Frame::CreatePanelOf<GuiMainTopPanel>(parent, "GuiMainTopPanel");
    if (panel == nullptr)
        return nullptr;
    FlashNoticeStateInner(panel);
    DropDestroyedTopPanels();
    TopPanelRegistry().emplace_back(panel);
    return panel;
}

void GuiMainTopPanel::FlashNoticeState()
{
    DropDestroyedTopPanels();
    // A copy: a refresh may make or destroy bars.
    const std::vector<TopPanelRef> panels = TopPanelRegistry();
    for (const TopPanelRef& panel : panels)
        if (panel)
            FlashNoticeStateInner(panel.GetWrapper());
}

void GuiMainTopPanel::FlashNoticeStateInner(GuiMainTopPanel* panel)
{
    if (panel == nullptr)
        return;
    try
    {
        const bool unread = TopPanelNoticeSource() ? TopPanelNoticeSource()() : false;
        VqGUI::GUICtrl::SetShown(panel->m_NewNoticeFlag, unread);
    }
    catch (const std::exception& error)
    {
        LogModule::Error("GuiMainTopPanel: the notice mark was not refreshed: {0}", error.what());
    }
}

void GuiMainTopPanel::BtnNoticeClick()
{
    AppLogic::AppMainScene::ShowAppCommonDlg(AppLogic::EnumSubDlgAppCommon::NoticeList, nullptr,
                                             AppLogic::EnumSubDlgAppCommon::None, false);
}

void GuiMainTopPanel::BtnShowSettingsDlg()
{
    CppMsg::CppMsgStrInfo info;
    info.infos = {CppInterface::CppInfoGetter::GetCurrHarlAccount()};
    AppLogic::AppMainScene::ShowAppCommonDlg(AppLogic::EnumSubDlgAppCommon::Settings, &info,
                                             AppLogic::EnumSubDlgAppCommon::CloseToMain, false);
}

void GuiMainTopPanel::SetNoticeStateSource(std::function<bool()> source)
{
    TopPanelNoticeSource() = std::move(source);
}

int GuiMainTopPanel::LiveCount()
{
    return static_cast<int>(
        std::count_if(TopPanelRegistry().begin(), TopPanelRegistry().end(), [](const TopPanelRef& p) { return !!p; }));
}

void GuiMainTopPanel::SetNoticeMark(const OrvaneEngine::RectTransformRef& mark)
{
    m_NewNoticeFlag = OrvaneEngine::UI::StoreRect(mark);
}

bool GuiMainTopPanel::IsNoticeMarkShown() const
{
    return VqGUI::GUICtrl::IsShown(m_NewNoticeFlag);
}

void GuiMainTopPanel::ResetForTests()
{
    TopPanelRegistry().clear();
    TopPanelNoticeSource() = nullptr;
}

MonoClass* GuiMainTopPanel::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, "", "GuiMainTopPanel");
    builder.Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<GuiMainTopPanel>()
        .Method<&GuiMainTopPanel::BtnNoticeClick>("BtnNoticeClick")
        .Method<&GuiMainTopPanel::BtnShowSettingsDlg>("BtnShowSettingsDlg")
        .Method<&GuiMainTopPanel::BtnMenuClick>("BtnMenuClick");
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Engine("m_NewNoticeFlag", "RectTransform", ORVANE_SCRIPT_FIELD_OFFSET(GuiMainTopPanel, m_NewNoticeFlag));
    return builder;
}
