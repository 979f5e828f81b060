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
JoinedHandler<NetMsg::MsgPassportExamS2C, &MsgPassportExam::HandleStructMsg> s_ExamReply("MsgPassportExam",
                                                                                         MsgPassportExam::kReplyId);
} // namespace

void MsgPassportExam::RegisterHandler(Network::NetWorkLogic* connection)
{
    s_ExamReply.Join(connection);
}

void MsgPassportExam::UnregisterHandler(Network::NetWorkLogic* connection)
{
    s_ExamReply.Leave(connection);
}

void MsgPassportExam::SendQuery(const std::string& passport)
{
    Network::NetWorkLogic* connection = s_ExamReply.Connection();
    if (connection == nullptr)
    {
        LogModule::Warn("safety check: no connection to ask on");
        return;
    }
    NetMsg::MsgPassportExamC2S request;
    request.passport = passport;
    connection->SendPacket(&request, kRequestId);
}

void MsgPassportExam::HandleStructMsg(std::shared_ptr<NetMsg::MsgPassportExamS2C> reply)
{
    if (reply)
        Singleton<PassportExamDataManager>::Get()->SaveCheckResult(*reply);
}
} // namespace AppLogic::MainScene::AppSafetyCheck
