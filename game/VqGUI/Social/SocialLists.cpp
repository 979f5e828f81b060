#include "game/VqGUI/Social/SocialLists.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/GameLogic/ChatMarkupScan.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/ResManager.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/Social/LegionMemberButtonCellView.h"
#include "game/VqGUI/Social/SocialTexts.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/Sprite.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/UI/WidgetSupport.h"

#include <algorithm>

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

OrvaneEngine::RectTransformRef RectOf(const OrvaneEngine::TransformRef& transform)
{
    return OrvaneEngine::RectTransformRef::From(transform);
}

// The top edge of a rectangle in its parent's units, from its anchored position.
float TopOf(const OrvaneEngine::RectTransformRef& rect)
{
    return rect.get_anchoredPosition().y + (1.0f - rect.get_pivot().y) * rect.get_rect().get_height();
}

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
        if (!group || !list || !OrvaneEngine::GameObjectRef(group.get_gameObject()).get_activeSelf())
            continue;
        if (first)
            top = TopOf(group);
        else
            PlaceTopAt(group, top);
        first = false;
        top -= group.get_rect().get_height();
        const OrvaneEngine::RectTransformRef listRect = RectOf(list);
        if (listRect && OrvaneEngine::GameObjectRef(list.get_gameObject()).get_activeSelf())
            top -= listRect.get_rect().get_height();
        top -= SocialListGroupCtrlerBase::kGroupGap;
    }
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

void SocialFriendButton::SetLookface(uint32_t look)
{
    m_Data.LookFace = look;
    OrvaneEngine::UI::Image* avatar = AppLogic::ScreenParts(this).Get<OrvaneEngine::UI::Image>("Avatar");
    if (avatar == nullptr || ResManager::InstanceIfExists() == nullptr)
        return;
    OrvaneEngine::ObjectRef<OrvaneEngine::Sprite> sprite =
        ResManager::LoadAssetMulti<OrvaneEngine::Sprite>(AvatarSpriteName(look));
    if (!sprite)
        sprite = ResManager::LoadAssetMulti<OrvaneEngine::Sprite>(kDefaultAvatarName);
    if (sprite)
        avatar->set_sprite(sprite.GetWrapper());
}

void SocialFriendButton::OnButtonClick()
{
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
    transform.SetParent(OrvaneEngine::TransformRef(OrvaneEngine::MonoBehaviourRef(this).get_transform()), false);
    transform.set_localScale(OrvaneEngine::Vector3{1.0f, 1.0f, 1.0f});
    entry.set_name(name);
    entry.SetActive(true);
    m_LayoutPending = true;
    return entry;
}

void SocialListGroupCtrlerBase::MoveToTop(const OrvaneEngine::GameObjectRef& entry) const
{
    if (!entry)
        return;
    TransformOf(entry).SetAsFirstSibling();
    m_LayoutPending = true;
}

void SocialListGroupCtrlerBase::MoveToBottom(const OrvaneEngine::GameObjectRef& entry) const
{
    if (!entry)
        return;
    TransformOf(entry).SetAsLastSibling();
    m_LayoutPending = true;
}

void SocialListGroupCtrlerBase::ClearOldData()
{
    for (const auto& [id, entry] : m_Entries)
        if (entry)
        {
            // Destroyed at the frame's end: out of the layout now.
            entry.SetActive(false);
            OrvaneEngine::ObjectRefBase::Destroy(entry);
        }
    m_Entries.clear();
    m_LayoutPending = true;
}

void SocialListGroupCtrlerBase::Show(bool shown, bool hasRecords)
{
    OrvaneEngine::MonoBehaviourRef(this).get_gameObject().SetActive(shown && hasRecords);
    Layout();
}

void SocialListGroupCtrlerBase::LateUpdate()
{
    if (m_LayoutPending)
        Layout();
}

void SocialListGroupCtrlerBase::Layout() const
{
    m_LayoutPending = false;
    const OrvaneEngine::TransformRef own(
        OrvaneEngine::MonoBehaviourRef(const_cast<SocialListGroupCtrlerBase*>(this)).get_transform());
    const OrvaneEngine::RectTransformRef list = RectOf(own);
    if (!list)
        return;
    // Every entry is a copy of the template: its place is the template's, one row down per
    // shown entry before it.
    const OrvaneEngine::RectTransformRef templateRect =
        m_Template ? RectOf(TransformOf(m_Template)) : OrvaneEngine::RectTransformRef();
    float listHeight = 0.0f;
    for (int i = 0; i < own.get_childCount(); ++i)
    {
        const OrvaneEngine::RectTransformRef entry = RectOf(own.GetChild(i));
        if (!entry || !OrvaneEngine::GameObjectRef(entry.get_gameObject()).get_activeSelf())
            continue;
        const float height = entry.get_rect().get_height();
        const float top = templateRect ? TopOf(templateRect) : 0.0f;
        PlaceTopAt(entry, top - listHeight);
        listHeight += height;
    }
    // The list's height follows its entries when its anchors leave the height to it.
    if (list.get_anchorMin().y == list.get_anchorMax().y)
    {
        OrvaneEngine::Vector2 size = list.get_sizeDelta();
        size.y = listHeight;
        list.set_sizeDelta(size);
    }
    const OrvaneEngine::TransformRef group = own.get_parent();
    if (group && group.get_parent())
        StackGroups(group.get_parent());
}

SocialFriendButton* SocialListGroupCtrlerBase::EntryOf(uint32_t id) const
{
    const auto found = m_Entries.find(id);
    return found == m_Entries.end() || !found->second ? nullptr
                                                      : found->second.GetComponent<SocialFriendButton>().GetWrapper();
}

template<class Record>
void SocialListGroupCtrler<Record>::Add(const std::shared_ptr<Record>& record)
{
    if (!record)
        return;
    // A record sent again updates its entry: a second entry would orphan the first and count
    // the player twice.
    const auto listed =
        std::find_if(m_Records.begin(), m_Records.end(), [&](const Record& r) { return r.Id == record->Id; });
    if (listed != m_Records.end())
    {
        *listed = *record;
        if (SocialFriendButton* shown = EntryOf(record->Id))
            shown->SetData(*record);
        SetOnlineState(record);
        return;
    }
    const OrvaneEngine::GameObjectRef entry = AddObj(record->Name);
    SocialFriendButton* button = entry ? entry.GetComponent<SocialFriendButton>().GetWrapper() : nullptr;
    if (button == nullptr)
        return;
    button->SetData(*record);
    m_Records.push_back(*record);
    m_Entries[record->Id] = entry;
    if (record->OnlineFlag != 0)
    {
        button->SetOnline();
        MoveToTop(entry);
    }
    else
    {
        button->SetOffline();
    }
}

template<class Record>
void SocialListGroupCtrler<Record>::SetOnlineState(const std::shared_ptr<Record>& record)
{
    if (!record)
        return;
    const auto listed =
        std::find_if(m_Records.begin(), m_Records.end(), [&](const Record& r) { return r.Id == record->Id; });
    if (listed == m_Records.end())
        return;
    listed->OnlineFlag = record->OnlineFlag;
    SocialFriendButton* button = EntryOf(record->Id);
    if (button == nullptr)
        return;
    const OrvaneEngine::GameObjectRef entry = m_Entries[record->Id];
    if (record->OnlineFlag != 0)
    {
        button->SetData(*record);
        button->SetOnline();
        MoveToTop(entry);
    }
    else
    {
        button->SetOffline();
        MoveToBottom(entry);
    }
}

template<class Record>
void SocialListGroupCtrler<Record>::SetLookFace(const std::string& name, uint32_t look)
{
    const auto listed =
        std::find_if(m_Records.begin(), m_Records.end(), [&](const Record& r) { return r.Name == name; });
    if (listed == m_Records.end())
        return;
    listed->LookFace = look;
    if (SocialFriendButton* button = EntryOf(listed->Id))
        button->SetLookface(look);
}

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
    list->Add(record);
    list->SetOnlineState(record);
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
    m_Online = list->GetOnlineNum();
    Refresh();
}

template<class Record, class List>
void SocialGroupButton<Record, List>::ButtonClicked()
{
    m_Expanded = !m_Expanded;
    if (List* list = GroupList())
        list->Show(m_Expanded, list->GetTotalNum() > 0);
    const AppLogic::ScreenParts parts(this);
    parts.Show("Collapsed", !m_Expanded);
    parts.Show("Expanded", m_Expanded);
}

template<class Record, class List>
void SocialGroupButton<Record, List>::ClearOldData()
{
    m_Online = 0;
    m_Total = 0;
    if (List* list = GroupList())
        list->ClearOldData();
    Refresh();
}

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
    if (!LegionKnown() || m_FirstRequestSent)
        return;
    Members()->SendSynMemberListRequest(0);
    m_FirstRequestSent = true;
}

void LegionScrollViewCtrler::Init()
{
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
    parts.SetText("MemberCount", std::to_string(SocialGame()->GetSyndicateData().MemberCount()));
    int online = 0;
    for (int i = 0; i < members->GetDataCount(); ++i)
        if (const std::shared_ptr<GameLogic::SynMember> member = members->GetFriendByIndex(i))
            online += member->m_OnlineState > 0 ? 1 : 0;
    parts.SetText("OnlineCount", std::to_string(online));
    if (members->GetDataCount() > 0)
        if (Scroller::RecyclingScroller* scroller = parts.Get<Scroller::RecyclingScroller>("List"))
        {
            scroller->SetDelegate(this);
            scroller->ReloadData();
        }
}

void LegionScrollViewCtrler::AddData()
{
    m_MoreRequested = false;
    Refresh();
}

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
    m_ReachedPage = loaded / static_cast<int>(GameLogic::SynMemberData::kPageSize);
    if (!m_MoreRequested && position >= static_cast<float>(loaded - 4) * (kCellHeight + spacing))
    {
        m_MoreRequested = true;
        members->ContinueSendQuestIfNotFinished();
    }
}

int LegionScrollViewCtrler::GetNumberOfCells(Scroller::RecyclingScroller&)
{
    GameLogic::SynMemberData* members = Members();
    return members != nullptr && members->GetDataCount() > 0 ? members->GetDataCount() : 0;
}

Scroller::ScrollerCellView* LegionScrollViewCtrler::GetCellView(Scroller::RecyclingScroller& scroller, int dataIndex,
                                                                int)
{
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
    if (prefab == nullptr || !OrvaneEngine::UI::AliveScript(prefab) || !member)
        return nullptr;
    auto* row = dynamic_cast<LegionMemberButtonCellView*>(scroller.GetCellView(prefab));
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
    ManagedClassBuilder(image, "", name)
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .template CppType<T>()
        .template Method<&T::LateUpdate>("LateUpdate");
}
// A group header: its button toggles the group.
template<class T>
void RegisterGroupButton(MonoImage* image, const char* name)
{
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
    return ManagedClassBuilder(image, "", "LegionScrollViewCtrler")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<LegionScrollViewCtrler>()
        .Method<&LegionScrollViewCtrler::Update>("Update");
}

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
