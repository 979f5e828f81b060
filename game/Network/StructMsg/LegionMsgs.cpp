/*
 * Keeps the hero's family and legion data in step with the server and sends the queries for them.
 * Handlers copy each record into game-side objects, then broadcast or raise the player window
 * where a view depends on it. Legion data builds on itself: the attribute message stores the
 * legion's id, and a later name message is accepted for the hero only when it carries that same
 * id. Names arrive either as GB bytes, decoded with DecodeGbText, or inside string lists, read
 * with TextAt.
 */
#include "game/Network/StructMsg/LegionMsgs.h"

#include "GameMessages.h"
#include "Runtime/Utilities/UTF8.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/MessageHelper.h"

namespace Network::StructMsg
{
namespace
{
constexpr uint32_t kQueryMyFamily = 10;
constexpr uint32_t kQueryFamilyName = 15;
constexpr uint32_t kFamilyName = 16;
// Belongs to CppMsgFamilyAttrInfo, unlike the three actions above, which are those of
// CppMsgFamily.
constexpr uint32_t kFamilyAttributes = 1;

void SendFamily(uint32_t action, uint32_t target, uint32_t data)
{
    CppMsg::CppMsgFamily msg;
    msg.usAction = action;
    msg.idTarget = target;
    msg.dwData = data;
    SendStructMsg(msg, MsgFamily::kId);
}

// Builds a new object for each message, so whoever still holds the previous one keeps its old
// values.
std::shared_ptr<GameLogic::SyndicateAttrInfo> AttrInfoFrom(const CppMsg::CppMsgSyndicateAttributeInfo& m)
{
    auto a = std::make_shared<GameLogic::SyndicateAttrInfo>();
    a->szLeader = DecodeGbText(m.szLeader);
    a->idSyndicate = m.idSyndicate;
    a->nProffer = m.nProffer;
    a->n64SyndicateFund = m.n64SyndicateFund;
    a->dwGodFieldCrystal = m.dwGodFieldCrystal;
    a->dwSynEmoney = m.dwSynEmoney;
    a->dwSyndicatePopulation = m.dwSyndicatePopulation;
    a->dwSyndicateFamer = m.dwSyndicateFamer;
    // The casts here and below keep only the low 16 or 8 bits: 300 put into a uint8_t field would
    // become 44.
    a->usMantle = static_cast<uint16_t>(m.usMantle);
    a->usRank = static_cast<uint16_t>(m.usRank);
    a->ucSynRank = static_cast<uint8_t>(m.ucSynRank);
    a->ucLevel = static_cast<uint8_t>(m.ucLevel);
    a->ucMemberTitle = static_cast<uint8_t>(m.ucMemberTitle);
    a->ucMemorialLev = static_cast<uint8_t>(m.ucMemorialLev);
    a->dwEarth = m.dwEarth;
    a->dwFire = m.dwFire;
    a->dwWater = m.dwWater;
    a->dwWind = m.dwWind;
    a->dwExpSpar = m.dwExpSpar;
    a->ucReqSynTvrType = static_cast<uint8_t>(m.ucReqSynTvrType);
    a->ucSynTvrExist = static_cast<uint8_t>(m.ucSynTvrExist);
    a->idOriginalSyn = m.idOriginalSyn;
    a->nDesignation = m.nDesignation;
    a->u64SacredTitleMask = m.u64SacredTitleMask;
    a->idAltarTvrCnnMonsterType = m.idAltarTvrCnnMonsterType;
    a->usAltarUnlockMask = static_cast<uint16_t>(m.usAltarUnlockMask);
    a->ucAltarLev = static_cast<uint8_t>(m.ucAltarLev);
    return a;
}

// The contribution kinds by their slot in the hero attribute record; other kinds are ignored.
int ProfferSlot(uint32_t type)
{
    // The slots do not follow the numeric order of the kinds: 2 and 3 are swapped, as are 4 and 5,
    // so kind 5 goes to slot 2 and kind 4 to slot 3.
    switch (type)
    {
    case 3:
        return 0;
    case 2:
        return 1;
    case 5:
        return 2;
    case 4:
        return 3;
    case 6:
        return 4;
    case 7:
        return 5;
    default:
        return -1;
    }
}
} // namespace

// --- family ---

void MsgFamily::RegisterHandler()
{
    RegisterStructHandler<CppMsg::CppMsgFamily, &MsgFamily::HandleStructMsg>(kId);
}

void MsgFamily::HandleStructMsg(std::shared_ptr<CppMsg::CppMsgFamily> msg)
{
    if (!msg || msg->usAction != kFamilyName)
        return;
    const std::string name = TextAt(msg->szBuf, 0);
    // Names of other players' families are not stored, but the window is raised for them too.
    if (IsForHero(msg->idTarget))
    {
        Hero().m_FamilyName = name;
        Hero().m_FamilyId = msg->dwData;
    }
    RaisePlayerWindow(1);
}

void MsgFamily::QueryMyFamilyInfo()
{
    SendFamily(kQueryMyFamily, Hero().HeroIdLow(), 0);
}

void MsgFamily::QueryFamilyInfoName(uint32_t target, uint32_t data)
{
    SendFamily(kQueryFamilyName, target, data);
}

void MsgFamilyAttrInfo::RegisterHandler()
{
    RegisterStructHandler<CppMsg::CppMsgFamilyAttrInfo, &MsgFamilyAttrInfo::HandleStructMsg>(kId);
}

void MsgFamilyAttrInfo::HandleStructMsg(std::shared_ptr<CppMsg::CppMsgFamilyAttrInfo> msg)
{
    if (!msg || msg->usAction != kFamilyAttributes)
        return;
    // The record is taken as the hero's own without a check of the target, and no window is
    // raised.
    Hero().m_FamilyName = TextAt(msg->szName, 0);
    Hero().m_FamilyId = msg->idFamily;
}

// --- legion ---

void MsgSyndicateAttributeInfo::RegisterHandler()
{
    RegisterStructHandler<CppMsg::CppMsgSyndicateAttributeInfo, &MsgSyndicateAttributeInfo::HandleStructMsg>(kId);
}

void MsgSyndicateAttributeInfo::HandleStructMsg(std::shared_ptr<CppMsg::CppMsgSyndicateAttributeInfo> msg)
{
    if (!msg)
        return;
    // The id and the attributes are stored before the broadcast, so that listeners reading them
    // get the new legion.
    Hero().HeroIdSyndicate = msg->idSyndicate;
    Game().GetSyndicateData().m_AttrInfo = AttrInfoFrom(*msg);
    MessageHelper::Broadcast<>(MessageName::LegionAttributesReceived);
    RaisePlayerWindow(1);
}

void MsgSyndicate::RegisterHandler()
{
    RegisterStructHandler<CppMsg::CppMsgSyndicate, &MsgSyndicate::HandleStructMsg>(kId);
}

void MsgSyndicate::HandleStructMsg(std::shared_ptr<CppMsg::CppMsgSyndicate> msg)
{
    if (!msg || msg->usAction != kLegionName)
        return;
    const std::string name = TextAt(msg->szBufs, 0);
    const auto& attributes = Game().GetSyndicateData().m_AttrInfo;
    // The attributes are null until their message has arrived, and a name that comes earlier is
    // not stored for the hero. This test and the next are independent: when the hero and the
    // viewed player share a legion, both names are set.
    if (attributes && attributes->idSyndicate == msg->idTarget)
    {
        // Listeners get the name as an argument, because m_SyndicateName is set only after this
        // call.
        MessageHelper::Broadcast<std::string>(MessageName::LegionMessageReceived, name);
        Hero().m_SyndicateName = name;
        RaisePlayerWindow(1);
    }
    // Only a viewed player that exists can be of the legion.
    if (Hero().m_Dummy && Hero().m_Dummy->LegionId == msg->idTarget)
    {
        Hero().m_Dummy->LegionName = name;
        RaisePlayerWindow(1);
    }
}

void MsgSyndicate::SendMsg(uint16_t action, uint32_t target)
{
    CppMsg::CppMsgSyndicate msg;
    msg.usAction = action;
    msg.idTarget = target;
    SendStructMsg(msg, kId);
}

void MsgSynMemberInfo::RegisterHandler()
{
    RegisterStructHandler<CppMsg::CppMsgSynMemberInfo, &MsgSynMemberInfo::HandleStructMsg>(kId);
}

void MsgSynMemberInfo::HandleStructMsg(std::shared_ptr<CppMsg::CppMsgSynMemberInfo> msg)
{
    if (!msg)
        return;
    // A new record per message; the member data receives it only once all fields are filled.
    auto info = std::make_shared<GameLogic::SynMemberInfo>();
    info->szName = DecodeGbText(msg->szName);
    info->szMate = DecodeGbText(msg->szMate);
    info->ucProfession = msg->ucProfession;
    info->ucNobilityRank = msg->ucNobilityRank;
    info->ucLevel = msg->ucLevel;
    info->sPk = msg->sPk;
    info->dwLookFace = msg->dwLookFace;
    info->nStatus = msg->nStatus;
    info->nTvrProfferSort = msg->nTvrProfferSort;
    info->nTotalProfferSort = msg->nTotalProfferSort;
    info->usChallengePos = msg->usChallengePos;
    info->usRank = msg->usRank;
    Game().GetSynMemberData().SetSynMemberInfoTo(info);
}

// A name that is too long sends nothing and gives no notice. A character above U+FFFF counts as
// two units, while a Chinese character of three UTF-8 bytes usually counts as one.
void MsgSynMemberInfo::SendQuery(const std::string& memberName)
{
    // Characters as the name field counts them: UTF-16 units.
    if (UTF16UnitCount(memberName) > kMaxNameLength)
        return;
    CppMsg::CppMsgSynMemberInfo msg;
    msg.szName = EncodeGbText(memberName);
    SendStructMsg(msg, kId);
}

void MsgSynProfferAttrib::RegisterHandler()
{
    RegisterStructHandler<CppMsg::CppMsgSynProfferAttrib, &MsgSynProfferAttrib::HandleStructMsg>(kId);
}

void MsgSynProfferAttrib::HandleStructMsg(std::shared_ptr<CppMsg::CppMsgSynProfferAttrib> msg)
{
    if (!msg || !IsForHero(msg->idUser))
        return;
    // A reference, so the loop writes straight into the hero's attribute record. Kinds absent from
    // the message keep their earlier values.
    auto& proffer = Game().GetHeroAttribute().m_SyndicateProffer;
    for (const auto& entry : msg->setProfferAttribs)
    {
        // An empty entry and an unknown kind both give -1 and are skipped; without the test, -1
        // would turn into a huge index.
        const int slot = entry ? ProfferSlot(entry->usAttributeType) : -1;
        if (slot >= 0)
            proffer[static_cast<size_t>(slot)] = entry->nAttributeData;
    }
    // Sent once after the loop, so listeners find all contributions of the message in place.
    MessageHelper::Broadcast<uint32_t>(MessageName::LegionContributionReceived, msg->idUser);
}
} // namespace Network::StructMsg
