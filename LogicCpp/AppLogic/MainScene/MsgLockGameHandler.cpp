#include "LogicCpp/AppLogic/MainScene/MsgLockGameHandler.h"

#include "LogicCpp/AppLogic/MainScene/AppRequest.h"
#include "LogicCpp/AppLogic/MainScene/GuiEventDeliver.h"
#include "LogicCpp/AppLogic/MainScene/GuiResult.h"
#include "MsgGameLock.pb.h"
#include "MsgGuiEvent.pb.h"

namespace LogicCpp
{

void MsgQueryLockStatusHandler::Send(const std::string& passport)
{
    static MsgQueryLockStatusC2S request;
    request.set_passportname(passport);
    SendAppRequest(kSendId, request);
}

void MsgLockGameHandler::Send(const std::string& passport)
{
    MsgLockGameC2S request;
    request.set_passportname(passport);
    SendAppRequest(kSendId, request);
}

void MsgUnlockGameHandler::Send(const std::string& passport, const std::string& safeCode)
{
    MsgUnlockGameC2S request;
    request.set_passportname(passport);
    request.set_safecode(safeCode);
    SendAppRequest(kSendId, request);
}

GuiSecretLockDlg::~GuiSecretLockDlg()
{
    if (m_pInstant == this)
        m_pInstant = nullptr;
}

void GuiSecretLockDlg::Register()
{
    GuiEventDeliver::Instance()->RegisterGuiEventHandler(kCtrlQuery, this);
    GuiEventDeliver::Instance()->RegisterGuiEventHandler(kCtrlLock, this);
    GuiEventDeliver::Instance()->RegisterGuiEventHandler(kCtrlUnlock, this);
}

void GuiSecretLockDlg::WinProc(const CppMsgGuiEvent* event)
{
    if (event == nullptr)
        return;
    if (CtrlId(*event) == kCtrlQuery && IsCommand(*event, "QueryLockStatus") && event->infos_size() >= 2)
        MsgQueryLockStatusHandler::Send(event->infos(1));
    else if (CtrlId(*event) == kCtrlLock && event->infos_size() >= 1)
        MsgLockGameHandler::Send(event->infos(0));
    else if (CtrlId(*event) == kCtrlUnlock && event->infos_size() >= 1)
        MsgUnlockGameHandler::Send(event->infos(0), event->infos_size() >= 2 ? event->infos(1) : std::string());
}

} // namespace LogicCpp
