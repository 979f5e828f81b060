/*
 * Copies a received extended item record into one reused CppMsgItemInfoEx and sends it to the
 * behaviours. The message outlives the call, so it is cleared before the fixed fields and the
 * strings are read into it. Nothing here sends a record to the server.
 */
#include "LogicCpp/Network/StructMsg/CMsgItemInfoEx.h"

#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"

namespace LogicCpp
{

namespace
{
using ItemInfoExMsg = CppMsgItemInfoEx;
using ItemInfoExKind = RecordKind;
// Close to the 1008 layout but not interchangeable with it: id comes before idowner, and the price
// at 8 moves the next fields up by 4, so dwtype is at 12 here and at 8 there. The rows for ndata
// and nextraaddi are signed here. The last row, 76 plus 4 bytes, ends at kRecordSize.
const RecordFieldRow<ItemInfoExMsg> kItemInfoExFields[] = {
    Field(0, ItemInfoExKind::U32, &ItemInfoExMsg::set_id),
    Field(4, ItemInfoExKind::U32, &ItemInfoExMsg::set_idowner),
    Field(8, ItemInfoExKind::U32, &ItemInfoExMsg::set_dwprice),
    Field(12, ItemInfoExKind::U32, &ItemInfoExMsg::set_dwtype),
    Field(16, ItemInfoExKind::U16, &ItemInfoExMsg::set_usamount),
    Field(18, ItemInfoExKind::U16, &ItemInfoExMsg::set_usamountlimit),
    Field(20, ItemInfoExKind::U8, &ItemInfoExMsg::set_ucaction),
    Field(21, ItemInfoExKind::U8, &ItemInfoExMsg::set_ucstatus),
    Field(22, ItemInfoExKind::U8, &ItemInfoExMsg::set_ucposition),
    Field(23, ItemInfoExKind::U8, &ItemInfoExMsg::set_ucgem1),
    Field(24, ItemInfoExKind::U8, &ItemInfoExMsg::set_ucgem2),
    Field(25, ItemInfoExKind::U8, &ItemInfoExMsg::set_ucmagic1),
    Field(26, ItemInfoExKind::U8, &ItemInfoExMsg::set_ucmagic2),
    Field(27, ItemInfoExKind::U8, &ItemInfoExMsg::set_ucmagic3),
    Field(28, ItemInfoExKind::S32, &ItemInfoExMsg::set_ndata),
    Field(32, ItemInfoExKind::U32, &ItemInfoExMsg::set_m_dwlocked),
    Field(36, ItemInfoExKind::U32, &ItemInfoExMsg::set_dwwarghostexp),
    Field(40, ItemInfoExKind::U32, &ItemInfoExMsg::set_dwgematktype),
    Field(44, ItemInfoExKind::U32, &ItemInfoExMsg::set_dwavaliabletime),
    Field(48, ItemInfoExKind::U8, &ItemInfoExMsg::set_uctavrelattack1),
    Field(49, ItemInfoExKind::U8, &ItemInfoExMsg::set_uctavrelattack2),
    Field(50, ItemInfoExKind::U8, &ItemInfoExMsg::set_uctavrelattack3),
    Field(51, ItemInfoExKind::U8, &ItemInfoExMsg::set_uctavrelattack4),
    Field(52, ItemInfoExKind::U8, &ItemInfoExMsg::set_ucspecialeffect),
    Field(56, ItemInfoExKind::U32, &ItemInfoExMsg::set_dwflag),
    Field(60, ItemInfoExKind::U8, &ItemInfoExMsg::set_ucgem3),
    Field(64, ItemInfoExKind::U32, &ItemInfoExMsg::set_dwprogress),
    Field(68, ItemInfoExKind::S32, &ItemInfoExMsg::set_nextraaddi),
    Field(72, ItemInfoExKind::U32, &ItemInfoExMsg::set_unactivetime),
    Field(76, ItemInfoExKind::U32, &ItemInfoExMsg::set_dwdataex),
};
} // namespace

CMsgItemInfoEx::CMsgItemInfoEx()
{
    // The list area starts at byte 80, the first one after the fixed fields.
    m_Strings.SetBuf(m_Buf + kRecordSize, kStringsCapacity);
}

CMsgItemInfoEx::~CMsgItemInfoEx() = default;

void CMsgItemInfoEx::Process(CMsgItemInfoEx* record)
{
    if (record == nullptr)
        return;
    NoteRecordLength(kId, record->GetSize_Receive(), kRecordSize);
    // One object serves all calls, so they must not overlap: a second record handled before Send
    // returns would overwrite the first one's message.
    static CppMsgItemInfoEx message;
    // Without this the strings of the previous item would still be in the list when the next
    // record is read.
    message.Clear();
    ReadRecordFields(record->m_Buf, kItemInfoExFields, message);
    ReadRecordStrings(record->m_Buf, record->GetSize_Receive(), kRecordSize, kStringsCapacity, kId,
                      message.mutable_szbuf());
    // Send gets a pointer to the shared message, whose contents hold only until the next record
    // clears it.
    Singleton<CSharpMsgSender>::Instance()->Send(kId, &message);
}

} // namespace LogicCpp
