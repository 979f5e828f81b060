/*
 * Pages a list of goods into a recycling scroller and swaps between that list and a detail panel
 * for one item. Init resets the paging, installs the dialog as the scroller's delegate and asks
 * for page 1. The reply comes back over the message bus, clears the in-flight flag and reloads the
 * rows, which read the goods straight from the shared points data. Scrolling asks for a further
 * page while pages remain and no request is pending. Awake and Init both bind the parts, so either
 * may run first.
 */
#include "game/AppLogic/MainScene/ScoreMall/GUIScoreMall.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/MainScene/Integral/MsgIntegral.h"
#include "game/AppLogic/MainScene/ScoreMall/ScoreMallCells.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "scripting-api/UI/ScrollRect.h"
#include "scripting-api/UI/WidgetSupport.h"

#include <algorithm>

namespace AppLogic::MainScene::ScoreMall
{
using VqGUI::Scroller::RecyclingScroller;

namespace
{
constexpr const char* kScrollerPart = "MallScroller";
constexpr const char* kCellPart = "ScoreMallItemCellView";
} // namespace

void GUIScoreMall::Awake()
{
    Bind();
    // The flag keeps a repeated Awake from adding the listeners again, and tells StopListening
    // whether there is anything to remove.
    if (!m_Listening)
    {
        m_Listening = true;
        MessageHelper::AddListener(MessageName::PointsChanged,
                                   MessageHandler<>::Bind<&GUIScoreMall::RefreshScore>(this));
        MessageHelper::AddListener(MessageName::PointsMallItems,
                                   MessageHandler<int>::Bind<&GUIScoreMall::QueryDataReceiveHandler>(this));
    }
}

void GUIScoreMall::OnDestroy()
{
    StopListening();
}

void GUIScoreMall::StopListening()
{
    if (!m_Listening)
        return;
    m_Listening = false;
    // Names the same message, method and object pairs as Awake; a listener added there needs its
    // counterpart here.
    MessageHelper::RemoveListener(MessageName::PointsChanged,
                                  MessageHandler<>::Bind<&GUIScoreMall::RefreshScore>(this));
    MessageHelper::RemoveListener(MessageName::PointsMallItems,
                                  MessageHandler<int>::Bind<&GUIScoreMall::QueryDataReceiveHandler>(this));
}

void GUIScoreMall::Bind()
{
    if (m_Bound)
        return;
    // Set before the look-ups, so they run once: a part absent at this moment is not looked for
    // again.
    m_Bound = true;
    const ScreenParts parts(this);
    m_Scroller = parts.Get<RecyclingScroller>(kScrollerPart);
    if (const OrvaneEngine::GameObjectRef cell = parts.Object(kCellPart))
    {
        m_CellPrefab = cell.GetComponent<ScoreMallItemCellView>().GetWrapper();
        // The template row sits inside the dialog itself, so it is hidden here;
        // ScoreMallItemCellView::SetData activates a row when it fills it.
        cell.SetActive(false);
    }
    if (RecyclingScroller* scroller = Scroller())
        scroller->scrollerScrolled = [this](RecyclingScroller&, float position) { ScrollerScrolled(position); };
}

// Null when the part was not found, has another type or is no longer alive, so callers ask again
// at each use instead of keeping the pointer.
RecyclingScroller* GUIScoreMall::Scroller() const
{
    auto* scroller = dynamic_cast<RecyclingScroller*>(m_Scroller.Get());
    return scroller != nullptr && OrvaneEngine::UI::AliveScript(scroller) ? scroller : nullptr;
}

void GUIScoreMall::Init(const CppMsg::CppMsgStrInfo*, bool)
{
    Bind();
    AppManager* app = Singleton<AppManager>::InstanceIfExists();
    // Stays null without an application manager; the list then reports no rows and scrolling asks
    // for nothing.
    m_PointsData = app != nullptr ? app->Points() : nullptr;
    RecyclingScroller* scroller = Scroller();
    if (scroller != nullptr)
        if (OrvaneEngine::UI::ScrollRect* view = scroller->get_ScrollRect())
            view->set_verticalNormalizedPosition(1.0f);
    ResetUI();
    RefreshScore();
    if (scroller != nullptr)
    {
        scroller->SetDelegate(this);
        scroller->set_ReloadOnNextUpdate(true);
    }
    // Sent without looking at m_IsQuerying, so an opening asks for page 1 even if an earlier
    // request was never answered.
    SendQuery(1);
}

void GUIScoreMall::SendQuery(int32_t page)
{
    // Raised before the send, so a reply handled during the call would still leave the flag
    // cleared.
    m_IsQuerying = true;
    Integral::MsgIntegral::SendMsgQueryIntegralShopItemC2S(page, kCountPerPage);
}

void GUIScoreMall::QueryDataReceiveHandler(int page)
{
    m_IsQuerying = false;
    if (m_PointsData != nullptr)
        m_TotalPage = m_PointsData->TotalPage();
    // The page number never goes down here: a reply for page 1 that arrives after page 2 leaves it
    // at 2.
    m_CurrentPage = std::max(m_CurrentPage, page);
    SetData();
}

// The threshold is the offset of the first row of the last six goods. With 12 goods and no spacing
// it is (12 - 6) × 228 = 1368; with 6 goods it is 0, so any scroll event at or below the top asks
// for page 2.
void GUIScoreMall::ScrollerScrolled(float position)
{
    const int goods = m_PointsData != nullptr ? static_cast<int>(m_PointsData->ShopItems().size()) : 0;
    if (goods == 0 || m_CurrentPage >= m_TotalPage || m_IsQuerying)
        return;
    const RecyclingScroller* scroller = Scroller();
    const float spacing = scroller != nullptr ? scroller->get_spacing() : 0.0f;
    // The next page once the last page's first row is in reach.
    if (position >= static_cast<float>(goods - kCountPerPage) * (kRowHeight + spacing))
        SendQuery(m_CurrentPage + 1);
}

void GUIScoreMall::OnItemSelected(const Integral::ScoreMallShopItemData& item)
{
    // ShowItemDetail writes just the id, so the price is filled in here, before the panel is
    // shown.
    ScreenParts(this).SetText("DetailPriceText", std::to_string(item.price));
    ShowItemDetail(item);
}

void GUIScoreMall::ShowItemDetail(const Integral::ScoreMallShopItemData& item)
{
    const ScreenParts parts(this);
    parts.Show("ListPanel", false);
    parts.Show("DetailPanel", true);
    parts.SetText("DetailIdText", std::to_string(item.itemId));
}

void GUIScoreMall::CloseDetailPanel()
{
    const ScreenParts parts(this);
    parts.Show("ListPanel", true);
    parts.Show("DetailPanel", false);
}

void GUIScoreMall::RefreshScore()
{
    // Reads the manager afresh rather than m_PointsData, so a balance message that comes before
    // Init still shows the right number; without points it shows 0.
    const AppManager* app = Singleton<AppManager>::InstanceIfExists();
    const Integral::IntegralData* points = app != nullptr ? app->Points() : nullptr;
    ScreenParts(this).SetText("ScoreText", std::to_string(points != nullptr ? points->TotalPoints() : 0));
}

void GUIScoreMall::SetData()
{
    if (RecyclingScroller* scroller = Scroller())
        scroller->ReloadData();
}

void GUIScoreMall::ResetUI()
{
    // Zero means that no page has arrived since the opening; the first reply raises it through the
    // max in QueryDataReceiveHandler.
    m_CurrentPage = 0;
}

int GUIScoreMall::GetNumberOfCells(RecyclingScroller&)
{
    return m_PointsData != nullptr ? static_cast<int>(m_PointsData->ShopItems().size()) : 0;
}

float GUIScoreMall::GetCellViewSize(RecyclingScroller&, int)
{
    return kRowHeight;
}

VqGUI::Scroller::ScrollerCellView* GUIScoreMall::GetCellView(RecyclingScroller& scroller, int dataIndex, int)
{
    auto* prefab = dynamic_cast<ScoreMallItemCellView*>(m_CellPrefab.Get());
    if (prefab == nullptr || !OrvaneEngine::UI::AliveScript(prefab) || m_PointsData == nullptr || dataIndex < 0 ||
        dataIndex >= static_cast<int>(m_PointsData->ShopItems().size()))
        return nullptr;
    auto* row = dynamic_cast<ScoreMallItemCellView*>(scroller.GetCellView(prefab));
    if (row == nullptr)
        return nullptr;
    row->SetData(m_PointsData->ShopItems()[static_cast<size_t>(dataIndex)]);
    // Assigned, not added, so a row that is filled again still has a single handler.
    row->itemSelected = [this](const Integral::ScoreMallShopItemData& item) { OnItemSelected(item); };
    return row;
}

MonoClass* GUIScoreMall::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic.MainScene.ScoreMall", "GUIScoreMall")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<GUIScoreMall>()
        .Method<&GUIScoreMall::Awake>("Awake")
        .Method<&GUIScoreMall::OnDestroy>("OnDestroy")
        .Method<&GUIScoreMall::CloseDetailPanel>("CloseDetailPanel");
}
} // namespace AppLogic::MainScene::ScoreMall
