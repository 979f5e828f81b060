#include "game/GameLogic/Login/GameCtrler.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/GUIBaseWindow.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/Base/RemoteLog/GameLoginLog.h"
#include "game/CppInterface/CppGuiEventHandler.h"
#include "game/CppInterface/CppMsgId.h"
#include "game/CppInterface/CppMsgReceiver.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/GameText.h"
#include "game/GameLogic/Login/GuiSecretTokenWnd.h"
#include "game/GameLogic/Login/TranslateLoginGameErrorCode.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/Network/NetWorkLogic.h"
#include "game/Network/StructMsg/LoginMsgs.h"
#include "game/Network/StructMsg/MsgAction.h"
#include "game/Network/StructMsg/StructMsgBase.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "game/VqGUI/Social/SocialViewCtrler.h"

#include <algorithm>
#include <cctype>

namespace GameLogic::Login
{
namespace
{
using VqGUI::CommonDlg::EnumCommonDlgResult;
using VqGUI::CommonDlg::GuiCommonDlg;
using ServerChosenHandler = MessageHandler<std::string>;
using ResultHandler = MessageHandler<int, bool, std::string>;
using LostHandler = MessageHandler<int>;
using PlainHandler = MessageHandler<>;
using TwoTextHandler = MessageHandler<std::string, std::string>;
using StrInfoDelegate = Network::HandleMsgDelegate<CppMsg::CppMsgStrInfo>;
constexpr int16_t kReqResultId = static_cast<int16_t>(CppInterface::CppMsgId::GameLogin);

GameManager& Game()
{
    return *Singleton<GameManager>::Instance();
}

Base::RemoteLog::GameLoginLog& LoginLog()
{
    return *Singleton<Base::RemoteLog::GameLoginLog>::Instance();
}

// Ports outside 1..65535, or no number at all, count as no port.
int PortOf(const std::string& text)
{
    int32_t port = 0;
    if (!Network::StructMsg::ParseInt32(text, port) || port < 1 || port > 65535)
        return 0;
    return port;
}

uint32_t UintOf(const std::string& text)
{
    uint32_t value = 0;
    if (!Network::StructMsg::ParseUInt32(text, value))
        return 0;
    return value;
}

void ShowOk(const std::string& text)
{
    GuiCommonDlg::ShowOk(text, nullptr, std::string(), 0);
}
} // namespace

GameCtrler::~GameCtrler()
{
    OnDestroy();
}

void GameCtrler::Awake()
{
    s_Instance = this;
    if (m_Listening)
        return;
    m_Listening = true;
    MessageHelper::AddListener(MessageName::GameServerChosen,
                               ServerChosenHandler::Bind<&Listener::OnGameServerSelected>(&m_Listener));
    MessageHelper::AddListener(MessageName::ConnectServerFinish,
                               ResultHandler::Bind<&Listener::OnConnectServerFinish>(&m_Listener));
    MessageHelper::AddListener(MessageName::ConnectLost, LostHandler::Bind<&Listener::OnConnectLost>(&m_Listener));
    MessageHelper::AddListener(MessageName::LoggedOutOrPassportsReplaced,
                               PlainHandler::Bind<&Listener::OnDisconnect>(&m_Listener));
    MessageHelper::AddListener(MessageName::TalkMsgTwoTexts,
                               TwoTextHandler::Bind<&Listener::OnLoginGameServerFail>(&m_Listener));
    VqSingleton<CppInterface::CppMsgReceiver>::GetInstance()->m_MsgHandlerMgr.RegisterDelegate<CppMsg::CppMsgStrInfo>(
        kReqResultId, StrInfoDelegate::Bind<&Listener::OnReqResult>(&m_Listener));
}

void GameCtrler::OnDestroy()
{
    if (s_Instance == this)
        s_Instance = nullptr;
    if (!m_Listening)
        return;
    m_Listening = false;
    MessageHelper::RemoveListener(MessageName::GameServerChosen,
                                  ServerChosenHandler::Bind<&Listener::OnGameServerSelected>(&m_Listener));
    MessageHelper::RemoveListener(MessageName::ConnectServerFinish,
                                  ResultHandler::Bind<&Listener::OnConnectServerFinish>(&m_Listener));
    // The controller lives for the process; the other listeners go with it.
    MessageHelper::RemoveListener(MessageName::ConnectLost, LostHandler::Bind<&Listener::OnConnectLost>(&m_Listener));
    MessageHelper::RemoveListener(MessageName::LoggedOutOrPassportsReplaced,
                                  PlainHandler::Bind<&Listener::OnDisconnect>(&m_Listener));
    MessageHelper::RemoveListener(MessageName::TalkMsgTwoTexts,
                                  TwoTextHandler::Bind<&Listener::OnLoginGameServerFail>(&m_Listener));
    if (CppInterface::CppMsgReceiver* receiver = VqSingleton<CppInterface::CppMsgReceiver>::InstanceIfExists())
        receiver->m_MsgHandlerMgr.RemoveDelegate<CppMsg::CppMsgStrInfo>(
            kReqResultId, StrInfoDelegate::Bind<&Listener::OnReqResult>(&m_Listener));
}

void GameCtrler::Update()
{
    if (m_CipherCountdown <= 0)
        return;
    if (--m_CipherCountdown != 0)
        return;
    // From here on the game server reads our frames with the login's code.
    if (Network::NetWorkLogic* connection = Game().GameNetwork())
        connection->ChangeSendEncryptCode(m_CipherCode);
    m_LoginKey = 0;
    m_CipherCode = 0;
}

void GameCtrler::ShowWait(int textId, VqGUI::CommonDlg::CommonDlgCallBack callback)
{
    GuiCommonDlg::ShowWait(textId, kTimeOutText, std::move(callback), kWaitSeconds, kTimeoutTextSeconds);
}

// ---- Entry permission ------------------------------------------------------------------------

void GameCtrler::OnGameServerSelected(std::string serverName)
{
    Game().SetIsDoingLoginGame(false);
    LoginLog().ClearLogInfo();
    m_GameServerName = std::move(serverName);
    // The recent-login record written on entry names this server, so that its cell can enter
    // it again; without it the record would carry an empty name no server answers to.
    GameManager& game = Game();
    const ServerScrollerData* chosen = game.SelectedServer();
    if (chosen != nullptr && chosen->name == m_GameServerName)
        game.m_CurrentServer = {chosen->value, chosen->sectionKey, chosen->name, chosen->displayName};
    else
        game.m_CurrentServer = {0, 0, m_GameServerName, m_GameServerName};
    VqSingleton<CppInterface::CppGuiEventHandler>::GetInstance()->Handle(kCtrlId, kEventType,
                                                                         {kLoginCommand, m_GameServerName});
    ShowWait(kPermissionWaitText, nullptr);
    m_TokenMode = false;
}

void GameCtrler::OnConnectGameServerReqResult(std::shared_ptr<CppMsg::CppMsgStrInfo> info)
{
    GuiCommonDlg::CloseWait(false);
    if (!info || info->infos.empty())
        return;
    const std::vector<std::string>& s = info->infos;
    if (s[0] == "success")
    {
        if (s.size() < 7)
        {
            LogModule::Error("GameCtrler: the entry permission carries {0} strings, 7 are needed", s.size());
            return;
        }
        m_ServerAddress = s[1];
        m_FirstPort = PortOf(s[2]);
        m_SecondPort = PortOf(s[3]);
        m_LoginKey = UintOf(s[4]);
        Game().GetHeroData().HeroAccountId = UintOf(s[5]);
        m_CipherCode = UintOf(s[6]);
        m_Attempt = 0;
        ConnectGameServer();
        return;
    }
    if (s[0] == "needsectoken")
    {
        m_TokenMode = true;
        GuiSecretTokenWnd::ShowDlg([this](const std::string& token) { SecretTokenWndCallBack(token); }, false, 0);
        return;
    }
    if (s[0] == "pconline")
    {
        ShowOk(s.size() >= 3 ? StrFormat(kPcOnlineText, s[1], s[2]) : Str(kPcOnlineText));
        return;
    }
    if (s[0] == kWrongTokenCode && m_TokenMode)
    {
        GuiCommonDlg::ShowOk(
            Str(kWrongTokenText), [this] { OnEnterErrorCode(); }, std::string(), 0);
        return;
    }
    ShowLoginErrorCode(s[0]);
}

void GameCtrler::ShowLoginErrorCode(const std::string& code)
{
    const std::string text = StrFormat(kRefusedText, TranslateLoginGameErrorCode::TransLGErrorCode(code));
    if (code == "13")
    {
        GuiCommonDlg::ShowOkCancel(
            text, [this](EnumCommonDlgResult result) { DoRebind(result); }, std::string(), Str(10329), Str(10330));
        return;
    }
    if (code == "20")
    {
        GuiCommonDlg::ShowOkCancel(
            text, [this](EnumCommonDlgResult result) { DoSecureLock(result); }, std::string(), Str(10331), Str(10332));
        return;
    }
    ShowOk(text);
    if (code == "17")
        MessageHelper::Broadcast<>(MessageName::GameServerConnectAnswered);
}

void GameCtrler::OpenPassportDialog(int dialog)
{
    CppMsg::CppMsgStrInfo passport;
    passport.infos.push_back(Singleton<AppLogic::PassportInfoMgr>::Instance()->GetCurrPassportName());
    AppLogic::AppMainScene::ShowDlg(static_cast<AppLogic::EnumSubDlg>(dialog), &passport,
                                    AppLogic::EnumSubDlg::GameMain, false);
}

void GameCtrler::DoRebind(EnumCommonDlgResult result)
{
    if (result == EnumCommonDlgResult::Ok)
        OpenPassportDialog(static_cast<int>(AppLogic::EnumSubDlg::AddPassport));
}

void GameCtrler::DoSecureLock(EnumCommonDlgResult result)
{
    if (result == EnumCommonDlgResult::Ok)
        OpenPassportDialog(static_cast<int>(AppLogic::EnumSubDlg::SecretLock));
}

void GameCtrler::OnEnterErrorCode()
{
    GuiSecretTokenWnd::ShowDlg([this](const std::string& token) { SecretTokenWndCallBack(token); }, false, 0);
}

void GameCtrler::SecretTokenWndCallBack(const std::string& token)
{
    // Return and the end of the count-down hand an empty token: the attempt ends quietly.
    if (token.empty())
        return;
    VqSingleton<CppInterface::CppGuiEventHandler>::GetInstance()->Handle(kCtrlId, kEventType,
                                                                         {kLoginCommand, m_GameServerName, token});
    ShowWait(kPermissionWaitText, nullptr);
}

// ---- Connecting ------------------------------------------------------------------------------

void GameCtrler::ConnectOn(int port, int timeout)
{
    ShowWait(kConnectWaitText, nullptr);
    const std::string line = "connect " + m_ServerAddress + kLogPortSeparator + std::to_string(port) + "\n";
    LoginLog().AddLogInfo(line);
    LogModule::LogDebug("GameCtrler: connecting to {0}:{1}", m_ServerAddress, port);
    if (Network::NetWorkLogic* connection = Game().GameNetwork())
        connection->ConnectToServer(m_ServerAddress, port, kConnectKept, timeout);
}

void GameCtrler::ConnectGameServer()
{
    if (m_Attempt == 0)
    {
        if (m_SecondPort == 0)
        {
            m_Attempt = 1;
            ConnectGameServer();
            return;
        }
        ConnectOn(m_SecondPort, m_FirstPort != 0 ? kAttemptTimeout : 0);
        return;
    }
    if (m_FirstPort != 0)
    {
        ConnectOn(m_FirstPort, m_SecondPort != 0 ? kAttemptTimeout : 0);
        return;
    }
    Network::NetWorkLogic* connection = Game().GameNetwork();
    OnConnectServerFinish(connection != nullptr ? connection->CppNetWorkLogicIndex() : -1, false,
                          m_SecondPort == 0 ? kNoPortReason : kFirstPortMissingReason);
}

void GameCtrler::OnConnectServerFinish(int netIndex, bool success, std::string reason)
{
    Network::NetWorkLogic* connection = Game().GameNetwork();
    if (connection == nullptr || netIndex != connection->CppNetWorkLogicIndex())
        return;
    // A failure before any connect names no port: it belongs to the attempt under way.
    const bool before = !success && CurrentPort() == 0;
    if (!before && (connection->GetIp() != m_ServerAddress || connection->GetPort() != CurrentPort()))
        return;
    GuiCommonDlg::CloseWait(false);
    if (success && connection->GetConnectStautus() == Network::Connected)
    {
        SendConnectGameServerMsg();
        return;
    }
    if (m_Attempt == 0)
    {
        m_Attempt = 1;
        ConnectGameServer();
        return;
    }
    FailConnect(before ? m_ServerAddress : connection->GetIp(), before ? 0 : connection->GetPort(), reason);
}

void GameCtrler::FailConnect(const std::string& host, int port, const std::string& reason)
{
    ShowOk(Str(kConnectFailedText));
    const std::string line = host + kLogPortSeparator + std::to_string(port) + kLogSeparator + reason;
    LoginLog().AddLogInfo(line + "\n");
    LoginLog().ReportLog();
    LogModule::LogDebug("GameCtrler: the game server could not be reached: {0}", line);
}

// ---- Game login ------------------------------------------------------------------------------

void GameCtrler::SendConnectGameServerMsg()
{
    ShowWait(kLoginWaitText,
             [](EnumCommonDlgResult)
             {
                 LoginLog().AddLogInfo("the game login was not answered\n");
                 LoginLog().ReportLog();
             });
    Network::StructMsg::MsgConnect::SendConnectGameServerMsg(Game().GetHeroData().HeroAccountId, m_LoginKey);
    // The game server reads every frame after the login with the new code, and its answer may
    // come (and be answered) before the countdown ends on a slow machine: what the client writes
    // until then waits for the code.
    if (Network::NetWorkLogic* connection = Game().GameNetwork())
        connection->HoldSendsUntilCodeChange();
    LoginLog().AddLogInfo("game login sent\n");
    Game().SetIsDoingLoginGame(true);
    m_CipherCountdown = kCipherCountdown;
}

void GameCtrler::OnLoginGameServerFail(std::string reason, std::string detail)
{
    GuiCommonDlg::CloseWait(false);
    LoginLog().ClearLogInfo();
    std::string lower = reason;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static constexpr int kReasonTexts[] = {10170, 10310, 10311, 10312, 10313};
    const auto* found = std::find(std::begin(kRefusalReasons), std::end(kRefusalReasons), lower);
    const size_t index = static_cast<size_t>(found - std::begin(kRefusalReasons));
    if (index == 1)
        ShowOk(StrFormat(kReasonTexts[1],
                         AppLogic::PassportInfoMgr::TransForShow(
                             Singleton<AppLogic::PassportInfoMgr>::Instance()->GetCurrPassportName()),
                         detail));
    else if (index < std::size(kReasonTexts))
        ShowOk(Str(kReasonTexts[index]));
    else
        ShowOk(reason);

    GameManager& game = Game();
    game.SetIsNeedReconnectWhenDisconnect(false);
    game.SetOnLineState(false);
    if (Network::NetWorkLogic* connection = game.GameNetwork())
        connection->DisconnectServer();
    if (!game.IsDoingLoginGame())
        ReflashGameMainDlg();
    game.SetIsDoingLoginGame(false);
}

// ---- Leaving ---------------------------------------------------------------------------------

void GameCtrler::OnDisconnect()
{
    GameManager& game = Game();
    game.SetIsNeedReconnectWhenDisconnect(false);
    Network::StructMsg::MsgAction::RequestLogout(static_cast<uint32_t>(game.GetHeroData().HeroUserId()));
    if (Network::NetWorkLogic* connection = game.GameNetwork())
        connection->DisconnectServer();
    game.SetOnLineState(false);
    ReflashGameMainDlg();
}

void GameCtrler::OnConnectLost(int netIndex)
{
    GameManager& game = Game();
    Network::NetWorkLogic* connection = game.GameNetwork();
    if (connection == nullptr || netIndex != connection->CppNetWorkLogicIndex())
        return;
    // The port the connection really uses: the second port is tried first.
    if (connection->GetIp() != m_ServerAddress || connection->GetPort() != CurrentPort())
        return;
    LogModule::LogDebug("GameCtrler: the game connection to {0}:{1} was lost", m_ServerAddress, connection->GetPort());
    if (!game.OnLineState())
        return;
    game.SetOnLineState(false);
    ReflashGameMainDlg();
    bool reconnecting = false;
    if (game.IsNeedReconnectWhenDisconnect())
    {
        if (const ServerScrollerData* server = game.SelectedServer())
        {
            LogModule::LogDebug("GameCtrler: reconnecting to {0}", server->name);
            reconnecting = true;
            OnGameServerSelected(server->name);
        }
        LogModule::LogDebug("GameCtrler: the reconnect mark is cleared");
        game.SetIsNeedReconnectWhenDisconnect(false);
    }
    if (!reconnecting)
    {
        ShowOk(Str(kConnectionLostText));
        GuiCommonDlg::CloseWait(false);
    }
}

void GameCtrler::ReflashGameMainDlg()
{
    using AppLogic::AppMainScene;
    using AppLogic::EnumSubDlg;
    if (AppMainScene::Instance() != nullptr)
    {
        const EnumSubDlg current = AppMainScene::get_CurrShowDlg();
        if (static_cast<int>(current) > 20)
        {
            if (current == EnumSubDlg::GameMain)
            {
                if (GUIBaseWindow* view = AppMainScene::GetDlg(EnumSubDlg::GameMain))
                    view->Init(nullptr, false);
            }
            else
            {
                AppMainScene::ShowDlg(EnumSubDlg::GameMain, nullptr, EnumSubDlg::None, false);
            }
        }
    }
    Game().ResetInformations();
    VqGUI::Social::SocialViewCtrler::ResetInterface();
}

MonoClass* GameCtrler::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "GameLogic.Login", "GameCtrler")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<GameCtrler>()
        .Method<&GameCtrler::Awake>("Awake")
        .Method<&GameCtrler::OnDestroy>("OnDestroy")
        .Method<&GameCtrler::Update>("Update");
}
} // namespace GameLogic::Login
