#include "LogicCpp/Network/StructMsg/CMsgSyndicate.h"

#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgReceiver.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"

namespace LogicCpp
{

namespace
{
using SyndicateMsg = CppMsgSyndicate;
const RecordFieldRow<SyndicateMsg> kSyndicateFields[] = {
    Field(0, RecordKind::U16, &SyndicateMsg::set_usaction), Field(4, RecordKind::U32, &SyndicateMsg::set_idtarget),
    Field(4, RecordKind::U32, &SyndicateMsg::set_dwdata),   Field(8, RecordKind::U32, &SyndicateMsg::set_idfealty),
    Field(8, RecordKind::U32, &SyndicateMsg::set_iduser),   Field(12, RecordKind::U8, &SyndicateMsg::set_ucindex),
};
} // namespace

CMsgSyndicate::CMsgSyndicate()
{
    m_Strings.SetBuf(m_Buf + kStringsOffset, kStringsCapacity);
}

CMsgSyndicate::~CMsgSyndicate() = default;

void CMsgSyndicate::RegisterCSharpMsg()
{
    Singleton<CSharpMsgReceiver>::Instance()->RegisterOwnedHandler(kId, std::make_unique<CMsgSyndicate>());
}

void CMsgSyndicate::Process(CMsgSyndicate* record)
{
    if (record == nullptr)
        return;
    NoteRecordLength(kId, record->GetSize_Receive(), kStringsOffset + 1);
    CppMsgSyndicate message;
    ReadRecordFields(record->m_Buf, kSyndicateFields, message);
    ReadRecordStrings(record->m_Buf, record->GetSize_Receive(), kStringsOffset, kStringsCapacity, kId,
                      message.mutable_szbufs());
    Singleton<CSharpMsgSender>::Instance()->Send(kId, &message);
}

void CMsgSyndicate::Process(CppMsgSyndicate* message)
{
    if (message == nullptr)
        return;
    WriteRecordValue(m_Buf, 0, 2, message->usaction());
    WriteRecordValue(m_Buf, 4, 4, message->idtarget());
    WriteRecordValue(m_Buf, 8, 4, message->iduser());
    // Index and list are never written: the list stays empty and the request 16 bytes.
    m_SendSize = static_cast<short>(m_Strings.GetSize() + 15);
    SendGameRecord(kId, this);
}

} // namespace LogicCpp
