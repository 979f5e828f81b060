/*
 * Builds social records from server messages and keeps them in one list template shared by the
 * five kinds of relation. The AddData and UpdateOnlineFlag methods choose the conversion and the
 * events, then hand over to Add or UpdateOnline. Both of these also store the person's look by
 * name in LookFaceData. An online change of a listed person is passed on to the legion's member
 * list too, which is matched by name and not by id.
 */
#include "game/GameLogic/SocialData.h"

#include "GameMessages.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/LookFaceData.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"

#include <algorithm>

namespace GameLogic
{
namespace
{
// The member data raises its change event even when the name is no legion member, so each update
// of a listed record causes one.
void SetLegionMemberOnline(const std::string& name, bool online)
{
    Singleton<GameManager>::Instance()->GetSynMemberData().SetPlayerOnlineStat(name, online ? 1 : 0);
}

// Friends and enemies arrive in the same structure; fields that only one kind has, such as the
// remark, are filled in by the caller.
template<class Record>
std::shared_ptr<Record> FromFriendStruct(const Network::StructMsg::MsgFriend::MsgStruct& s)
{
    auto r = std::make_shared<Record>();
    r->Name = s.szName;
    r->Id = s.idFriend;
    r->LookFace = s.dwLookFace;
    r->OnlineFlag = s.ucOnlineFlag;
    r->Level = s.ucLevel;
    r->CompanionApp = s.ucBox;
    return r;
}

std::shared_ptr<Friend> FriendFrom(const Network::StructMsg::MsgFriend::MsgStruct& s)
{
    auto r = FromFriendStruct<Friend>(s);
    r->Remark = s.szFriendRemark;
    return r;
}

std::shared_ptr<Partner> PartnerFrom(const CppMsg::CppMsgPartner& msg)
{
    auto r = std::make_shared<Partner>();
    // A message without partner information gives a blank record with id 0, not null, so the
    // callers can use the result unchecked. Level is not filled in for partners and stays 0.
    if (!msg.infoPartner)
        return r;
    const CppMsg::CppMsgPartnerInfo_t& info = *msg.infoPartner;
    r->Name = Network::StructMsg::DecodeGbText(info.szName);
    r->Id = info.id;
    r->LookFace = info.dwLookFace;
    // A partner is online when its status is 1.
    r->OnlineFlag = info.bOnline == 1 ? 1 : 0;
    r->CompanionApp = info.bHarl;
    return r;
}

std::shared_ptr<SchoolMember> SchoolMemberFrom(const Network::StructMsg::MsgSchoolMember::ST_MEMBERINFO& m)
{
    auto r = std::make_shared<SchoolMember>();
    r->Name = m.szName;
    r->Id = m.idMember;
    r->LookFace = m.dwLookFace;
    // The status is stored as received; the sorting and the legion update treat any nonzero value
    // as online.
    r->OnlineFlag = m.ucStatus;
    r->Level = m.ucLevel;
    r->CompanionApp = m.bBox ? 1 : 0;
    return r;
}
} // namespace

template<class Record>
std::shared_ptr<Record> SocialList<Record>::Find(uint32_t id) const
{
    if (!m_List)
        return nullptr;
    const auto found =
        std::find_if(m_List->begin(), m_List->end(), [id](const std::shared_ptr<Record>& r) { return r->Id == id; });
    // The result is the listed object itself, so a change made through it changes the list.
    return found == m_List->end() ? nullptr : *found;
}

template<class Record>
void SocialList<Record>::Add(std::shared_ptr<Record> record, MessageName addEvent)
{
    if (!m_List)
        m_List.emplace();
    record->Counter = 0;
    // The look is stored even when the id is already listed and the record is not appended.
    LookFaceData::SetValueByName(record->Name, record->LookFace);
    if (!Find(record->Id))
        m_List->push_back(record);
    MessageHelper::Broadcast<std::shared_ptr<Record>>(addEvent, record);
}

template<class Record>
void SocialList<Record>::UpdateOnline(std::shared_ptr<Record> source, std::optional<MessageName> addEvent,
                                      MessageName updateEvent)
{
    const std::shared_ptr<Record> listed = Find(source->Id);
    if (!listed)
    {
        if (addEvent)
            Add(source, *addEvent);
        return;
    }
    // The listed object is changed in place, so pointers handed out earlier see the new values.
    // Name and level are not taken from the source.
    listed->OnlineFlag = source->OnlineFlag;
    listed->LookFace = source->LookFace;
    listed->CompanionApp = source->CompanionApp;
    LookFaceData::SetValueByName(listed->Name, listed->LookFace);
    MessageHelper::Broadcast<std::shared_ptr<Record>>(updateEvent, listed);
    // The legion comes last: a handler of the update event sees the new record, but still the
    // member's old legion state.
    SetLegionMemberOnline(listed->Name, listed->OnlineFlag != 0);
}

template<class Record>
void SocialList<Record>::SortListByOnlineFlag()
{
    if (!m_List)
        return;
    // The order within each group is kept: A, B, C, D with the flags 0, 1, 0, 1 become B, D, A, C.
    std::stable_partition(m_List->begin(), m_List->end(),
                          [](const std::shared_ptr<Record>& r) { return r->OnlineFlag != 0; });
}

// The template's bodies are in this source file, so each record type needs an instantiation here
// for other sources to link against it.
template class SocialList<Friend>;
template class SocialList<Contact>;
template class SocialList<Enemy>;
template class SocialList<Partner>;
template class SocialList<SchoolMember>;

void FriendData::AddData(const Network::StructMsg::MsgFriend::MsgStruct& record)
{
    Add(FriendFrom(record), MessageName::FriendAdded);
}

void FriendData::UpdateOnlineFlag(const Network::StructMsg::MsgFriend::MsgStruct& record)
{
    UpdateOnline(FriendFrom(record), MessageName::FriendAdded, MessageName::FriendOnlineChanged);
}

void EnemyData::AddData(const Network::StructMsg::MsgFriend::MsgStruct& record)
{
    Add(FromFriendStruct<Enemy>(record), MessageName::EnemyAdded);
}

void EnemyData::UpdateOnlineFlag(const Network::StructMsg::MsgFriend::MsgStruct& record, bool online)
{
    auto enemy = FromFriendStruct<Enemy>(record);
    // The caller's argument overrides the online flag that came with the record.
    enemy->OnlineFlag = online ? 1 : 0;
    UpdateOnline(enemy, MessageName::EnemyAdded, MessageName::EnemyOnlineChanged);
}

void PartnerData::AddData(const CppMsg::CppMsgPartner& msg)
{
    Add(PartnerFrom(msg), MessageName::PartnerAdded);
}

void PartnerData::UpdateOnlineFlag(const CppMsg::CppMsgPartner& msg)
{
    UpdateOnline(PartnerFrom(msg), MessageName::PartnerAdded, MessageName::PartnerOnlineChanged);
}

void ContactData::AddData(std::shared_ptr<Contact> contact)
{
    // Add dereferences the record, so null is stopped here. The passed object itself is listed,
    // and the caller's pointer keeps sharing it.
    if (contact)
        Add(std::move(contact), MessageName::ContactAdded);
}

void ContactData::UpdateOnlineFlag(uint32_t id, bool online, bool companionApp)
{
    const std::shared_ptr<Contact> listed = Find(id);
    if (!listed)
        return;
    // UpdateOnline also copies the look, so the source starts as a copy of the listed contact; a
    // blank one would overwrite the look with 0.
    auto source = std::make_shared<Contact>(*listed);
    source->OnlineFlag = online ? 1 : 0;
    source->CompanionApp = companionApp ? 1 : 0;
    // No add event is given, so this path can only update.
    UpdateOnline(source, std::nullopt, MessageName::ContactOnlineChanged);
}

void SchoolMemberData::AddData(const Network::StructMsg::MsgSchoolMember::ST_MEMBERINFO& member)
{
    Add(SchoolMemberFrom(member), MessageName::SchoolMemberAdded);
}

void SchoolMemberData::UpdateOnlineFlag(const Network::StructMsg::MsgSchoolMember::ST_MEMBERINFO& member)
{
    UpdateOnline(SchoolMemberFrom(member), MessageName::SchoolMemberAdded, MessageName::SchoolMemberOnlineChanged);
}
} // namespace GameLogic
