#pragma once
// The main scene's native controller: at start-up it tells the behaviours whether a stored
// login exists.
#include "LogicCpp/AppLogic/MainScene/IGuiEventHandler.h"

namespace LogicCpp
{

class AppMainScene : public IGuiEventHandler
{
public:
    static constexpr short kCtrlId = 1000;
    static inline AppMainScene* m_pInstant = nullptr;

    ~AppMainScene() override;
    void Register();
    void WinProc(const CppMsgGuiEvent* event) override;
    // Bridge id 100 with ["HaveLogined"] or ["LoginDlg"].
    void OnStart();
};

} // namespace LogicCpp
