#pragma once
// The passport list's controller: asks for the list, unbinds a passport, changes the default
// one, and rebuilds the list from the server's answers and notices.
#include "LogicCpp/AppLogic/MainScene/IGuiEventHandler.h"

class MsgReqPassportS2C;
class MsgUnbindPassportS2C;
class MsgPassportUpdateS2C;
class MsgPassportUnbindS2C;
class MsgChangeDefaultPassportS2C;

namespace LogicCpp
{

class GuiPassportListDlg : public IGuiEventHandler
{
public:
    static constexpr short kCtrlId = 1060;
    static inline GuiPassportListDlg* m_pInstant = nullptr;

    ~GuiPassportListDlg() override;
    void Register();
    void WinProc(const CppMsgGuiEvent* event) override;

    void HandlePassportMsg(const MsgReqPassportS2C* reply);
    void HandleUnBindMsg(const MsgUnbindPassportS2C* reply);
    void HandlePassportUpdateMsg(const MsgPassportUpdateS2C* notice);
    void HandlePassportUnbindMsg(const MsgPassportUnbindS2C* notice);
    void HandleChangeDefaultPassportMsg(const MsgChangeDefaultPassportS2C* reply);
};

} // namespace LogicCpp
