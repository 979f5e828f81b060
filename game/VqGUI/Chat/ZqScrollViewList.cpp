/*
 * Keeps a vertical stack of items inside a scroll view and makes queued ones only when they are
 * needed. Queued factories wait until the next Update, which makes enough items to fill the view
 * and remembers their number as the batch size. The view's value-changed event then leads to
 * further batches when the list is pulled past its end, and both paths finish in the same layout
 * step, which places the items, sizes the content and arms the next load. Cleared items go to a
 * pool that is used before prefabs. The second class eases a row of pages towards the one nearest
 * a reference object, measured anew in its Update.
 */
#include "game/VqGUI/Chat/ZqScrollViewList.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/VqGUI/Chat/ChatPrefabs.h"
#include "game/VqGUI/Tween/GuiClock.h"
#include "scripting-api/Delegate.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/UI/ScrollRect.h"
#include "scripting-api/Vector3.h"

#include <cmath>
#include <limits>

namespace VqGUI::Chat
{
using OrvaneEngine::GameObjectRef;
using OrvaneEngine::ObjectRef;
using OrvaneEngine::RectTransformRef;
using OrvaneEngine::Vector2;
using OrvaneEngine::Vector3;
using OrvaneEngine::UI::ScrollRect;

namespace
{
float Height(const RectTransformRef& item)
{
    return item.get_rect().get_height();
}
} // namespace

void ZqScrollViewList::SetScrollRect(ScrollRect* scrollRect)
{
    m_ScrollRect = ObjectRef<ScrollRect>(scrollRect);
}

ScrollRect* ZqScrollViewList::GetScrollRect() const
{
    return m_ScrollRect ? m_ScrollRect.GetWrapper() : nullptr;
}

// A scroll view set beforehand is kept; otherwise the one on the same object is taken. Without
// either, nothing is hooked up and the methods that need a view do without it.
void ZqScrollViewList::Awake()
{
    if (!m_ScrollRect)
        m_ScrollRect = OrvaneEngine::MonoBehaviourRef(this).GetComponent<ScrollRect>();
    ScrollRect* view = GetScrollRect();
    if (view == nullptr)
        return;
    // The size the content returns to when the items fit, so it has to be read before the first
    // item changes it.
    if (const RectTransformRef content = view->get_content())
        m_ScrollContentSize = content.get_sizeDelta();
    view->get_onValueChanged()->AddListener(OrvaneAction<Vector2>::Bind<&ValueListener::On>(&m_ValueListener));
}

// The listener points into this object, so it must come off the view's event before the object
// goes. It is built from the same method and target that Awake added, and the view reference is
// released only afterwards.
void ZqScrollViewList::OnDestroy()
{
    if (ScrollRect* view = GetScrollRect())
        view->get_onValueChanged()->RemoveListener(OrvaneAction<Vector2>::Bind<&ValueListener::On>(&m_ValueListener));
    m_ScrollRect = ObjectRef<ScrollRect>();
}

// Waiting for the frame lets a whole run of AddItemAsyc calls be handled as one batch, with the
// order given by the last of them.
void ZqScrollViewList::Update()
{
    if (!m_RefreshPending)
        return;
    RefreshWaitItem();
    m_RefreshPending = false;
}

void ZqScrollViewList::AddItem(const RectTransformRef& item, DisplayPositionType type)
{
    // The order belongs to the whole list, not to the item: the latest call decides how further
    // entries load.
    m_PositionType = type;
    Vector2 at(0.0f, 0.0f);
    // A new item goes below the last one. With y growing upwards, an item at 0 that is 100 high
    // with a gap of 4 puts the next at -104.
    if (!m_Items.empty())
    {
        const RectTransformRef& last = m_Items.back();
        at = Vector2(last.get_anchoredPosition().x, last.get_anchoredPosition().y - (Height(last) + Gap));
    }
    item.set_anchoredPosition(at);
    m_Items.push_back(item);
    AdjustScrollContent();
    // The enum values double as normalized scroll positions, Bottom 0 and Top 1, so they cannot be
    // renumbered freely.
    if (ScrollRect* view = GetScrollRect())
        view->set_verticalNormalizedPosition(static_cast<float>(type));
}

// The order is taken over even when the factory is empty; only the queueing is skipped.
void ZqScrollViewList::AddItemAsyc(ActionScrollView create, std::any data, DisplayPositionType type)
{
    m_PositionType = type;
    if (!create)
        return;
    m_WaitList.push_back({std::move(create), std::move(data)});
    m_RefreshPending = true;
}

// Gaps count only between items: ten items of 100 with a gap of 4 make 1036, and an empty list
// makes 0.
float ZqScrollViewList::TotalHeight() const
{
    float total = 0.0f;
    for (size_t i = 0; i < m_Items.size(); ++i)
        total += Height(m_Items[i]) + (i > 0 ? Gap : 0.0f);
    return total;
}

void ZqScrollViewList::ApplyContentSize(float total)
{
    ScrollRect* view = GetScrollRect();
    const RectTransformRef content = view != nullptr ? view->get_content() : RectTransformRef();
    if (!content)
        return;
    // The comparison is with the content's present height. If that covers the total, as it does
    // for an empty list, the size kept by Awake is put back.
    if (content.get_rect().get_height() >= total)
    {
        content.set_sizeDelta(m_ScrollContentSize);
        return;
    }
    const RectTransformRef parent = RectTransformRef::From(content.get_parent());
    const float parentHeight = parent ? parent.get_rect().get_height() : 0.0f;
    // The width stays as it is. A total of 1036 under a parent 400 high is written as 656; without
    // a parent nothing is subtracted.
    content.set_sizeDelta(Vector2(content.get_sizeDelta().x, total - parentHeight + 20.0f));
}

void ZqScrollViewList::AdjustScrollContent()
{
    float cursor = 0.0f;
    // The whole stack is laid out again, since a batch put in at the front shifts every item
    // behind it.
    for (const RectTransformRef& item : m_Items)
    {
        item.set_anchoredPosition(Vector2(0.0f, cursor));
        cursor -= Height(item) + Gap;
    }
    ApplyContentSize(TotalHeight());
    // ScrollRectValueChange disarms loading before it makes a batch, and this lets the next pull
    // load again. When a pull finds no entries waiting, loading stays disarmed until the next
    // layout.
    m_LoadArmed = true;
}

// Only the content's size is renewed; the items keep their positions and loading is not armed.
void ZqScrollViewList::ResetScrollContentSize()
{
    ApplyContentSize(TotalHeight());
}

void ZqScrollViewList::RefreshWaitItem()
{
    if (m_WaitList.empty())
        return;
    ScrollRect* view = GetScrollRect();
    const RectTransformRef viewport = view != nullptr ? view->get_viewport() : RectTransformRef();
    // The viewport's height counts; a view without a viewport is measured by its own rect, and no
    // view at all counts as 0.
    const float visible =
        viewport ? viewport.get_rect().get_height()
                 : (view != nullptr ? RectTransformRef::From(OrvaneEngine::MonoBehaviourRef(view).get_transform())
                                          .get_rect()
                                          .get_height()
                                    : 0.0f);
    std::vector<RectTransformRef> created;
    float used = 0.0f;
    const size_t count = m_WaitList.size();
    // The sum is tested before an item is made, so an exact fit still gets one more: a view of 400
    // with items of 100 makes five, which gives the list something to scroll.
    for (size_t k = 0; k < count && used <= visible; ++k)
    {
        // Entries are read in place and removed only afterwards, by number. A factory must
        // therefore not add to or clear the wait list while it runs.
        const CachItemData& entry = m_PositionType == Bottom ? m_WaitList[count - 1 - k] : m_WaitList[k];
        const RectTransformRef item = entry.create(entry.data);
        // An empty item ends the batch; its entry and those not yet reached stay in the queue.
        if (!item)
            break;
        created.push_back(item);
        used += Height(item);
    }
    m_BatchSize = static_cast<int>(created.size());
    if (m_PositionType == Top)
    {
        for (const RectTransformRef& item : created)
        {
            m_WaitList.pop_front();
            AddItem(item, m_PositionType);
        }
        return;
    }
    // In Bottom order the items were made newest first, such as 49 down to 45, while AddItem
    // appends below. Walking backwards adds 45 first and 49 last.
    for (auto it = created.rbegin(); it != created.rend(); ++it)
    {
        m_WaitList.pop_back();
        AddItem(*it, m_PositionType);
    }
}

void ZqScrollViewList::ScrollRectValueChange(Vector2 position)
{
    ScrollRect* view = GetScrollRect();
    const RectTransformRef content = view != nullptr ? view->get_content() : RectTransformRef();
    if (!content)
        return;
    // Told of every move while there is a content, whether or not a batch is loaded.
    if (ValueChanged)
        ValueChanged(position);
    if (!m_LoadArmed)
        return;
    // Normalized positions run from 0 at the bottom to 1 at the top. Only values beyond the ends
    // count, so resting exactly at 1 or 0 loads nothing.
    const bool pastTop = m_PositionType == Bottom && position.y > 1.0f;
    const bool pastBottom = m_PositionType == Top && position.y < 0.0f;
    if (!pastTop && !pastBottom)
        return;
    // Disarmed before the factories run, so a value change raised meanwhile cannot start a second
    // batch inside this one.
    m_LoadArmed = false;
    if (m_WaitList.empty())
        return;
    float offset = 0.0f;
    for (int i = 0; i < m_BatchSize && !m_WaitList.empty(); ++i)
    {
        // Copied, because popping destroys the queued entry while its factory and data are still
        // needed.
        const CachItemData entry = pastTop ? m_WaitList.back() : m_WaitList.front();
        if (pastTop)
            m_WaitList.pop_back();
        else
            m_WaitList.pop_front();
        const RectTransformRef item = entry.create(entry.data);
        if (!item)
            continue;
        // Entries come off the back newest first, so putting each at the front keeps the order: 44
        // goes above 45, then 43 above 44.
        if (pastTop)
            m_Items.insert(m_Items.begin(), item);
        else
            m_Items.push_back(item);
        // Five items of 100 give 5 * 60 = 300, by which the content moves up after a pull at the
        // top and down after one at the bottom.
        offset += (Height(item) + 20.0f) / 2.0f;
    }
    AdjustScrollContent();
    const Vector2 at = content.get_anchoredPosition();
    content.set_anchoredPosition(Vector2(at.x, pastTop ? at.y + offset : at.y - offset));
}

// The pool is served oldest first, and a pooled item comes back active with the parent, size and
// contents it had, so the caller has to fill it anew. A new item is not activated here. The result
// is empty if the prefab cannot be made.
RectTransformRef ZqScrollViewList::GetItemObj(const std::string& prefabName)
{
    if (!m_Pool.empty())
    {
        const RectTransformRef item = m_Pool.front();
        m_Pool.erase(m_Pool.begin());
        item.get_gameObject().SetActive(true);
        return item;
    }
    const GameObjectRef made = InstantiateChatPrefab(prefabName);
    if (!made)
        return RectTransformRef();
    const RectTransformRef item = RectTransformRef::From(made.get_transform());
    ScrollRect* view = GetScrollRect();
    const RectTransformRef content = view != nullptr ? view->get_content() : RectTransformRef();
    if (content)
    {
        // The item keeps its local placement under the content, then takes the content's width and
        // its own height.
        item.SetParent(content, false);
        item.set_sizeDelta(Vector2(content.get_rect().get_width(), item.get_sizeDelta().y));
    }
    item.set_localScale(Vector3(1.0f, 1.0f, 1.0f));
    return item;
}

// Pooled objects are left alone, and the content keeps its size until the next layout or
// ResetScrollContentSize.
void ZqScrollViewList::DeleteAll()
{
    m_WaitList.clear();
    for (auto it = m_Items.rbegin(); it != m_Items.rend(); ++it)
        OrvaneEngine::ObjectRefBase::Destroy(it->get_gameObject());
    m_Items.clear();
}

// Unlike DeleteAll, this keeps the objects for GetItemObj. They are deactivated so that they do
// not show while pooled.
void ZqScrollViewList::Clear()
{
    m_WaitList.clear();
    for (const RectTransformRef& item : m_Items)
    {
        item.get_gameObject().SetActive(false);
        m_Pool.push_back(item);
    }
    m_Items.clear();
}

void ZqScrollViewList::OnEndDrag(OrvaneEngine::EventSystems::PointerEventData& eventData)
{
    if (EndDrag)
        EndDrag(eventData);
}

MonoClass* ZqScrollViewList::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI", "ZqScrollViewList")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<ZqScrollViewList>()
        .Method<&ZqScrollViewList::Awake>("Awake")
        .Method<&ZqScrollViewList::OnDestroy>("OnDestroy")
        .Method<&ZqScrollViewList::Update>("Update");
}

// ---- Page snapping ----

void MainPanelPageScrollView::Start()
{
    m_Distances.assign(Pages.size(), 0.0f);
    // The first two pages set the spacing for the whole row, cut to a whole number. With fewer
    // than two it stays 0, and every page then has the target 0.
    if (Pages.size() >= 2 && Pages[0] && Pages[1])
    {
        const float a = RectTransformRef::From(Pages[0].get_transform()).get_anchoredPosition().x;
        const float b = RectTransformRef::From(Pages[1].get_transform()).get_anchoredPosition().x;
        m_PageDistance = static_cast<int>(std::fabs(a - b));
    }
}

void MainPanelPageScrollView::Update()
{
    if (!Reference || Pages.empty())
        return;
    m_Distances.resize(Pages.size(), 0.0f);
    // Distances use world positions, so the reference need not share a parent with the pages.
    const float reference = OrvaneEngine::TransformRef(Reference.get_transform()).get_position().x;
    float smallest = std::numeric_limits<float>::max();
    for (size_t i = 0; i < Pages.size(); ++i)
    {
        // A missing page gets the largest distance, so it loses to one that exists.
        m_Distances[i] =
            Pages[i] ? std::fabs(reference - OrvaneEngine::TransformRef(Pages[i].get_transform()).get_position().x)
                     : std::numeric_limits<float>::max();
        smallest = std::min(smallest, m_Distances[i]);
    }
    // The last page at the smallest distance: of two equally near pages, the later.
    for (size_t i = 0; i < Pages.size(); ++i)
    {
        if (m_Distances[i] == smallest)
            m_Nearest = static_cast<int>(i);
    }
    // During a drag the container is left to the player. Otherwise page 2 at a spacing of 200 has
    // the target -400.
    if (!m_Dragging)
        LerpToPanel(-(m_Nearest * m_PageDistance));
}

// Covers a share of the remaining way on each call: a frame of 1/60 s gives 0.2, so from 0 towards
// -400 the first step reaches -80. From 1/12 s upwards the share is capped at 1, which lands on
// the target without overshooting.
void MainPanelPageScrollView::LerpToPanel(int x)
{
    if (!Container)
        return;
    const Vector2 at = Container.get_anchoredPosition();
    const float t = std::clamp(VqGUI::Clock().FrameDeltaTime() * 12.0f, 0.0f, 1.0f);
    Container.set_anchoredPosition(Vector2(at.x + (static_cast<float>(x) - at.x) * t, at.y));
}

// Jumps without easing and does not check the index. The next Update measures the pages where they
// now stand.
void MainPanelPageScrollView::ChangeToPanel(int index)
{
    if (!Container)
        return;
    Container.set_anchoredPosition(
        Vector2(-static_cast<float>(index * m_PageDistance), Container.get_anchoredPosition().y));
}

// Reports the page found by the last Update, without measuring again.
void MainPanelPageScrollView::EndDrag()
{
    m_Dragging = false;
    if (PageChanged)
        PageChanged(m_Nearest);
}

MonoClass* MainPanelPageScrollView::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI", "MainPanelPageScrollView")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<MainPanelPageScrollView>()
        .Method<&MainPanelPageScrollView::Start>("Start")
        .Method<&MainPanelPageScrollView::Update>("Update")
        .Method<&MainPanelPageScrollView::StartDrag>("StartDrag")
        .Method<&MainPanelPageScrollView::EndDrag>("EndDrag");
}
} // namespace VqGUI::Chat
