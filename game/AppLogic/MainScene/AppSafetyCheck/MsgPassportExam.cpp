#include "game/AppLogic/MainScene/AppSafetyCheck/MsgPassportExam.h"

#include "GameMessages.h"
#include "game/AppLogic/AppConnectionHandlers.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/PassportExamDataManager.h"
#include "game/Global/LogModule.h"
#include "game/Global/Singleton.h"
#include "game/Network/NetWorkLogic.h"

namespace AppLogic::MainScene::AppSafetyCheck
{
namespace
{
using ExamReplyDelegate = Network::HandleMsgDelegate<NetMsg::MsgPassportExamS2C>;
Network::NetWorkLogic* s_ExamConnection = nullptr;
} // namespace

void MsgPassportExam::RegisterHandler(Network::NetWorkLogic* connection)
{
    if (connection == nullptr)
        if (AppManager* app = Singleton<AppManager>::InstanceIfExists())
            connection = app->AppNetwork();
    if (connection == nullptr || connection == s_ExamConnection)
        return;
    UnregisterHandler();
    s_ExamConnection = connection;
    s_ExamConnection->GetMsgHandlerMgr().RegisterDelegate<NetMsg::MsgPassportExamS2C>(
        kReplyId, ExamReplyDelegate::Bind<&MsgPassportExam::HandleStructMsg>());
    NoteHandlerJoined("MsgPassportExam", kReplyId);
}

void MsgPassportExam::UnregisterHandler(Network::NetWorkLogic* connection)
{
    if (s_ExamConnection == nullptr || (connection != nullptr && connection != s_ExamConnection))
        return;
    s_ExamConnection->GetMsgHandlerMgr().RemoveDelegate<NetMsg::MsgPassportExamS2C>(
        kReplyId, ExamReplyDelegate::Bind<&MsgPassportExam::HandleStructMsg>());
    s_ExamConnection = nullptr;
}

void MsgPassportExam::SendQuery(const std::string& passport)
{
    if (s_ExamConnection == nullptr)
    {
        LogModule::Warn("safety check: no connection to ask on");
        return;
    }
    NetMsg::MsgPassportExamC2S request;
    request.passport = passport;
    s_ExamConnection->SendPacket(&request, kRequestId);
}

void MsgPassportExam::HandleStructMsg(std::shared_ptr<NetMsg::MsgPassportExamS2C> reply)
{
    if (reply)
        Singleton<PassportExamDataManager>::Get()->SaveCheckResult(*reply);
}
} // namespace AppLogic::MainScene::AppSafetyCheck
