/*
 * Turns a received partner record into a CppMsgPartner with a nested partner description and sends
 * it to the behaviours. Two tables are applied to the same bytes, one for the outer message and
 * one for the nested part.
 */
#include "LogicCpp/Network/StructMsg/CMsgPartner.h"

#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"

namespace LogicCpp
{

namespace
{
using PartnerMsg = CppMsgPartner;
using PartnerInfo = CppMsgPartnerInfo_t;
const RecordFieldRow<PartnerMsg> kPartnerFields[] = {
    Field(0, RecordKind::U16, &PartnerMsg::set_usaction),
    Field(4, RecordKind::U32, &PartnerMsg::set_idsubuser),
    Field(8, RecordKind::U32, &PartnerMsg::set_idtarget),
};
// Offsets count from the start of the whole record, not of a nested block, so id here and idtarget
// above are both read from byte 8.
const RecordFieldRow<PartnerInfo> kPartnerInfoFields[] = {
    Field(8, RecordKind::U32, &PartnerInfo::set_id),           Field(12, RecordKind::U32, &PartnerInfo::set_iduser),
    Field(16, RecordKind::S32, &PartnerInfo::set_nremainhour), Field(20, RecordKind::U32, &PartnerInfo::set_dwlookface),
    Field(40, RecordKind::U8, &PartnerInfo::set_bonline),      Field(41, RecordKind::U8, &PartnerInfo::set_bsell),
    Field(42, RecordKind::U8, &PartnerInfo::set_bharl),
};
} // namespace

CMsgPartner::CMsgPartner()
{
    m_SendSize = kSize;
}

CMsgPartner::~CMsgPartner() = default;

void CMsgPartner::Process(CMsgPartner* record)
{
    if (record == nullptr)
        return;
    NoteRecordLength(kId, record->GetSize_Receive(), kSize);
    CppMsgPartner message;
    ReadRecordFields(record->m_Buf, kPartnerFields, message);
    // Creates the nested message inside the outer one, which owns it; it is therefore present in
    // whatever is sent.
    CppMsgPartnerInfo_t* info = message.mutable_infopartner();
    ReadRecordFields(record->m_Buf, kPartnerInfoFields, *info);
    // The name fills bytes 24 to 39, between dwlookface and bonline.
    info->set_szname(RecordText(record->m_Buf, 24, 16));
    Singleton<CSharpMsgSender>::Instance()->Send(kId, &message);
}

} // namespace LogicCpp
