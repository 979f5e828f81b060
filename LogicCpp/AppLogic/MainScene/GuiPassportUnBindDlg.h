#pragma once
// Unbinding a passport with an SMS code.
#include "LogicCpp/AppLogic/MainScene/IGuiEventHandler.h"

class MsgCheckUnbindCodeS2C;
class MsgReqUnbindVeriCodeS2C;

namespace LogicCpp
{

class GuiPassportUnBindDlg : public IGuiEventHandler
{
public:
    static constexpr short kCtrlOk = 1081;
    static constexpr short kCtrlGetCode = 1082;
    static inline GuiPassportUnBindDlg* m_pInstant = nullptr;

    ~GuiPassportUnBindDlg() override;
    void Register();
    void WinProc(const CppMsgGuiEvent* event) override;
    void HandleCheckUnbindCodeMsg(const MsgCheckUnbindCodeS2C* reply);
    void HandleReqUnbindVeriCodeMsg(const MsgReqUnbindVeriCodeS2C* reply);
};

} // namespace LogicCpp
