#include "LogicCpp/Network/StructMsg/CMsgFamily.h"

#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgReceiver.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"

namespace LogicCpp
{

namespace
{
using FamilyMsg = CppMsgFamily;
const RecordFieldRow<FamilyMsg> kFamilyFields[] = {
    Field(0, RecordKind::U16, &FamilyMsg::set_usaction),
    Field(4, RecordKind::U32, &FamilyMsg::set_idtarget),
    Field(8, RecordKind::U32, &FamilyMsg::set_dwdata),
    Field(12, RecordKind::S32, &FamilyMsg::set_nrank),
};
} // namespace

CMsgFamily::CMsgFamily()
{
    m_Strings.SetBuf(m_Buf + kStringsOffset, kStringsCapacity);
}

CMsgFamily::~CMsgFamily() = default;

void CMsgFamily::RegisterCSharpMsg()
{
    Singleton<CSharpMsgReceiver>::Instance()->RegisterOwnedHandler(kId, std::make_unique<CMsgFamily>());
}

void CMsgFamily::Process(CMsgFamily* record)
{
    if (record == nullptr)
        return;
    NoteRecordLength(kId, record->GetSize_Receive(), kStringsOffset + 1);
    CppMsgFamily message;
    ReadRecordFields(record->m_Buf, kFamilyFields, message);
    ReadRecordStrings(record->m_Buf, record->GetSize_Receive(), kStringsOffset, kStringsCapacity, kId,
                      message.mutable_szbuf());
    Singleton<CSharpMsgSender>::Instance()->Send(kId, &message);
}

void CMsgFamily::Process(CppMsgFamily* message)
{
    if (message == nullptr)
        return;
    WriteRecordValue(m_Buf, 0, 2, message->usaction());
    WriteRecordValue(m_Buf, 4, 4, message->idtarget());
    WriteRecordValue(m_Buf, 8, 4, message->dwdata());
    // The fixed part and the empty list: rank and list are never written, so stay zero.
    m_SendSize = static_cast<short>(kStringsOffset + m_Strings.GetSize());
    SendGameRecord(kId, this);
}

} // namespace LogicCpp
