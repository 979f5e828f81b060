#include "LogicCpp/Network/StructMsg/CMsgItem.h"

#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgReceiver.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"

namespace LogicCpp
{

namespace
{
using ItemMsg = CppMsgItem;
const RecordFieldRow<ItemMsg> kItemFields[] = {
    Field(0, RecordKind::U32, &ItemMsg::set_id),
    Field(4, RecordKind::U32, &ItemMsg::set_dwdata),
    Field(4, RecordKind::U16, &ItemMsg::set_usposy),
    Field(6, RecordKind::U16, &ItemMsg::set_usposx),
    Field(8, RecordKind::U16, &ItemMsg::set_usaction),
    Field(10, RecordKind::U16, &ItemMsg::set_usflag),
    Field(12, RecordKind::U32, &ItemMsg::set_ndata1),
    Field(12, RecordKind::U32, &ItemMsg::set_idtarget),
    Field(12, RecordKind::U16, &ItemMsg::set_usbuyitemnumber),
    Field(14, RecordKind::U8, &ItemMsg::set_ucbuyitemway),
    Field(15, RecordKind::U8, &ItemMsg::set_ucpaytype),
    Field(16, RecordKind::U32, &ItemMsg::set_nprice),
    Field(20, RecordKind::U16, &ItemMsg::set_usapplyposx),
    Field(22, RecordKind::U16, &ItemMsg::set_usapplyposy),
};
} // namespace

CMsgItem::CMsgItem()
{
    m_SendSize = kSize;
}

CMsgItem::~CMsgItem() = default;

void CMsgItem::RegisterCSharpMsg()
{
    Singleton<CSharpMsgReceiver>::Instance()->RegisterOwnedHandler(kId, std::make_unique<CMsgItem>());
}

void CMsgItem::Process(CMsgItem* record)
{
    if (record == nullptr)
        return;
    NoteRecordLength(kId, record->GetSize_Receive(), kSize);
    CppMsgItem message;
    ReadRecordFields(record->m_Buf, kItemFields, message);
    const uint32_t data = ReadRecordU32(record->m_Buf, 4);
    message.set_u4usedtimes(data & 0xFu);
    message.set_u8uplevnum((data >> 4) & 0xFFu);
    message.set_u20expprecent(data >> 12);
    Singleton<CSharpMsgSender>::Instance()->Send(kId, &message);
}

void CMsgItem::Process(CppMsgItem* message)
{
    if (message == nullptr)
        return;
    WriteRecordValue(m_Buf, 0, 4, message->id());
    WriteRecordValue(m_Buf, 4, 4, message->dwdata());
    WriteRecordValue(m_Buf, 8, 2, message->usaction());
    WriteRecordValue(m_Buf, 10, 2, message->usflag());
    WriteRecordValue(m_Buf, 12, 4, message->idtarget());
    SendGameRecord(kId, this);
}

} // namespace LogicCpp
