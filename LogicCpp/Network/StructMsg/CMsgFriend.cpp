#include "LogicCpp/Network/StructMsg/CMsgFriend.h"

#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"

namespace LogicCpp
{

namespace
{
using FriendMsg = CppMsgFriend;
const RecordFieldRow<FriendMsg> kFriendFields[] = {
    Field(0, RecordKind::U32, &FriendMsg::set_idfriend),
    Field(4, RecordKind::U32, &FriendMsg::set_dwlookface),
    Field(8, RecordKind::U8, &FriendMsg::set_ucaction),
    Field(9, RecordKind::U8, &FriendMsg::set_uconlineflag),
    Field(10, RecordKind::U8, &FriendMsg::set_uclevel),
    Field(11, RecordKind::U8, &FriendMsg::set_ucsell),
    Field(12, RecordKind::U8, &FriendMsg::set_ucharl),
    // The first four bytes of the name area, read as a number too.
    Field(16, RecordKind::U32, &FriendMsg::set_iddata),
    Field(48, RecordKind::S32, &FriendMsg::set_nstatus),
};
} // namespace

CMsgFriend::CMsgFriend()
{
    m_SendSize = kSize;
}

CMsgFriend::~CMsgFriend() = default;

void CMsgFriend::Process(CMsgFriend* record)
{
    if (record == nullptr)
        return;
    NoteRecordLength(kId, record->GetSize_Receive(), kSize);
    // Friend lists arrive one record per friend: one message serves them all.
    static CppMsgFriend message;
    message.Clear();
    ReadRecordFields(record->m_Buf, kFriendFields, message);
    message.set_szname(RecordText(record->m_Buf, 16, 16));
    message.set_szfriendremark(RecordText(record->m_Buf, 32, 16));
    Singleton<CSharpMsgSender>::Instance()->Send(kId, &message);
}

} // namespace LogicCpp
