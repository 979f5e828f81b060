/*
 * Keeps views only for the cells that overlap the viewport and reuses them as the list scrolls.
 * ReloadData asks the delegate for the cell count and sizes, turns them into offsets, sizes the
 * content and ends in Refresh. Refresh pools the views that left the visible range, then asks the
 * delegate for the missing ones, which normally come back through GetCellView and so from the
 * pool. LateUpdate runs a pending reload and repeats Refresh whenever the content has moved since
 * the last one. m_Sizes and m_Offsets always have equal length and are indexed by data index.
 */
#include "game/VqGUI/Scroller/RecyclingScroller.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/VqGUI/Scroller/ScrollerCellView.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/Debug.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/ScrollRect.h"
#include "scripting-api/UI/WidgetSupport.h"

#include <algorithm>
#include <cmath>

namespace VqGUI::Scroller
{
using OrvaneEngine::RectTransformRef;
using OrvaneEngine::Vector2;

namespace
{
ScrollerCellView* LiveView(const ScriptRef<MonoObject>& stored)
{
    // A stored reference can outlast its view, so every read from the active map or the pool goes
    // through this check and gets null for a destroyed one.
    auto* view = dynamic_cast<ScrollerCellView*>(stored.Get());
    return view != nullptr && OrvaneEngine::UI::AliveScript(view) ? view : nullptr;
}

OrvaneEngine::GameObjectRef ObjectOf(OrvaneEngine::MonoBehaviour* behaviour)
{
    return OrvaneEngine::BehaviourRef(behaviour).get_gameObject();
}

RectTransformRef RectOf(OrvaneEngine::MonoBehaviour* behaviour)
{
    return RectTransformRef::From(ObjectOf(behaviour).get_transform());
}

// A size the controller got wrong (NaN, negative, infinite) would break every offset after it.
float SaneSize(float size)
{
    return std::isfinite(size) && size > 0.0f ? size : 0.0f;
}
} // namespace

void RecyclingScroller::SetScrollRect(OrvaneEngine::UI::ScrollRect* scrollRect)
{
    m_ScrollRect = scrollRect;
}

void RecyclingScroller::Awake()
{
    // A scroll view set before Awake wins over the one on this object.
    if (ScrollView() == nullptr)
        m_ScrollRect = ObjectOf(this).GetComponent<OrvaneEngine::UI::ScrollRect>().GetWrapper();
}

OrvaneEngine::UI::ScrollRect* RecyclingScroller::ScrollView() const
{
    auto* view = dynamic_cast<OrvaneEngine::UI::ScrollRect*>(m_ScrollRect.Get());
    return view != nullptr && OrvaneEngine::UI::AliveScript(view) ? view : nullptr;
}

float RecyclingScroller::ViewportLength() const
{
    OrvaneEngine::UI::ScrollRect* view = ScrollView();
    if (view == nullptr)
        return 0.0f;
    const RectTransformRef viewport = view->get_viewRect();
    if (!viewport)
        return 0.0f;
    const OrvaneEngine::Rect rect = viewport.get_rect();
    return m_Direction == Direction::Vertical ? rect.get_height() : rect.get_width();
}

float RecyclingScroller::get_ScrollSize() const
{
    // The content ends where the last cell ends, with no spacing after it. Three cells of 100 with
    // spacing 10 start at 0, 110 and 220 and make 320; a viewport of 200 leaves 120 to scroll.
    const float content = m_Offsets.empty() ? 0.0f : m_Offsets.back() + m_Sizes.back();
    return std::max(content - ViewportLength(), 0.0f);
}

float RecyclingScroller::get_ScrollPosition() const
{
    OrvaneEngine::UI::ScrollRect* view = ScrollView();
    const RectTransformRef content = view != nullptr ? view->get_content() : RectTransformRef();
    if (!content)
        return 0.0f;
    // The content moves up (or left) as the list scrolls on.
    const Vector2 at = content.get_anchoredPosition();
    return m_Direction == Direction::Vertical ? at.y : -at.x;
}

void RecyclingScroller::SetScrollPosition(float position)
{
    OrvaneEngine::UI::ScrollRect* view = ScrollView();
    const RectTransformRef content = view != nullptr ? view->get_content() : RectTransformRef();
    if (!content)
        return;
    position = std::clamp(position, 0.0f, get_ScrollSize());
    // Leftover scroll velocity would otherwise carry the content on from the new position.
    view->StopMovement();
    Vector2 at = content.get_anchoredPosition();
    if (m_Direction == Direction::Vertical)
        at.y = position;
    else
        at.x = -position;
    content.set_anchoredPosition(at);
}

ScrollerCellView* RecyclingScroller::GetCellView(ScrollerCellView* prefab)
{
    if (prefab == nullptr || !OrvaneEngine::UI::AliveScript(prefab))
        return nullptr;
    const int prefabId = OrvaneEngine::BehaviourRef(prefab).GetInstanceID();
    std::vector<ScriptRef<MonoObject>>& pool = m_Pool[prefabId];
    // Destroyed views are dropped from the pool on the way to a live one. A view handed out leaves
    // the pool, so it cannot serve two cells at once.
    while (!pool.empty())
    {
        ScriptRef<MonoObject> stored = std::move(pool.back());
        pool.pop_back();
        if (ScrollerCellView* view = LiveView(stored))
            return view;
    }
    OrvaneEngine::UI::ScrollRect* scrollView = ScrollView();
    const RectTransformRef content = scrollView != nullptr ? scrollView->get_content() : RectTransformRef();
    auto* view = dynamic_cast<ScrollerCellView*>(
        OrvaneEngine::ObjectRefBase::Instantiate(OrvaneEngine::BehaviourRef(prefab)).GetWrapper());
    if (view == nullptr)
        return nullptr;
    // Recycle files the view under this id, so it returns to the pool of the prefab it was copied
    // from.
    view->m_PrefabId = prefabId;
    ++m_Created;
    // False keeps the copy's local layout instead of its world position. Pooled views skip this
    // step, as they were parented when created.
    if (content)
        OrvaneEngine::TransformRef(ObjectOf(view).get_transform()).SetParent(content, false);
    return view;
}

void RecyclingScroller::Recycle(ScrollerCellView* view)
{
    // Leaves m_Active alone: the callers are iterating over it and remove the entries themselves.
    ObjectOf(view).SetActive(false);
    view->m_DataIndex = view->m_CellIndex = -1;
    m_Pool[view->m_PrefabId].push_back(ScriptRef<MonoObject>(view));
}

void RecyclingScroller::RecycleAll()
{
    for (auto& [index, stored] : m_Active)
        if (ScrollerCellView* view = LiveView(stored))
            Recycle(view);
    m_Active.clear();
}

void RecyclingScroller::ReloadData()
{
    RecycleAll();
    m_Sizes.clear();
    m_Offsets.clear();
    // Without a delegate, or with a negative count, the list is empty and the loop below never
    // calls the delegate.
    const int count = m_Delegate != nullptr ? std::max(m_Delegate->GetNumberOfCells(*this), 0) : 0;
    const float spacing = SaneSize(m_Spacing);
    float offset = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        m_Offsets.push_back(offset);
        m_Sizes.push_back(SaneSize(m_Delegate->GetCellViewSize(*this, i)));
        offset += m_Sizes.back() + spacing;
    }
    OrvaneEngine::UI::ScrollRect* view = ScrollView();
    if (const RectTransformRef content = view != nullptr ? view->get_content() : RectTransformRef())
    {
        const float length = m_Offsets.empty() ? 0.0f : m_Offsets.back() + m_Sizes.back();
        content.SetSizeWithCurrentAnchors(m_Direction == Direction::Vertical ? RectTransformRef::Axis::Vertical
                                                                             : RectTransformRef::Axis::Horizontal,
                                          length);
    }
    // Writing the position back clamps it to the new scroll size, so a list that became shorter
    // does not stay scrolled past its end.
    SetScrollPosition(get_ScrollPosition());
    Refresh();
}

void RecyclingScroller::JumpToDataIndex(int dataIndex)
{
    if (m_Offsets.empty())
        return;
    dataIndex = std::clamp(dataIndex, 0, static_cast<int>(m_Offsets.size()) - 1);
    // The clamp inside may stop short of the cell. With offsets 0, 110 and 220 and a scroll size
    // of 120, index 2 ends up at 120, where the last cell is fully in view at the bottom.
    SetScrollPosition(m_Offsets[static_cast<size_t>(dataIndex)]);
    Refresh();
}

void RecyclingScroller::Place(ScrollerCellView& view, int dataIndex) const
{
    const RectTransformRef rect = RectOf(&view);
    if (!rect)
        return;
    const float offset = m_Offsets[static_cast<size_t>(dataIndex)];
    const float size = m_Sizes[static_cast<size_t>(dataIndex)];
    // Vertical cells hang from the content's top edge and stretch across its width, so a zero
    // width delta means full width and the offset counts downwards as negative y. Horizontal cells
    // do the same from the left edge, with positive x.
    if (m_Direction == Direction::Vertical)
    {
        rect.set_anchorMin(Vector2(0.0f, 1.0f));
        rect.set_anchorMax(Vector2(1.0f, 1.0f));
        rect.set_pivot(Vector2(0.5f, 1.0f));
        rect.set_sizeDelta(Vector2(0.0f, size));
        rect.set_anchoredPosition(Vector2(0.0f, -offset));
    }
    else
    {
        rect.set_anchorMin(Vector2(0.0f, 0.0f));
        rect.set_anchorMax(Vector2(0.0f, 1.0f));
        rect.set_pivot(Vector2(0.0f, 0.5f));
        rect.set_sizeDelta(Vector2(size, 0.0f));
        rect.set_anchoredPosition(Vector2(offset, 0.0f));
    }
}

void RecyclingScroller::Refresh()
{
    const float start = get_ScrollPosition();
    const float end = start + ViewportLength();
    // The first cell ending after the view's start, up to the last one starting before its end.
    int first = static_cast<int>(m_Offsets.size());
    // These start values form an empty range: if no cell is in sight, every active view is
    // recycled and nothing is requested. With cells of 100 at 0, 110 and 220 and a view from 105
    // to 205, only cell 1 remains.
    int last = -1;
    for (size_t i = 0; i < m_Offsets.size(); ++i)
    {
        if (m_Offsets[i] + m_Sizes[i] <= start || m_Offsets[i] >= end)
            continue;
        first = std::min(first, static_cast<int>(i));
        last = static_cast<int>(i);
    }
    // Recycling comes before the requests below, so views that just left the sight can serve the
    // cells coming in. Entries whose view was destroyed are erased too, which lets their cell be
    // requested again.
    for (auto it = m_Active.begin(); it != m_Active.end();)
    {
        ScrollerCellView* view = LiveView(it->second);
        if (view != nullptr && it->first >= first && it->first <= last)
        {
            ++it;
            continue;
        }
        if (view != nullptr)
            Recycle(view);
        it = m_Active.erase(it);
    }
    // Recording the position here means a reload or jump does not by itself raise scrollerScrolled
    // at the next late update.
    m_LastPosition = start;
    if (m_Delegate == nullptr)
        return;
    for (int index = first; index <= last; ++index)
    {
        // Cells that stay in sight keep their view and are not filled again; changed data needs
        // RefreshActiveCellViews or a reload.
        if (m_Active.count(index) != 0)
            continue;
        ScrollerCellView* view = m_Delegate->GetCellView(*this, index, index);
        // The cell stays out of m_Active, so the next Refresh asks for it again.
        if (view == nullptr || !OrvaneEngine::UI::AliveScript(view))
            continue;
        // The indexes are set after the delegate has filled the view, so during GetCellView the
        // view still reports -1; the delegate must use the index it is passed. Activation comes
        // last, once the view is in place.
        view->m_DataIndex = index;
        view->m_CellIndex = index;
        Place(*view, index);
        ObjectOf(view).SetActive(true);
        m_Active[index] = ScriptRef<MonoObject>(view);
    }
}

void RecyclingScroller::RefreshActiveCellViews()
{
    for (auto& [index, stored] : m_Active)
        if (ScrollerCellView* view = LiveView(stored))
            view->RefreshCellView();
}

ScrollerCellView* RecyclingScroller::GetCellViewAtDataIndex(int dataIndex) const
{
    const auto found = m_Active.find(dataIndex);
    return found != m_Active.end() ? LiveView(found->second) : nullptr;
}

void RecyclingScroller::LateUpdate()
{
    if (m_ReloadPending)
    {
        // Cleared before the reload, so a request the delegate makes while reloading is kept for
        // the next late update.
        m_ReloadPending = false;
        ReloadData();
    }
    const float position = get_ScrollPosition();
    if (position == m_LastPosition)
        return;
    Refresh();
    // Listeners run after Refresh, so the active views already match the position they receive.
    if (scrollerScrolled)
        scrollerScrolled(*this, position);
}

MonoClass* RecyclingScroller::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI.Scroller", "RecyclingScroller")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<RecyclingScroller>()
        .Method<&RecyclingScroller::Awake>("Awake")
        .Method<&RecyclingScroller::LateUpdate>("LateUpdate");
}
} // namespace VqGUI::Scroller
