#pragma once
// Routes GUI events (bridge id 2) to the native dialog controllers by control id, and owns
// the controllers it creates at every start.
#include "LogicCpp/Network/MsgHandlerTemplate.h"

#include <map>
#include <memory>
#include <vector>

class CppMsgGuiEvent;

namespace LogicCpp
{

class IGuiEventHandler;

class GuiEventDeliver : public MsgHandlerTemplate<CppMsgGuiEvent>
{
public:
    static GuiEventDeliver* Instance();
    static void ResetForTests();

    GuiEventDeliver();
    ~GuiEventDeliver() override;

    // Registers the deliverer for bridge id 2 and creates the controllers, each registering
    // the controls it handles.
    void Register();
    void RegisterGuiEventHandler(short ctrlId, IGuiEventHandler* handler);
    void Process(CppMsgGuiEvent* event) override;
    // Removes every registration; the controllers stay until the next Register.
    void Clear();

    size_t HandlerCount(short ctrlId) const;

private:
    std::map<short, std::vector<IGuiEventHandler*>> m_Handlers;
    std::vector<std::unique_ptr<IGuiEventHandler>> m_Controllers;
};

} // namespace LogicCpp
