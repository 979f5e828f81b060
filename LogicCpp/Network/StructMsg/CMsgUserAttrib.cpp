/*
 * Turns a received 1017 record into a protobuf message for CSharpMsgSender: the head table gives
 * the user id and count, then the entry table fills one element for each pair that can be read.
 */
#include "LogicCpp/Network/StructMsg/CMsgUserAttrib.h"

#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"

namespace LogicCpp
{

namespace
{
using UserAttribMsg = CppMsgUserAttrib;
using UserAttribEntry = CppMsgST_UserAttribStruct;
const RecordFieldRow<UserAttribMsg> kUserAttribHead[] = {
    Field(0, RecordKind::U32, &UserAttribMsg::set_iduser),
    Field(4, RecordKind::U32, &UserAttribMsg::set_dwattributenum),
};
const RecordFieldRow<UserAttribEntry> kUserAttribEntry[] = {
    Field(0, RecordKind::U32, &UserAttribEntry::set_dwtype),
    Field(4, RecordKind::U32, &UserAttribEntry::set_dwdata),
};
} // namespace

CMsgUserAttrib::CMsgUserAttrib()
{
    // Room for a full list: 8 + 8 * 35 = 288 bytes.
    m_SendSize = kHeadSize + kEntrySize * kMaxEntries;
}

CMsgUserAttrib::~CMsgUserAttrib() = default;

void CMsgUserAttrib::Process(CMsgUserAttrib* record)
{
    if (record == nullptr)
        return;
    const int received = record->GetSize_Receive();
    NoteRecordLength(kId, received, kHeadSize);
    CppMsgUserAttrib message;
    ReadRecordFields(record->m_Buf, kUserAttribHead, message);
    // The count stays as received, so the behaviours can see a list that was cut.
    const int entries =
        BoundedEntryCount32(kId, message.dwattributenum(), received, kHeadSize, kEntrySize, kMaxEntries);
    // Entry i starts at 8 + 8 * i, so the second pair lies at 16. With a count of 40 and 288 bytes
    // received, 35 pairs are added and the cut is logged.
    ReadRecordEntries(record->m_Buf, kHeadSize, kEntrySize, entries, kUserAttribEntry,
                      [&message] { return message.add_auserattrib(); });
    Singleton<CSharpMsgSender>::Instance()->Send(kId, &message);
}

} // namespace LogicCpp
