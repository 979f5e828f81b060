/*
 * Moves package data both ways. For a received record the action decides how the bytes from 16 on
 * are read: as a count with item records behind it, as an item id, or not at all. A request from
 * the behaviours is built in the registered object's buffer, which is cleared first because it is
 * used again for each request.
 */
#include "LogicCpp/Network/StructMsg/CMsgPackage.h"

#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgReceiver.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"

#include <cstring>

namespace LogicCpp
{

namespace
{
using PackageMsg = CppMsgPackage;
using PackageItem = CppMsgST_MsgPackageItemInfo;
using PackageKind = RecordKind;
// Bytes 12 to 15 are stored under two names, idplayer and ipageindex. Bytes 16 to 19 have no row
// because their meaning depends on the action, which must be known first.
const RecordFieldRow<PackageMsg> kPackageHead[] = {
    Field(0, PackageKind::U32, &PackageMsg::set_id),        Field(4, PackageKind::U8, &PackageMsg::set_ucaction),
    Field(5, PackageKind::U8, &PackageMsg::set_uctype),     Field(8, PackageKind::U32, &PackageMsg::set_dwdata),
    Field(12, PackageKind::U32, &PackageMsg::set_idplayer), Field(12, PackageKind::U32, &PackageMsg::set_ipageindex),
};
// Offsets are relative to one item. The jump from 64 to 116 is where the first two texts lie, 68
// to 83 and 84 to 115; the other two follow dwdata, from 120 to the end at 184.
const RecordFieldRow<PackageItem> kPackageItem[] = {
    Field(0, PackageKind::U32, &PackageItem::set_iditem),
    Field(4, PackageKind::U32, &PackageItem::set_iditemtype),
    Field(8, PackageKind::U16, &PackageItem::set_usamount),
    Field(10, PackageKind::U16, &PackageItem::set_usamountlimit),
    Field(12, PackageKind::U8, &PackageItem::set_ucstatus),
    Field(13, PackageKind::U8, &PackageItem::set_ucgem1),
    Field(14, PackageKind::U8, &PackageItem::set_ucgem2),
    Field(15, PackageKind::U8, &PackageItem::set_ucmagic1),
    Field(16, PackageKind::U8, &PackageItem::set_ucmagic2),
    Field(17, PackageKind::U8, &PackageItem::set_ucmagic3),
    Field(20, PackageKind::U32, &PackageItem::set_ndata),
    Field(24, PackageKind::U32, &PackageItem::set_dwlocked),
    Field(28, PackageKind::U32, &PackageItem::set_dwwarghostexp),
    Field(32, PackageKind::U32, &PackageItem::set_dwgematktype),
    Field(36, PackageKind::U32, &PackageItem::set_dwavailabetime),
    Field(40, PackageKind::U8, &PackageItem::set_uctavrelattack1),
    Field(41, PackageKind::U8, &PackageItem::set_uctavrelattack2),
    Field(42, PackageKind::U8, &PackageItem::set_uctavrelattack3),
    Field(43, PackageKind::U8, &PackageItem::set_uctavrelattack4),
    Field(44, PackageKind::U8, &PackageItem::set_ucspecialeffect),
    Field(48, PackageKind::U32, &PackageItem::set_ucflag),
    Field(52, PackageKind::U8, &PackageItem::set_ucgem3),
    Field(56, PackageKind::U32, &PackageItem::set_dwprogress),
    Field(60, PackageKind::U32, &PackageItem::set_nextraaddi),
    Field(64, PackageKind::U32, &PackageItem::set_unactivetime),
    Field(116, PackageKind::U32, &PackageItem::set_dwdata),
};

// True for the actions whose record carries a count and items. Action 2 must stay out, since it
// keeps an item id in the same bytes.
bool PackageActionListsItems(uint32_t action)
{
    return action == 0 || action == 1 || action == 3 || action == 14;
}
} // namespace

CMsgPackage::CMsgPackage()
{
    m_SendSize = kSize;
}

CMsgPackage::~CMsgPackage() = default;

void CMsgPackage::RegisterCSharpMsg()
{
    Singleton<CSharpMsgReceiver>::Instance()->RegisterOwnedHandler(kId, std::make_unique<CMsgPackage>());
}

void CMsgPackage::Process(CMsgPackage* record)
{
    if (record == nullptr)
        return;
    const int received = record->GetSize_Receive();
    NoteRecordLength(kId, received, kHeadSize);
    CppMsgPackage message;
    ReadRecordFields(record->m_Buf, kPackageHead, message);
    if (PackageActionListsItems(message.ucaction()))
    {
        // Only bytes 16 and 17 form the count; 18 and 19 are not part of it.
        const int amount = ReadRecordU16(record->m_Buf, 16);
        const int items = BoundedEntryCount(kId, amount, received, kHeadSize, kItemSize);
        // Set from the bounded number, so it matches the list built below even when the head
        // claims more. For other actions it stays unset and the list is empty.
        message.set_usitemamount(static_cast<uint32_t>(items));
        for (int i = 0; i < items; ++i)
        {
            // Item 0 starts at byte 20 and item 1 at 204; five items end at 20 + 184 * 5 = 940.
            const unsigned char* item = record->m_Buf + kHeadSize + kItemSize * i;
            CppMsgST_MsgPackageItemInfo* out = message.add_setiteminfo();
            ReadRecordFields(item, kPackageItem, *out);
            out->set_szforgename(RecordText(item, 68, 16));
            out->set_szname(RecordText(item, 84, 32));
            out->set_szman(RecordText(item, 120, 16));
            out->set_szwoman(RecordText(item, 136, 48));
        }
    }
    else if (message.ucaction() == 2)
    {
        // Here all four bytes at 16 are one id, with no item records read.
        message.set_iditem(ReadRecordU32(record->m_Buf, 16));
    }
    // Reached for every action; one that is neither a listing nor 2 goes on with the head fields
    // alone.
    Singleton<CSharpMsgSender>::Instance()->Send(kId, &message);
}

void CMsgPackage::Process(CppMsgPackage* message)
{
    if (message == nullptr)
        return;
    // Wipes the previous request. Bytes 8 to 15 are not written below, so dwdata and idplayer of
    // the message do not travel and the server gets zeros there.
    memset(m_Buf, 0, kSize);
    WriteRecordValue(m_Buf, 0, 4, message->id());
    WriteRecordValue(m_Buf, 4, 1, message->ucaction());
    WriteRecordValue(m_Buf, 5, 1, message->uctype());
    // Written whatever the action is, although on receipt the same bytes hold an id only for
    // action 2.
    WriteRecordValue(m_Buf, 16, 4, message->iditem());
    // The full 204 bytes go out: the 20-byte head and 184 zero bytes in place of an item.
    m_SendSize = kSize;
    SendGameRecord(kId, this);
}

} // namespace LogicCpp
