#pragma once
// The game-login controller: asks the application server to let the current passport into a
// game server, and hands the answer to the behaviours (bridge 114).
#include "LogicCpp/AppLogic/MainScene/IGuiEventHandler.h"

class MsgHarlLoginGameRequestS2C;

namespace LogicCpp
{

class GameLoginScene : public IGuiEventHandler
{
public:
    static constexpr short kCtrlId = 5000;
    static constexpr int kErrNeedSecToken = 11;
    static constexpr int kErrPcOnline = 16;
    static constexpr int kErrPcOnlineOther = 10975;
    static inline GameLoginScene* m_pInstant = nullptr;

    ~GameLoginScene() override;
    void Register();
    void WinProc(const CppMsgGuiEvent* event) override;
    void LoginGame(const CppMsgGuiEvent& event);
    void HandleLoginResultMsg(const MsgHarlLoginGameRequestS2C* answer);
};

} // namespace LogicCpp
