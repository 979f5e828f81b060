#include "LogicCpp/Network/StructMsg/CMsgTalk.h"

#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgReceiver.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"

namespace LogicCpp
{

namespace
{
using TalkMsg = CppMsgTalk;
const RecordFieldRow<TalkMsg> kTalkFields[] = {
    Field(0, RecordKind::U32, &TalkMsg::set_dwwordscolor),  Field(4, RecordKind::U16, &TalkMsg::set_untxtattribute),
    Field(6, RecordKind::U16, &TalkMsg::set_untxtstyle),    Field(8, RecordKind::U32, &TalkMsg::set_dwtime),
    Field(12, RecordKind::U32, &TalkMsg::set_ideffectitem), Field(16, RecordKind::U32, &TalkMsg::set_dwlookface),
};
} // namespace

CMsgTalk::CMsgTalk()
{
    m_Strings.SetBuf(m_Buf + kStringsOffset, kStringsCapacity);
}

CMsgTalk::~CMsgTalk() = default;

void CMsgTalk::RegisterCSharpMsg()
{
    Singleton<CSharpMsgReceiver>::Instance()->RegisterOwnedHandler(kId, std::make_unique<CMsgTalk>());
}

void CMsgTalk::Process(CMsgTalk* record)
{
    if (record == nullptr)
        return;
    NoteRecordLength(kId, record->GetSize_Receive(), kStringsOffset);
    // Talk is the busiest record: one message serves every line.
    static CppMsgTalk message;
    message.Clear();
    ReadRecordFields(record->m_Buf, kTalkFields, message);
    ReadRecordStrings(record->m_Buf, record->GetSize_Receive(), kStringsOffset, kStringsCapacity, kId,
                      message.mutable_szbufs());
    Singleton<CSharpMsgSender>::Instance()->Send(kId, &message);
}

void CMsgTalk::Process(CppMsgTalk* message)
{
    if (message == nullptr)
        return;
    WriteRecordValue(m_Buf, 0, 4, message->dwwordscolor());
    WriteRecordValue(m_Buf, 4, 2, message->untxtattribute());
    WriteRecordValue(m_Buf, 6, 2, message->untxtstyle());
    WriteRecordValue(m_Buf, 8, 4, message->dwtime());
    WriteRecordValue(m_Buf, 12, 4, message->ideffectitem());
    WriteRecordValue(m_Buf, 16, 4, message->dwlookface());
    m_SendSize = WriteRecordStrings(m_Buf, m_Strings, kStringsOffset, message->szbufs(), 3);
    SendGameRecord(kId, this);
}

} // namespace LogicCpp
