/*
 * Routes friend, enemy, partner and school member messages into the lists held by Game(), choosing
 * add or online update by the action code. Friend and enemy messages share one static record that
 * is overwritten by each message and can be read through SharedRecord. School members are
 * converted one at a time into their own struct, while partner messages are handed on as they
 * came. Codes that are not listed change no list.
 */
#include "game/Network/StructMsg/SocialMsgs.h"

#include "GameMessages.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/LogModule.h"

#include <exception>

namespace Network::StructMsg
{
namespace
{
// The record is created on the first call and lives until the program ends. All callers get the
// same object, so a reference taken from SharedRecord shows new contents after the next friend
// message.
MsgFriend::MsgStruct& FriendRecord()
{
    static MsgFriend::MsgStruct record;
    return record;
}

// Overwrites the shared record in place. The casts keep the low 8 bits, and DispatchFriend chooses
// by this narrowed action, not by the message's own. The message's ucHarl is stored as ucBox.
void CopyFriend(const CppMsg::CppMsgFriend& msg, MsgFriend::MsgStruct& record)
{
    record.szName = DecodeGbText(msg.szName);
    record.szFriendRemark = DecodeGbText(msg.szFriendRemark);
    record.idFriend = msg.idFriend;
    record.dwLookFace = msg.dwLookFace;
    record.ucAction = static_cast<uint8_t>(msg.ucAction);
    record.ucOnlineFlag = static_cast<uint8_t>(msg.ucOnlineFlag);
    record.ucLevel = static_cast<uint8_t>(msg.ucLevel);
    record.ucBox = static_cast<uint8_t>(msg.ucHarl);
}

// Friends and enemies arrive in the same message and are told apart by action alone, so the record
// must be filled before this call.
void DispatchFriend(const MsgFriend::MsgStruct& record)
{
    switch (record.ucAction)
    {
    case MsgFriend::FriendAdd:
        Game().GetFriendData().AddData(record);
        break;
    case MsgFriend::FriendOnline:
    case MsgFriend::FriendOffline:
        Game().GetFriendData().UpdateOnlineFlag(record);
        break;
    case MsgFriend::EnemyAdd:
        Game().GetEnemyData().AddData(record);
        break;
    case MsgFriend::EnemyOnline:
    case MsgFriend::EnemyOffline:
        // The enemy list is told the state as a bool, true for EnemyOnline and false for
        // EnemyOffline; the friend list gets just the record.
        Game().GetEnemyData().UpdateOnlineFlag(record, record.ucAction == MsgFriend::EnemyOnline);
        break;
    default:
        break;
    }
}

// Used in both directions: the server's add action, and the action SendQueryMsg puts in its
// request.
constexpr uint32_t kPartnerAdd = 6;
constexpr uint32_t kPartnerOnline = 8;
constexpr uint32_t kPartnerOffline = 9;

constexpr uint32_t kSchoolAdd = 2;
constexpr uint32_t kSchoolAddMore = 4;
constexpr uint32_t kSchoolOnline = 3;
} // namespace

// --- friends and enemies ---

void MsgFriend::RegisterHandler()
{
    RegisterStructHandler<CppMsg::CppMsgFriend, &MsgFriend::HandleStructMsg>(kId);
}

void MsgFriend::HandleStructMsg(std::shared_ptr<CppMsg::CppMsgFriend> msg)
{
    if (!msg)
        return;
    // A standard exception from decoding or from the lists ends here, so one bad message is logged
    // and does not reach the dispatcher.
    try
    {
        MsgStruct& record = FriendRecord();
        CopyFriend(*msg, record);
        DispatchFriend(record);
    }
    catch (const std::exception& error)
    {
        LogModule::Error(std::string("friend message dropped: ") + error.what());
    }
}

const MsgFriend::MsgStruct& MsgFriend::SharedRecord()
{
    return FriendRecord();
}

void MsgFriend::ResetForTests()
{
    // Assigns a fresh value to the same object, so references already handed out stay valid and
    // see the cleared fields.
    FriendRecord() = MsgStruct();
}

// --- partners ---

void MsgPartner::RegisterHandler()
{
    RegisterStructHandler<CppMsg::CppMsgPartner, &MsgPartner::HandleStructMsg>(kId);
}

// Online and offline share one call that gets the whole message, which still carries the action.
void MsgPartner::HandleStructMsg(std::shared_ptr<CppMsg::CppMsgPartner> msg)
{
    if (!msg)
        return;
    switch (msg->usAction)
    {
    case kPartnerAdd:
        Game().GetPartnerData().AddData(*msg);
        break;
    case kPartnerOnline:
    case kPartnerOffline:
        Game().GetPartnerData().UpdateOnlineFlag(*msg);
        break;
    default:
        break;
    }
}

void MsgPartner::SendQueryMsg()
{
    // The partner query: action 6, no target, no sub-user.
    CppMsg::CppMsgQueryBuiFriend msg;
    msg.usAction = kPartnerAdd;
    // The query has its own message type but goes out under this class's kId.
    SendStructMsg(msg, kId);
}

// --- school members ---

MsgSchoolMember::ST_MEMBERINFO MsgSchoolMember::ST_MEMBERINFO::From(const CppMsg::CppMsgST_MEMBERINFO& m)
{
    ST_MEMBERINFO r;
    r.szName = DecodeGbText(m.szName);
    r.szMate = DecodeGbText(m.szMate);
    r.idMember = m.idMember;
    r.ucLevel = static_cast<uint8_t>(m.ucLevel);
    r.ucProfession = static_cast<uint8_t>(m.ucProfession);
    r.ucBetrayalDays = static_cast<uint8_t>(m.ucBetrayalDays);
    r.usPkValue = static_cast<uint16_t>(m.usPkValue);
    r.usRank = static_cast<uint16_t>(m.usRank);
    r.ucNobilityRank = static_cast<uint8_t>(m.ucNobilityRank);
    r.ucRelation = static_cast<uint8_t>(m.ucRelation);
    r.ucStatus = static_cast<uint8_t>(m.ucStatus);
    r.ucMemberTitle = static_cast<uint8_t>(m.ucMemberTitle);
    r.dwSynID_Rank = m.dwSynID_Rank;
    r.dwLookFace = m.dwLookFace;
    r.usStatus = static_cast<uint16_t>(m.usStatus);
    r.usBattleLev = static_cast<uint16_t>(m.usBattleLev);
    r.nJoinDate = m.nJoinDate;
    r.usChallengePos = static_cast<uint16_t>(m.usChallengePos);
    r.bBox = m.bHarl != 0;
    return r;
}

void MsgSchoolMember::RegisterHandler()
{
    RegisterStructHandler<CppMsg::CppMsgSchoolMember, &MsgSchoolMember::HandleStructMsg>(kId);
}

void MsgSchoolMember::HandleStructMsg(std::shared_ptr<CppMsg::CppMsgSchoolMember> msg)
{
    // An amount of 0 drops the message even if its list has entries; any other amount is not used
    // as a count.
    if (!msg || msg->ucAmount == 0)
        return;
    // Actions 2 and 4 both add, and 3 updates the online flag; another action returns before the
    // list is read.
    const bool add = msg->ucAction == kSchoolAdd || msg->ucAction == kSchoolAddMore;
    if (!add && msg->ucAction != kSchoolOnline)
        return;
    // The whole list, whatever the amount says.
    for (const auto& entry : msg->setMembers)
    {
        // An empty entry is skipped, and the members after it are still handled.
        if (!entry)
            continue;
        const ST_MEMBERINFO member = ST_MEMBERINFO::From(*entry);
        if (add)
            Game().GetSchoolMemberData().AddData(member);
        else
            Game().GetSchoolMemberData().UpdateOnlineFlag(member);
    }
}

// --- contact details ---

void MsgContactPersonInfo::RegisterHandler()
{
    RegisterStructHandler<CppMsg::CppMsgContactPersonInfo, &MsgContactPersonInfo::HandleStructMsg>(kId);
}
} // namespace Network::StructMsg
