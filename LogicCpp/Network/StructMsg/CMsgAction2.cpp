#include "LogicCpp/Network/StructMsg/CMsgAction2.h"

#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgReceiver.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"

#include <cstring>

namespace LogicCpp
{

namespace
{
using Action2Msg = CppMsgAction2;
using Action2Kind = RecordKind;
const RecordFieldRow<Action2Msg> kAction2Fields[] = {
    Field(0, Action2Kind::U32, &Action2Msg::set_dwtimestamp),
    Field(4, Action2Kind::U32, &Action2Msg::set_idnpc),
    Field(8, Action2Kind::U32, &Action2Msg::set_iduser),
    Field(12, Action2Kind::U16, &Action2Msg::set_usposx),
    Field(14, Action2Kind::U16, &Action2Msg::set_usposy),
    Field(16, Action2Kind::U16, &Action2Msg::set_usdir),
    Field(18, Action2Kind::U16, &Action2Msg::set_usaction),
    Field(20, Action2Kind::U32, &Action2Msg::set_idtarget),
    Field(20, Action2Kind::U32, &Action2Msg::set_dwdata),
    Field(20, Action2Kind::U16, &Action2Msg::set_ustargetposx),
    Field(22, Action2Kind::U16, &Action2Msg::set_ustargetposy),
};
} // namespace

CMsgAction2::CMsgAction2()
{
    m_SendSize = kSize;
}

CMsgAction2::~CMsgAction2() = default;

void CMsgAction2::RegisterCSharpMsg()
{
    Singleton<CSharpMsgReceiver>::Instance()->RegisterOwnedHandler(kId, std::make_unique<CMsgAction2>());
}

void CMsgAction2::Process(CMsgAction2* record)
{
    if (record == nullptr)
        return;
    NoteRecordLength(kId, record->GetSize_Receive(), kStringsOffset + 1);
    CppMsgAction2 message;
    ReadRecordFields(record->m_Buf, kAction2Fields, message);
    ReadRecordStrings(record->m_Buf, record->GetSize_Receive(), kStringsOffset, kStringsCapacity, kId,
                      message.mutable_szbuf());
    Singleton<CSharpMsgSender>::Instance()->Send(kId, &message);
}

void CMsgAction2::Process(CppMsgAction2* message)
{
    if (message == nullptr)
        return;
    // Byte 24 is the empty list, 25 to 27 padding.
    memset(m_Buf, 0, kSize);
    WriteRecordValue(m_Buf, 0, 4, message->dwtimestamp());
    WriteRecordValue(m_Buf, 4, 4, message->idnpc());
    WriteRecordValue(m_Buf, 8, 4, message->iduser());
    WriteRecordValue(m_Buf, 12, 2, message->usposx());
    WriteRecordValue(m_Buf, 14, 2, message->usposy());
    WriteRecordValue(m_Buf, 16, 2, message->usdir());
    WriteRecordValue(m_Buf, 18, 2, message->usaction());
    WriteRecordValue(m_Buf, 20, 4, message->idtarget());
    m_SendSize = kSize;
    SendGameRecord(kId, this);
}

} // namespace LogicCpp
