/*
 * Copies a received list of companion creatures into a CppMsgOfficialTvr and sends it to the
 * behaviours. The head is read first, its count is cut to the entries that the received length
 * holds, and then each entry is copied. In the other direction a message only triggers the sending
 * of the registered object's own record.
 */
#include "LogicCpp/Network/StructMsg/CMsgOfficialTvr.h"

#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgReceiver.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"

namespace LogicCpp
{

namespace
{
using OfficialTvrMsg = CppMsgOfficialTvr;
using OfficialTvrEntry = CppMsgST_MsgPackageTvrInfo;
using OfficialTvrKind = RecordKind;
const RecordFieldRow<OfficialTvrMsg> kOfficialTvrHead[] = {
    Field(0, OfficialTvrKind::S32, &OfficialTvrMsg::set_ndata),
    Field(4, OfficialTvrKind::U16, &OfficialTvrMsg::set_ustype),
    Field(6, OfficialTvrKind::U16, &OfficialTvrMsg::set_usamount),
};
// Offsets are relative to one entry. The numbers end at byte 48, and the 16 bytes of the name,
// read apart from the table, fill it up to 64.
const RecordFieldRow<OfficialTvrEntry> kOfficialTvrEntry[] = {
    Field(0, OfficialTvrKind::U32, &OfficialTvrEntry::set_idtavrel),
    Field(4, OfficialTvrKind::U32, &OfficialTvrEntry::set_iditemtype),
    Field(8, OfficialTvrKind::U32, &OfficialTvrEntry::set_idowner),
    Field(12, OfficialTvrKind::S32, &OfficialTvrEntry::set_ntype),
    Field(16, OfficialTvrKind::S32, &OfficialTvrEntry::set_nstarlev),
    Field(20, OfficialTvrKind::S32, &OfficialTvrEntry::set_nsort),
    Field(24, OfficialTvrKind::U8, &OfficialTvrEntry::set_uclev),
    Field(25, OfficialTvrKind::U8, &OfficialTvrEntry::set_bgrown),
    Field(26, OfficialTvrKind::U8, &OfficialTvrEntry::set_ucgod),
    Field(27, OfficialTvrKind::U8, &OfficialTvrEntry::set_ucgodlev),
    Field(28, OfficialTvrKind::U32, &OfficialTvrEntry::set_idhelmet),
    Field(32, OfficialTvrKind::U32, &OfficialTvrEntry::set_idweapon1),
    Field(36, OfficialTvrKind::U32, &OfficialTvrEntry::set_idnecklace),
    Field(40, OfficialTvrKind::U32, &OfficialTvrEntry::set_idarmor),
    Field(44, OfficialTvrKind::U32, &OfficialTvrEntry::set_idshoes),
};
} // namespace

CMsgOfficialTvr::CMsgOfficialTvr()
{
    // Room for the head and one entry, 8 + 64 = 72 bytes; no other line here changes the size.
    m_SendSize = kSize;
}

CMsgOfficialTvr::~CMsgOfficialTvr() = default;

void CMsgOfficialTvr::RegisterCSharpMsg()
{
    // The receiver is given an object of its own, and its buffer is the one a request sends.
    Singleton<CSharpMsgReceiver>::Instance()->RegisterOwnedHandler(kId, std::make_unique<CMsgOfficialTvr>());
}

void CMsgOfficialTvr::Process(CMsgOfficialTvr* record)
{
    if (record == nullptr)
        return;
    const int received = record->GetSize_Receive();
    NoteRecordLength(kId, received, kHeadSize);
    CppMsgOfficialTvr message;
    ReadRecordFields(record->m_Buf, kOfficialTvrHead, message);
    // The count was read as 16 bits, so it fits an int without turning negative.
    const int amount = static_cast<int>(message.usamount());
    const int entries = BoundedEntryCount(kId, amount, received, kHeadSize, kEntrySize);
    // Lowered only when entries are missing: a head saying 15 with 3 whole entries behind it goes
    // out as 3, while a count that fits is left as it came.
    if (entries < amount)
        message.set_usamount(static_cast<uint32_t>(entries));
    for (int i = 0; i < entries; ++i)
    {
        // Entry 0 starts at byte 8 and entry 1 at 72; a fifteenth would end at 8 + 64 * 15 = 968.
        const unsigned char* entry = record->m_Buf + kHeadSize + kEntrySize * i;
        CppMsgST_MsgPackageTvrInfo* out = message.add_setiteminfo();
        ReadRecordFields(entry, kOfficialTvrEntry, *out);
        out->set_szname(RecordText(entry, 48, 16));
    }
    Singleton<CSharpMsgSender>::Instance()->Send(kId, &message);
}

void CMsgOfficialTvr::Process(CppMsgOfficialTvr* message)
{
    // Null sends nothing. With any other message none of its fields is read, so what it holds
    // makes no difference to the record.
    if (message == nullptr)
        return;
    SendGameRecord(kId, this);
}

} // namespace LogicCpp
