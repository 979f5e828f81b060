#include "LogicCpp/Network/StructMsg/CMsgResumePlayer.h"

#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"

namespace LogicCpp
{

namespace
{
using ResumePlayerMsg = CppMsgResumePlayer;
using RK = RecordKind;
const RecordFieldRow<ResumePlayerMsg> kResumePlayerFields[] = {
    Field(0, RK::U32, &ResumePlayerMsg::set_idaccount),
    Field(4, RK::U16, &ResumePlayerMsg::set_uslevel),
    Field(6, RK::U16, &ResumePlayerMsg::set_usprofession),
    Field(8, RK::U8, &ResumePlayerMsg::set_uccanregisterdragonride),
};
} // namespace

CMsgResumePlayer::CMsgResumePlayer()
{
    m_SendSize = kSize;
}

CMsgResumePlayer::~CMsgResumePlayer() = default;

void CMsgResumePlayer::Process(CMsgResumePlayer* record)
{
    if (record == nullptr)
        return;
    NoteRecordLength(kId, record->GetSize_Receive(), kSize);
    static CppMsgResumePlayer message;
    message.Clear();
    ReadRecordFields(record->m_Buf, kResumePlayerFields, message);
    message.set_szname(RecordText(record->m_Buf, 9, kSize - 9));
    Singleton<CSharpMsgSender>::Instance()->Send(kId, &message);
}

} // namespace LogicCpp
