#include "game/AppLogic/MainScene/QRCodeLogin/GuiQRCodeLoginDlg.h"

#include "game/Global/LogModule.h"

GuiQRCodeLoginDlg::GuiQRCodeLoginDlg()
{
    s_InScene = this;
}

GuiQRCodeLoginDlg::~GuiQRCodeLoginDlg()
{
    if (s_InScene == this)
        s_InScene = nullptr;
}

void GuiQRCodeLoginDlg::DoWhenLogout()
{
    if (s_InScene == nullptr)
        return;
    LogModule::LogDebug("GuiQRCodeLoginDlg: logout stops the camera");
    s_InScene->StopCamera();
}
