// The security tools tab (main-scene dialog 13): the frame's bars and the entry to the game
// lock and logon lock dialog.
#pragma once

#include "game/AppLogic/GUIBaseWindow.h"
#include "game/AppLogic/MainScene/AppFrame.h"

namespace AppLogic::MainScene::SecretTool
{
class GuiSecretToolMainDlg : public GUIBaseWindow
{
public:
    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    void Leave() override {}
    void SecretLockItemClick();

    static MonoClass* Register(MonoImage* image);

private:
    FramePanels m_Frame;
};
} // namespace AppLogic::MainScene::SecretTool
