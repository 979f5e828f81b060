// The social view's lists: the entry every group shows ("Name", "Offline", "AppOnline",
// "GameOnline" parts), the group lists over their inactive "Entry" template (entries only for
// the rows in view, filled again as the list scrolls), the five group
// buttons with their counts ("OnlineCount", "TotalCount", arrows "Collapsed" and "Expanded"),
// and the paged legion member list.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/GameLogic/SocialData.h"
#include "game/GameLogic/SynMemberData.h"
#include "game/VqGUI/Scroller/RecyclingScroller.h"
#include "game/VqGUI/Scroller/ScrollerCellView.h"
#include "scripting-api/GameObjectRef.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct MonoImage;
struct MonoClass;

namespace VqGUI::Social
{
class SocialFriendButton : public OrvaneEngine::MonoBehaviour
{
public:
    void SetData(const GameLogic::SocialDataBase& data);
    void SetOnline();
    void SetOffline();
    // The head picture of the look ("Avatar", optional); the record keeps the look.
    void SetLookface(uint32_t look);
    // The click callback with the record when set, else the pop-up menu's event (65).
    void OnButtonClick();
    bool Online() const { return m_Online; }
    const GameLogic::SocialDataBase& Data() const { return m_Data; }
    std::function<void(const GameLogic::SocialDataBase&)> clicked;
    static MonoClass* Register(MonoImage* image);

private:
    GameLogic::SocialDataBase m_Data;
    bool m_Online = false;
};

// A group's rows over its inactive "Entry" template. The list keeps its players' order (the
// online ones on top) and is as tall as all its rows, but entries exist only for the rows in
// view: the nearest scroll view's viewport, else the outermost rectangle above the list. As the
// list scrolls or changes, the entries of rows gone out of view are filled with the rows coming
// in, so thousands of players cost a screenful of entries.
class SocialListGroupCtrlerBase : public OrvaneEngine::MonoBehaviour
{
public:
    // A new entry from the template under the list, for the row pool.
    OrvaneEngine::GameObjectRef AddObj(const std::string& name);
    // The player's row goes first, or last, in the list's order.
    void MoveToTop(uint32_t id);
    void MoveToBottom(uint32_t id);
    virtual void ClearOldData();
    void Show(bool shown, bool hasRecords);
    // The entry that shows the player's row now; null while the row is out of view.
    SocialFriendButton* EntryOf(uint32_t id) const;
    // Entries made so far: the most rows ever in view at once, not one per player.
    size_t EntryCount() const { return m_Slots.size(); }
    // The players' ids in the list's order.
    const std::vector<uint32_t>& RowOrder() const { return m_Order; }
    // Makes the list as tall as its rows, moves the groups after this one's below it, and fills
    // entries for the rows in view.
    void Layout();
    // Adds and moves only mark the layout stale: a shown list lays out once a frame, however
    // many records came, and fills its entries again when it scrolled to other rows.
    void LateUpdate();
    bool LayoutPending() const { return m_LayoutPending; }

    // Between one group's end (its list when shown) and the next group's header.
    static constexpr float kGroupGap = 10.0f;

protected:
    // The record of a listed player; null for an id not listed.
    virtual const GameLogic::SocialDataBase* RecordOf(uint32_t id) const = 0;
    // The player's record changed: a shown row is filled again at the next layout.
    void MarkChanged(uint32_t id);
    void AppendRow(uint32_t id) { m_Order.push_back(id); }

    mutable bool m_LayoutPending = false;

private:
    struct Slot
    {
        OrvaneEngine::GameObjectRef entry;
        uint32_t id = 0;
        bool bound = false;
    };
    // The first and last row in view (first > last: none), from the view's rectangle.
    bool RowsInView(int& first, int& last) const;
    void Bind(int first, int last);
    // The slot whose entry shows the player's row; -1 when the row is out of view.
    int SlotShowing(uint32_t id) const;
    void Fill(Slot& slot, uint32_t id);
    float RowHeight() const;

    std::vector<uint32_t> m_Order;
    std::vector<Slot> m_Slots;
    std::vector<size_t> m_FreeSlots;
    std::vector<uint32_t> m_Changed;
    OrvaneEngine::GameObjectRef m_Template;
    int m_FirstBound = 0;
    int m_LastBound = -1;
};

template<class Record>
class SocialListGroupCtrler : public SocialListGroupCtrlerBase
{
public:
    void Add(const std::shared_ptr<Record>& record);
    void SetOnlineState(const std::shared_ptr<Record>& record);
    int GetOnlineNum() const;
    int GetTotalNum() const { return static_cast<int>(m_Records.size()); }
    // The first entry of that name (exact) takes the look; later ones keep theirs.
    void SetLookFace(const std::string& name, uint32_t look);
    void ClearOldData() override
    {
        SocialListGroupCtrlerBase::ClearOldData();
        m_Records.clear();
        m_IndexOf.clear();
    }

protected:
    const GameLogic::SocialDataBase* RecordOf(uint32_t id) const override;

private:
    Record* Listed(uint32_t id);

    std::vector<Record> m_Records;
    std::unordered_map<uint32_t, size_t> m_IndexOf;
};

class SocialFriendListGroupCtrler : public SocialListGroupCtrler<GameLogic::Friend>
{
};
class SocialSchoolMemberListGroupCtrler : public SocialListGroupCtrler<GameLogic::SchoolMember>
{
};
class SocialPartnerListGroupCtrler : public SocialListGroupCtrler<GameLogic::Partner>
{
};
class SocialContactListGroupCtrler : public SocialListGroupCtrler<GameLogic::Contact>
{
};
class SocialEnemyListGroupCtrler : public SocialListGroupCtrler<GameLogic::Enemy>
{
};

// A group button: its counts in two texts.
class SocialGroupButtonBase : public OrvaneEngine::MonoBehaviour
{
public:
    void Refresh();
    int OnlineCount() const { return m_Online; }
    int TotalCount() const { return m_Total; }

protected:
    int m_Online = 0;
    int m_Total = 0;
    bool m_Expanded = false;
};

template<class Record, class List>
class SocialGroupButton : public SocialGroupButtonBase
{
public:
    void Add(const std::shared_ptr<Record>& record);
    void ChangeOnlineState(const std::shared_ptr<Record>& record);
    void ButtonClicked();
    void ClearOldData();
    List* GroupList() const;
};

class SocialFriendGroupButton : public SocialGroupButton<GameLogic::Friend, SocialFriendListGroupCtrler>
{
};
class SocialSchoolMemberGroupButton
    : public SocialGroupButton<GameLogic::SchoolMember, SocialSchoolMemberListGroupCtrler>
{
};
class SocialPartnerGroupButton : public SocialGroupButton<GameLogic::Partner, SocialPartnerListGroupCtrler>
{
};
class SocialContactGroupButton : public SocialGroupButton<GameLogic::Contact, SocialContactListGroupCtrler>
{
};
class SocialEnemyGroupButton : public SocialGroupButton<GameLogic::Enemy, SocialEnemyListGroupCtrler>
{
};

// The legion's members, loaded a page at a time as the list is scrolled ("List" scroller,
// "OnlineCount", "MemberCount").
class LegionScrollViewCtrler : public OrvaneEngine::MonoBehaviour, public Scroller::IScrollerDelegate
{
public:
    static constexpr float kCellHeight = 122.0f;
    static constexpr const char* kNoCount = "-";
    static constexpr const char* kCellPart = "MemberCell";

    void Update();
    void Init();
    void Refresh();
    void AddData();
    // A member's detail record arrived (or was set): copied into the listed member of that name.
    void UpdateMemberInfo(const std::shared_ptr<GameLogic::SynMember>& member);
    void Reset();
    // The list scrolled to position (its spacing between cells given).
    void ScrollerScrolled(float position, float spacing);

    int GetNumberOfCells(Scroller::RecyclingScroller&) override;
    float GetCellViewSize(Scroller::RecyclingScroller&, int) override { return kCellHeight; }
    // A member row from the scroller's pool for the row template ("MemberCell", inactive below
    // the list), filled with the member at dataIndex.
    Scroller::ScrollerCellView* GetCellView(Scroller::RecyclingScroller& scroller, int dataIndex, int) override;

    int ReachedPage() const { return m_ReachedPage; }
    bool MoreRequested() const { return m_MoreRequested; }
    static MonoClass* Register(MonoImage* image);

private:
    bool m_FirstRequestSent = false;
    bool m_MoreRequested = false;
    int m_ReachedPage = 0;
    bool m_FirstInit = true;
    ScriptRef<MonoObject> m_CellPrefab;
};

void RegisterSocialListClasses(MonoImage* image);
} // namespace VqGUI::Social
