/*
 * Turns the passport dialogs' calls into numbered requests and carries the server's replies back
 * to the dialog controllers. A Send fills a protobuf message and hands it to SendAppRequest with a
 * literal id; the answer comes later through the matching Process, so nothing here waits or keeps
 * state between the two. Process passes the message on through Forward, which drops it when the
 * controller does not exist. A confirmed bind or unbind also raises a security notice through
 * SendStrInfo, after the controller has been called.
 */
#include "LogicCpp/AppLogic/MainScene/MsgReqPassportHandler.h"

#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/AppLogic/MainScene/AppRequest.h"
#include "LogicCpp/AppLogic/MainScene/GuiAddPassportDlg.h"
#include "LogicCpp/AppLogic/MainScene/GuiPassportListDlg.h"
#include "LogicCpp/AppLogic/MainScene/GuiPassportUnBindDlg.h"
#include "LogicCpp/AppLogic/MainScene/GuiResult.h"
#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/OrvaneInterface/EnumCppMsgId.h"
#include "MsgPassport.pb.h"

namespace LogicCpp
{

namespace
{
// Sends a request whose only field is the passport name.
template<typename Request>
void SendNamed(short id, const std::string& passport)
{
    // The id and the Request type are chosen separately by the caller and the compiler does not
    // check that they belong together, so change them as a pair.
    Request request;
    request.set_passportname(passport);
    SendAppRequest(id, request);
}

// Calls the controller's operation when the controller exists.
template<typename Controller, typename Reply>
void Forward(void (Controller::*operation)(const Reply*), const Reply* reply)
{
    // Controller is deduced from the member pointer, so naming the operation also selects whose
    // m_pInstant is tested and called. A null reply or an absent controller ends here without a
    // log line.
    if (reply != nullptr && Controller::m_pInstant != nullptr)
        (Controller::m_pInstant->*operation)(reply);
}

// Returns a reference, not a copy; the callers use it within the same statement.
const std::string& PhoneNo()
{
    return Singleton<AppLoginMgr>::Instance()->GetPhoneNo();
}
} // namespace

void MsgReqPassportHandler::Register()
{
    RegisterAppHandler<MsgReqPassportHandler>();
}

void MsgReqPassportHandler::Send()
{
    // No field is set on this message, so one instance serves every call. A field set here would
    // stay set for later sends.
    static MsgReqPassportC2S request;
    SendAppRequest(13, request);
}

void MsgReqPassportHandler::Process(MsgReqPassportS2C* reply)
{
    Forward(&GuiPassportListDlg::HandlePassportMsg, static_cast<const MsgReqPassportS2C*>(reply));
}

void MsgPassportLoginHandler::Register()
{
    RegisterAppHandler<MsgPassportLoginHandler>();
}

void MsgPassportLoginHandler::Send(const std::string& passport, const std::string& loginResult)
{
    MsgPassportLoginC2S request;
    request.set_passportname(passport);
    request.set_loginresult(loginResult);
    SendAppRequest(15, request);
}

void MsgPassportLoginHandler::Process(MsgPassportLoginS2C* reply)
{
    Forward(&GuiAddPassportDlg::HandlePassportLoginMsg, static_cast<const MsgPassportLoginS2C*>(reply));
}

void MsgPassportContinueBindHandler::Send(const std::string& passport)
{
    // Request 17 is send-only in this class: it has no Process and no Register.
    SendNamed<MsgPassportContinueBindC2S>(17, passport);
}

void MsgCheckPassportVeriCodeHandler::Register()
{
    RegisterAppHandler<MsgCheckPassportVeriCodeHandler>();
}

void MsgCheckPassportVeriCodeHandler::Send(const std::string& passport, const std::string& code)
{
    MsgCheckPassportVeriCodeC2S request;
    request.set_passportname(passport);
    request.set_vericode(code);
    SendAppRequest(19, request);
}

void MsgCheckPassportVeriCodeHandler::Process(MsgCheckPassportVeriCodeS2C* reply)
{
    // Forward checks for null itself, but the reads below need their own check.
    if (reply == nullptr)
        return;
    // The controller is called before the error code is looked at, so it sees refusals as well as
    // successes.
    Forward(&GuiPassportAddVericodeDlg::HandleVericodeMsg, static_cast<const MsgCheckPassportVeriCodeS2C*>(reply));
    if (reply->returnvalue().errcode() != 0)
        return;
    const MsgPassportInfo& info = reply->passportinfo();
    // The first string is the kind of notice: "1" here for a bind, "2" for an unbind in
    // MsgCheckUnbindCodeHandler. The cast selects one to_string overload whatever integer type the
    // field has; a bind time of 5 is sent as "5".
    SendStrInfo(CppMsgId_SecurityNotice,
                {"1", info.passportname(), std::to_string(static_cast<long long>(info.bindtime())), PhoneNo()});
}

void MsgPassportKickBindHandler::Register()
{
    RegisterAppHandler<MsgPassportKickBindHandler>();
}

void MsgPassportKickBindHandler::Process(MsgPassportKickBindS2C* notice)
{
    // No controller is involved, so the notice goes out even when no passport dialog exists.
    if (notice != nullptr)
        SendStrInfo(CppMsgId_PassportKickBind, {notice->passportname(), notice->param()});
}

void MsgReqBindVeriCodeHandler::Register()
{
    RegisterAppHandler<MsgReqBindVeriCodeHandler>();
}

void MsgReqBindVeriCodeHandler::Send(const std::string& passport)
{
    SendNamed<MsgReqBindVeriCodeC2S>(22, passport);
}

void MsgReqBindVeriCodeHandler::Process(MsgReqBindVeriCodeS2C* reply)
{
    // Goes to the same controller as the reply to the code check, which handles both steps of a
    // bind.
    Forward(&GuiPassportAddVericodeDlg::HandleReqVericodeMsg, static_cast<const MsgReqBindVeriCodeS2C*>(reply));
}

void MsgUnbindPassportHandler::Register()
{
    RegisterAppHandler<MsgUnbindPassportHandler>();
}

void MsgUnbindPassportHandler::Send(const std::string& passport)
{
    SendNamed<MsgUnbindPassportC2S>(24, passport);
}

void MsgUnbindPassportHandler::Process(MsgUnbindPassportS2C* reply)
{
    Forward(&GuiPassportListDlg::HandleUnBindMsg, static_cast<const MsgUnbindPassportS2C*>(reply));
}

void MsgReqUnbindVeriCodeHandler::Register()
{
    RegisterAppHandler<MsgReqUnbindVeriCodeHandler>();
}

void MsgReqUnbindVeriCodeHandler::Send(const std::string& passport)
{
    SendNamed<MsgReqUnbindVeriCodeC2S>(26, passport);
}

void MsgReqUnbindVeriCodeHandler::Process(MsgReqUnbindVeriCodeS2C* reply)
{
    Forward(&GuiPassportUnBindDlg::HandleReqUnbindVeriCodeMsg, static_cast<const MsgReqUnbindVeriCodeS2C*>(reply));
}

void MsgCheckUnbindCodeHandler::Register()
{
    RegisterAppHandler<MsgCheckUnbindCodeHandler>();
}

void MsgCheckUnbindCodeHandler::Send(const std::string& passport, const std::string& code)
{
    MsgCheckUnbindCodeC2S request;
    request.set_passportname(passport);
    request.set_vericode(code);
    SendAppRequest(28, request);
}

void MsgCheckUnbindCodeHandler::Process(MsgCheckUnbindCodeS2C* reply)
{
    if (reply == nullptr)
        return;
    Forward(&GuiPassportUnBindDlg::HandleCheckUnbindCodeMsg, static_cast<const MsgCheckUnbindCodeS2C*>(reply));
    // Success alone is not enough here: without a timestamp there is no time to report, so the
    // notice is left out although the controller was already called.
    if (reply->returnvalue().errcode() != 0 || !reply->has_timestamp())
        return;
    // Kept in a variable because both the log line and the notice use the text, and c_str() must
    // point into a string that is still alive.
    const std::string when = std::to_string(reply->timestamp());
    Singleton<LogModule>::Instance()->LogDebug("PassportUnbind Timestamp:%s", when.c_str());
    SendStrInfo(CppMsgId_SecurityNotice, {"2", reply->passportname(), when, PhoneNo()});
}

void MsgPassportUpdateHandler::Register()
{
    RegisterAppHandler<MsgPassportUpdateHandler>();
}

void MsgPassportUpdateHandler::Process(MsgPassportUpdateS2C* notice)
{
    // Nothing in this class asks for message 30; like 31 below, it is handled whenever it arrives.
    Forward(&GuiPassportListDlg::HandlePassportUpdateMsg, static_cast<const MsgPassportUpdateS2C*>(notice));
}

void MsgPassportUnbindHandler::Register()
{
    RegisterAppHandler<MsgPassportUnbindHandler>();
}

void MsgPassportUnbindHandler::Process(MsgPassportUnbindS2C* notice)
{
    Forward(&GuiPassportListDlg::HandlePassportUnbindMsg, static_cast<const MsgPassportUnbindS2C*>(notice));
}

void MsgChangeDefaultPassportHandler::Register()
{
    RegisterAppHandler<MsgChangeDefaultPassportHandler>();
}

void MsgChangeDefaultPassportHandler::Send(const std::string& passport)
{
    SendNamed<MsgChangeDefaultPassportC2S>(34, passport);
}

void MsgChangeDefaultPassportHandler::Process(MsgChangeDefaultPassportS2C* reply)
{
    Forward(&GuiPassportListDlg::HandleChangeDefaultPassportMsg,
            static_cast<const MsgChangeDefaultPassportS2C*>(reply));
}

} // namespace LogicCpp
