// The points mall (app-common dialog 7): the balance and the goods in a list that asks for the
// next page while the player scrolls towards its end, one page at a time, and a detail panel
// for one item.
#pragma once

#include "game/AppLogic/GUIBaseWindow.h"
#include "game/AppLogic/MainScene/Integral/IntegralData.h"
#include "game/VqGUI/Scroller/RecyclingScroller.h"

namespace AppLogic::MainScene::ScoreMall
{
class GUIScoreMall : public GUIBaseWindow, public VqGUI::Scroller::IScrollerDelegate
{
public:
    static constexpr int32_t kCountPerPage = 6;
    static constexpr float kRowHeight = 228.0f;

    void Awake();
    void OnDestroy();
    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    void SendQuery(int32_t page);
    void QueryDataReceiveHandler(int page);
    void ScrollerScrolled(float position);
    void OnItemSelected(const Integral::ScoreMallShopItemData& item);
    void ShowItemDetail(const Integral::ScoreMallShopItemData& item);
    void CloseDetailPanel();
    void RefreshScore();
    void SetData();
    void ResetUI();

    int GetNumberOfCells(VqGUI::Scroller::RecyclingScroller& scroller) override;
    float GetCellViewSize(VqGUI::Scroller::RecyclingScroller& scroller, int dataIndex) override;
    VqGUI::Scroller::ScrollerCellView* GetCellView(VqGUI::Scroller::RecyclingScroller& scroller, int dataIndex,
                                                   int cellIndex) override;

    int32_t CurrentPage() const { return m_CurrentPage; }
    int32_t TotalPage() const { return m_TotalPage; }
    bool IsQuerying() const { return m_IsQuerying; }

    static MonoClass* Register(MonoImage* image);

private:
    void Bind();
    void StopListening();
    VqGUI::Scroller::RecyclingScroller* Scroller() const;

    ScriptRef<MonoObject> m_Scroller;
    ScriptRef<MonoObject> m_CellPrefab;
    Integral::IntegralData* m_PointsData = nullptr;
    int32_t m_CurrentPage = 1;
    int32_t m_TotalPage = 1;
    bool m_IsQuerying = false;
    bool m_Bound = false;
    bool m_Listening = false;
};
} // namespace AppLogic::MainScene::ScoreMall
