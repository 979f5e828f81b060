/*
 * Runs the friend-type lists, their group headers and the legion's member list. A group button
 * passes records to its list, which keeps them all but makes entries only for the rows in view and
 * refills those as the view moves. Changes to the rows mostly just set m_LayoutPending; LateUpdate
 * then sizes the list, stacks the groups and binds the visible rows in one pass. The legion list
 * instead feeds a recycling scroller and asks the server for further members as the player nears
 * the end. The class templates are instantiated and registered here, so a new kind of list needs
 * both.
 */
#include "game/VqGUI/Social/SocialLists.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/GameLogic/ChatMarkupScan.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/Resource/UIResource.h"
#include "game/VqGUI/Social/LegionMemberButtonCellView.h"
#include "game/VqGUI/Social/SocialTexts.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/Sprite.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/ScrollRect.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/UI/WidgetSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace VqGUI::Social
{
namespace
{
OrvaneEngine::TransformRef TransformOf(const OrvaneEngine::GameObjectRef& object)
{
    return OrvaneEngine::TransformRef(object.get_transform());
}

GameLogic::GameManager* SocialGame()
{
    return Singleton<GameLogic::GameManager>::Get();
}

// The callers test the result before using it, since a transform need not be a rectangle.
OrvaneEngine::RectTransformRef RectOf(const OrvaneEngine::TransformRef& transform)
{
    return OrvaneEngine::RectTransformRef::From(transform);
}

// The top edge of a rectangle in its parent's units, from its anchored position.
float TopOf(const OrvaneEngine::RectTransformRef& rect)
{
    // With an anchored y of -50, a pivot of 0.5 and a height of 40 the top is -50 + 20 = -30.
    return rect.get_anchoredPosition().y + (1.0f - rect.get_pivot().y) * rect.get_rect().get_height();
}

// The inverse of TopOf: a top of -30 puts the same rectangle back at y -50. The x position is
// kept.
void PlaceTopAt(const OrvaneEngine::RectTransformRef& rect, float top)
{
    OrvaneEngine::Vector2 position = rect.get_anchoredPosition();
    position.y = top - (1.0f - rect.get_pivot().y) * rect.get_rect().get_height();
    rect.set_anchoredPosition(position);
}

// The groups of a page are its children with a "List" of their own; each one's header comes
// below the previous group's header and, while shown, its list. The first group stays put.
void StackGroups(const OrvaneEngine::TransformRef& page)
{
    bool first = true;
    float top = 0.0f;
    for (int i = 0; i < page.get_childCount(); ++i)
    {
        const OrvaneEngine::RectTransformRef group = RectOf(page.GetChild(i));
        const OrvaneEngine::TransformRef list = group ? group.Find("List") : OrvaneEngine::TransformRef();
        // Children without a list and groups that are switched off take up no space.
        if (!group || !list || !OrvaneEngine::GameObjectRef(group.get_gameObject()).get_activeSelf())
            continue;
        if (first)
            top = TopOf(group);
        else
            PlaceTopAt(group, top);
        first = false;
        // y grows upwards, so going down the page subtracts. A first group at top 0 with a 60 high
        // header and a shown list of 200 puts the next one at -260 less the gap.
        top -= group.get_rect().get_height();
        const OrvaneEngine::RectTransformRef listRect = RectOf(list);
        if (listRect && OrvaneEngine::GameObjectRef(list.get_gameObject()).get_activeSelf())
            top -= listRect.get_rect().get_height();
        top -= SocialListGroupCtrlerBase::kGroupGap;
    }
    // A scroll view's content holding the groups is as tall as they are, so it scrolls to the end.
    const OrvaneEngine::RectTransformRef content = RectOf(page);
    const OrvaneEngine::TransformRef holder = page.get_parent();
    // With differing vertical anchors the size delta is not the height, so such content is left
    // alone; so is a page where no group was found.
    if (!content || !holder || first || content.get_anchorMin().y != content.get_anchorMax().y)
        return;
    OrvaneEngine::UI::ScrollRect* scroll =
        OrvaneEngine::GameObjectRef(holder.get_gameObject()).GetComponent<OrvaneEngine::UI::ScrollRect>().GetWrapper();
    // The parent's scroll view must really scroll this page, else resizing it would disturb some
    // other layout.
    if (scroll == nullptr || scroll->get_content() != content)
        return;
    OrvaneEngine::Vector2 size = content.get_sizeDelta();
    // The loop leaves one gap too many below the last group, which is added back. Space above the
    // first group is included: a top of -10 and a height of 60 give 70.
    size.y = std::max(0.0f, -(top + SocialListGroupCtrlerBase::kGroupGap));
    content.set_sizeDelta(size);
}
} // namespace

// ---- Entry -----------------------------------------------------------------------------------

void SocialFriendButton::SetData(const GameLogic::SocialDataBase& data)
{
    m_Data = data;
    const AppLogic::ScreenParts parts(this);
    // The name is the server's: shown, it opens no tag.
    parts.SetText("Name", GameLogic::ChatMarkup::TypedNeutralised(data.Name));
    parts.Show("AppOnline", false);
    parts.Show("GameOnline", false);
    if (data.LookFace != 0)
        SetLookface(data.LookFace);
}

// Chooses the marker from the stored record, so SetData must have run for this player first.
void SocialFriendButton::SetOnline()
{
    m_Online = true;
    const AppLogic::ScreenParts parts(this);
    parts.Show("Offline", false);
    parts.Show("AppOnline", m_Data.CompanionApp != 0);
    parts.Show("GameOnline", m_Data.CompanionApp == 0);
}

void SocialFriendButton::SetOffline()
{
    m_Online = false;
    const AppLogic::ScreenParts parts(this);
    parts.Show("AppOnline", false);
    parts.Show("GameOnline", false);
    parts.Show("Offline", true);
}

// The look is stored before the picture is touched, so a click hands on the new look even when no
// image or sprite is found.
void SocialFriendButton::SetLookface(uint32_t look)
{
    m_Data.LookFace = look;
    OrvaneEngine::UI::Image* avatar = AppLogic::ScreenParts(this).Get<OrvaneEngine::UI::Image>("Avatar");
    if (avatar == nullptr)
        return;
    // Without a sprite for the look the present picture stays.
    if (OrvaneEngine::Sprite* sprite = UIResource::GetHeadSprite(look))
        avatar->set_sprite(sprite);
}

void SocialFriendButton::OnButtonClick()
{
    // A set callback takes the click over entirely; the message is broadcast only without one.
    if (clicked)
    {
        clicked(m_Data);
        return;
    }
    const OrvaneEngine::Vector3 position =
        OrvaneEngine::TransformRef(OrvaneEngine::MonoBehaviourRef(this).get_transform()).get_position();
    MessageHelper::Broadcast<OrvaneEngine::Vector3, std::string, bool>(MessageName::SocialListButton, position,
                                                                       m_Data.Name, m_Online);
}

// ---- Lists -----------------------------------------------------------------------------------

OrvaneEngine::GameObjectRef SocialListGroupCtrlerBase::AddObj(const std::string& name)
{
    // The template is looked up once and switched off, so it serves as a pattern and a measure and
    // is not seen as a row.
    if (!m_Template)
    {
        m_Template = AppLogic::ScreenParts(this).Object("Entry");
        if (!m_Template)
            return OrvaneEngine::GameObjectRef();
        m_Template.SetActive(false);
    }
    const OrvaneEngine::GameObjectRef entry(OrvaneEngine::ObjectRefBase::Instantiate(m_Template).GetWrapper());
    if (!entry)
        return entry;
    const OrvaneEngine::TransformRef transform = TransformOf(entry);
    // Passing false keeps the entry's local placement, so it takes on the list's space rather than
    // its old world position.
    transform.SetParent(OrvaneEngine::TransformRef(OrvaneEngine::MonoBehaviourRef(this).get_transform()), false);
    transform.set_localScale(OrvaneEngine::Vector3{1.0f, 1.0f, 1.0f});
    entry.set_name(name);
    return entry;
}

void SocialListGroupCtrlerBase::MoveToTop(uint32_t id)
{
    const auto found = std::find(m_Order.begin(), m_Order.end(), id);
    if (found == m_Order.end())
        return;
    // Brings one id to the front and keeps the others in order: moving 9 in 5, 7, 9 gives 9, 5, 7.
    // Only the order changes; the records and their index stay.
    std::rotate(m_Order.begin(), found, found + 1);
    m_LayoutPending = true;
}

void SocialListGroupCtrlerBase::MoveToBottom(uint32_t id)
{
    const auto found = std::find(m_Order.begin(), m_Order.end(), id);
    if (found == m_Order.end())
        return;
    // Moving 5 in 5, 7, 9 gives 7, 9, 5.
    std::rotate(found, found + 1, m_Order.end());
    m_LayoutPending = true;
}

void SocialListGroupCtrlerBase::MarkChanged(uint32_t id)
{
    // Only a row now on screen needs noting; any other is filled from its record when it comes
    // into view. An id noted twice does no harm, as Bind merely looks it up.
    if (SlotShowing(id) >= 0)
        m_Changed.push_back(id);
    m_LayoutPending = true;
}

void SocialListGroupCtrlerBase::ClearOldData()
{
    for (const Slot& slot : m_Slots)
        if (slot.entry)
        {
            // Destroyed at the frame's end: out of the layout now.
            slot.entry.SetActive(false);
            OrvaneEngine::ObjectRefBase::Destroy(slot.entry);
        }
    m_Slots.clear();
    m_Changed.clear();
    m_Order.clear();
    // First 0 and last -1 mean no rows bound, the same empty range RowsInView starts from.
    m_FirstBound = 0;
    m_LastBound = -1;
    m_LayoutPending = true;
}

void SocialListGroupCtrlerBase::Show(bool shown, bool hasRecords)
{
    OrvaneEngine::MonoBehaviourRef(this).get_gameObject().SetActive(shown && hasRecords);
    // Laid out at once, also when hiding: a switched-off object gets no LateUpdate, and the groups
    // below must still close up.
    Layout();
}

void SocialListGroupCtrlerBase::LateUpdate()
{
    if (m_LayoutPending)
    {
        // However many changes a frame brought, they are laid out once. Layout binds the rows too,
        // so the scroll check below is not needed.
        Layout();
        return;
    }
    // Scrolled (or moved by the groups above) to other rows: those entries are filled anew.
    int first = 0;
    int last = -1;
    // The usual frame ends here: the same rows are in view and no entry is touched.
    if (RowsInView(first, last) && (first != m_FirstBound || last != m_LastBound))
        Bind(first, last);
}

// 0 until the template is found, which RowsInView takes as no rows to show.
float SocialListGroupCtrlerBase::RowHeight() const
{
    const OrvaneEngine::RectTransformRef templateRect =
        m_Template ? RectOf(TransformOf(m_Template)) : OrvaneEngine::RectTransformRef();
    return templateRect ? templateRect.get_rect().get_height() : 0.0f;
}

// Gives the rows from first to last that touch the view. True with last below first means that
// none do and the entries should be released; false means that the view cannot be worked out, and
// the callers then leave the bound rows alone.
bool SocialListGroupCtrlerBase::RowsInView(int& first, int& last) const
{
    first = 0;
    last = -1;
    auto* self = const_cast<SocialListGroupCtrlerBase*>(this);
    const OrvaneEngine::TransformRef own(OrvaneEngine::MonoBehaviourRef(self).get_transform());
    const OrvaneEngine::RectTransformRef list = RectOf(own);
    const OrvaneEngine::RectTransformRef templateRect =
        m_Template ? RectOf(TransformOf(m_Template)) : OrvaneEngine::RectTransformRef();
    const float height = RowHeight();
    if (!list || !templateRect || height <= 0.0f || m_Order.empty())
        return true;
    // The view: the nearest scroll view's viewport, else the outermost rectangle (the screen).
    OrvaneEngine::RectTransformRef view;
    if (OrvaneEngine::UI::ScrollRect* scroll =
            OrvaneEngine::MonoBehaviourRef(self).GetComponentInParent<OrvaneEngine::UI::ScrollRect>().GetWrapper())
        view = scroll->get_viewRect();
    else
        for (OrvaneEngine::TransformRef up = own; up; up = up.get_parent())
            if (const OrvaneEngine::RectTransformRef rect = RectOf(up))
                view = rect;
    if (!view)
        return false;
    // The view's corners are brought into the list's own space, so scaling and scrolling of any
    // parent are already counted in.
    OrvaneEngine::Vector3 corners[4];
    view.GetWorldCorners(corners);
    float viewTop = -std::numeric_limits<float>::infinity();
    float viewBottom = std::numeric_limits<float>::infinity();
    for (const OrvaneEngine::Vector3& corner : corners)
    {
        const float y = own.InverseTransformPoint(corner).y;
        viewTop = std::max(viewTop, y);
        viewBottom = std::min(viewBottom, y);
    }
    // Row i's top in the list's own space: the template's anchor line, its top, i rows down.
    const OrvaneEngine::Rect rect = list.get_rect();
    // The rectangle's y is its lower edge; the anchor's share of the height leads to the anchor
    // line, from which TopOf measures.
    const float firstTop = rect.get_y() + templateRect.get_anchorMax().y * rect.get_height() + TopOf(templateRect);
    const int rows = static_cast<int>(m_Order.size());
    // Rows wholly above the view's top, and the last row whose top is below the view's bottom.
    const float above = std::floor((firstTop - viewTop) / height);
    // With firstTop 0, height 20 and a view from -50 down to -150, above is floor(2.5) = 2 and
    // below is ceil(7.5) - 1 = 7: row 2 is partly in view, and row 8 would start at -160.
    const float below = std::ceil((firstTop - viewBottom) / height) - 1.0f;
    // Converting infinity or a NaN to int is undefined, so it is caught before the casts.
    if (!std::isfinite(above) || !std::isfinite(below))
        return false;
    // Clamped while still float, so a far-off view cannot overflow the int. Past the end first
    // becomes the row count, which leaves the range empty; with 5 rows a last of 7 becomes 4.
    first = static_cast<int>(std::clamp(above, 0.0f, static_cast<float>(rows)));
    last = static_cast<int>(std::clamp(below, -1.0f, static_cast<float>(rows - 1)));
    return true;
}

void SocialListGroupCtrlerBase::Fill(Slot& slot, uint32_t id)
{
    const GameLogic::SocialDataBase* record = RecordOf(id);
    SocialFriendButton* button = slot.entry.GetComponent<SocialFriendButton>().GetWrapper();
    slot.id = id;
    // Without a record or a button script the slot stays unbound; Bind then hides it and may use
    // it again next time.
    slot.bound = record != nullptr && button != nullptr;
    if (!slot.bound)
        return;
    slot.entry.set_name(record->Name);
    // The data goes in before the online state, which reads the stored record and sets the markers
    // that SetData hides.
    button->SetData(*record);
    if (record->OnlineFlag != 0)
        button->SetOnline();
    else
        button->SetOffline();
}

// An unbound slot may still hold the id of its former row, so bound is tested as well. Returns -1
// for a row out of view.
int SocialListGroupCtrlerBase::SlotShowing(uint32_t id) const
{
    for (size_t i = 0; i < m_Slots.size(); ++i)
        if (m_Slots[i].bound && m_Slots[i].id == id)
            return static_cast<int>(i);
    return -1;
}

// Gives each row from first to last an entry. Going from rows 0-9 to 2-11 keeps eight entries as
// they are and refills the two that showed rows 0 and 1 for rows 10 and 11. The range must lie
// within m_Order, as RowsInView ensures.
void SocialListGroupCtrlerBase::Bind(int first, int last)
{
    m_FirstBound = first;
    m_LastBound = last;
    // The rows still in view keep their entries; the others' entries serve the rows coming in.
    // A screenful of slots and rows: plain scans, and nothing allocated once the pool is made.
    const auto inView = [&](uint32_t id)
    {
        for (int row = first; row <= last; ++row)
            if (m_Order[static_cast<size_t>(row)] == id)
                return true;
        return false;
    };
    m_FreeSlots.clear();
    for (size_t i = 0; i < m_Slots.size(); ++i)
        if (!m_Slots[i].bound || !inView(m_Slots[i].id))
        {
            // Unbound before the rows are walked, so SlotShowing cannot match an entry that is
            // about to be given away.
            m_Slots[i].bound = false;
            m_FreeSlots.push_back(i);
        }
    // Sorted for the binary search below.
    std::sort(m_Changed.begin(), m_Changed.end());
    const OrvaneEngine::RectTransformRef templateRect =
        m_Template ? RectOf(TransformOf(m_Template)) : OrvaneEngine::RectTransformRef();
    const float height = RowHeight();
    size_t nextFree = 0;
    for (int row = first; row <= last; ++row)
    {
        const uint32_t id = m_Order[static_cast<size_t>(row)];
        const int kept = SlotShowing(id);
        size_t index = 0;
        if (kept >= 0)
        {
            index = static_cast<size_t>(kept);
            // A kept entry is filled again only when its record changed; otherwise it is just
            // moved to its row.
            if (std::binary_search(m_Changed.begin(), m_Changed.end(), id))
                Fill(m_Slots[index], id);
        }
        else
        {
            // New entries are made only when the pool has none free, so it grows to the largest
            // number of rows seen at once.
            if (nextFree < m_FreeSlots.size())
                index = m_FreeSlots[nextFree++];
            else
            {
                const OrvaneEngine::GameObjectRef entry = AddObj(std::string());
                // No entry could be made, so the remaining rows would fail as well.
                if (!entry)
                    break;
                index = m_Slots.size();
                m_Slots.push_back(Slot{entry});
            }
            Fill(m_Slots[index], id);
        }
        // Taken only now: the push_back above may move the slots and would leave an earlier
        // reference dangling.
        Slot& slot = m_Slots[index];
        slot.entry.SetActive(slot.bound);
        if (!slot.bound)
            continue;
        const OrvaneEngine::RectTransformRef entryRect = RectOf(TransformOf(slot.entry));
        // Every row is placed from the template's top: with a top of 0 and a height of 20, row 3
        // goes to -60.
        if (entryRect && templateRect)
            PlaceTopAt(entryRect, TopOf(templateRect) - height * static_cast<float>(row));
        // The entries in view follow one another as their rows do.
        TransformOf(slot.entry).SetAsLastSibling();
    }
    // Entries left over are hidden and kept for a later, longer view.
    for (size_t i = nextFree; i < m_FreeSlots.size(); ++i)
        m_Slots[m_FreeSlots[i]].entry.SetActive(false);
    // Noted rows that went out of view need no refill: they are filled when they return.
    m_Changed.clear();
}

// The order matters: the list's height is set first because StackGroups reads it, and the groups
// are stacked before the rows are chosen because stacking may move this list within the view.
void SocialListGroupCtrlerBase::Layout()
{
    m_LayoutPending = false;
    const OrvaneEngine::TransformRef own(OrvaneEngine::MonoBehaviourRef(this).get_transform());
    const OrvaneEngine::RectTransformRef list = RectOf(own);
    if (!list)
        return;
    // Needed before the first entry exists, as the row height comes from the template.
    if (!m_Template)
    {
        m_Template = AppLogic::ScreenParts(this).Object("Entry");
        if (m_Template)
            m_Template.SetActive(false);
    }
    // The list is as tall as all its rows when its anchors leave the height to it.
    if (list.get_anchorMin().y == list.get_anchorMax().y)
    {
        OrvaneEngine::Vector2 size = list.get_sizeDelta();
        size.y = RowHeight() * static_cast<float>(m_Order.size());
        list.set_sizeDelta(size);
    }
    // The list's parent is its group and the group's parent the page, so a change in one list
    // moves all the groups of the page.
    const OrvaneEngine::TransformRef group = own.get_parent();
    if (group && group.get_parent())
        StackGroups(group.get_parent());
    int first = 0;
    int last = -1;
    if (RowsInView(first, last))
        Bind(first, last);
}

// Null for a row without an entry on screen; its record can still be changed, and the entry
// follows when the row is shown.
SocialFriendButton* SocialListGroupCtrlerBase::EntryOf(uint32_t id) const
{
    const int slot = SlotShowing(id);
    if (slot < 0 || !m_Slots[static_cast<size_t>(slot)].entry)
        return nullptr;
    return m_Slots[static_cast<size_t>(slot)].entry.GetComponent<SocialFriendButton>().GetWrapper();
}

// Points into m_Records, so the pointer must not be kept past the next push_back, which may move
// the records.
template<class Record>
Record* SocialListGroupCtrler<Record>::Listed(uint32_t id)
{
    const auto found = m_IndexOf.find(id);
    return found == m_IndexOf.end() ? nullptr : &m_Records[found->second];
}

// Lets the base class fill entries without knowing the record type; null for an unknown id.
template<class Record>
const GameLogic::SocialDataBase* SocialListGroupCtrler<Record>::RecordOf(uint32_t id) const
{
    const auto found = m_IndexOf.find(id);
    return found == m_IndexOf.end() ? nullptr : &m_Records[found->second];
}

template<class Record>
void SocialListGroupCtrler<Record>::Add(const std::shared_ptr<Record>& record)
{
    if (!record)
        return;
    // A record sent again updates its row: a second row would count the player twice.
    if (Record* listed = Listed(record->Id))
    {
        *listed = *record;
        MarkChanged(record->Id);
        SetOnlineState(record);
        return;
    }
    // The index is the size before the push, so this line must stay ahead of push_back.
    m_IndexOf.emplace(record->Id, m_Records.size());
    m_Records.push_back(*record);
    AppendRow(record->Id);
    m_LayoutPending = true;
    // An online player goes to the top at once; an offline one keeps the place AppendRow gave it.
    if (record->OnlineFlag != 0)
        MoveToTop(record->Id);
}

// Updates a listed player only; a null record or an unknown id changes nothing and adds no row.
template<class Record>
void SocialListGroupCtrler<Record>::SetOnlineState(const std::shared_ptr<Record>& record)
{
    if (!record)
        return;
    Record* listed = Listed(record->Id);
    if (listed == nullptr)
        return;
    listed->OnlineFlag = record->OnlineFlag;
    if (record->OnlineFlag != 0)
    {
        // Online, the row shows the record as it came; offline, only its marker changes.
        const uint32_t look = listed->LookFace;
        *listed = *record;
        // A record may come without a look; the one already known is kept rather than overwritten
        // with 0.
        if (record->LookFace == 0)
            listed->LookFace = look;
        MoveToTop(record->Id);
    }
    else
    {
        MoveToBottom(record->Id);
    }
    // Moving the row does not redraw it: an entry still in view would otherwise keep its old
    // marker.
    MarkChanged(record->Id);
}

template<class Record>
void SocialListGroupCtrler<Record>::SetLookFace(const std::string& name, uint32_t look)
{
    // The index is by id, so a name needs a scan; the first record with that name is taken.
    const auto listed =
        std::find_if(m_Records.begin(), m_Records.end(), [&](const Record& r) { return r.Name == name; });
    if (listed == m_Records.end())
        return;
    listed->LookFace = look;
    MarkChanged(listed->Id);
    // A row on screen gets its new head at once instead of waiting for the next layout; other rows
    // read it from the record later.
    if (SocialFriendButton* button = EntryOf(listed->Id))
        button->SetLookface(look);
}

// Counts the records and not the entries, so rows out of view are included.
template<class Record>
int SocialListGroupCtrler<Record>::GetOnlineNum() const
{
    return static_cast<int>(
        std::count_if(m_Records.begin(), m_Records.end(), [](const Record& r) { return r.OnlineFlag != 0; }));
}

// ---- Group buttons ---------------------------------------------------------------------------

void SocialGroupButtonBase::Refresh()
{
    const AppLogic::ScreenParts parts(this);
    parts.SetText("OnlineCount", std::to_string(m_Online));
    parts.SetText("TotalCount", std::to_string(m_Total));
}

// Looked up on each call, so callers test for null every time; the const_cast is there because
// ScreenParts is built from a non-const object.
template<class Record, class List>
List* SocialGroupButton<Record, List>::GroupList() const
{
    return AppLogic::ScreenParts(const_cast<SocialGroupButton*>(this)).template Get<List>("List");
}

template<class Record, class List>
void SocialGroupButton<Record, List>::Add(const std::shared_ptr<Record>& record)
{
    List* list = GroupList();
    if (list == nullptr || !record)
        return;
    // Add only moves online players; SetOnlineState then puts an offline one at the bottom.
    list->Add(record);
    list->SetOnlineState(record);
    // Both counts are read back from the list instead of being raised by one, so a player sent
    // twice counts once.
    m_Total = list->GetTotalNum();
    m_Online = list->GetOnlineNum();
    Refresh();
}

template<class Record, class List>
void SocialGroupButton<Record, List>::ChangeOnlineState(const std::shared_ptr<Record>& record)
{
    List* list = GroupList();
    if (list == nullptr)
        return;
    list->SetOnlineState(record);
    // The total stays: an online change adds and removes no row.
    m_Online = list->GetOnlineNum();
    Refresh();
}

template<class Record, class List>
void SocialGroupButton<Record, List>::ButtonClicked()
{
    m_Expanded = !m_Expanded;
    // An empty list stays hidden even when the group is expanded.
    if (List* list = GroupList())
        list->Show(m_Expanded, list->GetTotalNum() > 0);
    const AppLogic::ScreenParts parts(this);
    parts.Show("Collapsed", !m_Expanded);
    parts.Show("Expanded", m_Expanded);
}

// The expanded state is kept; only the records and the counts go.
template<class Record, class List>
void SocialGroupButton<Record, List>::ClearOldData()
{
    m_Online = 0;
    m_Total = 0;
    if (List* list = GroupList())
        list->ClearOldData();
    Refresh();
}

// The template bodies are in this source file, so other sources can link only against the kinds
// instantiated here. A new record type needs a line in both groups.
template class SocialListGroupCtrler<GameLogic::Friend>;
template class SocialListGroupCtrler<GameLogic::SchoolMember>;
template class SocialListGroupCtrler<GameLogic::Partner>;
template class SocialListGroupCtrler<GameLogic::Contact>;
template class SocialListGroupCtrler<GameLogic::Enemy>;
template class SocialGroupButton<GameLogic::Friend, SocialFriendListGroupCtrler>;
template class SocialGroupButton<GameLogic::SchoolMember, SocialSchoolMemberListGroupCtrler>;
template class SocialGroupButton<GameLogic::Partner, SocialPartnerListGroupCtrler>;
template class SocialGroupButton<GameLogic::Contact, SocialContactListGroupCtrler>;
template class SocialGroupButton<GameLogic::Enemy, SocialEnemyListGroupCtrler>;

// ---- Legion members --------------------------------------------------------------------------

namespace
{
GameLogic::SynMemberData* Members()
{
    GameLogic::GameManager* game = SocialGame();
    return game != nullptr ? &game->GetSynMemberData() : nullptr;
}

bool LegionKnown()
{
    GameLogic::GameManager* game = SocialGame();
    return game != nullptr && game->GetSyndicateData().m_AttrInfo != nullptr;
}
} // namespace

void LegionScrollViewCtrler::Update()
{
    // Tried again each frame until the legion's record is there, then the first page is asked for
    // once.
    if (!LegionKnown() || m_FirstRequestSent)
        return;
    // LegionKnown has shown that the game manager exists, so Members() is not null.
    Members()->SendSynMemberListRequest(0);
    m_FirstRequestSent = true;
}

void LegionScrollViewCtrler::Init()
{
    // Members already loaded are drawn before any request is answered.
    Refresh();
    GameLogic::SynMemberData* members = Members();
    if (members == nullptr)
        return;
    if (m_FirstInit)
    {
        m_FirstInit = false;
        members->SendSynMemberListRequest(0);
    }
    else
    {
        // Later openings ask up to the page last reached by scrolling, not just for the first one.
        members->SendRequestUntilAtPage(static_cast<uint32_t>(m_ReachedPage));
    }
}

void LegionScrollViewCtrler::UpdateMemberInfo(const std::shared_ptr<GameLogic::SynMember>&)
{
    // The member data sets the detail record on its own listed member (the one the event
    // carries), so the cells only need drawing again.
    Refresh();
}

void LegionScrollViewCtrler::Refresh()
{
    const AppLogic::ScreenParts parts(this);
    GameLogic::SynMemberData* members = Members();
    if (!LegionKnown() || members == nullptr)
    {
        parts.SetText("OnlineCount", kNoCount);
        parts.SetText("MemberCount", kNoCount);
        return;
    }
    // The total comes from the legion's record, while the online count below covers only the
    // members loaded so far and can grow as pages arrive.
    parts.SetText("MemberCount", std::to_string(SocialGame()->GetSyndicateData().MemberCount()));
    int online = 0;
    for (int i = 0; i < members->GetDataCount(); ++i)
        if (const std::shared_ptr<GameLogic::SynMember> member = members->GetFriendByIndex(i))
            online += member->m_OnlineState > 0 ? 1 : 0;
    parts.SetText("OnlineCount", std::to_string(online));
    // The scroller is set up and reloaded only once there is a member to show.
    if (members->GetDataCount() > 0)
        if (Scroller::RecyclingScroller* scroller = parts.Get<Scroller::RecyclingScroller>("List"))
        {
            scroller->SetDelegate(this);
            scroller->ReloadData();
        }
}

void LegionScrollViewCtrler::AddData()
{
    // Cleared as the new members arrive, so the next scroll near the end may ask again.
    m_MoreRequested = false;
    Refresh();
}

// Puts the list back to its first opening, so Update and Init both start at page 0 again.
void LegionScrollViewCtrler::Reset()
{
    m_FirstRequestSent = false;
    m_FirstInit = true;
    m_ReachedPage = 0;
}

void LegionScrollViewCtrler::ScrollerScrolled(float position, float spacing)
{
    GameLogic::SynMemberData* members = Members();
    if (members == nullptr || members->GetDataCount() < 0 || members->IsAllDataReceived())
        return;
    const int loaded = members->GetDataCount();
    // Whole pages loaded, by integer division; Init uses it when the page is opened again.
    m_ReachedPage = loaded / static_cast<int>(GameLogic::SynMemberData::kPageSize);
    // Asks for more once the top of the view reaches the fourth row from the end: with 20 loaded,
    // from 16 rows down. With four or fewer the limit is 0 or less, so the first scroll asks. The
    // flag holds it to one request until AddData.
    if (!m_MoreRequested && position >= static_cast<float>(loaded - 4) * (kCellHeight + spacing))
    {
        m_MoreRequested = true;
        members->ContinueSendQuestIfNotFinished();
    }
}

int LegionScrollViewCtrler::GetNumberOfCells(Scroller::RecyclingScroller&)
{
    GameLogic::SynMemberData* members = Members();
    // The count is tested against 0 first, so the scroller is not given a negative number.
    return members != nullptr && members->GetDataCount() > 0 ? members->GetDataCount() : 0;
}

Scroller::ScrollerCellView* LegionScrollViewCtrler::GetCellView(Scroller::RecyclingScroller& scroller, int dataIndex,
                                                                int)
{
    // The first call takes the cell lying in the page as the pattern and hides it.
    if (!m_CellPrefab)
        if (const OrvaneEngine::GameObjectRef cell = AppLogic::ScreenParts(this).Object(kCellPart))
        {
            m_CellPrefab = cell.GetComponent<LegionMemberButtonCellView>().GetWrapper();
            cell.SetActive(false);
        }
    auto* prefab = dynamic_cast<LegionMemberButtonCellView*>(m_CellPrefab.Get());
    GameLogic::SynMemberData* members = Members();
    const std::shared_ptr<GameLogic::SynMember> member =
        members != nullptr ? members->GetFriendByIndex(dataIndex) : std::shared_ptr<GameLogic::SynMember>();
    // Any missing piece gives no row: the pattern, its live script or the member at this index.
    if (prefab == nullptr || !OrvaneEngine::UI::AliveScript(prefab) || !member)
        return nullptr;
    auto* row = dynamic_cast<LegionMemberButtonCellView*>(scroller.GetCellView(prefab));
    // Set on every call, so the row shows the member at this index whatever it held before.
    if (row != nullptr)
        row->SetData(*member);
    return row;
}

// ---- Registration ----------------------------------------------------------------------------

namespace
{
template<class T>
void RegisterList(MonoImage* image, const char* name)
{
    // LateUpdate must be bound: the lists' pending layouts and scroll checks run only from there.
    ManagedClassBuilder(image, "", name)
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .template CppType<T>()
        .template Method<&T::LateUpdate>("LateUpdate");
}
// A group header: its button toggles the group.
template<class T>
void RegisterGroupButton(MonoImage* image, const char* name)
{
    // ButtonClicked is bound by name so that the header's button can reach it from the engine's
    // side.
    ManagedClassBuilder(image, "", name)
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .template CppType<T>()
        .template Method<&T::ButtonClicked>("ButtonClicked");
}
} // namespace

MonoClass* SocialFriendButton::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "SocialFriendButton")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<SocialFriendButton>()
        .Method<&SocialFriendButton::OnButtonClick>("OnButtonClick");
}

MonoClass* LegionScrollViewCtrler::Register(MonoImage* image)
{
    // Only Update is bound; Init, AddData and the scroller's callbacks are called from native
    // code.
    return ManagedClassBuilder(image, "", "LegionScrollViewCtrler")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<LegionScrollViewCtrler>()
        .Method<&LegionScrollViewCtrler::Update>("Update");
}

// Each list or button kind has its own line, since every template instance is a class of its own
// to the runtime.
void RegisterSocialListClasses(MonoImage* image)
{
    LegionMemberButtonCellView::Register(image);
    SocialFriendButton::Register(image);
    LegionScrollViewCtrler::Register(image);
    RegisterList<SocialFriendListGroupCtrler>(image, "SocialFriendListGroupCtrler");
    RegisterList<SocialSchoolMemberListGroupCtrler>(image, "SocialSchoolMemberListGroupCtrler");
    RegisterList<SocialPartnerListGroupCtrler>(image, "SocialPartnerListGroupCtrler");
    RegisterList<SocialContactListGroupCtrler>(image, "SocialContactListGroupCtrler");
    RegisterList<SocialEnemyListGroupCtrler>(image, "SocialEnemyListGroupCtrler");
    RegisterGroupButton<SocialFriendGroupButton>(image, "SocialFriendGroupButton");
    RegisterGroupButton<SocialSchoolMemberGroupButton>(image, "SocialSchoolMemberGroupButton");
    RegisterGroupButton<SocialPartnerGroupButton>(image, "SocialPartnerGroupButton");
    RegisterGroupButton<SocialContactGroupButton>(image, "SocialContactGroupButton");
    RegisterGroupButton<SocialEnemyGroupButton>(image, "SocialEnemyGroupButton");
}
} // namespace VqGUI::Social
