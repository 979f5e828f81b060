/*
 * Connects a scroller cell to the foldable item inside it. The item and the scroller are held as
 * script references and looked up through LivePart at each use, so a missing or destroyed one is
 * skipped. Folding is left to the item; this class adds the reload that follows it.
 */
#include "game/VqGUI/GUICtrl/CtrlCollapsableCellView.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "game/VqGUI/Scroller/RecyclingScroller.h"

namespace VqGUI::GUICtrl
{
CtrlCollapsableCellItem* CtrlCollapsableCellView::Item() const
{
    return LivePart<CtrlCollapsableCellItem>(m_Item);
}

// Before :: the name Scroller still finds the namespace, since that lookup ignores functions such
// as this one.
Scroller::RecyclingScroller* CtrlCollapsableCellView::Scroller() const
{
    return LivePart<Scroller::RecyclingScroller>(m_Scroller);
}

void CtrlCollapsableCellView::SetData(Scroller::RecyclingScroller* scroller,
                                      const std::shared_ptr<CtrlCollapsableCellItem::ItemData>& item,
                                      const OrvaneEngine::Color& color,
                                      const CtrlCollapsableCellItem::SubItems* subItems,
                                      CtrlCollapsableCellItem::SubItemView* subItemTemplate,
                                      CtrlCollapsableCellItem::OnItemClickDele onClick)
{
    // Stored even when no item is attached, so a later click can still reload the list.
    m_Scroller = scroller;
    if (CtrlCollapsableCellItem* hosted = Item())
        hosted->SetData(item, color, subItems, subItemTemplate, std::move(onClick));
}

float CtrlCollapsableCellView::GetHeightWhenCollapse() const
{
    const CtrlCollapsableCellItem* hosted = Item();
    return hosted != nullptr ? hosted->GetHeightWhenCollapse() : 0.0f;
}

void CtrlCollapsableCellView::BtnCollapseClick()
{
    if (CtrlCollapsableCellItem* hosted = Item())
        hosted->BtnCollapseClick();
    // The item has to toggle first: that writes its new height into the shared data, which a
    // reload done earlier would find unchanged.
    if (Scroller::RecyclingScroller* scroller = Scroller())
        scroller->ReloadData();
}

MonoClass* CtrlCollapsableCellView::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI.GUICtrl", "CtrlCollapsableCellView")
        .Parent(Scroller::ScrollerCellView::ScriptClass())
        .CppType<CtrlCollapsableCellView>()
        .Method<&CtrlCollapsableCellView::BtnCollapseClick>("BtnCollapseClick");
}
} // namespace VqGUI::GUICtrl
