/*
 * Drives the notice list by handing the store's rows to a recycling scroller that pulls them
 * through delegate callbacks. Flush reloads the scroller, which asks this dialog for the row
 * count, the row heights and the filled views. Nothing is cached here: each callback reads the
 * store again, so a change to the store shows after the next Flush. Binding must come before the
 * first reload, because it sets the delegate.
 */
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeDlg.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeData.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeItem.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeScreens.h"
#include "scripting-api/UI/WidgetSupport.h"

namespace AppLogic::MainScene::SafetyNotice
{
using VqGUI::Scroller::RecyclingScroller;

void SafetyNoticeDlg::Awake()
{
    // Its return button closes the dialog instead of opening another one.
    SetReturnToDlg(EnumSubDlg::None, EnumSubDlgAppCommon::CloseToMain);
    Bind();
}

void SafetyNoticeDlg::Bind()
{
    // Awake and Flush both come here; the first call does the lookup and later ones return, so the
    // parts must be in place by then.
    if (m_Bound)
        return;
    m_Bound = true;
    const ScreenParts parts(this);
    m_Scroller = parts.Get<RecyclingScroller>(kScrollerPart);
    if (const OrvaneEngine::GameObjectRef row = parts.Object(kRowPrefabPart))
    {
        m_RowPrefab = row.GetComponent<SafetyNoticeItem>().GetWrapper();
        // The row object serves only as the template for GetCellView, so it must not show as a row
        // itself.
        row.SetActive(false);
    }
    if (RecyclingScroller* scroller = Scroller())
        scroller->SetDelegate(this);
}

// Checked on each call: null when the part was not found or its script is no longer alive.
RecyclingScroller* SafetyNoticeDlg::Scroller() const
{
    auto* scroller = dynamic_cast<RecyclingScroller*>(m_Scroller.Get());
    return scroller != nullptr && OrvaneEngine::UI::AliveScript(scroller) ? scroller : nullptr;
}

void SafetyNoticeDlg::Start()
{
    Flush();
}

void SafetyNoticeDlg::Init(const CppMsg::CppMsgStrInfo*, bool isReturn)
{
    // Back from the information dialog the rows are as they were.
    if (!isReturn)
        Flush();
}

void SafetyNoticeDlg::Flush()
{
    Bind();
    const SafetyNoticeData* store = NoticeStore();
    const int count = store != nullptr ? static_cast<int>(store->Rows().size()) : 0;
    if (RecyclingScroller* scroller = Scroller())
        scroller->ReloadData();
    // Without a store the count is 0, so the hint shows.
    ScreenParts(this).Show(kEmptyHintPart, count <= 0);
}

void SafetyNoticeDlg::BtnReturnClick()
{
    if (SafetyNoticeData* store = NoticeStore())
        store->ReadAll();
    GUIBaseWindow::BtnReturnClick();
    // Runs after ReadAll so that the indicator reflects the new states.
    SafetyNoticeData::RefreshNoticeState();
}

void SafetyNoticeDlg::ClearAll()
{
    if (SafetyNoticeData* store = NoticeStore())
        store->ClearAll();
    Flush();
}

// Counts separators too: two notices on two days make four cells.
int SafetyNoticeDlg::GetNumberOfCells(RecyclingScroller&)
{
    const SafetyNoticeData* store = NoticeStore();
    return store != nullptr ? static_cast<int>(store->Rows().size()) : 0;
}

float SafetyNoticeDlg::GetCellViewSize(RecyclingScroller&, int dataIndex)
{
    const SafetyNoticeData* store = NoticeStore();
    const TimeAndData* row = store != nullptr ? store->GetStateByIndex(dataIndex) : nullptr;
    // State 1 marks a day separator. The same heights are written as literals in
    // SafetyNoticeItem::FlushState, so change both together.
    return row != nullptr && row->state == 1 ? kSeparatorHeight : kNoticeRowHeight;
}

VqGUI::Scroller::ScrollerCellView* SafetyNoticeDlg::GetCellView(RecyclingScroller& scroller, int dataIndex, int)
{
    auto* prefab = dynamic_cast<SafetyNoticeItem*>(m_RowPrefab.Get());
    if (prefab == nullptr || !OrvaneEngine::UI::AliveScript(prefab))
        return nullptr;
    auto* row = dynamic_cast<SafetyNoticeItem*>(scroller.GetCellView(prefab));
    if (row != nullptr)
        row->ScrollCellIndex(dataIndex);
    return row;
}

MonoClass* SafetyNoticeDlg::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic.MainScene.SafetyNotice", "SafetyNoticeDlg")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<SafetyNoticeDlg>()
        .Method<&SafetyNoticeDlg::Awake>("Awake")
        .Method<&SafetyNoticeDlg::Start>("Start")
        .Method<&SafetyNoticeDlg::ClearAll>("ClearAll");
}
} // namespace AppLogic::MainScene::SafetyNotice
