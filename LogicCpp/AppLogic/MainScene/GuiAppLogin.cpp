#include "LogicCpp/AppLogic/MainScene/GuiAppLogin.h"

#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/AppLogic/MainScene/GuiEventDeliver.h"
#include "LogicCpp/AppLogic/MainScene/GuiResult.h"
#include "LogicCpp/AppLogic/MainScene/MsgHandLoginHandler.h"
#include "LogicCpp/AppLogic/MainScene/MsgLogoutHandler.h"
#include "LogicCpp/Base/Singleton.h"
#include "MsgGuiEvent.pb.h"

namespace LogicCpp
{

GuiAppLogin::~GuiAppLogin()
{
    if (m_pInstant == this)
        m_pInstant = nullptr;
}

void GuiAppLogin::Register()
{
    GuiEventDeliver::Instance()->RegisterGuiEventHandler(kCtrlReqCode, this);
    GuiEventDeliver::Instance()->RegisterGuiEventHandler(kCtrlLogin, this);
}

void GuiAppLogin::WinProc(const CppMsgGuiEvent* event)
{
    if (event == nullptr)
        return;
    if (CtrlId(*event) == kCtrlLogin && event->infos_size() >= 2)
    {
        std::string phone = event->infos(0);
        std::string code = event->infos(1);
        MsgHandLoginHandler::Send(phone, code);
        Singleton<AppLoginMgr>::Instance()->SetPhoneNo(phone);
    }
    else if (CtrlId(*event) == kCtrlReqCode && event->infos_size() >= 1)
    {
        MsgReqHandLoginVeriCodeHandler::Send(event->infos(0));
    }
}

GuiAppMain::~GuiAppMain()
{
    if (m_pInstant == this)
        m_pInstant = nullptr;
}

void GuiAppMain::Register()
{
    GuiEventDeliver::Instance()->RegisterGuiEventHandler(kCtrlLogout, this);
}

void GuiAppMain::WinProc(const CppMsgGuiEvent* event)
{
    if (event != nullptr && CtrlId(*event) == kCtrlLogout)
        MsgLogoutHandler::Send(Singleton<AppLoginMgr>::Instance()->GetPhoneNo());
}

} // namespace LogicCpp
