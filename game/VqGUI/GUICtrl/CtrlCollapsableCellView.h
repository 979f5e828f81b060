// The scroller cell that hosts a collapsible item: it passes the item's data on and, when the
// item is folded or unfolded, has the scroller ask again for the cell sizes.
#pragma once
#include "game/VqGUI/GUICtrl/CtrlCollapsableCellItem.h"
#include "game/VqGUI/Scroller/ScrollerCellView.h"

namespace VqGUI::Scroller
{
class RecyclingScroller;
}

namespace VqGUI::GUICtrl
{
class CtrlCollapsableCellView : public Scroller::ScrollerCellView
{
public:
    void SetData(Scroller::RecyclingScroller* scroller, const std::shared_ptr<CtrlCollapsableCellItem::ItemData>& item,
                 const OrvaneEngine::Color& color, const CtrlCollapsableCellItem::SubItems* subItems,
                 CtrlCollapsableCellItem::SubItemView* subItemTemplate,
                 CtrlCollapsableCellItem::OnItemClickDele onClick);
    // 0 without an item.
    float GetHeightWhenCollapse() const;
    void BtnCollapseClick();

    void SetItem(CtrlCollapsableCellItem* item) { m_Item = item; }

    static MonoClass* Register(MonoImage* image);

private:
    CtrlCollapsableCellItem* Item() const;
    Scroller::RecyclingScroller* Scroller() const;

    ScriptRef<MonoObject> m_Item;
    ScriptRef<MonoObject> m_Scroller;
};
} // namespace VqGUI::GUICtrl
