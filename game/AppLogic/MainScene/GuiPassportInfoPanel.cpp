#include "game/AppLogic/MainScene/GuiPassportInfoPanel.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppConnectionHandlers.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/MsgPassportExam.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/PassportExamData.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/PassportExamDataManager.h"
#include "game/AppLogic/MainScene/ConnectionLog/LoginRecordData.h"
#include "game/AppLogic/MainScene/ConnectionLog/MsgLoginRecord.h"
#include "game/AppLogic/MainScene/GuiAppMainPassportListItem.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/AppLogic/WindowParts.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameContent/Config/StrFormat.h"
#include "game/Global/DateTimeEx.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/Text.h"

namespace AppLogic::MainScene
{
namespace
{
using ExamManager = AppSafetyCheck::PassportExamDataManager;
using LoginRecordDelegate = Network::HandleMsgDelegate<NetMsg::MsgQueryLoginRecordS2C>;
using ExamSavedHandler = MessageHandler<std::string>;

constexpr int16_t kLoginRecordReplyId = 108;
constexpr int kLastLoginRecordType = 1;
constexpr const char* kPanelOwner = "GuiPassportInfoPanel";
// The account levels the three marks stand for, in the order of their parts.
constexpr int kLevelMarks[] = {2, 1, 0};
} // namespace

void GuiPassportInfoPanel::Awake()
{
    if (Network::MessageHandlerMgr* table = AppConnectionTable(kPanelOwner))
    {
        table->RegisterDelegate<NetMsg::MsgQueryLoginRecordS2C>(
            kLoginRecordReplyId, LoginRecordDelegate::Bind<&GuiPassportInfoPanel::HandleLoginRecordMsg>(this));
        m_Joined = true;
    }
    MessageHelper::AddListener(MessageName::SafetyCheckSaved,
                               ExamSavedHandler::Bind<&GuiPassportInfoPanel::ReflashPassportExamResult>(this));
}

void GuiPassportInfoPanel::OnDestroy()
{
    if (m_Joined)
    {
        if (Network::MessageHandlerMgr* table = AppConnectionTable(kPanelOwner))
            table->RemoveDelegate<NetMsg::MsgQueryLoginRecordS2C>(
                kLoginRecordReplyId, LoginRecordDelegate::Bind<&GuiPassportInfoPanel::HandleLoginRecordMsg>(this));
        m_Joined = false;
    }
    MessageHelper::RemoveListener(MessageName::SafetyCheckSaved,
                                  ExamSavedHandler::Bind<&GuiPassportInfoPanel::ReflashPassportExamResult>(this));
}

void GuiPassportInfoPanel::SetLastLogin(const std::string& when)
{
    if (OrvaneEngine::UI::Text* text = AppLogic::ScreenParts(this).Get<OrvaneEngine::UI::Text>("LastLoginText"))
        text->set_text(GameContent::Config::FormatStr(kLastLoginText, {when}));
}

void GuiPassportInfoPanel::SetInfo(const CppMsg::CppMsgPassportInfo& info, bool initialising)
{
    const std::string name = info.passportName.value_or(std::string());
    if (name != m_CurrentName)
        m_RecordShown = false;
    m_CurrentName = name;

    if (OrvaneEngine::UI::Text* text = AppLogic::ScreenParts(this).Get<OrvaneEngine::UI::Text>("NameText"))
    {
        text->set_text(PassportInfoMgr::TransForShow(name));
        // The background follows the name's width and keeps its height.
        const OrvaneEngine::GameObjectRef background = AppLogic::ScreenParts(this).Object("NameBg");
        if (const OrvaneEngine::RectTransformRef rect =
                background ? OrvaneEngine::RectTransformRef::From(background.get_transform())
                           : OrvaneEngine::RectTransformRef())
            rect.set_sizeDelta(OrvaneEngine::Vector2(text->get_preferredWidth(), rect.get_sizeDelta().y));
    }
    const bool normal = info.state == CppMsg::CppMsgPassportInfo_PassportState::PASSPORT_VALID;
    SetPartActive(AppLogic::ScreenParts(this).Object("RebindMark"), !normal);
    // Normal1..3, the last-login line and an optional fifth normal part.
    ShowPassportStateParts(this, normal, 3, 2);
    SetPartActive(AppLogic::ScreenParts(this).Object("LastLoginText"), normal);
    SetPartActive(AppLogic::ScreenParts(this).Object("Normal5"), normal);
    SetPartActive(AppLogic::ScreenParts(this).Object("GameLockMark"), info.bGameLock);
    if (!normal)
    {
        SetPartActive(AppLogic::ScreenParts(this).Object("CheckResult"), false);
        SetPartActive(AppLogic::ScreenParts(this).Object("CheckingMark"), false);
        return;
    }

    const AppManager* app = Singleton<AppManager>::InstanceIfExists();
    if (initialising)
    {
        if (ConnectionLog::LoginRecordData* records = app != nullptr ? app->LoginRecords() : nullptr)
        {
            if (!records->IsLogExist(name))
                records->LoadFileByPassportName(name);
            const auto found = records->Logs().find(name);
            if (found != records->Logs().end() && !found->second.empty())
                SetLastLogin(DateTimeEx::ConvertServerTime(found->second.front().LoginTime));
            else if (!m_RecordShown)
                SetLastLogin(GameContent::Config::StrDefConfig::GetStrById(kNoLoginText));
        }
    }
    else
    {
        ConnectionLog::MsgLoginRecord::SendQuery(name, kLastLoginRecordType, 0, 0);
    }

    ExamManager* exams = Singleton<ExamManager>::Get();
    if (!initialising && exams->IsNeedCheck(name))
    {
        SetPartActive(AppLogic::ScreenParts(this).Object("CheckResult"), false);
        SetPartActive(AppLogic::ScreenParts(this).Object("CheckingMark"), true);
        AppSafetyCheck::MsgPassportExam::SendQuery(name);
        return;
    }
    ShowSecretResult(name);
}

void GuiPassportInfoPanel::ShowSecretResult(const std::string& name)
{
    const std::shared_ptr<AppSafetyCheck::PassportExamData> exam = Singleton<ExamManager>::Get()->GetExamData(name);
    if (exam == nullptr)
        return;
    SetPartActive(AppLogic::ScreenParts(this).Object("CheckResult"), true);
    SetPartActive(AppLogic::ScreenParts(this).Object("CheckingMark"), false);
    for (const int level : kLevelMarks)
        SetPartActive(AppLogic::ScreenParts(this).Object(("Level" + std::to_string(level)).c_str()),
                      exam->accountLevel == level);
    if (OrvaneEngine::UI::Text* risk = AppLogic::ScreenParts(this).Get<OrvaneEngine::UI::Text>("RiskText"))
        risk->set_text(exam->riskCount == 0 ? GameContent::Config::StrDefConfig::GetStrById(kNoRiskText)
                                            : GameContent::Config::FormatStr(kRiskText, {exam->riskCount}));
}

void GuiPassportInfoPanel::ReflashPassportExamResult(std::string name)
{
    if (!m_CurrentName.empty() && m_CurrentName == name)
        ShowSecretResult(name);
}

void GuiPassportInfoPanel::HandleLoginRecordMsg(std::shared_ptr<NetMsg::MsgQueryLoginRecordS2C> msg)
{
    if (msg == nullptr || static_cast<int>(msg->subType) != kLastLoginRecordType)
        return;
    // A late answer for a passport the panel no longer shows must not change its line.
    if (msg->passportName.value_or(std::string()) != m_CurrentName)
        return;
    if (msg->records.empty() || msg->records.front() == nullptr)
    {
        SetLastLogin(GameContent::Config::StrDefConfig::GetStrById(kNoLoginText));
        return;
    }
    SetLastLogin(DateTimeEx::ConvertServerTime(msg->records.front()->LoginTime));
    m_RecordShown = true;
}

void GuiPassportInfoPanel::BtnManageClick()
{
    AppMainScene::ShowDlg(EnumSubDlg::PassportList, nullptr, EnumSubDlg::AppMain, false);
}

void GuiPassportInfoPanel::BtnPassportExamCheck()
{
    AppMainScene::ShowDlg(EnumSubDlg::SafetyCheck, nullptr, EnumSubDlg::AppMain, false);
}

MonoClass* GuiPassportInfoPanel::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic.MainScene", "GuiPassportInfoPanel")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<GuiPassportInfoPanel>()
        .Method<&GuiPassportInfoPanel::Awake>("Awake")
        .Method<&GuiPassportInfoPanel::OnDestroy>("OnDestroy")
        .Method<&GuiPassportInfoPanel::BtnManageClick>("BtnManageClick")
        .Method<&GuiPassportInfoPanel::BtnPassportExamCheck>("BtnPassportExamCheck");
}
} // namespace AppLogic::MainScene
