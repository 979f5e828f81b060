#include "LogicCpp/Network/StructMsg/CMsgAction.h"

#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/StructMsg/ActionVerify.h"
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgReceiver.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"

#include <cstring>

namespace LogicCpp
{

namespace
{
using ActionMsg = CppMsgMsgAction;
using ActionKind = RecordKind;
const RecordFieldRow<ActionMsg> kActionFields[] = {
    Field(0, ActionKind::U32, &ActionMsg::set_dwtimestamp),   Field(0, ActionKind::U32, &ActionMsg::set_dwcrc),
    Field(0, ActionKind::U32, &ActionMsg::set_idnpc),         Field(0, ActionKind::U32, &ActionMsg::set_idprotected),
    Field(0, ActionKind::U16, &ActionMsg::set_usstepsecs),    Field(2, ActionKind::U16, &ActionMsg::set_usstrength),
    Field(4, ActionKind::U32, &ActionMsg::set_iduser),        Field(8, ActionKind::U16, &ActionMsg::set_unposx),
    Field(10, ActionKind::U16, &ActionMsg::set_unposy),       Field(12, ActionKind::U16, &ActionMsg::set_undir),
    Field(16, ActionKind::U32, &ActionMsg::set_idtarget),     Field(16, ActionKind::U32, &ActionMsg::set_dwdata),
    Field(16, ActionKind::S32, &ActionMsg::set_idata),        Field(16, ActionKind::U8, &ActionMsg::set_bsucdone),
    Field(16, ActionKind::U16, &ActionMsg::set_ustargetposx), Field(18, ActionKind::U16, &ActionMsg::set_ustargetposy),
    Field(20, ActionKind::U16, &ActionMsg::set_usaction),     Field(22, ActionKind::U16, &ActionMsg::set_usdata2),
};

// The action numbers the behaviours act on; every other received action stops here.
constexpr uint16_t kForwardedActions[] = {9742, 9755, 9765, 9807, 9810, 9837};
constexpr uint16_t kActionDataInsteadOfTarget = 9576;

bool IsForwardedAction(uint16_t action)
{
    for (uint16_t forwarded : kForwardedActions)
    {
        if (forwarded == action)
            return true;
    }
    return false;
}

void AnswerActionChallenge(const unsigned char* challenge)
{
    CMsgAction answer;
    unsigned char record[CMsgAction::kSize] = {};
    WriteRecordValue(record, 4, 4, ReadRecordU32(challenge, 4));
    WriteRecordValue(record, 16, 4, ReadRecordU32(challenge, 16));
    WriteRecordValue(record, 20, 2, kActionVerifyAnswer);
    answer.ParseFromArray(record, CMsgAction::kSize);
    SendGameRecord(CMsgAction::kId, &answer);
}
} // namespace

CMsgAction::CMsgAction()
{
    m_SendSize = kSize;
}

CMsgAction::~CMsgAction() = default;

void CMsgAction::RegisterCSharpMsg()
{
    Singleton<CSharpMsgReceiver>::Instance()->RegisterOwnedHandler(kId, std::make_unique<CMsgAction>());
}

void CMsgAction::Process(CMsgAction* record)
{
    if (record == nullptr)
        return;
    NoteRecordLength(kId, record->GetSize_Receive(), kSize);
    const uint16_t action = ReadRecordU16(record->m_Buf, 20);
    if (action == kActionVerifyChallenge)
        AnswerActionChallenge(record->m_Buf);
    if (!IsForwardedAction(action))
        return;
    static CppMsgMsgAction message;
    message.Clear();
    ReadRecordFields(record->m_Buf, kActionFields, message);
    Singleton<CSharpMsgSender>::Instance()->Send(kId, &message);
}

void CMsgAction::Process(CppMsgMsgAction* message)
{
    if (message == nullptr)
        return;
    memset(m_Buf, 0, kSize);
    // The first word is also the time stamp's place; the npc id is what goes out.
    WriteRecordValue(m_Buf, 0, 4, message->idnpc());
    WriteRecordValue(m_Buf, 4, 4, message->iduser());
    WriteRecordValue(m_Buf, 12, 2, message->undir());
    const bool dataInstead = message->usaction() == kActionDataInsteadOfTarget;
    WriteRecordValue(m_Buf, 16, 4, dataInstead ? message->dwdata() : message->idtarget());
    WriteRecordValue(m_Buf, 20, 2, message->usaction());
    WriteRecordValue(m_Buf, 22, 2, message->usdata2());
    m_SendSize = kSize;
    SendGameRecord(kId, this);
}

} // namespace LogicCpp
