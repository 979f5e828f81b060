// What the account screens ask of the main frame (the top bar, the bottom tab bar and the
// no-passport panel): each screen adds the bars under its own rectangle once and selects its tab.
#pragma once

#include "game/AppLogic/EnumSubDlg.h"

class GUIBaseWindow;

namespace AppLogic::MainScene
{
// The bottom bar's tabs the account screens select.
enum class FrameTab : int32_t
{
    Main = 0,
    SecretTool = 1,
};

// Adds the top and the bottom bar under the window's rectangle and selects tab; false when the
// window has no rectangle or a bar could not be made (a later call tries again).
bool AddFrameBars(GUIBaseWindow* window, FrameTab tab);
// Adds the no-passport panel (its add button returns to owner); false when it could not be made.
bool AddNoPassportPanel(GUIBaseWindow* window, EnumSubDlg owner);
// Shows or hides the window's no-passport panel, when it has one.
void SetNoPassportPanelShown(GUIBaseWindow* window, bool shown);
// The unread mark of every top bar follows the notice store.
void FlashNoticeState();
} // namespace AppLogic::MainScene
