#include "LogicCpp/AppLogic/MainScene/GameLoginScene.h"

#include "LogicCpp/AppLogic/AppManager/AppManager.h"
#include "LogicCpp/AppLogic/AppManager/PassportMgr.h"
#include "LogicCpp/AppLogic/MainScene/GuiEventDeliver.h"
#include "LogicCpp/AppLogic/MainScene/GuiResult.h"
#include "LogicCpp/AppLogic/MainScene/MsgLoginGameHandler.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/OrvaneInterface/EnumCppMsgId.h"
#include "MsgGuiEvent.pb.h"
#include "MsgLoginGame.pb.h"

namespace LogicCpp
{

GameLoginScene::~GameLoginScene()
{
    if (m_pInstant == this)
        m_pInstant = nullptr;
}

void GameLoginScene::Register()
{
    GuiEventDeliver::Instance()->RegisterGuiEventHandler(kCtrlId, this);
}

void GameLoginScene::WinProc(const CppMsgGuiEvent* event)
{
    if (event != nullptr && CtrlId(*event) == kCtrlId && IsCommand(*event, "LoginGame"))
        LoginGame(*event);
}

void GameLoginScene::LoginGame(const CppMsgGuiEvent& event)
{
    if (event.infos_size() < 2)
        return;
    const int token = event.infos_size() >= 3 ? ParseDecimalInt(event.infos(2)) : 0;
    MsgLoginGameHandler::Send(event.infos(1), token);
}

void GameLoginScene::HandleLoginResultMsg(const MsgHarlLoginGameRequestS2C* answer)
{
    if (answer == nullptr)
        return;
    const int code = answer->returnvalue().errcode();
    if (code == 0)
    {
        SendStrInfo(CppMsgId_GameLogin,
                    {"success", answer->serverip(), std::to_string(answer->serverport()),
                     std::to_string(answer->serverport2()), std::to_string(answer->connectdata()),
                     std::to_string(answer->accountid()),
                     std::to_string(GameLoginCheckValue(answer->connectdata(), answer->accountid()))});
    }
    else if (code == kErrNeedSecToken)
    {
        SendStrInfo(CppMsgId_GameLogin, {"needsectoken"});
    }
    else if (code == kErrPcOnline || code == kErrPcOnlineOther)
    {
        SendStrInfo(CppMsgId_GameLogin,
                    {"pconline", Singleton<PassportMgr>::Instance()->GetCurrPassport(), answer->onlineinfo()});
    }
    else
    {
        SendStrInfo(CppMsgId_GameLogin, {std::to_string(code)});
    }
}

} // namespace LogicCpp
