#include "LogicCpp/AppLogic/MainScene/GuiEventDeliver.h"

#include "LogicCpp/AppLogic/MainScene/AppMainScene.h"
#include "LogicCpp/AppLogic/MainScene/GameLoginScene.h"
#include "LogicCpp/AppLogic/MainScene/GuiAddPassportDlg.h"
#include "LogicCpp/AppLogic/MainScene/GuiAppLogin.h"
#include "LogicCpp/AppLogic/MainScene/GuiPassportListDlg.h"
#include "LogicCpp/AppLogic/MainScene/GuiPassportUnBindDlg.h"
#include "LogicCpp/AppLogic/MainScene/GuiQRCodeLoginDlg.h"
#include "LogicCpp/AppLogic/MainScene/MsgLockGameHandler.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgReceiver.h"
#include "LogicCpp/OrvaneInterface/EnumCppMsgId.h"
#include "MsgGuiEvent.pb.h"

#include <algorithm>

namespace LogicCpp
{

namespace
{
GuiEventDeliver* s_Deliver = nullptr;

// Creates a controller, lets it register its controls and publishes it as the class's instance.
template<typename Controller>
void CreateController(std::vector<std::unique_ptr<IGuiEventHandler>>& owned)
{
    auto controller = std::make_unique<Controller>();
    Controller::m_pInstant = controller.get();
    controller->Register();
    owned.push_back(std::move(controller));
}
} // namespace

GuiEventDeliver* GuiEventDeliver::Instance()
{
    if (s_Deliver == nullptr)
        s_Deliver = new GuiEventDeliver();
    return s_Deliver;
}

void GuiEventDeliver::ResetForTests()
{
    delete s_Deliver;
    s_Deliver = nullptr;
}

GuiEventDeliver::GuiEventDeliver() = default;

GuiEventDeliver::~GuiEventDeliver()
{
    AppMainScene::m_pInstant = nullptr;
}

void GuiEventDeliver::Register()
{
    Singleton<CSharpMsgReceiver>::Instance()->RegisterHandler(CppMsgId_GuiEvent, this);
    // The previous start's controllers are replaced; none may stay listed once freed.
    m_Handlers.clear();
    std::vector<std::unique_ptr<IGuiEventHandler>> previous;
    previous.swap(m_Controllers);
    CreateController<AppMainScene>(m_Controllers);
    CreateController<GuiAddPassportDlg>(m_Controllers);
    CreateController<GuiAppLogin>(m_Controllers);
    CreateController<GuiAppMain>(m_Controllers);
    CreateController<GuiPassportAddVericodeDlg>(m_Controllers);
    CreateController<GuiPassportListDlg>(m_Controllers);
    CreateController<GuiPassportUnBindDlg>(m_Controllers);
    CreateController<GuiSecretLockDlg>(m_Controllers);
    CreateController<GameLoginScene>(m_Controllers);
    CreateController<GuiQRCodeLoginDlg>(m_Controllers);
    CreateController<GuiQRCodeLoginConfirmDlg>(m_Controllers);
}

void GuiEventDeliver::RegisterGuiEventHandler(short ctrlId, IGuiEventHandler* handler)
{
    if (handler == nullptr)
        return;
    std::vector<IGuiEventHandler*>& list = m_Handlers[ctrlId];
    if (std::find(list.begin(), list.end(), handler) == list.end())
        list.push_back(handler);
}

void GuiEventDeliver::Process(CppMsgGuiEvent* event)
{
    if (event == nullptr)
        return;
    short ctrlId = static_cast<short>(event->nctrlid());
    for (size_t i = 0;; ++i)
    {
        auto found = m_Handlers.find(ctrlId);
        if (found == m_Handlers.end() || i >= found->second.size())
            return;
        found->second[i]->WinProc(event);
    }
}

void GuiEventDeliver::Clear()
{
    m_Handlers.clear();
}

size_t GuiEventDeliver::HandlerCount(short ctrlId) const
{
    auto found = m_Handlers.find(ctrlId);
    return found == m_Handlers.end() ? 0 : found->second.size();
}

} // namespace LogicCpp
