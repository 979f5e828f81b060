// What the account screens ask of the main frame (the top bar, the bottom tab bar and the
// no-passport panel): each screen adds the panels under its own rectangle once, keeps them, and
// selects its tab.
#pragma once

#include "game/AppLogic/EnumSubDlg.h"
#include "scripting-api/ObjectRef.h"

class GUIBaseWindow;
class GuiMainTopPanel;
class GuiMainBottomPanel;
class GuiNoPassportPanel;

namespace AppLogic::MainScene
{
// The bottom bar's tabs the account screens select.
enum class FrameTab : int32_t
{
    Main = 0,
    SecretTool = 1,
};

// A screen's own panels; a handle reads as null until its panel exists.
struct FramePanels
{
    OrvaneEngine::ObjectRef<GuiMainTopPanel> top;
    OrvaneEngine::ObjectRef<GuiMainBottomPanel> bottom;
    OrvaneEngine::ObjectRef<GuiNoPassportPanel> noPassport;
};

// Adds the bars the screen lacks under its rectangle; true when the bottom bar was made now.
bool AddFrameBars(GUIBaseWindow* window, FramePanels& panels);
// Adds the no-passport panel when it is missing; its add button returns to owner.
void AddNoPassportPanel(GUIBaseWindow* window, FramePanels& panels, EnumSubDlg owner);
void SetNoPassportPanelShown(const FramePanels& panels, bool shown);
void SelectTab(const FramePanels& panels, FrameTab tab);
// The unread mark of every top bar follows the notice store.
void FlashNoticeState();
} // namespace AppLogic::MainScene
