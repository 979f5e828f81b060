// The hero's social lists as the game server reports them: friends, enemies, partners, school
// members and recent contacts. Each list keeps its own copies of the records, keyed by the person's id, and tells the
// social views of every add and change on the event bus.
#pragma once

#include "game/Global/MessageName.h"
#include "game/Network/StructMsg/SocialMsgs.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace GameLogic
{
// What every social record carries.
class SocialDataBase
{
public:
    std::string Name;
    uint32_t Id = 0;
    uint32_t LookFace = 0;
    uint32_t OnlineFlag = 0;
    uint32_t Level = 0;
    // Whether the person uses this companion application.
    uint32_t CompanionApp = 0;
    // Set to 0 by the list on add.
    int32_t Counter = 0;
};

class Friend : public SocialDataBase
{
public:
    std::string Remark;
};
class Enemy : public SocialDataBase
{
};
class Partner : public SocialDataBase
{
};
class SchoolMember : public SocialDataBase
{
};
// A recent chat contact; its online flag is 0 or 1.
class Contact : public SocialDataBase
{
public:
    // The fifth value of the contact's list entry.
    uint32_t fifth = 0;
};

// One ordered list of records, absent until the first add.
template<class Record>
class SocialList
{
public:
    // -1 while the list is absent.
    int GetDataCount() const { return m_List ? static_cast<int>(m_List->size()) : -1; }
    std::shared_ptr<Record> GetFriendByIndex(int index) const
    {
        if (!m_List || index < 0 || index >= static_cast<int>(m_List->size()))
            return nullptr;
        return (*m_List)[static_cast<size_t>(index)];
    }
    void Reset() { m_List.emplace(); }
    // Online records first; nothing while the list is absent.
    void SortListByOnlineFlag();
    std::shared_ptr<Record> Find(uint32_t id) const;
    // Appends unless the id is listed (the listed record stays); the add event carries the new
    // record either way.
    void Add(std::shared_ptr<Record> record, MessageName addEvent);
    // The listed record takes the online flag, look and companion flag of the source and the
    // update event goes out; an unlisted source is added instead when addEvent is given.
    void UpdateOnline(std::shared_ptr<Record> source, std::optional<MessageName> addEvent, MessageName updateEvent);

private:
    std::optional<std::vector<std::shared_ptr<Record>>> m_List;
};

class FriendData : public SocialList<Friend>
{
public:
    void AddData(const Network::StructMsg::MsgFriend::MsgStruct& record);
    void UpdateOnlineFlag(const Network::StructMsg::MsgFriend::MsgStruct& record);
};

class EnemyData : public SocialList<Enemy>
{
public:
    void AddData(const Network::StructMsg::MsgFriend::MsgStruct& record);
    void UpdateOnlineFlag(const Network::StructMsg::MsgFriend::MsgStruct& record, bool online);
};

class PartnerData : public SocialList<Partner>
{
public:
    void AddData(const CppMsg::CppMsgPartner& msg);
    void UpdateOnlineFlag(const CppMsg::CppMsgPartner& msg);
};

class ContactData : public SocialList<Contact>
{
public:
    void AddData(std::shared_ptr<Contact> contact);
    // Nothing for an id that is not listed.
    void UpdateOnlineFlag(uint32_t id, bool online, bool companionApp);
};

class SchoolMemberData : public SocialList<SchoolMember>
{
public:
    void AddData(const Network::StructMsg::MsgSchoolMember::ST_MEMBERINFO& member);
    void UpdateOnlineFlag(const Network::StructMsg::MsgSchoolMember::ST_MEMBERINFO& member);
};
} // namespace GameLogic
