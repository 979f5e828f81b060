/*
 * Turns a received player record into a CppMsgPlayer and sends it to the behaviours. The table
 * fills the plain fields, then Process adds what a row cannot express: the repeated status words,
 * a 16-bit value split into rank and flag, and the strings behind the fixed part. Several byte
 * ranges carry more than one meaning, and all readings are stored without choosing between player,
 * monster and other kinds. A message from the behaviours is ignored.
 */
#include "LogicCpp/Network/StructMsg/CMsgPlayer.h"

#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"

namespace LogicCpp
{

namespace
{
using PlayerMsg = CppMsgPlayer;
using RK = RecordKind;
// Repeated offsets are intended: byte 76 is both idsyn and dwmonstermaxlife, 88 both dwmantletype
// and dwmonsterlife, and 146 has three names. Widths may differ too, as idmonstertype spans 116 to
// 119, which four one-byte rows also read, and idbusinesstype at 132 covers both ustotaltimelife
// and uslapsetimelife. Removing a row as a duplicate would leave its field unset. Signed rows
// matter for small values: byte 0xFF is -1 in clength but 255 in a U8 field.
const RecordFieldRow<PlayerMsg> kPlayerFields[] = {
    Field(0, RK::U32, &PlayerMsg::set_id),
    Field(4, RK::U32, &PlayerMsg::set_dwlookface),
    Field(8, RK::U32, &PlayerMsg::set_dwreallookface),
    Field(12, RK::U16, &PlayerMsg::set_usstatuarylife),
    Field(14, RK::U16, &PlayerMsg::set_usstatuaryframe),
    Field(16, RK::U32, &PlayerMsg::set_dwnpcdata),
    Field(20, RK::S16, &PlayerMsg::set_nnpcpos),
    Field(22, RK::U16, &PlayerMsg::set_usbattlelev),
    Field(76, RK::U32, &PlayerMsg::set_idsyn),
    Field(76, RK::U32, &PlayerMsg::set_dwmonstermaxlife),
    Field(80, RK::U32, &PlayerMsg::set_dwarmortype),
    Field(84, RK::U32, &PlayerMsg::set_dwweaponrtype),
    Field(88, RK::U32, &PlayerMsg::set_dwmantletype),
    Field(88, RK::U32, &PlayerMsg::set_dwmonsterlife),
    Field(92, RK::U32, &PlayerMsg::set_dwmounttype),
    Field(92, RK::U32, &PlayerMsg::set_dwmonsterlevel),
    Field(100, RK::U16, &PlayerMsg::set_ushair),
    Field(102, RK::S8, &PlayerMsg::set_clength),
    Field(103, RK::S8, &PlayerMsg::set_cfat),
    Field(104, RK::U8, &PlayerMsg::set_ucdir),
    Field(105, RK::U8, &PlayerMsg::set_ucremainbecoachtimes),
    Field(108, RK::S32, &PlayerMsg::set_npose),
    Field(112, RK::U8, &PlayerMsg::set_ucuserlevel),
    Field(113, RK::U8, &PlayerMsg::set_ucuserprofession),
    Field(116, RK::U8, &PlayerMsg::set_ucreducespeedrate),
    Field(117, RK::U8, &PlayerMsg::set_uctutorlevel),
    Field(118, RK::U8, &PlayerMsg::set_ucmercenaryrank),
    Field(119, RK::U8, &PlayerMsg::set_ucnobilityrank),
    Field(116, RK::U32, &PlayerMsg::set_idmonstertype),
    Field(120, RK::U8, &PlayerMsg::set_uctype),
    Field(121, RK::U8, &PlayerMsg::set_ucteamstatus),
    Field(122, RK::U8, &PlayerMsg::set_ucteammemberamount),
    Field(123, RK::U8, &PlayerMsg::set_uchistorysort),
    Field(124, RK::U8, &PlayerMsg::set_uccurrentsort),
    Field(125, RK::U8, &PlayerMsg::set_uchistorysort_w),
    Field(126, RK::U8, &PlayerMsg::set_uccurrentsort_w),
    Field(127, RK::U8, &PlayerMsg::set_uchistorysort_p),
    Field(128, RK::U8, &PlayerMsg::set_uccurrentsort_p),
    Field(129, RK::U8, &PlayerMsg::set_ucmembertitle),
    Field(132, RK::U32, &PlayerMsg::set_idbusinesstype),
    Field(132, RK::U16, &PlayerMsg::set_usroletype),
    Field(132, RK::U16, &PlayerMsg::set_ustotaltimelife),
    Field(134, RK::U16, &PlayerMsg::set_uslapsetimelife),
    Field(136, RK::U32, &PlayerMsg::set_idfamily),
    Field(136, RK::U32, &PlayerMsg::set_idmonsterowner),
    Field(140, RK::U16, &PlayerMsg::set_usfamilyrank),
    Field(140, RK::U16, &PlayerMsg::set_usmonsterstyle),
    Field(144, RK::U8, &PlayerMsg::set_uccoachtimes),
    Field(145, RK::U8, &PlayerMsg::set_ucspecialdata),
    Field(146, RK::U8, &PlayerMsg::set_ucwinglevel),
    Field(146, RK::U8, &PlayerMsg::set_ucstingexternal),
    Field(146, RK::U8, &PlayerMsg::set_ucfireball),
    Field(147, RK::U8, &PlayerMsg::set_uccommonlevchallengesort),
    Field(148, RK::U8, &PlayerMsg::set_ucproflevchallengesort),
    Field(149, RK::U8, &PlayerMsg::set_uclevchallengeover30),
    Field(150, RK::U8, &PlayerMsg::set_ucgod),
    Field(151, RK::U8, &PlayerMsg::set_ucgodlev),
    Field(152, RK::U8, &PlayerMsg::set_ucflyspeed),
    Field(153, RK::U8, &PlayerMsg::set_ucsyncoat),
    Field(154, RK::U8, &PlayerMsg::set_ucdemonlev),
    Field(156, RK::U32, &PlayerMsg::set_idmate),
    Field(160, RK::U32, &PlayerMsg::set_idfarbounder),
    Field(164, RK::S16, &PlayerMsg::set_sbodytypepower),
    Field(166, RK::U16, &PlayerMsg::set_usmountstarlev),
    Field(168, RK::U32, &PlayerMsg::set_iddriver),
    Field(172, RK::U8, &PlayerMsg::set_ucpassengerpos),
    Field(173, RK::U8, &PlayerMsg::set_ucdrivertype),
    Field(174, RK::S16, &PlayerMsg::set_idcountry),
    Field(176, RK::U32, &PlayerMsg::set_idserver),
    Field(180, RK::U32, &PlayerMsg::set_idgamesrvsyn),
    Field(184, RK::U8, &PlayerMsg::set_ucgmcoat),
    Field(185, RK::U8, &PlayerMsg::set_ucringlev),
    Field(186, RK::U8, &PlayerMsg::set_ucspiritecall),
    Field(188, RK::U8, &PlayerMsg::set_ucringeffectlev),
    Field(192, RK::U32, &PlayerMsg::set_idsupremevipcoatid),
    Field(196, RK::U32, &PlayerMsg::set_idsupremevipeffectid),
    Field(200, RK::U32, &PlayerMsg::set_idsupremevipmirageid),
    Field(204, RK::U32, &PlayerMsg::set_idcarry),
    Field(208, RK::U32, &PlayerMsg::set_idcarrytype),
};
} // namespace

CMsgPlayer::CMsgPlayer()
{
    // The list area is this object's own buffer from the end of the fixed fields on.
    m_Strings.SetBuf(m_Buf + kRecordSize, kStringsCapacity);
}

CMsgPlayer::~CMsgPlayer() = default;

void CMsgPlayer::Process(CMsgPlayer* record)
{
    if (record == nullptr)
        return;
    NoteRecordLength(kId, record->GetSize_Receive(), kRecordSize);
    // Built afresh for each record; the status words and strings are repeated fields, and those of
    // an earlier player would otherwise still be there.
    CppMsgPlayer message;
    ReadRecordFields(record->m_Buf, kPlayerFields, message);
    // Eight words from byte 12 to 43, added in wire order so that index i in the message is word
    // i. They overlap rows of the table: word 0 is usstatuarylife and usstatuaryframe together,
    // word 1 is dwnpcdata, and word 2, at byte 20, holds nnpcpos and usbattlelev.
    for (unsigned word = 0; word < 8; ++word)
        message.add_dwstatus(ReadRecordU32(record->m_Buf, 12 + 4 * word));
    // Two values share these 16 bits, the rank in the low 15 and the flag in the top one: 0x8005
    // gives rank 5 and flag 1, 0x0005 gives rank 5 and flag 0. It must stay unsigned, or the shift
    // could yield -1 for a set flag.
    const uint16_t rank = ReadRecordU16(record->m_Buf, 142);
    message.set_ussynrank(rank & 0x7FFFu);
    message.set_usflag(rank >> 15);
    // Read from where the fixed part ends; the received length goes along because the list's size
    // differs from record to record.
    ReadRecordStrings(record->m_Buf, record->GetSize_Receive(), kRecordSize, kStringsCapacity, kId,
                      message.mutable_szbuf());
    Singleton<CSharpMsgSender>::Instance()->Send(kId, &message);
}

// Drops the message unread, so nothing is sent to the server and a null pointer does no harm.
void CMsgPlayer::Process(CppMsgPlayer*) {}

} // namespace LogicCpp
