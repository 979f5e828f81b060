#include "game/Network/StructMsg/MsgAction.h"

#include "GameMessages.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/HeroData.h"
#include "game/GameLogic/Item.h"
#include "game/Global/LogModule.h"
#include "game/Network/StructMsg/MsgName.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"

namespace Network::StructMsg
{
namespace
{
constexpr uint32_t kMergeNpc = 200;
constexpr uint32_t kBeastModeNpc = 1207;
constexpr int kChaterOfflineText = 30449;
constexpr int kDepotPassMessage = 30136;
constexpr int kDepotPassTitle = 10077;
constexpr int kDepotPassOk = 30066;
constexpr int kDepotPassCancel = 30067;
constexpr int kDepotPassEmpty = 30169;

// Every request of the class: fields not given stay 0.
struct ActionRequest
{
    uint32_t npc = 0, user = 0, target = 0, data = 0, timeStamp = 0;
    uint16_t action = 0, dir = 0, data2 = 0;
};

void SendActionRequest(const ActionRequest& r)
{
    CppMsg::CppMsgMsgAction msg;
    msg.idNpc = r.npc;
    msg.idUser = r.user;
    msg.idTarget = r.target;
    msg.dwData = r.data;
    msg.dwTimeStamp = r.timeStamp;
    msg.usAction = r.action;
    msg.unDir = r.dir;
    msg.usData2 = r.data2;
    SendStructMsg(msg, MsgAction::kId);
}

void AskDepotPassword()
{
    using VqGUI::CommonDlg::EnumCommonDlgResult;
    // The channel is not authenticated: the answer goes to the game connection that asked, or
    // nowhere once that connection has ended.
    const uint32_t askedOn = Game().GameSessionSerial();
    VqGUI::CommonDlg::GuiCommonDlg::ShowInputOkCancel(
        ZQ::GET_STR(kDepotPassMessage),
        [askedOn](EnumCommonDlgResult result, const std::string& text)
        {
            if (Game().GameSessionSerial() != askedOn)
            {
                LogModule::Warn("warehouse password answer dropped: the game connection that asked has ended");
                return;
            }
            MsgAction::OnVertifyDepotPass(static_cast<int>(result), text);
        },
        ZQ::GET_STR(kDepotPassTitle), ZQ::GET_STR(kDepotPassOk), ZQ::GET_STR(kDepotPassCancel));
}

void SetPurchasedPetRank(uint32_t petId, uint32_t posY)
{
    GameLogic::ItemContainer* pets = Hero().GetContainer(GameLogic::ItemContainer::PetPackage);
    if (pets == nullptr)
        return;
    const std::shared_ptr<GameLogic::Item> pet = pets->GetItemById(petId);
    if (!pet)
        return;
    pet->DynamicRank = MsgAction::PetRankOf(posY);
    RaiseMergeNotice(0, 0);
    RaisePackageNotice(0, 0);
}
} // namespace

void MsgAction::RegisterHandler()
{
    RegisterStructHandler<CppMsg::CppMsgMsgAction, &MsgAction::HandleStructMsg>(kId);
}

void MsgAction::SendMsg(uint32_t userId, uint16_t action, uint16_t direction, uint32_t timeStamp, uint32_t target)
{
    SendActionRequest({.user = userId, .target = target, .timeStamp = timeStamp, .action = action, .dir = direction});
}

void MsgAction::QueryRebuildCondition(uint32_t npcId, uint32_t userId, bool god)
{
    SendActionRequest({.npc = npcId, .user = userId, .action = god ? GodRebuildCondition : RebuildCondition});
}

void MsgAction::DisillusionTavrel(uint32_t userId, uint32_t target, bool god, bool keep, int mode)
{
    const bool modeOne = mode == 1;
    SendActionRequest({.npc = modeOne ? 0 : kMergeNpc,
                       .user = userId,
                       .target = target,
                       .action = god ? GodDisillusion : Disillusion,
                       .dir = static_cast<uint16_t>(modeOne ? 1 : 0),
                       .data2 = static_cast<uint16_t>(keep ? 1 : 0)});
}

void MsgAction::BeastTavrel(uint32_t userId, uint32_t target, int mode)
{
    const bool modeOne = mode == 1;
    SendActionRequest({.npc = modeOne ? kBeastModeNpc : kMergeNpc,
                       .user = userId,
                       .target = target,
                       .action = Beast,
                       .dir = static_cast<uint16_t>(modeOne ? 1 : 0)});
}

void MsgAction::RequirePigeon(uint16_t page)
{
    SendActionRequest({.user = 1, .target = page, .timeStamp = 1, .action = PigeonPage});
}

void MsgAction::RequestLogout(uint32_t userId)
{
    SendActionRequest({.user = userId, .action = Logout});
}

void MsgAction::QueryEquipment(uint32_t userId, uint32_t playerId)
{
    Hero().GetDummy().Reset();
    SendActionRequest({.user = userId, .data = playerId, .action = QueryPlayerEquipment});
}

void MsgAction::QueryChaterPlayerInfo(uint32_t playerId)
{
    Hero().GetDummy().Id = playerId;
    SendActionRequest({.user = 1, .target = playerId, .action = ChaterPlayerInfo});
}

void MsgAction::OnVertifyDepotPass(int result, const std::string& text)
{
    if (result != static_cast<int>(VqGUI::CommonDlg::EnumCommonDlgResult::Ok))
        return;
    if (text.empty())
    {
        ZQ::ADD_MSG(kDepotPassEmpty);
        return;
    }
    MsgName::VertifyDepotPass(text);
}

uint32_t MsgAction::PetRankOf(uint32_t posY)
{
    constexpr uint32_t kRankLimits[] = {1, 5, 20, 100, 120};
    uint32_t rank = 1;
    for (uint32_t limit : kRankLimits)
    {
        if (posY <= limit)
            return rank;
        ++rank;
    }
    return rank;
}

void MsgAction::HandleStructMsg(std::shared_ptr<CppMsg::CppMsgMsgAction> msg)
{
    if (!msg)
        return;
    AddLoginLogLine("action", msg->usAction);
    switch (msg->usAction)
    {
    case PetRank:
        SetPurchasedPetRank(msg->idNpc, msg->unPosY);
        break;
    case AskDepotPass:
        AskDepotPassword();
        break;
    case Disillusion:
        RaiseMergeNotice(3, static_cast<int32_t>(msg->dwData));
        break;
    case GodDisillusion:
        RaiseMergeNotice(4, static_cast<int32_t>(msg->dwData));
        break;
    case Beast:
        RaiseMergeNotice(5, 0);
        break;
    case ChaterPlayerInfo:
        if (msg->unDir == 1)
            ZQ::ADD_MSG(kChaterOfflineText, {Hero().GetDummy().Name});
        RaisePlayerWindow(3);
        break;
    default:
        break;
    }
}
} // namespace Network::StructMsg
