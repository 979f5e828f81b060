/*
 * Keeps the unread mark of the top bars made through AddTop in step with one shared source, and
 * opens the notice list and the settings from their buttons. AddTop creates a bar, paints its mark
 * and enters it in a static registry; FlashNoticeState later walks that registry and repaints the
 * bars still alive. The source is a static function given from outside. It should be set before
 * the first bar is made, since an unset source counts as nothing unread.
 */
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
using Panel = OrvaneEngine::ObjectRef<GuiMainTopPanel>;

// A handle tests false once its bar is destroyed, which is how dead entries are found; they stay
// in the list until the next DropDestroyed.
std::vector<Panel>& Registry()
{
    static std::vector<Panel> panels;
    return panels;
}

std::function<bool()>& NoticeStateSource()
{
    static std::function<bool()> source;
    return source;
}

// Destroyed bars leave the registry, so it does not grow with every dialog made in a run.
void DropDestroyed()
{
    std::erase_if(Registry(), [](const Panel& panel) { return !panel; });
}
} // namespace

GuiMainTopPanel* GuiMainTopPanel::AddTop(const OrvaneEngine::TransformRef& parent)
{
    const OrvaneEngine::GameObjectRef instance =
        AppLogic::Frame::CreatePanel(AppLogic::Frame::PrefabPath(kPrefabName), parent, "GuiMainTopPanel");
    if (!instance)
        return nullptr;
    GuiMainTopPanel* panel = instance.GetComponent<GuiMainTopPanel>().GetWrapper();
    if (panel == nullptr)
    {
        LogModule::Warn("GuiMainTopPanel: the prefab {0} holds no top panel", kPrefabName);
        return nullptr;
    }
    // Painted at once, so a new bar shows the right mark without waiting for the next change in
    // the store.
    FlashNoticeStateInner(panel);
    DropDestroyed();
    Registry().emplace_back(panel);
    return panel;
}

void GuiMainTopPanel::FlashNoticeState()
{
    DropDestroyed();
    // A copy: a refresh may make or destroy bars.
    const std::vector<Panel> panels = Registry();
    // Tested again although dead bars were just dropped, because painting one bar may destroy a
    // later one in the copy. A bar added meanwhile is not in the copy, but AddTop has already
    // painted it.
    for (const Panel& panel : panels)
        if (panel)
            FlashNoticeStateInner(panel.GetWrapper());
}

void GuiMainTopPanel::FlashNoticeStateInner(GuiMainTopPanel* panel)
{
    if (panel == nullptr)
        return;
    // Caught here, bar by bar: when the source or one mark throws a standard exception, the loop
    // in FlashNoticeState goes on to the next bar and AddTop still lists and returns its own.
    try
    {
        // Asked once for each bar, so a refresh with three live bars calls the source three times.
        const bool unread = NoticeStateSource() ? NoticeStateSource()() : false;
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
    // The settings dialog receives the current account as the only string of its message.
    info.infos = {CppInterface::CppInfoGetter::GetCurrHarlAccount()};
    AppLogic::AppMainScene::ShowAppCommonDlg(AppLogic::EnumSubDlgAppCommon::Settings, &info,
                                             AppLogic::EnumSubDlgAppCommon::CloseToMain, false);
}

void GuiMainTopPanel::SetNoticeStateSource(std::function<bool()> source)
{
    NoticeStateSource() = std::move(source);
}

int GuiMainTopPanel::LiveCount()
{
    // Counted and not read from the size, since the list may still hold destroyed bars.
    return static_cast<int>(std::count_if(Registry().begin(), Registry().end(), [](const Panel& p) { return !!p; }));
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
    // Forgets the bars without destroying them; one still on screen keeps its last mark and no
    // longer follows FlashNoticeState.
    Registry().clear();
    NoticeStateSource() = nullptr;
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
    // Lets the prefab supply the mark; SetNoticeMark fills the same field from code.
    fields.Engine("m_NewNoticeFlag", "RectTransform", ORVANE_SCRIPT_FIELD_OFFSET(GuiMainTopPanel, m_NewNoticeFlag));
    return builder;
}
