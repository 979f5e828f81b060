#include "LogicCpp/AppLogic/MainScene/MsgLogoutHandler.h"

#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/AppLogic/AppManager/AppManager.h"
#include "LogicCpp/AppLogic/MainScene/AppRequest.h"
#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/NetWorkLogic.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"
#include "LogicCpp/OrvaneInterface/EnumCppMsgId.h"
#include "Login.pb.h"
#include "MsgAppMainScene.pb.h"
#include "MsgCommon.pb.h"

namespace LogicCpp
{

void MsgLogoutHandler::Register()
{
    RegisterAppHandler<MsgLogoutHandler>();
}

void MsgLogoutHandler::Send(const std::string& phone)
{
    NetWorkLogic* network = Singleton<AppManager>::Instance()->AppNetwork();
    if (network == nullptr)
        return;
    MsgLogoutC2S request;
    request.set_phoneno(phone);
    network->SendPacket(kSendId, &request, false);
}

void MsgLogoutHandler::Process(MsgLogoutS2C*)
{
    // Whatever the server answers, the login on this device is over.
    Singleton<LogModule>::Instance()->LogDebug("Clear when MsgLogoutHandler::Process");
    Singleton<AppLoginMgr>::Instance()->Clear();
    CppMsgStrInfo empty;
    Singleton<CSharpMsgSender>::Instance()->Send(CppMsgId_Logout, &empty);
}

void MsgKickHandler::Register()
{
    RegisterAppHandler<MsgKickHandler>();
}

void MsgKickHandler::Process(MsgKickS2C* kick)
{
    if (kick == nullptr)
        return;
    AppLoginMgr* login = Singleton<AppLoginMgr>::Instance();
    Singleton<LogModule>::Instance()->LogDebug("Clear when  MsgKickHandler::Process");
    login->Clear();

    CppMsgKickOff notice;
    notice.set_timestamp(kick->timestamp());
    notice.set_devicename(kick->devicename());
    CSharpMsgSender* bridge = Singleton<CSharpMsgSender>::Instance();
    bridge->Send(CppMsgId_KickOff, &notice);

    CppMsgStrInfo security;
    security.add_infos("0");
    security.add_infos(login->GetPhoneNo());
    security.add_infos(std::to_string(static_cast<long long>(kick->timestamp())));
    security.add_infos(kick->devicename());
    bridge->Send(CppMsgId_SecurityNotice, &security);
}

} // namespace LogicCpp
