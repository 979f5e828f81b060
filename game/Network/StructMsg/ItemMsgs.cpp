/*
 * Turns item messages from the server into changes of the hero's items and containers, and sends
 * item requests the other way. Item and warehouse records share one copy routine, CopyItemRecord,
 * which runs on an item that Create has already given its type. Handlers change the data first and
 * raise the window and package notices afterwards. Requests leave through SendItemMsg and
 * SendPackageMsg and change no item here; the items change when a message from the server reaches
 * one of the HandleStructMsg methods.
 */
#include "game/Network/StructMsg/ItemMsgs.h"

#include "GameMessages.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/Item.h"
#include "game/Global/MessageHelper.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"

#include <algorithm>

namespace Network::StructMsg
{
namespace
{
using GameLogic::Item;
using GameLogic::ItemContainer;

constexpr const char* kGiftMissingTip = "The gift for feeding is not in your backpack.";

enum class ItemRecordKind
{
    Info,       // a full item record: its name and available time are taken
    InfoNoTime, // a new item of the hero: no available time
    Storage,    // a warehouse record: no name, no available time, the data for every item
};

// The copy of a server item record (an item record or a warehouse record) into an item.
template<class R>
void CopyItemRecord(Item& it, const R& m, const std::string& name, ItemRecordKind kind, uint32_t typeId)
{
    // The package type is read from the item and not from the record, so the item must already
    // have its type. It decides which of the record's fields apply.
    const int packageType = it.GetPackageType();
    // An empty name leaves both the name and the status of a type 1 item as they were. Warehouse
    // records pass no name, so they take this path too.
    if (packageType == 1 && !name.empty())
    {
        it.MonsterName = name;
        it.SetStatus(m.ucStatus);
    }
    it.MonopolyType = m.ucFlag;
    // Type 1 items skip this whole block: amounts, gems, magic, times and lock state are copied
    // for other package types only.
    if (packageType != 1)
    {
        it.SetAmount(m.usAmount);
        it.SetAmountLimit(m.usAmountLimit);
        it.SetStatus(m.ucStatus);
        it.SetGem1(m.ucGem1);
        it.SetGem2(m.ucGem2);
        it.SetGem3Info(m.ucGem3, m.dwProgress);
        it.SetExtraAdditionInfo(static_cast<int32_t>(m.nExtraAddi));
        it.SetMagic1(m.ucMagic1);
        it.SetMagic2(m.ucMagic2);
        it.SetMagic3(m.ucMagic3);
        it.GemAtkType = m.dwGemAtkType;
        it.WarGhostExp = m.dwWarGhostExp;
        // A run-time test inside a template: dwAvailabeTime must exist in both record types for
        // this to compile, even though Storage never reads it.
        if (kind == ItemRecordKind::Info)
            it.AvailabeTime = m.dwAvailabeTime;
        // Minutes become seconds, widened to 64 bits before the multiplication so that a large
        // count cannot wrap. The stored value only grows, unless it is negative: a record of 90
        // gives 5400, which replaces 3000 or -1 but not 6000.
        const int64_t activeSeconds = static_cast<int64_t>(m.unActiveTime) * 60;
        if (it.ActiveSeconds < 0 || it.ActiveSeconds < activeSeconds)
            it.ActiveSeconds = activeSeconds;
        // Takes the record's value as it came, not the seconds worked out above.
        it.InitDeadLineInfo(static_cast<int32_t>(m.unActiveTime));
        // nData has two readings here: the current experience of a trump, or the growth of
        // anything else. The end of the function may store the same number in Data as well.
        if (it.IsTrump())
            it.TrumpAdditionCurExp = static_cast<uint32_t>(m.nData);
        else
            it.SetMonsterGrow(static_cast<uint32_t>(m.nData));
        it.EquipmentLockedStatus = m.dwLocked;
        it.ItemTavrelAttack1 = m.ucTavrelAttack1;
        it.ItemTavrelAttack2 = m.ucTavrelAttack2;
        it.ItemTavrelAttack3 = m.ucTavrelAttack3;
        it.ItemTavrelAttack4 = m.ucTavrelAttack4;
        it.ItemSpecialEffect = m.ucSpecialEffect;
    }
    it.SetReqGod(typeId);
    if (kind == ItemRecordKind::Storage)
        it.Data = static_cast<int32_t>(m.nData);
    else if (packageType == 0)
    {
        // A record without a name keeps the forge name the item already has.
        if (!name.empty())
            it.SetItemForgeName(name);
        it.Data = static_cast<int32_t>(m.nData);
    }
}

// A new item from an item record; null when its type is unknown.
std::shared_ptr<Item> BuildInfoItem(const CppMsg::CppMsgItemInfo& m, ItemRecordKind kind)
{
    auto it = std::make_shared<Item>();
    if (!it->Create(m.id, m.dwType))
        return nullptr;
    CopyItemRecord(*it, m, TextAt(m.szBufs, 0), kind, m.dwType);
    return it;
}

std::shared_ptr<Item> BuildStorageItem(const CppMsg::CppMsgST_MsgPackageItemInfo& m)
{
    auto it = std::make_shared<Item>();
    if (!it->Create(m.idItem, m.idItemType))
        return nullptr;
    // The empty name keeps the copy away from MonsterName and, for package type 1, from the
    // status.
    CopyItemRecord(*it, m, std::string(), ItemRecordKind::Storage, m.idItemType);
    return it;
}

// Puts a new item where its position says. Equipment and blood soul positions return from inside
// the switch, so only 50, 52 and 53 reach the container code at the end, and the starting value -1
// is never looked up.
void PlaceNewItem(const CppMsg::CppMsgItemInfo& m, const std::shared_ptr<Item>& it)
{
    GameLogic::HeroData& hero = Hero();
    const int position = static_cast<int>(m.ucPosition);
    int containerType = -1;
    switch (position)
    {
    // Position 9 is filled whatever the equip type, unlike the positions that fall to the default
    // case.
    case 9:
        hero.SetEquipment(9, it);
        RaisePlayerWindow(2);
        return;
    case 50:
        containerType = ItemContainer::Package;
        break;
    case 52:
        containerType = ItemContainer::EggPackage;
        break;
    case 53:
        containerType = ItemContainer::PetPackage;
        break;
    case 60:
        it->IsBloodSould = true;
        hero.SetBloodSoul(it);
        return;
    // Items at these positions are built but stored nowhere. Without the list they would fall to
    // the default case and could land in an equipment slot.
    case 44:
    case 45:
    case 46:
    case 47:
    case 48:
    case 49:
    case 51:
    case 224:
        return;
    default:
        // An item with another equip type is dropped without a notice.
        if (it->GetEquipType() == 0)
        {
            hero.SetEquipment(position, it);
            RaisePlayerWindow(2);
        }
        return;
    }
    ItemContainer* container = hero.GetContainer(containerType);
    // Removing the id first lets a repeated record replace the item instead of doubling it. With
    // ucOperType 2 the removal is all that happens, and the new item is not added.
    container->DelItemById(it->Id());
    if (m.ucOperType != 2)
        container->AddItem(it);
}

void HandleNewHeroItem(const CppMsg::CppMsgItemInfo& m)
{
    std::shared_ptr<Item> it = BuildInfoItem(m, ItemRecordKind::InfoNoTime);
    if (!it)
        return;
    PlaceNewItem(m, it);
    const int packageType = it->GetPackageType();
    // ExpBallUseTime looks the item up among the hero's items, so it must follow PlaceNewItem. The
    // reply is taken by MsgItem under action 62, which fills the feed counters.
    if (packageType == 1)
        MsgItem::ExpBallUseTime(it->Id());
    RaisePackageTypeEvents(packageType);
}

// Updates the held item in place, so code that shares the pointer sees the new values. An item the
// hero does not hold is ignored.
void HandleItemUpdate(const CppMsg::CppMsgItemInfo& m)
{
    std::shared_ptr<Item> it = Hero().GetItem(m.id);
    if (!it)
        return;
    // Create runs again only when the type has changed; if it fails, the record's other fields are
    // not copied.
    if (it->TypeId() != m.dwType && !it->Create(m.id, m.dwType))
        return;
    CopyItemRecord(*it, m, TextAt(m.szBufs, 0), ItemRecordKind::Info, m.dwType);
    if (it->IsPet())
    {
        RaiseMergeNotice(0, 0);
        RaisePackageNotice(0, 0);
    }
    if (it->GetPackageType() == 0)
        RaiseItemPackage(0);
}

// What id and data mean depends on the action: feeding by gift sends 1 as the id and the gift in
// data, while feeding by experience ball sends the ball as the id and 1 in data.
void SendItemMsg(uint32_t id, uint32_t data, uint16_t action, uint32_t target, uint16_t flag)
{
    CppMsg::CppMsgItem msg;
    msg.id = id;
    msg.dwData = data;
    msg.usAction = action;
    msg.idTarget = target;
    msg.usFlag = flag;
    SendStructMsg(msg, MsgItem::kId);
}

// The values match those HandleStructMsg tests under action 55, where flag 0 picks the ordinary
// feed counter and flag 2 the demon one.
uint16_t DemonFlagOf(const Item& creature)
{
    return creature.IsDemonItem() == 1 ? 2 : 0;
}

uint32_t CurrentRemoteBoothNumber()
{
    return Hero().m_BoothData.currentSlot->GetID();
}

// Warehouse requests differ only in action and item: 0 queries, 1 checks in, 2 checks out.
// MsgPackage::HandleStructMsg switches on the same numbers.
void SendPackageMsg(uint32_t action, uint32_t itemId)
{
    CppMsg::CppMsgPackage msg;
    msg.id = MsgPackage::kStorageId;
    msg.ucType = ItemContainer::Storage;
    msg.ucAction = action;
    msg.idItem = itemId;
    SendStructMsg(msg, MsgPackage::kId);
}

// Adds the first usItemAmount records to the warehouse; false when a creation failed (the
// items added so far stay).
bool AddStorageRecords(const CppMsg::CppMsgPackage& m, ItemContainer& storage, bool skipHeld)
{
    // The smaller of the announced count and the entries present bounds the loop: 5 announced with
    // 3 entries reads 3.
    const size_t count = std::min<size_t>(m.usItemAmount, m.setItemInfo.size());
    for (size_t i = 0; i < count; ++i)
    {
        // An empty entry stops the run, and the false result makes callers skip their package
        // notice.
        if (!m.setItemInfo[i])
            return false;
        // The hero's own lookup decides whether a record is already held, so a record sent again
        // adds no second item.
        if (skipHeld && Hero().GetItem(m.setItemInfo[i]->idItem))
            continue;
        std::shared_ptr<Item> it = BuildStorageItem(*m.setItemInfo[i]);
        if (!it)
            return false;
        storage.AddItem(it);
    }
    return true;
}

void NoticeFed()
{
    RaiseMergeNotice(0, 0);
    RaisePackageNotice(0, 0);
}
} // namespace

// --- MsgItemInfo ---

void MsgItemInfo::RegisterHandler()
{
    RegisterStructHandler<CppMsg::CppMsgItemInfo, &MsgItemInfo::HandleStructMsg>(kId);
}

// Actions 1 and 3 concern the hero's own items, 4 the equipment of the viewed player and 13 a
// single item shown in a tip. Other actions are ignored.
void MsgItemInfo::HandleStructMsg(std::shared_ptr<CppMsg::CppMsgItemInfo> msg)
{
    const CppMsg::CppMsgItemInfo& m = *msg;
    switch (m.ucAction)
    {
    case 1:
        HandleNewHeroItem(m);
        break;
    case 3:
        HandleItemUpdate(m);
        break;
    case 4:
    {
        // Position 50 means the package in PlaceNewItem, not an equipment slot, so there is
        // nothing to put on the viewed player.
        if (m.ucPosition == 50)
            return;
        std::shared_ptr<Item> it = BuildInfoItem(m, ItemRecordKind::Info);
        if (!it)
            return;
        // There may be no viewed player; the item is then dropped, but the window is still raised.
        if (Hero().m_Dummy)
            Hero().m_Dummy->SetEquipment(m.ucPosition, it);
        RaisePlayerWindow(2);
        break;
    }
    case 13:
    {
        std::shared_ptr<Item> it = BuildInfoItem(m, ItemRecordKind::Info);
        if (!it)
            return;
        Hero().SetPigeonItem(it);
        ZQ::OpenTip(it);
        break;
    }
    default:
        break;
    }
}

// --- MsgItemInfoEx ---

void MsgItemInfoEx::RegisterHandler()
{
    RegisterStructHandler<CppMsg::CppMsgItemInfoEx, &MsgItemInfoEx::HandleStructMsg>(kId);
}

// Stores nothing: listeners receive the same shared record, and actions other than 4 and 5 are
// dropped.
void MsgItemInfoEx::HandleStructMsg(std::shared_ptr<CppMsg::CppMsgItemInfoEx> msg)
{
    if (msg->ucAction == 4 || msg->ucAction == 5)
        MessageHelper::Broadcast<std::shared_ptr<CppMsg::CppMsgItemInfoEx>>(MessageName::ItemInfoExReceived, msg);
}

// --- MsgItemAttrib ---

void MsgItemAttrib::RegisterHandler()
{
    RegisterStructHandler<CppMsg::CppMsgItemAttrib, &MsgItemAttrib::HandleStructMsg>(kId);
}

void MsgItemAttrib::HandleStructMsg(std::shared_ptr<CppMsg::CppMsgItemAttrib> msg)
{
    std::shared_ptr<Item> it = Hero().GetItem(msg->idItem);
    if (!it)
        return;
    // Bounded by both the announced number and the entries present; empty entries are skipped and
    // do not end the loop.
    for (size_t i = 0; i < msg->dwAttributeNum && i < msg->setItemAttrib.size(); ++i)
    {
        if (!msg->setItemAttrib[i])
            continue;
        const uint32_t v = msg->setItemAttrib[i]->dwAttributeData;
        switch (msg->setItemAttrib[i]->ucAttributeType)
        {
        // One number serves two properties, and both are set without asking what the item is: the
        // amount and the fidelity here, the amount limit and the level under type 1.
        case 0:
            it->SetAmount(v);
            it->SetMonsterFidelity(v);
            break;
        case 1:
            it->SetAmountLimit(v);
            it->SetMonsterLev(v);
            break;
        case 2:
            it->WarGhostExp = v;
            break;
        case 4:
            it->MonopolyType = v;
            break;
        default:
            break;
        }
    }
    // Placed after the loop so that one message raises one notice, however many attributes it
    // changed.
    if (it->GetPackageType() == 0)
        RaiseItemPackage(0);
}

// --- MsgPackage ---

void MsgPackage::RegisterHandler()
{
    RegisterStructHandler<CppMsg::CppMsgPackage, &MsgPackage::HandleStructMsg>(kId);
}

void MsgPackage::QueryStoragePackage()
{
    SendPackageMsg(0, 0);
}

void MsgPackage::CheckInItem(uint32_t itemId)
{
    SendPackageMsg(1, itemId);
}

void MsgPackage::CheckoutItem(uint32_t itemId)
{
    SendPackageMsg(2, itemId);
}

void MsgPackage::HandleStructMsg(std::shared_ptr<CppMsg::CppMsgPackage> msg)
{
    const CppMsg::CppMsgPackage& m = *msg;
    GameLogic::HeroData& hero = Hero();
    ItemContainer& storage = *hero.GetContainer(ItemContainer::Storage);
    switch (m.ucAction)
    {
    case 0:
        // Action 0 carries a fresh list, so the old contents go first; otherwise earlier items
        // would stay among the new ones.
        storage.Reset();
        hero.SetOpenPackageSize(m.dwData, ItemContainer::Storage);
        if (AddStorageRecords(m, storage, false))
            RaiseItemPackage(1);
        break;
    case 1:
    {
        // Only the first record is used, so its presence is checked before it is dereferenced.
        if (m.ucType != ItemContainer::Storage || m.usItemAmount == 0 || m.setItemInfo.empty() || !m.setItemInfo[0])
            return;
        std::shared_ptr<Item> it = BuildStorageItem(*m.setItemInfo[0]);
        if (!it)
            return;
        storage.AddItem(it);
        ZQ::ADD_MSG(kCheckedInText);
        RaiseItemPackage(0);
        break;
    }
    case 2:
        storage.DelItemById(m.idItem);
        ZQ::ADD_MSG(kCheckedOutText);
        RaiseItemPackage(0);
        break;
    case 3:
        // Like action 0 without the reset: the records join what the warehouse already holds.
        if (AddStorageRecords(m, storage, false))
            RaiseItemPackage(1);
        break;
    case 14:
        if (m.ucType != ItemContainer::Storage)
            return;
        hero.SetOpenPackageSize(m.dwData, ItemContainer::Storage);
        // No reset happens here either, so records of items already held are skipped.
        if (AddStorageRecords(m, storage, true))
            RaiseItemPackage(1);
        break;
    default:
        break;
    }
}

// --- MsgItem ---

void MsgItem::RegisterHandler()
{
    RegisterStructHandler<CppMsg::CppMsgItem, &MsgItem::HandleStructMsg>(kId);
}

void MsgItem::CreateForUseItem(uint32_t a, uint32_t b, uint16_t action, uint32_t target, uint16_t flag)
{
    SendItemMsg(a, b, action, target, flag);
}

void MsgItem::EvoluveTavrel(uint32_t a, uint32_t b)
{
    SendItemMsg(a, b, 28, 0, 0);
}

// A missing creature ends the call silently, while a missing gift shows a tip. The creature
// travels as the target and the gift as the data.
void MsgItem::FeedTvrByGift(uint32_t creatureId, uint32_t giftItemId)
{
    std::shared_ptr<Item> creature = Hero().GetItem(creatureId);
    if (!creature)
        return;
    if (!Hero().GetItem(giftItemId))
    {
        ZQ::ADD_MSG(std::string(kGiftMissingTip));
        return;
    }
    SendItemMsg(1, giftItemId, 103, creatureId, DemonFlagOf(*creature));
}

// Same layout as feeding by gift, with the amount in place of the gift's id.
void MsgItem::FeedTvrByEmoney(uint32_t creatureId, uint32_t amount)
{
    if (std::shared_ptr<Item> creature = Hero().GetItem(creatureId))
        SendItemMsg(1, amount, 101, creatureId, DemonFlagOf(*creature));
}

void MsgItem::FeedTvrByExpBall(uint32_t creatureId, uint32_t ballItemId)
{
    if (Hero().GetItem(creatureId))
        SendItemMsg(ballItemId, 1, 63, creatureId, 0);
}

void MsgItem::FeedTvrByCrystal(uint32_t creatureId, uint32_t crystalItemId, bool keep)
{
    // The data field is the inverse of keep: true sends 0, false sends 1.
    if (Hero().GetItem(creatureId))
        SendItemMsg(crystalItemId, keep ? 0 : 1, 54, creatureId, 0);
}

void MsgItem::ExpBallUseTime(uint32_t itemId)
{
    if (Hero().GetItem(itemId))
        SendItemMsg(0, 0, 62, itemId, 0);
}

void MsgItem::CombinItem(uint32_t a, uint32_t b)
{
    SendItemMsg(a, b, 8, 0, 0);
}

void MsgItem::QueryRemoteBoothByNum(uint32_t boothNumber, bool alternative)
{
    SendItemMsg(Hero().HeroIdLow(), boothNumber, alternative ? 118 : 114, 0, 0);
}

void MsgItem::QueryRemotePreBooth()
{
    // The previous and next queries send the same fields, starting from the current slot's number,
    // and differ only in the action: 148 here, 115 for the next booth.
    SendItemMsg(Hero().HeroIdLow(), CurrentRemoteBoothNumber(), 148, 0, 0);
}

void MsgItem::QueryRemoteNextBooth()
{
    SendItemMsg(Hero().HeroIdLow(), CurrentRemoteBoothNumber(), 115, 0, 0);
}

// The field that names the item depends on the action: 3, 25, 28, 33 and 55 look up id, while 62
// and 104 look up idTarget. Except under action 54, which needs no item, an unknown item ends the
// handling with no notice.
void MsgItem::HandleStructMsg(std::shared_ptr<CppMsg::CppMsgItem> msg)
{
    const CppMsg::CppMsgItem& m = *msg;
    GameLogic::HeroData& hero = Hero();
    switch (m.usAction)
    {
    case 3:
        if (!hero.GetItem(m.id))
            return;
        hero.DelItemById(m.id);
        RaiseItemPackage(0);
        RaisePackageNotice(2, 0);
        break;
    case 25:
    {
        std::shared_ptr<Item> it = hero.GetItem(m.id);
        if (!it)
            return;
        it->SetAmount(m.dwData);
        RaiseItemPackage(0);
        break;
    }
    case 28:
    case 33:
    {
        std::shared_ptr<Item> it = hero.GetItem(m.id);
        if (!it)
            return;
        // The item's own fields are not touched here; this only tells the player and raises the
        // notices.
        ZQ::ADD_MSG(kEvolvedText, {it->MonsterName});
        RaiseMergeNotice(7, 0);
        RaisePackageNotice(0, 0);
        break;
    }
    case 54:
        // The feeding state goes to the pet manager before the notices, so that windows reading it
        // on a notice find the new values.
        Game().GetPetMgr().m_idFeedingTimes = m.u4UsedTimes;
        Game().GetPetMgr().m_usUpLevNum = m.u8UpLevNum;
        RaiseMergeNotice(2, 0);
        RaisePackageNotice(0, 0);
        break;
    case 55:
    {
        std::shared_ptr<Item> it = hero.GetItem(m.id);
        if (!it)
            return;
        // The flag picks one of three counters. Another flag changes none of them, yet the fed
        // text and notices still follow.
        if (m.usFlag == 0)
            it->MonsterFeedTimes = m.u4UsedTimes;
        else if (m.usFlag == 1)
            it->GodMonsterFeedTimes = m.u4UsedTimes;
        else if (m.usFlag == 2)
            it->DemonMonsterFeedTimes = m.u4UsedTimes;
        ZQ::ADD_MSG(kFedText, {it->MonsterName});
        NoticeFed();
        break;
    }
    case 62:
    {
        std::shared_ptr<Item> it = hero.GetItem(m.idTarget);
        if (!it)
            return;
        // The three fields carry three feed counters under this action, so u8UpLevNum is not a
        // number of levels here.
        it->MonsterFeedTimes = m.u4UsedTimes;
        it->GodMonsterFeedTimes = m.u8UpLevNum;
        it->DemonMonsterFeedTimes = m.u20ExpPrecent;
        break;
    }
    case 104:
    {
        std::shared_ptr<Item> it = hero.GetItem(m.idTarget);
        if (!it)
            return;
        // The id is a selector here, not an item: 1 and 2 update the ordinary counter from
        // u4UsedTimes, 3 the demon counter from u20ExpPrecent.
        if (m.id == 1 || m.id == 2)
            it->MonsterFeedTimes = m.u4UsedTimes;
        else if (m.id == 3)
            it->DemonMonsterFeedTimes = m.u20ExpPrecent;
        // Any level gained changes the text: u8UpLevNum 2 shows kFedLevelUpText, 0 shows kFedText.
        ZQ::ADD_MSG(m.u8UpLevNum > 0 ? kFedLevelUpText : kFedText, {it->MonsterName});
        NoticeFed();
        break;
    }
    default:
        break;
    }
}
} // namespace Network::StructMsg
