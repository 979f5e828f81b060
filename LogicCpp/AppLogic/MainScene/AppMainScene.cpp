#include "LogicCpp/AppLogic/MainScene/AppMainScene.h"

#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/AppLogic/MainScene/GuiEventDeliver.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"
#include "LogicCpp/OrvaneInterface/EnumCppMsgId.h"
#include "MsgCommon.pb.h"
#include "MsgGuiEvent.pb.h"

namespace LogicCpp
{

AppMainScene::~AppMainScene()
{
    if (m_pInstant == this)
        m_pInstant = nullptr;
}

void AppMainScene::Register()
{
    GuiEventDeliver::Instance()->RegisterGuiEventHandler(kCtrlId, this);
}

void AppMainScene::WinProc(const CppMsgGuiEvent* event)
{
    if (event != nullptr && static_cast<short>(event->nctrlid()) == kCtrlId && event->neventtype() == 0)
        OnStart();
}

void AppMainScene::OnStart()
{
    CppMsgStrInfo answer;
    answer.add_infos(Singleton<AppLoginMgr>::Instance()->IsHaveLocalLoginInfo() ? "HaveLogined" : "LoginDlg");
    Singleton<CSharpMsgSender>::Instance()->Send(CppMsgId_MainSceneStart, &answer);
}

} // namespace LogicCpp
