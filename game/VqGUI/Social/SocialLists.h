// The social view's lists: the entry every group shows ("Name", "Offline", "AppOnline",
// "GameOnline" parts), the group lists over their inactive "Entry" template, the five group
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

// Entries made from the list's "Entry" template, mapped by player id.
class SocialListGroupCtrlerBase : public OrvaneEngine::MonoBehaviour
{
public:
    OrvaneEngine::GameObjectRef AddObj(const std::string& name);
    void MoveToTop(const OrvaneEngine::GameObjectRef& entry) const;
    void MoveToBottom(const OrvaneEngine::GameObjectRef& entry) const;
    virtual void ClearOldData();
    void Show(bool shown, bool hasRecords);
    SocialFriendButton* EntryOf(uint32_t id) const;
    size_t EntryCount() const { return m_Entries.size(); }
    // Stacks the shown entries from the list's top in their sibling order, makes the list as
    // tall as they are, and moves the groups after this one's below it.
    void Layout() const;
    // Adds and moves only mark the layout stale: a shown list lays out once a frame, however
    // many records came, and showing or hiding it lays out at once.
    void LateUpdate();
    bool LayoutPending() const { return m_LayoutPending; }

    // Between one group's end (its list when shown) and the next group's header.
    static constexpr float kGroupGap = 10.0f;

protected:
    std::map<uint32_t, OrvaneEngine::GameObjectRef> m_Entries;
    OrvaneEngine::GameObjectRef m_Template;
    mutable bool m_LayoutPending = false;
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
    }

private:
    std::vector<Record> m_Records;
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
