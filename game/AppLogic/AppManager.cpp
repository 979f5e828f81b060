#include "game/AppLogic/AppManager.h"

#include "GameMessages.h"
#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/MainScene/AppMain/GuiMainBottomPanel.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/MsgPassportExam.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/PassportExamDataManager.h"
#include "game/AppLogic/MainScene/ConnectionLog/LoginRecordData.h"
#include "game/AppLogic/MainScene/ConnectionLog/MsgLoginRecord.h"
#include "game/AppLogic/MainScene/Info/MsgAutoLoginUrlHandler.h"
#include "game/AppLogic/MainScene/Integral/IntegralData.h"
#include "game/AppLogic/MainScene/Integral/MsgIntegral.h"
#include "game/AppLogic/MainScene/Login/MsgSynDeviceInfoHandler.h"
#include "game/AppLogic/MainScene/QRCodeLogin/GuiQRCodeLoginDlg.h"
#include "game/AppLogic/MainScene/SafetyNotice/MsgNotifyHandlers.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeData.h"
#include "game/AppLogic/MsgDialogBoxHandler.h"
#include "game/AppLogic/MsgSecureNotifyHandler.h"
#include "game/AppLogic/Novel/NovelData.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/Base/PahtUtils.h"
#include "game/CppInterface/CppMsgReceiver.h"
#include "game/CppInterface/CppMsgSender.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/GameContents.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/ResManager.h"
#include "game/Global/Singleton.h"
#include "game/Network/NetWorkLogic.h"
#include "scripting-api/SystemInfo.h"
#include "scripting-api/TextAssetRef.h"

namespace AppLogic
{
namespace
{
void Push(CppMsg::CppMsgKeyValuePair& record, const char* key, const std::string& value)
{
    record.strKey = key;
    record.strValue = value;
    VqSingleton<CppInterface::CppMsgSender>::GetInstance()->Send(&record, CppInterface::CppMsgId::PushInfoToCpp);
}
} // namespace

AppManager::AppManager() : m_Notices(std::make_unique<MainScene::SafetyNotice::SafetyNoticeData>()) {}

AppManager::~AppManager()
{
    // The handlers must not outlive the connection they joined.
    if (!m_AppNetwork)
        return;
    MainScene::AppSafetyCheck::MsgPassportExam::UnregisterHandler(m_AppNetwork.get());
    MainScene::ConnectionLog::MsgLoginRecord::UnregisterHandler(m_AppNetwork.get());
}

void AppManager::SetIsDebug(bool debug)
{
    m_IsDebug = debug;
    LogModule::SetDebugMode(debug);
}

void AppManager::Initialize()
{
    if (m_Initialized)
        return;
    m_Initialized = true;
    if (GameContents* contents = Singleton<GameContents>::Get())
        contents->Initialize();
    if (PassportInfoMgr* passports = Singleton<PassportInfoMgr>::Get())
        passports->Init();
    m_AppNetwork = std::make_unique<Network::NetWorkLogic>(true, true, true);
    m_Notices->LoadData();
    m_LoginRecords = std::make_unique<MainScene::ConnectionLog::LoginRecordData>();
    m_Points = std::make_unique<MainScene::Integral::IntegralData>();
    m_Novels = std::make_unique<Novel::NovelData>();
    // The handlers find the connection and the stores above through this manager.
    MsgSecureNotifyHandler::RegisterHandler();
    MainScene::ConnectionLog::MsgLoginRecord::RegisterHandler(m_AppNetwork.get(), m_LoginRecords.get());
    MainScene::AppSafetyCheck::MsgPassportExam::RegisterHandler(m_AppNetwork.get());
    MsgDialogBoxHandler::RegisterHandler();
    MainScene::Integral::MsgIntegral::RegisterHandler();
    MainScene::Login::MsgSynDeviceInfoHandler::RegisterHandler();
    MainScene::Info::MsgAutoLoginUrlHandler::RegisterHandler();
    MainScene::SafetyNotice::MsgNewNotifyS2CHandler::RegisterHandler();
    MainScene::SafetyNotice::MsgNotifysInfoS2CHandler::RegisterHandler();
}

void AppManager::AdoptAppNetworkForTests(std::unique_ptr<Network::NetWorkLogic> connection)
{
    m_AppNetwork = std::move(connection);
}

void AppManager::AdoptLoginRecordsForTests(std::unique_ptr<MainScene::ConnectionLog::LoginRecordData> records)
{
    m_LoginRecords = std::move(records);
}

void AppManager::AdoptPointsForTests(std::unique_ptr<MainScene::Integral::IntegralData> points)
{
    m_Points = std::move(points);
}

void AppManager::OnAppStart()
{
    ::AppStart();
    PushInfoToCpp();
    if (GameLogic::GameManager* game = Singleton<GameLogic::GameManager>::Get())
        game->PushInfoToCpp();
    ::AppStart2();
}

void AppManager::Update()
{
    VqSingleton<CppInterface::CppMsgReceiver>::GetInstance()->OnUpdate();
    if (m_AppNetwork)
        m_AppNetwork->Update();
    if (PassportInfoMgr* passports = Singleton<PassportInfoMgr>::Get())
        passports->OnUpdate();
}

void AppManager::OnDestroy()
{
    ::AppDestory();
    if (m_AppNetwork)
        m_AppNetwork->DisconnectServer();
}

void AppManager::PushDeviceTokenToCpp() const
{
    CppMsg::CppMsgKeyValuePair record;
    Push(record, "DeviceToken", m_DeviceToken);
}

void AppManager::OnConnectToAppServer()
{
    ::OnConnectToAppServer();
}

void AppManager::PushInfoToCpp()
{
    CppMsg::CppMsgKeyValuePair paths;
    Push(paths, "persistentDataPath", Base::PahtUtils::PersistentDataPath());
    Push(paths, "logFilePath", LogModule::GetLogPath());

    CppMsg::CppMsgKeyValuePair record;
    Push(record, "isDebugBuild", m_IsDebug ? "true" : "false");
    Push(record, "DeviceName", OrvaneEngine::SystemInfo::get_deviceModel());
    Push(record, "isOrvaneEditor", "false");
    // Without a connection (before Initialize) the native side hears no index rather than a
    // made-up one.
    if (m_AppNetwork)
    {
        Push(record, "AppNetworkIndex", std::to_string(m_AppNetwork->CppNetWorkLogicIndex()));
        Push(record, "AppRecvEncryptorIndex", std::to_string(m_AppNetwork->RecvEncryptorIndex()));
        Push(record, "AppSendEncryptorIndex", std::to_string(m_AppNetwork->SendEncryptorIndex()));
    }
    ResManager* resources = ResManager::InstanceIfExists();
    Push(record, "BinVersion", resources ? resources->GetBinVersion() : std::string());
    Push(record, "ResVersion", std::to_string(resources ? resources->GetResVersion() : 0));
    Push(record, "deviceModel", OrvaneEngine::SystemInfo::get_deviceModel());
    Push(record, "operatingSystem", OrvaneEngine::SystemInfo::get_operatingSystem());

    const OrvaneEngine::TextAssetRef rules(ResManager::LoadAsset<OrvaneEngine::TextAsset>(kPatchRulesAsset));
    if (!rules)
        return;
    const std::string text = rules.get_text();
    if (!text.empty())
        Push(record, "gamenetbufadjust", text);
}

void AppManager::ClearWhenAppLogout()
{
    if (m_AppNetwork)
        m_AppNetwork->DisconnectServer();
    if (PassportInfoMgr* passports = Singleton<PassportInfoMgr>::Get())
        passports->ClearInfo();
    if (auto* exam = Singleton<MainScene::AppSafetyCheck::PassportExamDataManager>::Get())
        exam->Clear();
    GuiQRCodeLoginDlg::DoWhenLogout();
    // Before Initialize there is nothing of the account to clear.
    if (m_Points)
        m_Points->ClearAll();
    if (m_LoginRecords)
        m_LoginRecords->Clear();
    if (m_Novels)
        m_Novels->Clear();
    MessageHelper::Broadcast<>(MessageName::LoggedOutOrPassportsReplaced);
    GuiMainBottomPanel::SetRememberedGameDlg(EnumSubDlg::GameMain);
    m_Notices->SetIsOnLine(false);
}
} // namespace AppLogic
