#include "LogicCpp/Network/StructMsg/CMsgSyndicateAttributeInfo.h"

#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"

namespace LogicCpp
{

namespace
{
using SynAttribMsg = CppMsgSyndicateAttributeInfo;
using SynAttribKind = RecordKind;
const RecordFieldRow<SynAttribMsg> kSyndicateAttributeFields[] = {
    Field(0, SynAttribKind::U32, &SynAttribMsg::set_idsyndicate),
    Field(4, SynAttribKind::S32, &SynAttribMsg::set_nproffer),
    Field(8, SynAttribKind::U64, &SynAttribMsg::set_n64syndicatefund),
    Field(16, SynAttribKind::U32, &SynAttribMsg::set_dwgodfieldcrystal),
    Field(20, SynAttribKind::U32, &SynAttribMsg::set_dwsynemoney),
    Field(24, SynAttribKind::U32, &SynAttribMsg::set_dwsyndicatepopulation),
    Field(28, SynAttribKind::U32, &SynAttribMsg::set_dwsyndicatefamer),
    Field(32, SynAttribKind::U16, &SynAttribMsg::set_usmantle),
    Field(34, SynAttribKind::U16, &SynAttribMsg::set_usrank),
    Field(36, SynAttribKind::U8, &SynAttribMsg::set_ucsynrank),
    Field(37, SynAttribKind::U8, &SynAttribMsg::set_uclevel),
    Field(38, SynAttribKind::U8, &SynAttribMsg::set_ucmembertitle),
    Field(39, SynAttribKind::U8, &SynAttribMsg::set_ucmemoriallev),
    Field(40, SynAttribKind::U32, &SynAttribMsg::set_dwearth),
    Field(44, SynAttribKind::U32, &SynAttribMsg::set_dwfire),
    Field(48, SynAttribKind::U32, &SynAttribMsg::set_dwwater),
    Field(52, SynAttribKind::U32, &SynAttribMsg::set_dwwind),
    Field(56, SynAttribKind::U32, &SynAttribMsg::set_dwexpspar),
    Field(60, SynAttribKind::U8, &SynAttribMsg::set_ucreqsyntvrtype),
    Field(61, SynAttribKind::U8, &SynAttribMsg::set_ucsyntvrexist),
    Field(80, SynAttribKind::U32, &SynAttribMsg::set_idoriginalsyn),
    Field(84, SynAttribKind::S32, &SynAttribMsg::set_ndesignation),
    Field(88, SynAttribKind::U64, &SynAttribMsg::set_u64sacredtitlemask),
    Field(96, SynAttribKind::U32, &SynAttribMsg::set_idaltartvrcnnmonstertype),
    Field(100, SynAttribKind::U16, &SynAttribMsg::set_usaltarunlockmask),
    Field(102, SynAttribKind::U8, &SynAttribMsg::set_ucaltarlev),
};
} // namespace

CMsgSyndicateAttributeInfo::CMsgSyndicateAttributeInfo()
{
    m_SendSize = kSize;
}

CMsgSyndicateAttributeInfo::~CMsgSyndicateAttributeInfo() = default;

void CMsgSyndicateAttributeInfo::Process(CMsgSyndicateAttributeInfo* record)
{
    if (record == nullptr)
        return;
    NoteRecordLength(kId, record->GetSize_Receive(), kSize);
    CppMsgSyndicateAttributeInfo message;
    ReadRecordFields(record->m_Buf, kSyndicateAttributeFields, message);
    message.set_szleader(RecordText(record->m_Buf, 62, 18));
    Singleton<CSharpMsgSender>::Instance()->Send(kId, &message);
}

} // namespace LogicCpp
