/*
 * Runs the main dialog from one redraw method, ReflashPassportInfo, reached both from Init and
 * from the passport-list message that Awake subscribes to. The redraw chooses the passport for the
 * panel and passes its name to AddInfoToList, which fills a reusable set of rows with the others.
 * Each redraw that finds passports also folds the list, so one the user had opened closes when new
 * data arrives. The buttons only switch parts on and off or open the QR code dialog.
 */
#include "game/AppLogic/MainScene/GUIAppMainDlg.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/MainScene/AppFrame.h"
#include "game/AppLogic/MainScene/GuiAppMainPassportListItem.h"
#include "game/AppLogic/MainScene/GuiPassportInfoPanel.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeData.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/AppLogic/WindowParts.h"
#include "game/GameContent/Config/CommonConfig.h"
#include "game/Global/GameContents.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "game/VqGUI/Resource/AppleDeviceModelIdentifier.h"
#include "scripting-api/Application.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/LayoutElement.h"

namespace AppLogic::MainScene
{
namespace
{
using MainDlgListHandler = MessageHandler<>;

// Gives 0 while the game contents or the common configuration are not loaded; AddInfoToList then
// makes no rows and can make them on a later call.
int MaxPassportCount()
{
    const GameContents* contents = Singleton<GameContents>::InstanceIfExists();
    return contents != nullptr && contents->common
               ? contents->common->GetNValue(GameContent::Config::CommonConfig::kMaxPassportKey)
               : 0;
}
} // namespace

void GUIAppMainDlg::Awake()
{
    MessageHelper::AddListener(MessageName::PassportListChanged,
                               MainDlgListHandler::Bind<&GUIAppMainDlg::ReflashPassportInfo>(this));
    // Records that the listener was added, so that OnDestroy removes it only if Awake ran, and
    // only once. The listener holds a pointer to this dialog and must not outlive it.
    m_Listening = true;
    OrvaneEngine::MonoBehaviourRef(this).get_gameObject().AddComponent<VqGUI::Resource::AppleDeviceModelIdentifier>();
}

void GUIAppMainDlg::OnDestroy()
{
    if (!m_Listening)
        return;
    MessageHelper::RemoveListener(MessageName::PassportListChanged,
                                  MainDlgListHandler::Bind<&GUIAppMainDlg::ReflashPassportInfo>(this));
    m_Listening = false;
}

void GUIAppMainDlg::Init(const CppMsg::CppMsgStrInfo*, bool)
{
    // The target frame rate applies to the whole application, and Leave does nothing here, so the
    // value stays until other code sets another.
    OrvaneEngine::Application::set_targetFrameRate(kFrameRate);
    AddNoPassportPanel(this, m_Frame, EnumSubDlg::AppMain);
    if (AddFrameBars(this, m_Frame))
        SelectTab(m_Frame, FrameTab::Main);
    PassportInfoMgr* passports = Singleton<PassportInfoMgr>::Get();
    passports->LoadInfoFromFile();
    // Passed on to SetInfo so that the panel can tell this first drawing from a later refresh. It
    // has to be cleared again before other refreshes run.
    m_Initialising = true;
    ReflashPassportInfo();
    m_Initialising = false;
    FlashNoticeState();
    passports->ReqPassportInfo(false);
}

void GUIAppMainDlg::ReflashPassportInfo()
{
    // The list can change while the dialog is hidden. Nothing is drawn then, as Init redraws from
    // the current list at the next showing.
    if (!OrvaneEngine::MonoBehaviourRef(this).get_gameObject().get_activeInHierarchy())
        return;
    VqGUI::CommonDlg::GuiCommonDlg::CloseWait(false);
    const std::vector<PassportInfoMgr::PassportPtr>& infos = Singleton<PassportInfoMgr>::Get()->Infos();
    GuiPassportInfoPanel* panel = AppLogic::ScreenParts(this).Get<GuiPassportInfoPanel>("InfoPanel");
    if (!infos.empty())
    {
        std::string shown;
        for (const PassportInfoMgr::PassportPtr& info : infos)
        {
            if (info == nullptr || !info->bIsCurrPassport)
                continue;
            if (panel != nullptr)
                panel->SetInfo(*info, m_Initialising);
            shown = info->passportName.value_or(std::string());
            break;
        }
        // Reached when no passport is marked current, or when the current one has no name; the
        // first in the list then takes the panel.
        if (shown.empty() && infos.front() != nullptr)
        {
            if (panel != nullptr)
                panel->SetInfo(*infos.front(), m_Initialising);
            shown = infos.front()->passportName.value_or(std::string());
        }
        const bool several = infos.size() >= 2;
        SetPartActive(AppLogic::ScreenParts(this).Object("BtnShowList"), several);
        SetPartActive(AppLogic::ScreenParts(this).Object("ShowListCompanion"), several);
        SetPartActive(AppLogic::ScreenParts(this).Object("BtnCollapse"), false);
        SetPartActive(AppLogic::ScreenParts(this).Object("ListPanel"), false);
        SetPartActive(AppLogic::ScreenParts(this).Object("LowerContent"), true);
        if (several)
            AddInfoToList(shown);
        SetNoPassportPanelShown(m_Frame, false);
        SetPartActive(AppLogic::ScreenParts(this).Object("PassportArea"), true);
    }
    else
    {
        SetNoPassportPanelShown(m_Frame, true);
        SetPartActive(AppLogic::ScreenParts(this).Object("PassportArea"), false);
    }
    // Runs after either branch, once the dialog's parts are up to date. InstanceIfExists avoids
    // creating an application manager just for this.
    const AppManager* app = Singleton<AppManager>::InstanceIfExists();
    if (SafetyNotice::SafetyNoticeData* notices = app != nullptr ? app->Notices() : nullptr)
        notices->FlushJumpAction();
}

void GUIAppMainDlg::AddInfoToList(const std::string& shownName)
{
    const std::vector<PassportInfoMgr::PassportPtr>& infos = Singleton<PassportInfoMgr>::Get()->Infos();
    if (infos.size() < 2)
        return;
    const int maximum = MaxPassportCount();
    // One passport is always in the panel, so a maximum of 1 or less leaves no place for a row.
    if (maximum <= 1)
        return;
    const OrvaneEngine::GameObjectRef rowTemplate = AppLogic::ScreenParts(this).Object("RowTemplate");
    const OrvaneEngine::GameObjectRef content = AppLogic::ScreenParts(this).Object("ListContent");
    // The template serves as the first row, and copies bring the total to maximum - 1: a maximum
    // of 5 gives the template and three copies. Without a template the flag stays false, so a
    // later call tries again. Once made, the set is not resized.
    if (!m_RowsMade && rowTemplate)
    {
        m_Rows.push_back(rowTemplate);
        for (int i = 1; i < maximum - 1; ++i)
        {
            const OrvaneEngine::GameObjectRef row(OrvaneEngine::ObjectRefBase::Instantiate(rowTemplate).GetWrapper());
            if (!row)
                continue;
            const OrvaneEngine::TransformRef transform(row.get_transform());
            // With false the row keeps its local placement under the new parent instead of its
            // world position.
            if (content)
                transform.SetParent(OrvaneEngine::TransformRef(content.get_transform()), false);
            transform.set_localScale(OrvaneEngine::Vector3(1, 1, 1));
            m_Rows.push_back(row);
        }
        m_RowsMade = true;
    }
    // All rows are hidden first; otherwise a list that has become shorter would still show rows
    // from the last refresh.
    for (const OrvaneEngine::GameObjectRef& row : m_Rows)
        SetPartActive(row, false);
    float rowHeight = kDefaultRowHeight;
    if (rowTemplate)
    {
        if (const auto* layout = rowTemplate.GetComponent<OrvaneEngine::UI::LayoutElement>().GetWrapper())
            rowHeight = layout->get_preferredHeight();
    }
    float total = 0.0f;
    size_t next = 0;
    for (const PassportInfoMgr::PassportPtr& info : infos)
    {
        // Passports beyond the number of rows are not listed.
        if (next >= m_Rows.size())
            break;
        // The passport in the panel is left out by name, and skipping it uses up no row.
        if (info == nullptr || info->passportName.value_or(std::string()) == shownName)
            continue;
        const OrvaneEngine::GameObjectRef& row = m_Rows[next++];
        if (!row)
            continue;
        row.SetActive(true);
        if (auto* item = row.GetComponent<GuiAppMainPassportListItem>().GetWrapper())
            item->SetPassPortInfo(*info);
        total += rowHeight;
    }
    // The panel grows with its rows: two other passports at the default height of 129 make 258.
    if (auto* list = AppLogic::ScreenParts(this).Get<OrvaneEngine::UI::LayoutElement>("ListPanel"))
        list->set_preferredHeight(total);
}

// The list takes the place of the lower content, so the two are never switched on together here,
// and one of the two buttons replaces the other.
void GUIAppMainDlg::SetListOpen(bool open)
{
    SetPartActive(AppLogic::ScreenParts(this).Object("ListPanel"), open);
    SetPartActive(AppLogic::ScreenParts(this).Object("BtnCollapse"), open);
    SetPartActive(AppLogic::ScreenParts(this).Object("BtnShowList"), !open);
    SetPartActive(AppLogic::ScreenParts(this).Object("ShowListCompanion"), !open);
    SetPartActive(AppLogic::ScreenParts(this).Object("LowerContent"), !open);
}

void GUIAppMainDlg::BtnShowListClick()
{
    SetListOpen(true);
}

void GUIAppMainDlg::BtnCollapseClick()
{
    SetListOpen(false);
}

void GUIAppMainDlg::BtnQrCodeClick()
{
    AppMainScene::ShowDlg(EnumSubDlg::QRCodeLogin, nullptr, EnumSubDlg::AppMain, false);
}

MonoClass* GUIAppMainDlg::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic.MainScene", "GUIAppMainDlg")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<GUIAppMainDlg>()
        .Method<&GUIAppMainDlg::Awake>("Awake")
        .Method<&GUIAppMainDlg::OnDestroy>("OnDestroy")
        .Method<&GUIAppMainDlg::BtnShowListClick>("BtnShowListClick")
        .Method<&GUIAppMainDlg::BtnCollapseClick>("BtnCollapseClick")
        .Method<&GUIAppMainDlg::BtnQrCodeClick>("BtnQrCodeClick");
}
} // namespace AppLogic::MainScene
