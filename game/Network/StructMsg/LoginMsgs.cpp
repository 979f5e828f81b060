#include "game/Network/StructMsg/LoginMsgs.h"

#include "GameMessages.h"
#include "game/Base/RemoteLog/GameLoginLog.h"
#include "game/Base/TimeStamp.h"
#include "game/Data/VqXmlData.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/MessageHelper.h"
#include "game/Network/StructMsg/MsgAction.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "game/VqGUI/Monster/NoticeInfo.h"

namespace Network::StructMsg
{
void MsgConnect::SendConnectGameServerMsg(uint32_t accountId, uint32_t checkValue)
{
    CppMsg::CppMsgConnect msg;
    msg.idAccount = accountId;
    msg.dwData = checkValue;
    SendStructMsg(msg, kId);
}

void MsgRoleSelect::SendMsg(uint32_t account, uint32_t authorisedAccount)
{
    CppMsg::CppMsgRoleSelect msg;
    msg.idAccount = account;
    msg.idAuthoAccount = authorisedAccount;
    SendStructMsg(msg, kId);
}

void MsgUserInfo::RegisterHandler()
{
    RegisterStructHandler<CppMsg::CppMsgUserInfo, &MsgUserInfo::HandleStructMsg>(kId);
}

void MsgUserInfo::HandleStructMsg(std::shared_ptr<CppMsg::CppMsgUserInfo> msg)
{
    GameLogic::GameManager& game = Game();
    game.SetIsDoingLoginGame(false);
    Singleton<Base::RemoteLog::GameLoginLog>::Instance()->ClearLogInfo();
    VqGUI::CommonDlg::GuiCommonDlg::CloseWait(false);

    GameLogic::HeroData& hero = game.GetHeroData();
    hero.HeroUserInfo = msg;
    hero.HeroName = TextAt(msg->szBufss, 0);
    hero.SetHeroUserId(msg->id);
    hero.HeroMate = TextAt(msg->szBufss, 1);

    const GameLogic::CurrentServerRecord& server = game.m_CurrentServer;
    Data::VqXmlData& xml = Data::VqXmlData::Instance();
    xml.m_LastServer = server.serverNumber;
    xml.AddLoginRecord(server.firstText, msg->dwLookFace, server.secondText, hero.HeroName, server.serverNumber,
                       server.sectionNumber, Base::TimeStamp::GetUtcNowTimeStamp());

    hero.SetOpenPackageSize(msg->ucTavrelPackSize, GameLogic::ItemContainer::PetPackage);
    hero.SetOpenPackageSize(msg->ucOpenUserPackageSize, GameLogic::ItemContainer::Package);
    hero.SetOpenPackageSize(msg->ucOpenTaskPackageNum, GameLogic::ItemContainer::TaskPackage);
    hero.SetOpenPackageSize(msg->ucOpenMaterialPackageNum, GameLogic::ItemContainer::MaterialPackage);

    hero.m_idSoulTvr = msg->idSoulTvr;
    hero.m_Money = msg->dwMoney;
    hero.m_EMoney = msg->dwEmoney;
    hero.m_TokenMoney = msg->dwTokenEmoney;

    const uint32_t look = msg->dwLookFace;
    hero.m_Face = (look / 10000) % 1000;
    hero.m_Sex = look % 10;
    hero.m_LookPrefix = look / 10000000;

    hero.m_DisableFlag = msg->dwDisableFlag;
    hero.m_IsDisabled = msg->dwDisableFlag != 0;
    hero.m_Force = msg->usForce;
    hero.m_BestBattleLev = static_cast<int32_t>(msg->nBestBattleLev);
    hero.SetTvrBroodPackSize(msg->ucTvrBroodPackSize);

    hero.SetLife(msg->usLife);
    hero.SetMaxLife(msg->usMaxLife);
    hero.SetMana(msg->usMana);
    hero.SetSoulValue(msg->dwSoulValue);
    hero.SetMaxSoulValue(msg->dwMaxSoulValue);
    hero.SetSoul(msg->usSoul);

    hero.GetSystemTimeOff(true);
    MsgAction::SendMsg(hero.HeroIdLow(), kLoginDoneAction, 0, 0, 0);
    game.OnLoginGameSucc();
}

void MsgUserAttrib::RegisterHandler()
{
    RegisterStructHandler<CppMsg::CppMsgUserAttrib, &MsgUserAttrib::HandleStructMsg>(kId);
}

void MsgUserAttrib::HandleStructMsg(std::shared_ptr<CppMsg::CppMsgUserAttrib> msg)
{
    if (msg->idUser == 0 || !IsForHero(msg->idUser))
        return;
    GameLogic::HeroData& hero = Hero();
    for (size_t i = 0; i < msg->dwAttributeNum && i < msg->aUserAttrib.size(); ++i)
    {
        if (!msg->aUserAttrib[i])
            continue;
        const uint32_t value = msg->aUserAttrib[i]->dwData;
        switch (msg->aUserAttrib[i]->dwType)
        {
        case 3:
            hero.SetMaxMana(value);
            break;
        case 4:
            hero.m_Money = value;
            break;
        case 13:
            if (hero.HeroUserInfo)
                hero.HeroUserInfo->ucLevel = value;
            break;
        case 18:
            hero.m_TitleId = value;
            break;
        case 44:
            hero.SetSoulValue(value);
            RaiseMergeNotice(0, 0);
            break;
        case 45:
            hero.SetMaxSoulValue(value);
            RaiseMergeNotice(0, 0);
            break;
        case 46:
            hero.m_EMoney = value;
            break;
        case 64:
            hero.m_TokenMoney = value;
            break;
        case 73:
            hero.SetOpenPackageSize(value, GameLogic::ItemContainer::PetPackage);
            break;
        case 90:
            hero.SetBloodSoulItemID(value);
            break;
        default:
            break;
        }
    }
}

void MsgServerInfo::RegisterHandler()
{
    RegisterStructHandler<CppMsg::CppMsgServerInfo, &MsgServerInfo::HandleStructMsg>(kId);
}

void MsgServerInfo::SendMsg()
{
    CppMsg::CppMsgServerInfo msg;
    msg.unActionType = 0;
    msg.dwServerSystemTime = 1;
    msg.dwServerTimeZone = 1;
    SendStructMsg(msg, kId);
}

void MsgServerInfo::HandleStructMsg(std::shared_ptr<CppMsg::CppMsgServerInfo> msg)
{
    if (msg->unActionType != 0)
        return;
    GameLogic::HeroData& hero = Hero();
    hero.ServerZone = msg->dwServerTimeZone;
    hero.ServerTime = static_cast<int64_t>(msg->dwServerSystemTime);
    hero.LastCliTime = Base::TimeStamp::GetUtcNowTimeStampLong();
    hero.SetSystemTimeOff(msg->dwServerSystemTime);
}

void MsgResumePlayer::RegisterHandler()
{
    RegisterStructHandler<CppMsg::CppMsgResumePlayer, &MsgResumePlayer::HandleStructMsg>(kId);
}

void MsgResumePlayer::HandleStructMsg(std::shared_ptr<CppMsg::CppMsgResumePlayer>)
{
    VqGUI::CommonDlg::GuiCommonDlg::CloseWait(false);
    VqGUI::CommonDlg::GuiCommonDlg::ShowOk(GameContent::Config::StrDefConfig::GetStrById(kResumedText), nullptr,
                                           std::string(), 0);
    MessageHelper::Broadcast<>(MessageName::LoggedOutOrPassportsReplaced);
}
} // namespace Network::StructMsg
