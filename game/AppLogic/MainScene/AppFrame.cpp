#include "game/AppLogic/MainScene/AppFrame.h"

#include "game/AppLogic/GUIBaseWindow.h"

namespace AppLogic::MainScene
{
// The frame's panels come with their own behaviours; until they exist the screens show
// without bars.
bool AddFrameBars(GUIBaseWindow*, FrameTab)
{
    return false;
}

bool AddNoPassportPanel(GUIBaseWindow*, EnumSubDlg)
{
    return false;
}

void SetNoPassportPanelShown(GUIBaseWindow*, bool) {}

void FlashNoticeState() {}
} // namespace AppLogic::MainScene
