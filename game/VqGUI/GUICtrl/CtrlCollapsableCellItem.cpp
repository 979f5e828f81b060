/*
 * Fills a foldable list item and keeps its height in step with its fold state. SetData copies the
 * sub-items, has FillBody measure the template and bind views, then derives the unfolded height
 * and applies the fold flag through DoCollapse. DoCollapse writes the resulting height and flag
 * back into the shared item data. The scroller callbacks serve the same sub-items to a nested
 * list, with the row height found by the last SetData.
 */
#include "game/VqGUI/GUICtrl/CtrlCollapsableCellItem.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/LayoutElement.h"
#include "scripting-api/UI/Text.h"

namespace VqGUI::GUICtrl
{
using OrvaneEngine::RectTransformRef;
using OrvaneEngine::TransformRef;

void CtrlCollapsableCellItem::SetParts(OrvaneEngine::UI::Text* title, OrvaneEngine::UI::LayoutElement* headerLayout,
                                       OrvaneEngine::UI::LayoutElement* bodyLayout, MonoObject* bodyTransform)
{
    m_Title = title;
    m_HeaderLayout = headerLayout;
    m_BodyLayout = bodyLayout;
    m_Body = bodyTransform;
}

float CtrlCollapsableCellItem::HeaderHeight() const
{
    auto* header = LivePart<OrvaneEngine::UI::LayoutElement>(m_HeaderLayout);
    return header != nullptr ? header->get_preferredHeight() : 0.0f;
}

void CtrlCollapsableCellItem::FillBody()
{
    auto* subItemTemplate = LivePart<SubItemView>(m_Template);
    auto* bodyPart = LivePart<OrvaneEngine::Component>(m_Body);
    if (subItemTemplate == nullptr)
        return;
    const RectTransformRef templateRect =
        RectTransformRef::From(OrvaneEngine::BehaviourRef(subItemTemplate).get_gameObject().get_transform());
    // Measured before the body is needed, so the height sums get the template's row height even
    // when there is no body to fill.
    if (templateRect)
        m_SubItemHeight = templateRect.get_rect().get_height();
    if (bodyPart == nullptr)
        return;
    const TransformRef body(bodyPart);
    const int count = static_cast<int>(m_SubItems.size());
    for (int i = 0; i < count; ++i)
    {
        SubItemView* view = nullptr;
        // The child count is read anew on each pass because views parented below raise it. With 2
        // usable children and 3 sub-items, passes 0 and 1 reuse a child and pass 2 makes a copy.
        if (i < body.get_childCount())
            view = body.GetChild(i).get_gameObject().GetComponent<SubItemView>().GetWrapper();
        if (view == nullptr)
        {
            view = dynamic_cast<SubItemView*>(
                OrvaneEngine::ObjectRefBase::Instantiate(OrvaneEngine::BehaviourRef(subItemTemplate)).GetWrapper());
            if (view == nullptr)
                continue;
            const RectTransformRef rect =
                RectTransformRef::From(OrvaneEngine::BehaviourRef(view).get_gameObject().get_transform());
            rect.SetParent(body, false);
            rect.set_localScale(OrvaneEngine::Vector3(1.0f, 1.0f, 1.0f));
            rect.set_anchoredPosition(OrvaneEngine::Vector2(0.0f, 0.0f));
            OrvaneEngine::BehaviourRef(view).get_gameObject().SetActive(true);
            rect.set_sizeDelta(OrvaneEngine::Vector2(0.0f, 0.0f));
        }
        view->SetData(m_SubItems[static_cast<size_t>(i)], m_OnClick);
        OrvaneEngine::BehaviourRef(view).get_gameObject().SetActive(true);
    }
    // Further children stay for a longer list later; they are only hidden.
    for (int i = count; i < body.get_childCount(); ++i)
        body.GetChild(i).get_gameObject().SetActive(false);
}

void CtrlCollapsableCellItem::SetData(const std::shared_ptr<ItemData>& item, const OrvaneEngine::Color& color,
                                      const SubItems* subItems, SubItemView* subItemTemplate, OnItemClickDele onClick)
{
    m_Item = item;
    if (auto* title = LivePart<OrvaneEngine::UI::Text>(m_Title); title != nullptr && item)
    {
        title->set_text(item->title);
        title->set_color(color);
    }
    // A null list and an empty one both leave m_SubItems empty, so the difference is kept here:
    // GetHeightWhenExtend gives 0 for the first and the header height for the second.
    m_HasSubItems = subItems != nullptr;
    m_SubItems = subItems != nullptr ? *subItems : SubItems();
    m_Template = subItemTemplate;
    m_OnClick = std::move(onClick);
    // Back to the default first, so that a missing template does not inherit the previous row
    // height. FillBody needs the list, template and callback set above, and the product below
    // needs the height it measures: 3 rows of 40 make 120.
    m_SubItemHeight = kDefaultSubItemHeight;
    FillBody();
    m_ExtendedHeight = m_SubItemHeight * static_cast<float>(m_SubItems.size());
    // Without item data the fold state and the body's layout height stay as they were.
    if (m_Item)
        DoCollapse(m_Item->collapsed);
}

void CtrlCollapsableCellItem::DoCollapse(bool collapse)
{
    auto* body = LivePart<OrvaneEngine::UI::LayoutElement>(m_BodyLayout);
    if (body != nullptr)
        body->set_preferredHeight(collapse ? 0.0f : m_ExtendedHeight);
    if (m_Item)
    {
        // Reads the body height back from the layout element, so that has to be set first. With a
        // header of 30 and an extended height of 120 the item gets 150 unfolded and 30 folded;
        // without a body layout it gets the header alone in both states.
        m_Item->height = HeaderHeight() + (body != nullptr ? body->get_preferredHeight() : 0.0f);
        m_Item->collapsed = collapse;
    }
    SetShown(m_Body, !collapse);
}

float CtrlCollapsableCellItem::GetHeightWhenCollapse() const
{
    return HeaderHeight();
}

float CtrlCollapsableCellItem::GetHeightWhenExtend() const
{
    if (LivePart<OrvaneEngine::UI::LayoutElement>(m_HeaderLayout) == nullptr || !m_HasSubItems)
        return 0.0f;
    // Computed from the sub-item count and not from the body's layout, so it gives the unfolded
    // height even while the item is folded.
    return HeaderHeight() + m_SubItemHeight * static_cast<float>(m_SubItems.size());
}

void CtrlCollapsableCellItem::BtnCollapseClick()
{
    if (m_Item)
        DoCollapse(!m_Item->collapsed);
}

int CtrlCollapsableCellItem::GetNumberOfCells(Scroller::RecyclingScroller&)
{
    return static_cast<int>(m_SubItems.size());
}

float CtrlCollapsableCellItem::GetCellViewSize(Scroller::RecyclingScroller&, int)
{
    return m_SubItemHeight;
}

Scroller::ScrollerCellView* CtrlCollapsableCellItem::GetCellView(Scroller::RecyclingScroller& scroller, int dataIndex,
                                                                 int)
{
    auto* subItemTemplate = LivePart<SubItemView>(m_Template);
    if (subItemTemplate == nullptr)
        return nullptr;
    Scroller::ScrollerCellView* view = scroller.GetCellView(subItemTemplate);
    auto* subItemView = dynamic_cast<SubItemView*>(view);
    // An index outside the list still gets its view returned, only without data set on it.
    if (subItemView != nullptr && dataIndex >= 0 && static_cast<size_t>(dataIndex) < m_SubItems.size())
        subItemView->SetData(m_SubItems[static_cast<size_t>(dataIndex)], m_OnClick);
    return view;
}

MonoClass* CtrlCollapsableCellItem::Register(MonoImage* image)
{
    ManagedClassBuilder(image, "VqGUI.GUICtrl", "CtrlCollapsableCellItem/SubItemView")
        .Parent(Scroller::ScrollerCellView::ScriptClass())
        .CppType<SubItemView>();
    return ManagedClassBuilder(image, "VqGUI.GUICtrl", "CtrlCollapsableCellItem")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<CtrlCollapsableCellItem>()
        .Method<&CtrlCollapsableCellItem::BtnCollapseClick>("BtnCollapseClick");
}
} // namespace VqGUI::GUICtrl
