#pragma once
// A native dialog controller: receives the GUI events of the controls it registered for.
class CppMsgGuiEvent;

namespace LogicCpp
{

class IGuiEventHandler
{
public:
    virtual ~IGuiEventHandler() = default;
    virtual void WinProc(const CppMsgGuiEvent* event) = 0;
};

} // namespace LogicCpp
