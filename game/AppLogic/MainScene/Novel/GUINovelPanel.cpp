/*
 * Shows the novel catalogue as scroller rows and keeps it fresh. Initalize draws what is stored,
 * then may send a title request; the reply arrives as a message at NovelTitleReceiveHandler, which
 * sorts and draws again. Both paths go through SetData, which cuts the titles into m_Grid and
 * reloads the scroller. The scroller then asks this object, its delegate, for the row count,
 * height and views, all answered from m_Grid. A tap comes back from a cell through its row to
 * OnClickHandler.
 */
#include "game/AppLogic/MainScene/Novel/GUINovelPanel.h"

#include "game/AppLogic/MainScene/Novel/GUINovelItemsLineCellView.h"
#include "scripting-api/UI/ScrollRect.h"
#include "scripting-api/UI/WidgetSupport.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/Novel/NovelData.h"
#include "game/AppLogic/Novel/NovelDownLoadMgr.h"
#include "game/AppLogic/Novel/NovelRequestManager.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/TestHook.h"
#include "game/VqGUI/CommonDlg/CommonDialogs.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "game/VqGUI/GUICtrl/CtrlWaitLock.h"
#include "game/VqGUI/GUICtrl/OrvaneBrightnessController.h"

namespace AppLogic::MainScene::Novel
{
namespace
{
using TitlesHandler = MessageHandler<bool>;

// The function-local static makes one hook shared by all panels, built at first use.
TestHook<std::function<void()>>& TitlesRequestOverride()
{
    static TestHook<std::function<void()>> send;
    return send;
}

void SendTitlesRequest()
{
    if (TitlesRequestOverride())
        TitlesRequestOverride()();
    else if (AppLogic::Novel::NovelRequestManager* requests = AppLogic::Novel::NovelRequestManager::GetInstance())
        requests->PostTitlesRequest();
    else
        LogModule::Warn("GUINovelPanel: no novel request manager; the titles are not asked for");
}

VqGUI::GUICtrl::CtrlWaitLock* WaitLock(OrvaneEngine::MonoBehaviour* owner)
{
    return AppLogic::ScreenParts(owner).Get<VqGUI::GUICtrl::CtrlWaitLock>("WaitLock");
}
} // namespace

void GUINovelPanel::SetTitlesRequestForTests(std::function<void()> send)
{
    TitlesRequestOverride() = std::move(send);
}

// Called from Awake and SetData, so whichever runs first does the binding. The flag is set before
// the lookups, so a part that was not found is not searched for again.
void GUINovelPanel::Bind()
{
    if (m_Bound)
        return;
    m_Bound = true;
    const AppLogic::ScreenParts parts(this);
    m_Scroller = ScriptRef<MonoObject>(parts.Get<VqGUI::Scroller::RecyclingScroller>(kScrollerPart));
    if (const OrvaneEngine::GameObjectRef row = parts.Object(kRowTemplatePart))
    {
        m_RowTemplate = ScriptRef<MonoObject>(row.GetComponent<GUINovelItemsLineCellView>().GetWrapper());
        // The template only serves as the source for rows, so it is hidden to keep it from showing
        // as a row itself.
        row.SetActive(false);
    }
    if (VqGUI::Scroller::RecyclingScroller* scroller = Scroller())
        scroller->SetDelegate(this);
}

// Checked at each use because the scroller can be destroyed before the panel, as OnDestroy has to
// allow for.
VqGUI::Scroller::RecyclingScroller* GUINovelPanel::Scroller() const
{
    auto* scroller = dynamic_cast<VqGUI::Scroller::RecyclingScroller*>(m_Scroller.Get());
    return scroller != nullptr && OrvaneEngine::UI::AliveScript(scroller) ? scroller : nullptr;
}

int GUINovelPanel::GetNumberOfCells(VqGUI::Scroller::RecyclingScroller&)
{
    return NumberOfRows();
}

// Every row has the same height, so the index is ignored.
float GUINovelPanel::GetCellViewSize(VqGUI::Scroller::RecyclingScroller&, int)
{
    return m_Grid.rowHeight;
}

// The range check protects the index into m_Grid.rows below; a negative or too large index yields
// null instead of a row.
VqGUI::Scroller::ScrollerCellView* GUINovelPanel::GetCellView(VqGUI::Scroller::RecyclingScroller& scroller,
                                                              int dataIndex, int)
{
    auto* templ = dynamic_cast<GUINovelItemsLineCellView*>(m_RowTemplate.Get());
    if (templ == nullptr || !OrvaneEngine::UI::AliveScript(templ) || dataIndex < 0 || dataIndex >= NumberOfRows())
        return nullptr;
    auto* row = dynamic_cast<GUINovelItemsLineCellView*>(scroller.GetCellView(templ));
    if (row == nullptr)
        return nullptr;
    // Set on each request, since the row handed back may be a reused one that showed other titles.
    row->SetClickHandler([this](const AppLogic::Novel::NovelTitlePtr& title) { OnClickHandler(title); });
    row->SetData(m_Grid.rows[static_cast<size_t>(dataIndex)], m_Grid.wideGrid);
    return row;
}

// The listening flag keeps a second Awake from adding the listener twice, which would handle each
// reply twice.
void GUINovelPanel::Awake()
{
    Bind();
    if (m_Listening)
        return;
    MessageHelper::AddListener(MessageName::NovelPanelFlag,
                               TitlesHandler::Bind<&GUINovelPanel::NovelTitleReceiveHandler>(this));
    m_Listening = true;
}

// The scroller and the message list both refer to this panel, so both links are cut here. The
// removal binds the same method and object as Awake did, so that it matches the listener added
// there.
void GUINovelPanel::OnDestroy()
{
    if (VqGUI::Scroller::RecyclingScroller* scroller = Scroller())
        scroller->SetDelegate(nullptr);
    if (!m_Listening)
        return;
    MessageHelper::RemoveListener(MessageName::NovelPanelFlag,
                                  TitlesHandler::Bind<&GUINovelPanel::NovelTitleReceiveHandler>(this));
    m_Listening = false;
}

// The stored titles are loaded, sorted and drawn before the network is considered, so the list
// also appears offline or while an earlier request is still open.
void GUINovelPanel::Initalize()
{
    if (VqGUI::GUICtrl::CtrlWaitLock* lock = WaitLock(this))
        lock->Close(false);
    AppLogic::Novel::NovelData* data = AppLogic::Novel::CurrentNovelData();
    if (data != nullptr)
    {
        data->LoadLocalTitleXmlData();
        data->SortNovelTitle();
    }
    SetData();
    if (m_Requesting || VqGUI::CommonDlg::GuiNotNetwork::Reachability() == 0)
        return;
    // Set before sending: a reply delivered during the send clears the flag, and setting it
    // afterwards would leave it stuck. The wait lock is likewise shown first, so that such a reply
    // can close it.
    m_Requesting = true;
    const bool empty = data == nullptr || data->Titles() == nullptr || data->Titles()->empty();
    if (empty)
        if (VqGUI::GUICtrl::CtrlWaitLock* lock = WaitLock(this))
            lock->ShowMsg(kFirstOpeningWaitText, 0, nullptr, kWaitSeconds, kWaitTextSeconds);
    SendTitlesRequest();
}

// The flag and the lock are released before the result is looked at, so a failed request leaves
// the old list usable and the next Initalize free to ask again.
void GUINovelPanel::NovelTitleReceiveHandler(bool ok)
{
    m_Requesting = false;
    if (VqGUI::GUICtrl::CtrlWaitLock* lock = WaitLock(this))
        lock->Close(false);
    if (!ok)
        return;
    if (AppLogic::Novel::NovelData* data = AppLogic::Novel::CurrentNovelData())
        data->SortNovelTitle();
    SetData();
}

// Without a catalogue the previous grid stays. Otherwise m_Grid is replaced before ReloadData,
// because the scroller's questions are answered from it.
void GUINovelPanel::SetData()
{
    const AppLogic::Novel::NovelData* data = AppLogic::Novel::CurrentNovelData();
    if (data == nullptr || data->Titles() == nullptr)
        return;
    m_Grid = BuildNovelGrid(*data->Titles());
    Bind();
    if (VqGUI::Scroller::RecyclingScroller* scroller = Scroller())
    {
        scroller->ReloadData();
        // A nudge so that the rows in sight show their data again.
        if (OrvaneEngine::UI::ScrollRect* view = scroller->get_ScrollRect())
            view->set_verticalNormalizedPosition(view->get_verticalNormalizedPosition() + 0.001f);
    }
}

void GUINovelPanel::OnClickHandler(const AppLogic::Novel::NovelTitlePtr& title)
{
    if (title == nullptr)
        return;
    // InstanceIfExists leaves the manager uncreated; without one, the tap goes straight on to the
    // reader.
    const AppLogic::Novel::NovelDownLoadMgr* downloads = AppLogic::Novel::NovelDownLoadMgr::InstanceIfExists();
    if (downloads != nullptr && downloads->IsDowning(title->novelId, title->novelType))
    {
        ZQ::ShowOk(kDownloadingText);
        return;
    }
    if (VqGUI::GUICtrl::OrvaneBrightnessController* brightness =
            VqGUI::GUICtrl::OrvaneBrightnessController::GetInstance())
        brightness->StoreNativeBrightness();
    CppMsg::CppMsgStrInfo info;
    // Id and type travel as one comma-separated string: novel 12 of type 3 becomes "12,3".
    info.infos = {std::to_string(title->novelId) + "," + std::to_string(title->novelType)};
    AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::Unnumbered15, &info, AppLogic::EnumSubDlg::InfoPortal, false);
}

MonoClass* GUINovelPanel::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic.MainScene.Novel", "GUINovelPanel")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<GUINovelPanel>()
        .Method<&GUINovelPanel::Awake>("Awake")
        .Method<&GUINovelPanel::OnDestroy>("OnDestroy");
}
} // namespace AppLogic::MainScene::Novel
