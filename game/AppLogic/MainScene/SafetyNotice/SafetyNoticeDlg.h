// The notice list (app-common dialog 1): the store's day rows in a recycling list, a hint when
// there are none. Leaving it marks every notice read.
#pragma once

#include "game/AppLogic/GUIBaseWindow.h"
#include "game/VqGUI/Scroller/RecyclingScroller.h"

namespace AppLogic::MainScene::SafetyNotice
{
class SafetyNoticeItem;

class SafetyNoticeDlg : public GUIBaseWindow, public VqGUI::Scroller::IScrollerDelegate
{
public:
    static constexpr float kSeparatorHeight = 74.0f;
    static constexpr float kNoticeRowHeight = 134.0f;
    // The parts, by object name.
    static constexpr const char* kScrollerPart = "NoticeScroller";
    static constexpr const char* kEmptyHintPart = "EmptyHint";
    static constexpr const char* kRowPrefabPart = "SafetyNoticeItem";

    void Awake();
    void Start();
    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    void Flush() override;
    void BtnReturnClick() override;
    void ClearAll();

    int GetNumberOfCells(VqGUI::Scroller::RecyclingScroller& scroller) override;
    float GetCellViewSize(VqGUI::Scroller::RecyclingScroller& scroller, int dataIndex) override;
    VqGUI::Scroller::ScrollerCellView* GetCellView(VqGUI::Scroller::RecyclingScroller& scroller, int dataIndex,
                                                   int cellIndex) override;

    static MonoClass* Register(MonoImage* image);

private:
    void Bind();
    VqGUI::Scroller::RecyclingScroller* Scroller() const;

    ScriptRef<MonoObject> m_Scroller;
    ScriptRef<MonoObject> m_RowPrefab;
    bool m_Bound = false;
};
} // namespace AppLogic::MainScene::SafetyNotice
