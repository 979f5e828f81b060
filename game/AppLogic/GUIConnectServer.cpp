#include "game/AppLogic/GUIConnectServer.h"

#include "GameMessages.h"
#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "game/CppInterface/CppMsgId.h"
#include "game/CppInterface/CppMsgReceiver.h"
#include "game/Global/GameLog.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/Network/NetWorkLogic.h"

namespace AppLogic
{
namespace
{
using ResultHandler = MessageHandler<int, bool, std::string>;
using LostHandler = MessageHandler<int>;
using ResultDelegate = Network::HandleMsgDelegate<CppMsg::CppMsgStrInfo>;
constexpr int16_t kConnectResultId = static_cast<int16_t>(CppInterface::CppMsgId::ConnectResult);
} // namespace

GUIConnectServer::GUIConnectServer(Network::NetWorkLogic& appConnection) : m_Connection(appConnection)
{
    s_Instance = this;
    MessageHelper::AddListener(MessageName::ConnectServerFinish,
                               ResultHandler::Bind<&GUIConnectServer::OnConnectServerFinish>(this));
    MessageHelper::AddListener(MessageName::ConnectLost, LostHandler::Bind<&GUIConnectServer::OnConnectLost>(this));
    VqSingleton<CppInterface::CppMsgReceiver>::GetInstance()->m_MsgHandlerMgr.RegisterDelegate<CppMsg::CppMsgStrInfo>(
        kConnectResultId, ResultDelegate::Bind<&GUIConnectServer::OnConHarlServResult>(this));
}

GUIConnectServer::~GUIConnectServer()
{
    MessageHelper::RemoveListener(MessageName::ConnectServerFinish,
                                  ResultHandler::Bind<&GUIConnectServer::OnConnectServerFinish>(this));
    MessageHelper::RemoveListener(MessageName::ConnectLost, LostHandler::Bind<&GUIConnectServer::OnConnectLost>(this));
    VqSingleton<CppInterface::CppMsgReceiver>::GetInstance()->m_MsgHandlerMgr.RemoveDelegate<CppMsg::CppMsgStrInfo>(
        kConnectResultId, ResultDelegate::Bind<&GUIConnectServer::OnConHarlServResult>(this));
    if (s_Instance == this)
        s_Instance = nullptr;
}

void GUIConnectServer::DoConnect()
{
    if (m_IsLogining)
        return;
    m_Connection.ConnectToServer(m_ServerIp, m_ServerPort, 500, kConnectTimeoutSeconds);
    m_IsLogining = true;
}

bool GUIConnectServer::IsOwnConnection(int netIndex) const
{
    return netIndex == m_Connection.CppNetWorkLogicIndex() && m_Connection.GetIp() == m_ServerIp &&
           m_Connection.GetPort() == m_ServerPort;
}

void GUIConnectServer::OnConnectServerFinish(int netIndex, bool success, std::string text)
{
    if (!IsOwnConnection(netIndex))
        return;
    if (success)
    {
        // The native library starts the key exchange; the login result arrives as bridge id 6.
        OnConnectToAppServer();
        return;
    }
    m_IsLogining = false;
    m_Connection.ClearBackUp();
    // The wait dialog, the tip and the network-settings prompt belong to the common dialogs.
    GameLog(GameLogLevel::Debug, "application server connect failed: " + text);
}

void GUIConnectServer::OnConnectLost(int netIndex)
{
    if (IsOwnConnection(netIndex))
        GameLog(GameLogLevel::Debug, "application server connection lost");
}

void GUIConnectServer::OnConHarlServResult(std::shared_ptr<CppMsg::CppMsgStrInfo> info)
{
    m_IsLogining = false;
    if (info->infos.empty())
        return;
    const std::string& code = info->infos[0];
    if (code == "success")
    {
        m_Connection.SendBackUp();
        if (info->infos.size() > 1 && info->infos[1] == "AutoLogin")
            GameLog(GameLogLevel::Debug, "automatic login accepted; the device token and notices wait for their "
                                         "subsystems");
        return;
    }
    m_Connection.ClearBackUp();
    if (code == "needupdate")
    {
        GameLog(GameLogLevel::Info, "the application server requires a newer application");
        return;
    }
    const std::string message = info->infos.size() > 1 && !info->infos[1].empty() ? info->infos[1] : code;
    GameLog(GameLogLevel::Info, "application server login refused: " + message);
}
} // namespace AppLogic
