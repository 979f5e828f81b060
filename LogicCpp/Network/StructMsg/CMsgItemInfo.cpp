/*
 * Carries item information one way, from the received record to the behaviours. The static Process
 * copies the fixed fields by table, then the strings behind them, and sends the finished message.
 * The object registered for the opposite direction takes a message and does nothing with it.
 */
#include "LogicCpp/Network/StructMsg/CMsgItemInfo.h"

#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgReceiver.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"

namespace LogicCpp
{

namespace
{
using ItemInfoMsg = CppMsgItemInfo;
using ItemInfoKind = RecordKind;
// Each row ties a byte offset and a width to a setter, so a row must move with the wire layout.
// Bytes 49 to 51, 53 to 55 when only a byte is meant, and 58 to 59 belong to no single-byte row;
// the last row, 72 plus 4 bytes, ends at 76, which is kRecordSize.
const RecordFieldRow<ItemInfoMsg> kItemInfoFields[] = {
    Field(0, ItemInfoKind::U32, &ItemInfoMsg::set_idowner),
    Field(4, ItemInfoKind::U32, &ItemInfoMsg::set_id),
    Field(8, ItemInfoKind::U32, &ItemInfoMsg::set_dwtype),
    Field(12, ItemInfoKind::U16, &ItemInfoMsg::set_usamount),
    Field(14, ItemInfoKind::U16, &ItemInfoMsg::set_usamountlimit),
    Field(16, ItemInfoKind::U8, &ItemInfoMsg::set_ucaction),
    Field(17, ItemInfoKind::U8, &ItemInfoMsg::set_ucstatus),
    Field(18, ItemInfoKind::U8, &ItemInfoMsg::set_ucposition),
    Field(19, ItemInfoKind::U8, &ItemInfoMsg::set_ucgem1),
    Field(20, ItemInfoKind::U8, &ItemInfoMsg::set_ucgem2),
    Field(21, ItemInfoKind::U8, &ItemInfoMsg::set_ucmagic1),
    Field(22, ItemInfoKind::U8, &ItemInfoMsg::set_ucmagic2),
    Field(23, ItemInfoKind::U8, &ItemInfoMsg::set_ucmagic3),
    Field(24, ItemInfoKind::U32, &ItemInfoMsg::set_ndata),
    Field(28, ItemInfoKind::U32, &ItemInfoMsg::set_dwlocked),
    Field(32, ItemInfoKind::U32, &ItemInfoMsg::set_dwwarghostexp),
    Field(36, ItemInfoKind::U32, &ItemInfoMsg::set_dwgematktype),
    Field(40, ItemInfoKind::U32, &ItemInfoMsg::set_dwavailabetime),
    Field(44, ItemInfoKind::U8, &ItemInfoMsg::set_uctavrelattack1),
    Field(45, ItemInfoKind::U8, &ItemInfoMsg::set_uctavrelattack2),
    Field(46, ItemInfoKind::U8, &ItemInfoMsg::set_uctavrelattack3),
    Field(47, ItemInfoKind::U8, &ItemInfoMsg::set_uctavrelattack4),
    Field(48, ItemInfoKind::U8, &ItemInfoMsg::set_ucspecialeffect),
    Field(52, ItemInfoKind::U32, &ItemInfoMsg::set_ucflag),
    Field(56, ItemInfoKind::U8, &ItemInfoMsg::set_ucopertype),
    Field(57, ItemInfoKind::U8, &ItemInfoMsg::set_ucgem3),
    Field(60, ItemInfoKind::U32, &ItemInfoMsg::set_dwprogress),
    Field(64, ItemInfoKind::U32, &ItemInfoMsg::set_nextraaddi),
    Field(68, ItemInfoKind::U32, &ItemInfoMsg::set_unactivetime),
    Field(72, ItemInfoKind::U32, &ItemInfoMsg::set_dwgemattr),
};
} // namespace

CMsgItemInfo::CMsgItemInfo()
{
    m_SendSize = 80;
    // The list begins right behind the fixed fields, at byte 76 of this object's own buffer.
    m_Strings.SetBuf(m_Buf + kRecordSize, kStringsCapacity);
}

CMsgItemInfo::~CMsgItemInfo() = default;

void CMsgItemInfo::RegisterCSharpMsg()
{
    // The handler is a new object handed over by unique_ptr, separate from the records that arrive
    // from the network.
    Singleton<CSharpMsgReceiver>::Instance()->RegisterOwnedHandler(kId, std::make_unique<CMsgItemInfo>());
}

void CMsgItemInfo::Process(CMsgItemInfo* record)
{
    if (record == nullptr)
        return;
    NoteRecordLength(kId, record->GetSize_Receive(), kRecordSize);
    // A fresh message for each record, so no string of an earlier item can remain in the list.
    CppMsgItemInfo message;
    ReadRecordFields(record->m_Buf, kItemInfoFields, message);
    ReadRecordStrings(record->m_Buf, record->GetSize_Receive(), kRecordSize, kStringsCapacity, kId,
                      message.mutable_szbufs());
    Singleton<CSharpMsgSender>::Instance()->Send(kId, &message);
}

// The override gives the registered object a handler for a 1008 from the behaviours; the message
// is dropped unread, null or not.
void CMsgItemInfo::Process(CppMsgItemInfo*) {}

} // namespace LogicCpp
