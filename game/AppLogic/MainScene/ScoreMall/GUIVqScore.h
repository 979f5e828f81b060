// The balance dialog (app-common dialog 8): the balance and a list of point records (which
// nothing fills), and the way into the points mall.
#pragma once

#include "game/AppLogic/GUIBaseWindow.h"
#include "game/AppLogic/MainScene/ScoreMall/ScoreMallCells.h"
#include "game/VqGUI/Scroller/RecyclingScroller.h"

#include <optional>
#include <vector>

namespace AppLogic::MainScene::ScoreMall
{
class GUIVqScore : public GUIBaseWindow, public VqGUI::Scroller::IScrollerDelegate
{
public:
    static constexpr float kRowHeight = 122.0f;

    void Awake();
    void OnDestroy();
    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    void RefreshScore();
    void SetData();
    void Reset();
    void ShowScoreMall();

    int GetNumberOfCells(VqGUI::Scroller::RecyclingScroller& scroller) override;
    float GetCellViewSize(VqGUI::Scroller::RecyclingScroller& scroller, int dataIndex) override;
    VqGUI::Scroller::ScrollerCellView* GetCellView(VqGUI::Scroller::RecyclingScroller& scroller, int dataIndex,
                                                   int cellIndex) override;

    static MonoClass* Register(MonoImage* image);

private:
    void Bind();
    void StopListening();

    ScriptRef<MonoObject> m_Scroller;
    ScriptRef<MonoObject> m_CellPrefab;
    std::optional<std::vector<ScoreInfoListItemData>> m_Records;
    bool m_Bound = false;
    bool m_Listening = false;
};

// The points screens' script classes.
void RegisterScoreMallClasses(MonoImage* image);
} // namespace AppLogic::MainScene::ScoreMall
