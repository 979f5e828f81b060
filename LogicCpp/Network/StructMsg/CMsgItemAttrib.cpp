/*
 * Turns a received attribute record into a CppMsgItemAttrib and sends it on under the same id. The
 * head has to be read first, because the number of pairs it gives is bounded by the received
 * length before a pair is read.
 */
#include "LogicCpp/Network/StructMsg/CMsgItemAttrib.h"

#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"

namespace LogicCpp
{

namespace
{
using ItemAttribMsg = CppMsgItemAttrib;
using ItemAttribEntry = CppMsgST_ITEMATTRIB;
const RecordFieldRow<ItemAttribMsg> kItemAttribHead[] = {
    Field(0, RecordKind::U32, &ItemAttribMsg::set_iditem),
    Field(4, RecordKind::U32, &ItemAttribMsg::set_dwattributenum),
};
// These offsets count from the start of a pair: the type fills bytes 0 to 3 and the value 4 to 7,
// which makes up kEntrySize.
const RecordFieldRow<ItemAttribEntry> kItemAttribEntry[] = {
    Field(0, RecordKind::U32, &ItemAttribEntry::set_ucattributetype),
    Field(4, RecordKind::U32, &ItemAttribEntry::set_dwattributedata),
};
} // namespace

CMsgItemAttrib::CMsgItemAttrib()
{
    m_SendSize = kHeadSize + kEntrySize;
}

CMsgItemAttrib::~CMsgItemAttrib() = default;

void CMsgItemAttrib::Process(CMsgItemAttrib* record)
{
    if (record == nullptr)
        return;
    const int received = record->GetSize_Receive();
    NoteRecordLength(kId, received, kHeadSize);
    CppMsgItemAttrib message;
    ReadRecordFields(record->m_Buf, kItemAttribHead, message);
    const int entries = BoundedEntryCount32(kId, message.dwattributenum(), received, kHeadSize, kEntrySize);
    // Each call of the lambda appends one pair to the message.
    ReadRecordEntries(record->m_Buf, kHeadSize, kEntrySize, entries, kItemAttribEntry,
                      [&message] { return message.add_setitemattrib(); });
    Singleton<CSharpMsgSender>::Instance()->Send(kId, &message);
}

} // namespace LogicCpp
