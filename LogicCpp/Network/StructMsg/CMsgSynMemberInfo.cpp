#include "LogicCpp/Network/StructMsg/CMsgSynMemberInfo.h"

#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgReceiver.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"

#include <algorithm>
#include <cstring>

namespace LogicCpp
{

namespace
{
using SynMemberMsg = CppMsgSynMemberInfo;
using SynMemberKind = RecordKind;
const RecordFieldRow<SynMemberMsg> kSynMemberFields[] = {
    Field(0, SynMemberKind::U16, &SynMemberMsg::set_usrank),
    Field(2, SynMemberKind::U8, &SynMemberMsg::set_ucprofession),
    Field(3, SynMemberKind::U8, &SynMemberMsg::set_ucnobilityrank),
    Field(4, SynMemberKind::U8, &SynMemberMsg::set_uclevel),
    Field(6, SynMemberKind::S16, &SynMemberMsg::set_spk),
    Field(8, SynMemberKind::U32, &SynMemberMsg::set_dwlookface),
    Field(44, SynMemberKind::S32, &SynMemberMsg::set_nstatus),
    Field(48, SynMemberKind::U8, &SynMemberMsg::set_ntvrproffersort),
    Field(49, SynMemberKind::U8, &SynMemberMsg::set_ntotalproffersort),
    Field(50, SynMemberKind::U16, &SynMemberMsg::set_uschallengepos),
};
constexpr unsigned kSynMemberNameOffset = 12;
constexpr unsigned kSynMemberNameWidth = 16;
} // namespace

CMsgSynMemberInfo::CMsgSynMemberInfo()
{
    m_SendSize = kSize;
}

CMsgSynMemberInfo::~CMsgSynMemberInfo() = default;

void CMsgSynMemberInfo::RegisterCSharpMsg()
{
    Singleton<CSharpMsgReceiver>::Instance()->RegisterOwnedHandler(kId, std::make_unique<CMsgSynMemberInfo>());
}

void CMsgSynMemberInfo::Process(CMsgSynMemberInfo* record)
{
    if (record == nullptr)
        return;
    NoteRecordLength(kId, record->GetSize_Receive(), kSize);
    CppMsgSynMemberInfo message;
    ReadRecordFields(record->m_Buf, kSynMemberFields, message);
    message.set_szname(RecordText(record->m_Buf, kSynMemberNameOffset, kSynMemberNameWidth));
    message.set_szmate(RecordText(record->m_Buf, 28, 16));
    Singleton<CSharpMsgSender>::Instance()->Send(kId, &message);
}

void CMsgSynMemberInfo::Process(CppMsgSynMemberInfo* message)
{
    if (message == nullptr)
        return;
    memset(m_Buf + kSynMemberNameOffset, 0, kSynMemberNameWidth);
    // A name of 16 bytes or more fills the area without a terminator, as the server expects.
    const std::string& name = message->szname();
    memcpy(m_Buf + kSynMemberNameOffset, name.data(), std::min<size_t>(name.size(), kSynMemberNameWidth));
    m_SendSize = kSize;
    SendGameRecord(kId, this);
}

} // namespace LogicCpp
