/*
 * Converts the fixed 1006 record into one protobuf message and passes it to CSharpMsgSender. The
 * numbers are copied by a table of offsets, kinds and setters, and the two texts are appended
 * afterwards by hand. The message object is shared by all calls, so each call has to clear it
 * before filling it and calls must not overlap.
 */
#include "LogicCpp/Network/StructMsg/CMsgUserInfo.h"

#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"

namespace LogicCpp
{

namespace
{
using UserInfoMsg = CppMsgUserInfo;
using RK = RecordKind;
// Each row must match the wire layout exactly, since nothing checks a wrong offset or kind. The
// reads go byte by byte, so 64-bit fields may sit at offsets such as 20 or 92 that are not
// multiples of 8. The kind decides the extension: a byte 0xFF reads as 255 under U8, but as -1
// under S8 into a signed setter. Bytes 106-107, 203, 217-219 and 230-231 are not read. The jump
// from 248 to 284 leaves out the two 16-byte texts, and the last row ends at 288, the record size.
const RecordFieldRow<UserInfoMsg> kUserInfoFields[] = {
    Field(0, RK::U32, &UserInfoMsg::set_id),
    Field(4, RK::U32, &UserInfoMsg::set_dwlookface),
    Field(8, RK::U16, &UserInfoMsg::set_ushair),
    Field(10, RK::S8, &UserInfoMsg::set_clength),
    Field(11, RK::S8, &UserInfoMsg::set_cfat),
    Field(12, RK::U32, &UserInfoMsg::set_dwmoney),
    Field(16, RK::U32, &UserInfoMsg::set_dwemoney),
    Field(20, RK::U64, &UserInfoMsg::set_nexp),
    Field(28, RK::S32, &UserInfoMsg::set_dwtutorexp),
    Field(32, RK::U32, &UserInfoMsg::set_dwmercenaryexp),
    Field(36, RK::S32, &UserInfoMsg::set_npotential),
    Field(40, RK::U16, &UserInfoMsg::set_usforce),
    Field(42, RK::U16, &UserInfoMsg::set_usconstitution),
    Field(44, RK::U16, &UserInfoMsg::set_usdexterity),
    Field(46, RK::U16, &UserInfoMsg::set_usreducespeedrate),
    Field(48, RK::U16, &UserInfoMsg::set_ushealth),
    Field(50, RK::U16, &UserInfoMsg::set_ussoul),
    Field(52, RK::U16, &UserInfoMsg::set_usadditionalpoint),
    Field(54, RK::U16, &UserInfoMsg::set_uslife),
    Field(56, RK::U16, &UserInfoMsg::set_usmaxlife),
    Field(58, RK::U16, &UserInfoMsg::set_usmana),
    Field(60, RK::U32, &UserInfoMsg::set_dwsoulvalue),
    Field(64, RK::U32, &UserInfoMsg::set_dwmaxsoulvalue),
    Field(68, RK::S16, &UserInfoMsg::set_spk),
    Field(70, RK::U8, &UserInfoMsg::set_uclevel),
    Field(71, RK::U8, &UserInfoMsg::set_ucprofession),
    Field(72, RK::U8, &UserInfoMsg::set_ucnobility),
    Field(73, RK::U8, &UserInfoMsg::set_ucmetempsychosis),
    Field(74, RK::U8, &UserInfoMsg::set_ucautoallot),
    Field(75, RK::U8, &UserInfoMsg::set_uctutorlevel),
    Field(76, RK::U8, &UserInfoMsg::set_ucmercenarylevel),
    Field(77, RK::U8, &UserInfoMsg::set_ucnobilityrank),
    Field(78, RK::U16, &UserInfoMsg::set_usmaxtavrel),
    Field(80, RK::U32, &UserInfoMsg::set_dwexploit),
    Field(84, RK::U32, &UserInfoMsg::set_dwbonuspoints),
    Field(88, RK::U8, &UserInfoMsg::set_uctvrbroodpacksize),
    Field(89, RK::U8, &UserInfoMsg::set_ucwinglevel),
    Field(90, RK::U8, &UserInfoMsg::set_uctavrelpacksize),
    Field(91, RK::U8, &UserInfoMsg::set_ucdemonlev),
    Field(92, RK::U64, &UserInfoMsg::set_u64demonexp),
    Field(100, RK::U32, &UserInfoMsg::set_dwdisableflag),
    Field(104, RK::U8, &UserInfoMsg::set_ucgodlevel),
    Field(105, RK::U8, &UserInfoMsg::set_ucdeification),
    Field(108, RK::U64, &UserInfoMsg::set_u64godexp),
    Field(116, RK::U64, &UserInfoMsg::set_u64illubutterfly),
    Field(124, RK::U64, &UserInfoMsg::set_u64illufish),
    Field(132, RK::U64, &UserInfoMsg::set_u64illushell),
    Field(140, RK::U64, &UserInfoMsg::set_u64illuherbal),
    Field(148, RK::U64, &UserInfoMsg::set_u64illuore),
    Field(156, RK::U32, &UserInfoMsg::set_dwviplevel),
    Field(160, RK::U32, &UserInfoMsg::set_dwwood),
    Field(164, RK::S32, &UserInfoMsg::set_nbusiness),
    Field(168, RK::U32, &UserInfoMsg::set_dwtokenemoney),
    Field(172, RK::U32, &UserInfoMsg::set_dwtmoney),
    Field(176, RK::U32, &UserInfoMsg::set_dwsocialclass),
    Field(180, RK::U32, &UserInfoMsg::set_dwcmoney),
    Field(184, RK::U32, &UserInfoMsg::set_dwcmoneylimit),
    Field(188, RK::U32, &UserInfoMsg::set_idtvrkernel),
    Field(192, RK::U32, &UserInfoMsg::set_dwrefinerytimeend),
    Field(196, RK::U32, &UserInfoMsg::set_idserver),
    Field(200, RK::S16, &UserInfoMsg::set_idcountry),
    Field(202, RK::U8, &UserInfoMsg::set_ucboundarylev),
    Field(204, RK::U32, &UserInfoMsg::set_dwboundaryexp),
    Field(208, RK::U32, &UserInfoMsg::set_dwofferpoint),
    Field(212, RK::U8, &UserInfoMsg::set_ucringlev),
    Field(213, RK::U8, &UserInfoMsg::set_ucspiritecall),
    Field(214, RK::U8, &UserInfoMsg::set_ucopenuserpackagesize),
    Field(215, RK::U8, &UserInfoMsg::set_ucopentaskpackagenum),
    Field(216, RK::U8, &UserInfoMsg::set_ucopenmaterialpackagenum),
    Field(220, RK::U32, &UserInfoMsg::set_idsoulweapon),
    Field(224, RK::U32, &UserInfoMsg::set_idsoultvr),
    Field(228, RK::U16, &UserInfoMsg::set_usrebirthsoullev),
    Field(232, RK::U32, &UserInfoMsg::set_dwemblem),
    Field(236, RK::U32, &UserInfoMsg::set_dwsoulweapondestorytime),
    Field(240, RK::U32, &UserInfoMsg::set_dwtalentcoin),
    Field(244, RK::U32, &UserInfoMsg::set_dwtvrcoin),
    Field(248, RK::U32, &UserInfoMsg::set_dwequipcoin),
    Field(284, RK::U32, &UserInfoMsg::set_nbestbattlelev),
};
} // namespace

// Leaves m_SendSize as the base class has it, since this record is only converted here and not
// sent.
CMsgUserInfo::CMsgUserInfo() = default;
CMsgUserInfo::~CMsgUserInfo() = default;

void CMsgUserInfo::Process(CMsgUserInfo* record)
{
    if (record == nullptr)
        return;
    Singleton<LogModule>::Instance()->LogDebug("======== CMsgUserInfo");
    // The whole record counts as the head here, so anything under 288 bytes is noted. The note
    // does not stop the conversion: the rows past the received length are still read from the
    // buffer.
    NoteRecordLength(kId, record->GetSize_Receive(), kRecordSize);
    // Reused for every record; cleared so that nothing of the previous one shows through.
    static CppMsgUserInfo message;
    // Clearing matters most for the repeated texts: add_szbufss appends, so without it a second
    // record would leave four texts instead of two.
    message.Clear();
    ReadRecordFields(record->m_Buf, kUserInfoFields, message);
    // The receiver can tell the two texts apart only by position, so this order is part of the
    // format: index 0 comes from bytes 252 to 267, index 1 from 268 to 283. An empty text still
    // adds an element, which keeps the second one at index 1.
    message.add_szbufss(RecordText(record->m_Buf, 252, 16));
    message.add_szbufss(RecordText(record->m_Buf, 268, 16));
    Singleton<CSharpMsgSender>::Instance()->Send(kId, &message);
}

} // namespace LogicCpp
