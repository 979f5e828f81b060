/*
 * Shows the points balance, kept current by a bus listener, above a list of point records, and
 * opens the points mall. Init binds the parts, writes the balance and installs the dialog as the
 * scroller's delegate, which then answers for row count, height and content from the optional
 * record list. That list is only ever cleared here, so the row count is 0.
 */
#include "game/AppLogic/MainScene/ScoreMall/GUIVqScore.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/MainScene/ScoreMall/GUIScoreMall.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "scripting-api/UI/WidgetSupport.h"

namespace AppLogic::MainScene::ScoreMall
{
using VqGUI::Scroller::RecyclingScroller;

void GUIVqScore::Awake()
{
    Bind();
    if (!m_Listening)
    {
        // Guards against registering twice and pairs with StopListening, which clears it.
        m_Listening = true;
        MessageHelper::AddListener(MessageName::PointsChanged, MessageHandler<>::Bind<&GUIVqScore::RefreshScore>(this));
    }
}

void GUIVqScore::OnDestroy()
{
    StopListening();
}

void GUIVqScore::StopListening()
{
    if (!m_Listening)
        return;
    m_Listening = false;
    MessageHelper::RemoveListener(MessageName::PointsChanged, MessageHandler<>::Bind<&GUIVqScore::RefreshScore>(this));
}

void GUIVqScore::Bind()
{
    if (m_Bound)
        return;
    // The parts are looked up once, whichever of Awake and Init comes first.
    m_Bound = true;
    const ScreenParts parts(this);
    m_Scroller = parts.Get<RecyclingScroller>("ScoreScroller");
    if (const OrvaneEngine::GameObjectRef cell = parts.Object("ScoreInfoListItemCellView"))
    {
        m_CellPrefab = cell.GetComponent<ScoreInfoListItemCellView>().GetWrapper();
        // Hides the template row, which is part of the dialog and would otherwise show as an empty
        // record.
        cell.SetActive(false);
    }
}

void GUIVqScore::Init(const CppMsg::CppMsgStrInfo*, bool)
{
    Bind();
    RefreshScore();
    auto* scroller = dynamic_cast<RecyclingScroller*>(m_Scroller.Get());
    if (scroller != nullptr && OrvaneEngine::UI::AliveScript(scroller))
    {
        scroller->SetDelegate(this);
        // The delegate is set first, because the reload on the next update asks it for the row
        // count.
        scroller->set_ReloadOnNextUpdate(true);
    }
}

void GUIVqScore::RefreshScore()
{
    // Without a manager or points data the text is 0 rather than left over from before.
    const AppManager* app = Singleton<AppManager>::InstanceIfExists();
    const Integral::IntegralData* points = app != nullptr ? app->Points() : nullptr;
    ScreenParts(this).SetText("ScoreText", std::to_string(points != nullptr ? points->TotalPoints() : 0));
}

// Nothing in the system sends point records: the list stays empty.
void GUIVqScore::SetData()
{
    m_Records.reset();
}

void GUIVqScore::Reset()
{
    m_Records.reset();
}

void GUIVqScore::ShowScoreMall()
{
    // Passes MyPoints along with the mall as the dialog it is opened from; the screen test sees
    // this as 7 opened from 8.
    AppMainScene::ShowAppCommonDlg(EnumSubDlgAppCommon::PointsMall, nullptr, EnumSubDlgAppCommon::MyPoints, false);
}

int GUIVqScore::GetNumberOfCells(RecyclingScroller&)
{
    // An absent list and an empty one both count as no rows.
    return m_Records ? static_cast<int>(m_Records->size()) : 0;
}

float GUIVqScore::GetCellViewSize(RecyclingScroller&, int)
{
    return kRowHeight;
}

VqGUI::Scroller::ScrollerCellView* GUIVqScore::GetCellView(RecyclingScroller& scroller, int dataIndex, int)
{
    auto* prefab = dynamic_cast<ScoreInfoListItemCellView*>(m_CellPrefab.Get());
    // The order matters: m_Records must hold a list before its size is read, and the index is
    // checked before it is cast to an unsigned type.
    if (prefab == nullptr || !OrvaneEngine::UI::AliveScript(prefab) || !m_Records || dataIndex < 0 ||
        dataIndex >= static_cast<int>(m_Records->size()))
        return nullptr;
    auto* row = dynamic_cast<ScoreInfoListItemCellView*>(scroller.GetCellView(prefab));
    if (row != nullptr)
        row->SetData((*m_Records)[static_cast<size_t>(dataIndex)]);
    return row;
}

MonoClass* GUIVqScore::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic.MainScene.ScoreMall", "GUIVqScore")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<GUIVqScore>()
        .Method<&GUIVqScore::Awake>("Awake")
        .Method<&GUIVqScore::OnDestroy>("OnDestroy")
        .Method<&GUIVqScore::ShowScoreMall>("ShowScoreMall");
}

// Registers both row classes and both dialogs with the script image; the tests call it before they
// attach or load any of them.
void RegisterScoreMallClasses(MonoImage* image)
{
    ScoreInfoListItemCellView::Register(image);
    ScoreMallItemCellView::Register(image);
    GUIVqScore::Register(image);
    GUIScoreMall::Register(image);
}
} // namespace AppLogic::MainScene::ScoreMall
