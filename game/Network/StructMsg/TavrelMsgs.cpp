/*
 * Turns creature messages into changes of the hero's items, storages, brood and booths, and sends
 * the matching requests. Package records become new Item objects through BuildCreature and then go
 * to a storage, the brood or the pigeon tip, depending on the message's action and type. Attribute
 * messages instead change creatures that already exist, in place. Some of those attributes later
 * decide whether CheckInItem sends its request or refuses. After a change, the handlers raise
 * notices so that open windows can refresh.
 */
#include "game/Network/StructMsg/TavrelMsgs.h"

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

constexpr uint32_t kStorageTypeA = 50;
constexpr uint32_t kStorageTypeB = 110;
// Accepted only when a removal is answered; lists, additions and size changes ignore it, since
// IsTvrStorageType does not include it.
constexpr uint32_t kStorageTypeRemoveOnly = 138;
constexpr uint32_t kBroodType = 70;
constexpr uint32_t kGodTypeBase = 1070000;

bool IsTvrStorageType(uint32_t type)
{
    return type == kStorageTypeA || type == kStorageTypeB;
}

// The common exit for the package requests. Action 0 asks for a list, 1 checks a creature in and 2
// checks it out; HandleStructMsg reads the same numbers in the answers.
void SendTvrPackageMsg(uint32_t action, uint32_t type, uint32_t id, uint32_t itemId)
{
    CppMsg::CppMsgTvrPackage msg;
    msg.ucAction = action;
    msg.ucType = type;
    msg.id = id;
    msg.idItem = itemId;
    SendStructMsg(msg, MsgTvrPackage::kId);
}

// The creature record copy; the monopoly type only for package and storage records.
std::shared_ptr<Item> BuildCreature(const CppMsg::CppMsgTvrInfo_ST& r, bool withMonopoly)
{
    auto it = std::make_shared<Item>();
    // Create comes first because it fixes the id and type. When it fails, the record is given up
    // before any value is copied.
    if (!it->Create(r.idItem, r.idItemType))
        return nullptr;
    it->SetMonsterMaxAtk(r.usPhyAtkMax);
    it->SetMonsterMinAtk(r.usPhyAtkMin);
    it->SetMonsterMagicMaxAtk(r.usMgcAtkMax);
    it->MonsterMagicMinAtk = r.usMgcAtkMin;
    it->SetMonsterDef(r.usPhyDef);
    it->SetMonsterMagicDef(r.usMgcDef);
    it->MonsterLife = r.dwLife;
    it->MonsterMaxLife = r.dwMaxLife;
    it->SetMonsterFidelity(r.usFidelity);
    it->SetMonsterExp(r.i64Exp);
    it->ExpType = r.ucExpType;
    it->GodExpType = r.ucGodExpType;
    it->SetMonsterLev(r.ucLevel);
    it->SetMonsterLuck(r.usLuck);
    it->SetMonsterDamageType(r.ucDamageType);
    it->SetMonsterTalent1(r.ucTalent1);
    it->SetMonsterTalent2(r.ucTalent2);
    it->SetMonsterTalent3(r.ucTalent3);
    it->MonsterTalent4 = r.ucTalent4;
    it->MonsterTalent5 = r.ucTalent5;
    it->SetEggHatchTime(r.dwHatchRemainTime);
    it->SetStatus(r.ucFlag);
    it->SetInitLife(r.usInitLife);
    it->SetInitPhy(r.usInitPhy);
    it->SetInitDef(r.usInitDef);
    it->SetInitMagic(r.usInitMgc);
    it->SetMonsterQualityLev(r.dwStarLev);
    it->SetIdCard(r.dwCardId);
    it->SetMonsterRebornTimes(r.ucRebornTimes);
    // The second argument picks which of the two levels is set: 0 for the cinnabar value, 1 for
    // the panacea value.
    it->SetMonsterLianDanLev(r.usCinnabar, 0);
    it->SetMonsterLianDanLev(r.ucPanacea, 1);
    if (withMonopoly)
        it->MonopolyType = r.dwSpecialFlag & 0xFF000000u;
    it->SetGodMonster(r.ucGod != 0);
    it->SetGodMonsterLevel(r.ucGodLev);
    it->SetSecKill(r.dwMajorAttr);
    it->SetSagacity(r.ucMinorAttr1);
    it->SetWisdom(r.ucMinorAttr2);
    it->GodRank = r.usGodStep;
    it->GodRankSoul = r.usBeastSoul;
    it->MonsterSpecialFlag2 = r.m_dwSpecialFlag2;
    const std::string name = r.szName ? DecodeGbText(*r.szName) : std::string();
    // The record's name is used only for package type 1 and only when it has text; otherwise the
    // item keeps the name it had after Create.
    if (it->GetPackageType() == 1 && !name.empty())
        it->MonsterName = name;
    return it;
}

// Null covers both an index past the list and an empty entry. The pointer belongs to the message
// and must not outlive it.
const CppMsg::CppMsgTvrInfo_ST* TvrEntry(const CppMsg::CppMsgTvrPackage& msg, size_t index)
{
    return index < msg.setTvrInfo.size() ? msg.setTvrInfo[index].get() : nullptr;
}

ItemContainer& Brood()
{
    return *Hero().GetContainer(ItemContainer::TvrBrood);
}

// Re-creates the creature as a god creature of its line when its kind digit allows it.
void ChangeToGodType(Item& it)
{
    // The thousands digit of the type is the kind digit. Digits 0, 2, 3 and 4 move up by four, 1
    // becomes 9, and 5 or more leaves the creature alone. The last three digits are kept: 1012345
    // has digit 2, so it becomes 1070000 + 6000 + 345 = 1076345, under the same id.
    const uint32_t t = it.TypeId();
    const uint32_t d = (t / 1000) % 10;
    if (d >= 5)
        return;
    const uint32_t n = d == 1 ? 9 : d + 4;
    it.Create(it.Id(), kGodTypeBase + n * 1000 + t % 1000);
}
} // namespace

// --- MsgTavrelAttrib ---

void MsgTavrelAttrib::RegisterHandler()
{
    RegisterStructHandler<CppMsg::CppMsgTavrelAttrib, &MsgTavrelAttrib::HandleStructMsg>(kId);
}

// Entries are applied in list order, so a later entry of the same type wins. When a type change
// fails, the entries before it stay applied.
bool MsgTavrelAttrib::SetItemInfo(Item& it, const CppMsg::CppMsgTavrelAttrib& msg)
{
    // Bounded by both the stated count and the real list, so a count larger than the list reads
    // nothing past its end.
    for (size_t i = 0; i < msg.dwAttributeNum && i < msg.setTavrelAttrib.size(); ++i)
    {
        if (!msg.setTavrelAttrib[i])
            continue;
        const uint32_t v = msg.setTavrelAttrib[i]->dwData;
        switch (msg.setTavrelAttrib[i]->dwType)
        {
        case 0:
            it.SetMonsterMaxAtk(v);
            break;
        case 1:
            it.SetMonsterMinAtk(v);
            break;
        case 2:
            it.SetMonsterMagicMaxAtk(v);
            break;
        case 3:
            it.MonsterMagicMinAtk = v;
            break;
        case 4:
            it.SetMonsterDef(v);
            break;
        case 5:
            it.SetMonsterMagicDef(v);
            break;
        case 6:
            it.MonsterLife = v;
            break;
        case 7:
            it.MonsterMaxLife = v;
            break;
        case 8:
            it.SetMonsterFidelity(v);
            break;
        // The experience travels in two halves: 9 the low one, 55 the high one.
        case 9:
            // Each half replaces its own 32 bits and keeps the other, so the two may come in
            // either order or alone. A high half of 1 and a low half of 5 give 4294967301.
            it.SetMonsterExp(static_cast<int64_t>((static_cast<uint64_t>(it.MonsterExp) & 0xFFFFFFFF00000000ull) | v));
            break;
        case 55:
            it.SetMonsterExp(static_cast<int64_t>((static_cast<uint64_t>(it.MonsterExp) & 0xFFFFFFFFull) |
                                                  (static_cast<uint64_t>(v) << 32)));
            break;
        case 10:
            it.SetMonsterLev(v);
            break;
        case 12:
            it.SetMonsterDamageType(v);
            // Damage type 5 also changes the item type, so entries after this one act on the
            // re-created creature.
            if (v == 5)
                ChangeToGodType(it);
            break;
        case 13:
            it.SetMonsterLuck(v);
            break;
        case 14:
            it.SetMonsterTalent1(v);
            break;
        case 15:
            it.SetMonsterTalent2(v);
            break;
        case 16:
            it.SetMonsterTalent3(v);
            break;
        case 17:
            it.MonsterTalent4 = v;
            break;
        case 18:
            it.MonsterTalent5 = v;
            break;
        case 19:
            it.MonsterAbleMask = v;
            break;
        case 20:
            it.SetMonsterRebornTimes(v);
            break;
        case 22:
            it.MonsterCard = v;
            break;
        case 23:
            it.ExpType = v;
            break;
        case 24:
            it.SetMonsterQualityLev(v);
            break;
        case 25:
            it.SetInitPhy(v);
            break;
        case 26:
            it.SetInitMagic(v);
            break;
        case 27:
            it.SetInitDef(v);
            break;
        case 28:
            it.SetInitLife(v);
            break;
        case 50:
            it.MonsterSpecialFlag = v;
            break;
        case 54:
            it.MonsterAddReborTimes = v;
            break;
        case 57:
            it.SetNeiDanLev(v);
            break;
        case 61:
            it.SetGodMonsterLevel(v);
            break;
        case 62:
            it.SetGodMonster(v != 0);
            break;
        case 63:
            it.GodExpType = v;
            break;
        case 64:
            it.SetSecKill(v);
            break;
        case 65:
            it.SetSagacity(v);
            break;
        case 66:
            it.SetWisdom(v);
            break;
        case 70:
            it.SetLianDanLev(v);
            break;
        case 71:
            it.GodRank = v;
            break;
        case 72:
            it.GodRankSoul = v;
            break;
        case 73:
            it.MonsterSpecialFlag2 = v;
            break;
        case 74:
            it.SetEuAttSoulValue(v);
            break;
        case 75:
            it.SetMaxEuAttSoulValue(v);
            break;
        case 81:
            it.MonsterStudyFlag = v;
            break;
        case 84:
            it.IsSouldMainPet = v != 0;
            break;
        case 85:
            // The one attribute that is stored on the hero and not on the creature. CheckInItem
            // reads it together with IsSouldMainPet.
            Hero().DetoryTime = v;
            break;
        case 86:
            it.SetInitPhyOrg(v);
            break;
        case 87:
            it.SetInitMagicOrg(v);
            break;
        case 88:
            it.SetInitDefOrg(v);
            break;
        case 89:
            it.SetInitLifeOrg(v);
            break;
        case 97:
        {
            // The old type is read before Create replaces it, because OrgItemType has to remember
            // it. Zero or the current type counts as no change and goes on to the next entry; the
            // break leaves only the switch.
            const uint32_t t = it.TypeId();
            if (v == 0 || v == t)
                break;
            if (!it.Create(it.Id(), v))
                return false;
            it.OrgItemType = t;
            break;
        }
        default:
            break;
        }
    }
    return true;
}

void MsgTavrelAttrib::HandleStructMsg(std::shared_ptr<CppMsg::CppMsgTavrelAttrib> msg)
{
    // The user field selects where the creature is looked up: 1 means the hero's own items, 14 the
    // market booths. Other values are ignored.
    if (msg->idUser == 1)
    {
        std::shared_ptr<Item> it = Hero().GetItem(msg->idTavrel);
        if (!it)
            return;
        // The result is not looked at: after a failed type change the earlier attributes are
        // already applied, so the windows are still told.
        SetItemInfo(*it, *msg);
        RaiseMergeNotice(0, 0);
        RaisePackageNotice(0, 0);
    }
    else if (msg->idUser == 14)
    {
        bool inFirstBooth = false;
        GameLogic::Market::BoothData& booths = Hero().m_BoothData;
        // The search does not stop at the first match, since each slot may hold its own item with
        // this id and each one found is updated.
        for (GameLogic::Market::Booth* booth : {booths.currentSlot.get(), booths.nextSlot.get(), booths.previousSlot.get()})
        {
            std::shared_ptr<Item> it = booth->GetItemByID(msg->idTavrel);
            if (!it)
                continue;
            SetItemInfo(*it, *msg);
            if (booth == booths.currentSlot.get())
                inFirstBooth = true;
        }
        // Sent even when no booth holds the creature; the flag is true only if the current slot
        // was updated.
        MessageHelper::Broadcast<bool>(MessageName::PetAttributesReceived, inFirstBooth);
    }
}

// --- MsgTvrPackage ---

void MsgTvrPackage::RegisterHandler()
{
    RegisterStructHandler<CppMsg::CppMsgTvrPackage, &MsgTvrPackage::HandleStructMsg>(kId);
}

// Sends the same request as QueryTvrBrood but takes id before type. Both are uint32_t, so the
// compiler does not notice swapped arguments.
void MsgTvrPackage::SendQueryList(uint32_t id, uint32_t type)
{
    SendTvrPackageMsg(0, type, id, 0);
}

void MsgTvrPackage::QueryTvrBrood(uint32_t type, uint32_t id)
{
    SendTvrPackageMsg(0, type, id, 0);
}

// Refuses locally before anything is sent. A creature with bit 0 of MonsterSpecialFlag2 set and a
// study flag of 1 gives kCheckInStudying; a main soul creature gives kCheckInMainSoulDestroying
// while the hero's DetoryTime is not zero. Zero means only that the request went out, not that the
// server accepted it.
int MsgTvrPackage::CheckInItem(const Item& item, uint32_t type, uint32_t id)
{
    if ((item.MonsterSpecialFlag2 & 1u) != 0 && item.MonsterStudyFlag == 1)
        return kCheckInStudying;
    if (item.IsSouldMainPet && Hero().DetoryTime != 0)
        return kCheckInMainSoulDestroying;
    SendTvrPackageMsg(1, type, id, item.Id());
    return kCheckInSent;
}

// Sends only for the two storage types and only when the storage with this id holds the item;
// otherwise it returns silently. CheckOutTvrItem sends the same request without these tests and
// with its arguments in another order.
void MsgTvrPackage::CheckOutItem(uint32_t itemId, uint32_t type, uint32_t id)
{
    if (!IsTvrStorageType(type))
        return;
    ItemContainer* storage = Hero().GetTvrItemContainer(id);
    if (storage == nullptr || !storage->GetItemById(itemId))
        return;
    SendTvrPackageMsg(2, type, id, itemId);
}

void MsgTvrPackage::CheckInTvrItem(uint32_t type, uint32_t id, uint32_t itemId)
{
    SendTvrPackageMsg(1, type, id, itemId);
}

void MsgTvrPackage::CheckOutTvrItem(uint32_t type, uint32_t id, uint32_t itemId)
{
    SendTvrPackageMsg(2, type, id, itemId);
}

std::shared_ptr<Item> MsgTvrPackage::FlashInfo(size_t index, const CppMsg::CppMsgTvrPackage& msg)
{
    const CppMsg::CppMsgTvrInfo_ST* entry = TvrEntry(msg, index);
    return entry != nullptr ? BuildCreature(*entry, true) : nullptr;
}

void MsgTvrPackage::SetPigeonMonsterInfo(const CppMsg::CppMsgTvrPackage& msg)
{
    // Only the first entry is used, and it is built without the monopoly type. The item is stored
    // on the hero before the tip opens on the same object.
    const CppMsg::CppMsgTvrInfo_ST* entry = TvrEntry(msg, 0);
    if (entry == nullptr)
        return;
    std::shared_ptr<Item> it = BuildCreature(*entry, false);
    if (!it)
        return;
    Hero().SetPigeonItem(it);
    ZQ::OpenTip(it);
}

void MsgTvrPackage::SetRepoMonsterInfo(const CppMsg::CppMsgTvrPackage& msg)
{
    // Goes by the real list and does not consult usSize. An entry that cannot be built is skipped
    // without stopping the others, and each creature added raises its own notice.
    for (size_t i = 0; i < msg.setTvrInfo.size(); ++i)
    {
        std::shared_ptr<Item> it = FlashInfo(i, msg);
        if (!it)
            continue;
        Hero().AddTvrItemToStorage(it, msg.id);
        RaisePackageNotice(0, 0);
    }
}

void MsgTvrPackage::RemoveTvrItemFromStorage(const CppMsg::CppMsgTvrPackage& msg)
{
    Hero().RemoveTvrItemFromStorage(msg.idItem, msg.id);
    RaisePackageNotice(0, 0);
}

void MsgTvrPackage::HandleStructMsg(std::shared_ptr<CppMsg::CppMsgTvrPackage> msg)
{
    // Actions 0 and 3 deliver lists, 1 an addition, 2 a removal, 7 the open size of the storage
    // and 13 a creature behind a pigeon link. Within an action, the type decides between storage
    // and brood.
    const CppMsg::CppMsgTvrPackage& m = *msg;
    switch (m.ucAction)
    {
    case 0:
    case 3:
        // The creatures are added to what the brood already holds; nothing is cleared first. One
        // notice follows the whole list, even an empty one.
        if (m.ucType == kBroodType)
        {
            for (size_t i = 0; i < m.usSize && i < m.setTvrInfo.size(); ++i)
                Brood().AddItem(FlashInfo(i, m));
            RaisePackageNotice(2, 0);
        }
        else if (IsTvrStorageType(m.ucType))
            SetRepoMonsterInfo(m);
        break;
    case 1:
        // A size of zero marks an answer with nothing to apply, so it ends here without a notice.
        if (m.usSize == 0)
            return;
        if (IsTvrStorageType(m.ucType))
            SetRepoMonsterInfo(m);
        else if (m.ucType == kBroodType && !m.setTvrInfo.empty())
        {
            // An addition to the brood takes the first entry only, unlike the list actions above.
            Brood().AddItem(FlashInfo(0, m));
            RaisePackageNotice(2, 0);
        }
        break;
    case 2:
        // The entries are not read for a removal, which works from idItem alone, but the size must
        // still be non-zero.
        if (m.usSize == 0)
            return;
        if (IsTvrStorageType(m.ucType) || m.ucType == kStorageTypeRemoveOnly)
        {
            RemoveTvrItemFromStorage(m);
            RaisePackageNotice(0, 0);
        }
        else if (m.ucType == kBroodType)
        {
            Brood().DelItemById(m.idItem);
            RaisePackageNotice(2, 0);
        }
        break;
    case 7:
        if (IsTvrStorageType(m.ucType))
            Hero().SetOpenPackageSize(m.dwData, ItemContainer::TvrStorage);
        break;
    case 13:
        SetPigeonMonsterInfo(m);
        break;
    default:
        break;
    }
}

// --- MsgOfficialTvr ---

void MsgOfficialTvr::RegisterHandler()
{
    RegisterStructHandler<CppMsg::CppMsgOfficialTvr, &MsgOfficialTvr::HandleStructMsg>(kId);
}

void MsgOfficialTvr::HandleStructMsg(std::shared_ptr<CppMsg::CppMsgOfficialTvr> msg)
{
    // Lists of other types are dropped whole.
    if (msg->usType != 4)
        return;
    for (size_t i = 0; i < msg->usAmount && i < msg->setItemInfo.size(); ++i)
    {
        if (!msg->setItemInfo[i])
            continue;
        const auto& entry = *msg->setItemInfo[i];
        // Each entry gets its own object, because m_TavrelData receives the pointer and not a copy
        // of the values.
        auto info = std::make_shared<GameLogic::TavrelData::COUNSELLOR_INFO>();
        info->nType = entry.nType;
        info->idTavrel = entry.idTavrel;
        info->idItemType = entry.idItemType;
        Hero().m_TavrelData.Add(info);
    }
}

// --- MsgQueryInfo ---

namespace
{
// Both pigeon queries differ only in the action: 1 for a creature, 2 for an item. The texts go out
// in reverse, so "A" and "B" are sent as "B", "A". An empty text is left out and not sent as a
// blank, so a single entry may be either of the two.
void SendPigeonQuery(uint32_t action, uint32_t id, const std::string& first, const std::string& second)
{
    CppMsg::CppMsgQueryInfo msg;
    msg.usQueryType = 13;
    msg.ucAction = action;
    msg.dwData = id;
    if (!second.empty())
        msg.szBuf.push_back(EncodeGbText(second));
    if (!first.empty())
        msg.szBuf.push_back(EncodeGbText(first));
    SendStructMsg(msg, MsgQueryInfo::kId);
}
} // namespace

void MsgQueryInfo::SendMsgQueryPigeonItemInfo(uint32_t id, const std::string& first, const std::string& second)
{
    SendPigeonQuery(2, id, first, second);
}

void MsgQueryInfo::SendMsgQueryPigeonMonsterInfo(uint32_t id, const std::string& first, const std::string& second)
{
    SendPigeonQuery(1, id, first, second);
}
} // namespace Network::StructMsg
