// A row of the novel list: its titles' cover cells side by side, then empty places up to the
// row's width (three in the wide grid, else two); cells are made from the row's cell template as
// needed and reused when the row shows other titles.
#pragma once

#include "game/AppLogic/MainScene/Novel/GUINovelItemCellView.h"
#include "game/VqGUI/Scroller/ScrollerCellView.h"

#include <vector>

namespace AppLogic::MainScene::Novel
{
class GUINovelItemsLineCellView : public VqGUI::Scroller::ScrollerCellView
{
public:
    static constexpr const char* kCellTemplatePart = "NovelItemCell";

    void SetData(const std::vector<AppLogic::Novel::NovelTitlePtr>& titles, bool wide);
    void SetClickHandler(GUINovelItemCellView::ClickHandler handler) { m_Click = std::move(handler); }
    void ResetUI() {}
    // The live cells in place order.
    std::vector<GUINovelItemCellView*> Cells() const;

    static MonoClass* Register(MonoImage* image);

private:
    GUINovelItemCellView* CellAt(size_t place);

    std::vector<ScriptRef<MonoObject>> m_Cells;
    GUINovelItemCellView::ClickHandler m_Click;
};
} // namespace AppLogic::MainScene::Novel
