/*
 * Copies each user-interface event into one reused message and sends it through the shared
 * CppMsgSender, unless a test sink is set and takes the event instead.
 */
#include "game/CppInterface/CppGuiEventHandler.h"

#include "GameMessages.h"
#include "game/CppInterface/CppMsgSender.h"
#include "game/Global/Singleton.h"
#include "game/Global/TestHook.h"

namespace CppInterface
{
namespace
{
TestHook<CppGuiEventHandler::Sink>& GuiEventTestSink()
{
    static TestHook<CppGuiEventHandler::Sink> sink;
    return sink;
}
} // namespace

void CppGuiEventHandler::SetSinkForTests(Sink sink)
{
    GuiEventTestSink() = std::move(sink);
}

CppGuiEventHandler::CppGuiEventHandler() : m_Event(std::make_unique<CppMsg::CppMsgGuiEvent>()) {}

// Defined here because unique_ptr needs the complete message type to delete it, and the header
// only declares that type.
CppGuiEventHandler::~CppGuiEventHandler() = default;

void CppGuiEventHandler::Handle(int32_t ctrlId, int32_t eventType, const std::vector<std::string>& infos)
{
    if (GuiEventTestSink())
    {
        GuiEventTestSink()(ctrlId, eventType, infos);
        return;
    }
    m_Event->nCtrlId = ctrlId;
    m_Event->nEventType = eventType;
    // assign replaces the strings of the event before.
    m_Event->infos.assign(infos.begin(), infos.end());
    VqSingleton<CppMsgSender>::GetInstance()->Send(m_Event.get(), CppMsgId::GuiEvent);
}
} // namespace CppInterface
