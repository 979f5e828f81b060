#include "LogicCpp/Network/StructMsg/CMsgSynProfferAttrib.h"

#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"

namespace LogicCpp
{

namespace
{
using ProfferMsg = CppMsgSynProfferAttrib;
using ProfferEntry = CppMsgST_SYNPROFFERATTRIB;
const RecordFieldRow<ProfferMsg> kProfferHead[] = {
    Field(0, RecordKind::U32, &ProfferMsg::set_iduser),
    Field(4, RecordKind::U32, &ProfferMsg::set_dwattributenum),
};
const RecordFieldRow<ProfferEntry> kProfferEntry[] = {
    Field(0, RecordKind::U16, &ProfferEntry::set_usattributetype),
    Field(4, RecordKind::S32, &ProfferEntry::set_nattributedata),
};
} // namespace

CMsgSynProfferAttrib::CMsgSynProfferAttrib()
{
    m_SendSize = kHeadSize + kEntrySize;
}

CMsgSynProfferAttrib::~CMsgSynProfferAttrib() = default;

void CMsgSynProfferAttrib::Process(CMsgSynProfferAttrib* record)
{
    if (record == nullptr)
        return;
    const int received = record->GetSize_Receive();
    NoteRecordLength(kId, received, kHeadSize);
    CppMsgSynProfferAttrib message;
    ReadRecordFields(record->m_Buf, kProfferHead, message);
    const int entries = BoundedEntryCount32(kId, message.dwattributenum(), received, kHeadSize, kEntrySize);
    ReadRecordEntries(record->m_Buf, kHeadSize, kEntrySize, entries, kProfferEntry,
                      [&message] { return message.add_setprofferattribs(); });
    Singleton<CSharpMsgSender>::Instance()->Send(kId, &message);
}

} // namespace LogicCpp
