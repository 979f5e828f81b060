/*
 * Converts package 1117 in both directions. A received record goes through two offset tables into
 * a protobuf message for CSharpMsgSender, its creature count taken from the head. A request from
 * the bridge takes the other Process overload, which writes the head fields into this object's own
 * buffer and sends it on the game connection. That handler object lives on after registration, so
 * its buffer has to be cleared for every request.
 */
#include "LogicCpp/Network/StructMsg/CMsgTvrPackage.h"

#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgReceiver.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"

#include <cstring>

namespace LogicCpp
{

namespace
{
using TvrPackageMsg = CppMsgTvrPackage;
using TvrCreature = CppMsgTvrInfo_ST;
using TvrKind = RecordKind;
// Offsets 4 and 14 appear twice because the same bytes feed two setters. At 14, ussize takes the
// low 16 bits of iditem: bytes 02 00 01 00 give ussize 2 and iditem 65538. The four bytes of
// iditem reach offset 17, two past the head, so with creatures present its upper half comes from
// the first creature record.
const RecordFieldRow<TvrPackageMsg> kTvrPackageHead[] = {
    Field(0, TvrKind::U32, &TvrPackageMsg::set_id),         Field(4, TvrKind::U32, &TvrPackageMsg::set_idownerplayer),
    Field(4, TvrKind::U32, &TvrPackageMsg::set_ipageindex), Field(8, TvrKind::U8, &TvrPackageMsg::set_ucaction),
    Field(9, TvrKind::U8, &TvrPackageMsg::set_uctype),      Field(10, TvrKind::U32, &TvrPackageMsg::set_dwdata),
    Field(14, TvrKind::U16, &TvrPackageMsg::set_ussize),    Field(14, TvrKind::U32, &TvrPackageMsg::set_iditem),
};
// Offsets count from the start of one creature record. The kind sets the width read, whatever the
// setter's prefix suggests: ucreborntimes is two bytes at 42. Bytes 126 to 143 are missing here
// because they hold the text that Process reads separately.
const RecordFieldRow<TvrCreature> kTvrCreature[] = {
    Field(0, TvrKind::U32, &TvrCreature::set_iditem),
    Field(4, TvrKind::U32, &TvrCreature::set_iditemtype),
    Field(8, TvrKind::U32, &TvrCreature::set_usphyatkmin),
    Field(12, TvrKind::U32, &TvrCreature::set_usphyatkmax),
    Field(16, TvrKind::U32, &TvrCreature::set_usmgcatkmin),
    Field(20, TvrKind::U32, &TvrCreature::set_usmgcatkmax),
    Field(24, TvrKind::U32, &TvrCreature::set_usphydef),
    Field(28, TvrKind::U32, &TvrCreature::set_usmgcdef),
    Field(32, TvrKind::U32, &TvrCreature::set_dwlife),
    Field(36, TvrKind::U32, &TvrCreature::set_dwmaxlife),
    Field(40, TvrKind::U16, &TvrCreature::set_usfidelity),
    Field(42, TvrKind::U16, &TvrCreature::set_ucreborntimes),
    Field(48, TvrKind::U64, &TvrCreature::set_i64exp),
    Field(56, TvrKind::U8, &TvrCreature::set_ucexptype),
    Field(57, TvrKind::U8, &TvrCreature::set_uclevel),
    Field(58, TvrKind::U8, &TvrCreature::set_ucflag),
    Field(59, TvrKind::U8, &TvrCreature::set_ucrebornable),
    Field(60, TvrKind::U16, &TvrCreature::set_usluck),
    Field(62, TvrKind::U8, &TvrCreature::set_ucdamagetype),
    Field(63, TvrKind::U8, &TvrCreature::set_uctalent1),
    Field(64, TvrKind::U8, &TvrCreature::set_uctalent2),
    Field(65, TvrKind::U8, &TvrCreature::set_uctalent3),
    Field(66, TvrKind::U8, &TvrCreature::set_uctalent4),
    Field(67, TvrKind::U8, &TvrCreature::set_uctalent5),
    Field(68, TvrKind::U16, &TvrCreature::set_usinitlife),
    Field(70, TvrKind::U16, &TvrCreature::set_usinitdef),
    Field(72, TvrKind::U16, &TvrCreature::set_usinitphy),
    Field(74, TvrKind::U16, &TvrCreature::set_usinitmgc),
    Field(76, TvrKind::U32, &TvrCreature::set_dwcardid),
    Field(80, TvrKind::U32, &TvrCreature::set_dwstarlev),
    Field(84, TvrKind::U32, &TvrCreature::set_dwhatchremaintime),
    Field(88, TvrKind::U16, &TvrCreature::set_usreborntimesadd),
    Field(90, TvrKind::U16, &TvrCreature::set_uscinnabar),
    Field(92, TvrKind::U32, &TvrCreature::set_dwspecialflag),
    Field(96, TvrKind::U8, &TvrCreature::set_ucgodexptype),
    Field(97, TvrKind::U8, &TvrCreature::set_ucgod),
    Field(98, TvrKind::U8, &TvrCreature::set_ucgodlev),
    Field(104, TvrKind::U64, &TvrCreature::set_i64godstrength),
    Field(112, TvrKind::U32, &TvrCreature::set_dwmajorattr),
    Field(116, TvrKind::U16, &TvrCreature::set_ucminorattr1),
    Field(118, TvrKind::U16, &TvrCreature::set_ucminorattr2),
    Field(120, TvrKind::U16, &TvrCreature::set_ucpanacea),
    Field(122, TvrKind::U16, &TvrCreature::set_usgodstep),
    Field(124, TvrKind::U16, &TvrCreature::set_usbeastsoul),
    Field(144, TvrKind::U32, &TvrCreature::set_m_dwspecialflag2),
};
} // namespace

CMsgTvrPackage::CMsgTvrPackage()
{
    // 184 is the 16-byte head plus one creature record of 168 bytes.
    m_SendSize = kSize;
}

CMsgTvrPackage::~CMsgTvrPackage() = default;

void CMsgTvrPackage::RegisterCSharpMsg()
{
    Singleton<CSharpMsgReceiver>::Instance()->RegisterOwnedHandler(kId, std::make_unique<CMsgTvrPackage>());
}

void CMsgTvrPackage::Process(CMsgTvrPackage* record)
{
    if (record == nullptr)
        return;
    Singleton<LogModule>::Instance()->LogDebug("Size of TvrInfo_ST:%u", static_cast<unsigned>(kCreatureSize));
    const int received = record->GetSize_Receive();
    NoteRecordLength(kId, received, kHeadSize);
    CppMsgTvrPackage message;
    ReadRecordFields(record->m_Buf, kTvrPackageHead, message);
    // A 16-bit count keeps the size product below well inside int. Two creatures need 16 + 168 * 2
    // = 352 bytes; with 351 received none is read, and no log line tells of it.
    const int count = static_cast<int>(message.ussize());
    // Whole records only, inside what arrived (a received record never exceeds the area).
    if (count != 0 && kHeadSize + kCreatureSize * count <= received)
    {
        for (int i = 0; i < count; ++i)
        {
            const unsigned char* creature = record->m_Buf + kHeadSize + kCreatureSize * i;
            CppMsgTvrInfo_ST* out = message.add_settvrinfo();
            ReadRecordFields(creature, kTvrCreature, *out);
            // The text fills bytes 126 to 143, right up to the next table field at 144; 18 bytes
            // without a zero are taken whole.
            out->set_szname(RecordText(creature, 126, 18));
        }
    }
    // The message goes out even when no creature was read, and ussize then still holds the
    // received count.
    Singleton<CSharpMsgSender>::Instance()->Send(kId, &message);
}

void CMsgTvrPackage::Process(CppMsgTvrPackage* message)
{
    if (message == nullptr)
        return;
    // Bytes 18 to 183 are never written below, so this is what makes them go out as zeros.
    memset(m_Buf, 0, kSize);
    WriteRecordValue(m_Buf, 0, 4, message->id());
    // In this direction offset 4 carries the page index; idownerplayer is not sent.
    WriteRecordValue(m_Buf, 4, 4, static_cast<uint32_t>(message->ipageindex()));
    WriteRecordValue(m_Buf, 8, 1, message->ucaction());
    WriteRecordValue(m_Buf, 9, 1, message->uctype());
    WriteRecordValue(m_Buf, 10, 4, message->dwdata());
    // Takes bytes 14 to 17, so a request has no separate ussize.
    WriteRecordValue(m_Buf, 14, 4, message->iditem());
    m_SendSize = kSize;
    SendGameRecord(kId, this);
}

} // namespace LogicCpp
