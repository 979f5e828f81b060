#include "LogicCpp/AppLogic/MainScene/MsgHandLoginHandler.h"

#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/AppLogic/AppManager/AppManager.h"
#include "LogicCpp/AppLogic/MainScene/AppRequest.h"
#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/NetWorkLogic.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"
#include "LogicCpp/OrvaneInterface/EnumCppMsgId.h"
#include "Login.pb.h"
#include "MsgCommon.pb.h"

namespace LogicCpp
{

void MsgReqHandLoginVeriCodeHandler::Register()
{
    RegisterAppHandler<MsgReqHandLoginVeriCodeHandler>();
}

void MsgReqHandLoginVeriCodeHandler::Send(std::string phone)
{
    NetWorkLogic* network = Singleton<AppManager>::Instance()->AppNetwork();
    if (network == nullptr)
        return;
    MsgReqHandLoginVeriCodeC2S request;
    request.set_phoneno(phone);
    network->SendPacket(kSendId, &request, false);
}

void MsgReqHandLoginVeriCodeHandler::Process(MsgReqHandLoginVeriCodeS2C* reply)
{
    if (reply == nullptr)
        return;
    CppMsgIntInfo info;
    info.add_infos(reply->returnvalue().errcode());
    Singleton<CSharpMsgSender>::Instance()->Send(CppMsgId_LoginVeriCode, &info);
}

void MsgHandLoginHandler::Register()
{
    RegisterAppHandler<MsgHandLoginHandler>();
}

void MsgHandLoginHandler::Send(std::string& phone, std::string& code)
{
    NetWorkLogic* network = Singleton<AppManager>::Instance()->AppNetwork();
    if (network == nullptr)
        return;
    AppLoginMgr* login = Singleton<AppLoginMgr>::Instance();
    AppManager* app = Singleton<AppManager>::Instance();
    MsgHandLoginC2S request;
    request.set_phoneno(phone);
    request.set_vericode(code);
    DeviceInfo* device = request.mutable_deviceinfo();
    device->set_sn(login->GetSn());
    device->set_devicename(login->GetDeviceName());
    device->set_devicemodel(login->GetDeviceModel());
    device->set_deviceos(login->GetDeviceOS());
    request.set_binversion(app->GetBinVersion());
    request.set_resversion(app->GetResVersion());
    login->SetAutoLogin(false);
    network->SendPacket(kSendId, &request, false);
}

void MsgHandLoginHandler::Process(MsgLoginResultS2C* result)
{
    if (result == nullptr)
        return;
    AppLoginMgr* login = Singleton<AppLoginMgr>::Instance();
    CppMsgStrInfo info;
    // An absent result counts as success, but a success that grants no session is no login:
    // every later frame would be signed without one and refused.
    int code = result->has_returnvalue() ? result->returnvalue().errcode() : 0;
    std::string desc = result->returnvalue().desc();
    if (code == 0 && result->session().empty())
    {
        Singleton<LogModule>::Instance()->Error("MsgHandLoginHandler::Process login result without session");
        code = kErrNoSession;
        desc = "no session";
    }
    if (code != 0)
    {
        if (NetWorkLogic* network = Singleton<AppManager>::Instance()->AppNetwork())
            network->ClearBackUp();
        Singleton<LogModule>::Instance()->LogDebug("Clear when MsgHandLoginHandler::Process");
        login->Clear();
        info.add_infos(std::to_string(code));
        info.add_infos(desc);
    }
    else
    {
        login->SetSession(result->session());
        info.add_infos("success");
        if (login->IsAutoLogin())
            info.add_infos("AutoLogin");
    }
    Singleton<CSharpMsgSender>::Instance()->Send(login->IsAutoLogin() ? CppMsgId_ConnectResult : CppMsgId_LoginResult,
                                                 &info);
}

} // namespace LogicCpp
