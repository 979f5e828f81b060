/*
 * Turns a received 2037 record into a protobuf message and passes it to CSharpMsgSender under the
 * same id. The head table has to be read first, because the number of pairs to read comes from the
 * head field it fills.
 */
#include "LogicCpp/Network/StructMsg/CMsgTavrelAttrib.h"

#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"

namespace LogicCpp
{

namespace
{
using TavrelAttribMsg = CppMsgTavrelAttrib;
using TavrelAttribEntry = CppMsgST_TavrelAttribInfo;
const RecordFieldRow<TavrelAttribMsg> kTavrelAttribHead[] = {
    Field(0, RecordKind::U32, &TavrelAttribMsg::set_iduser),
    Field(4, RecordKind::U32, &TavrelAttribMsg::set_idtavrel),
    Field(24, RecordKind::U32, &TavrelAttribMsg::set_dwattributenum),
};
const RecordFieldRow<TavrelAttribEntry> kTavrelAttribEntry[] = {
    Field(0, RecordKind::U32, &TavrelAttribEntry::set_dwtype),
    Field(4, RecordKind::U32, &TavrelAttribEntry::set_dwdata),
};
} // namespace

CMsgTavrelAttrib::CMsgTavrelAttrib()
{
    m_SendSize = kHeadSize + kEntrySize;
}

CMsgTavrelAttrib::~CMsgTavrelAttrib() = default;

void CMsgTavrelAttrib::Process(CMsgTavrelAttrib* record)
{
    if (record == nullptr)
        return;
    const int received = record->GetSize_Receive();
    NoteRecordLength(kId, received, kHeadSize);
    CppMsgTavrelAttrib message;
    ReadRecordFields(record->m_Buf, kTavrelAttribHead, message);
    // Cuts the count to the whole entries that arrived: 44 bytes hold (44 - 28) / 8 = 2, so a
    // count of 5 reads 2 pairs while dwattributenum still goes on as 5.
    const int entries = BoundedEntryCount32(kId, message.dwattributenum(), received, kHeadSize, kEntrySize);
    ReadRecordEntries(record->m_Buf, kHeadSize, kEntrySize, entries, kTavrelAttribEntry,
                      [&message] { return message.add_settavrelattrib(); });
    Singleton<CSharpMsgSender>::Instance()->Send(kId, &message);
}

} // namespace LogicCpp
