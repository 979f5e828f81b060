/*
 * Builds the shared bars and the no-passport panel for a screen and passes requests on to them;
 * the handles live in the caller's FramePanels. AddFrameBars also ties the top bars to the notice
 * store both ways: they ask for the unread state through UnreadNotices, and the store calls
 * FlashNoticeState when it changes. SelectTab and SetNoPassportPanelShown do nothing while their
 * panel is missing.
 */
#include "game/AppLogic/MainScene/AppFrame.h"

#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/GUIBaseWindow.h"
#include "game/AppLogic/MainScene/AppMain/GuiMainBottomPanel.h"
#include "game/AppLogic/MainScene/AppMain/GuiMainTopPanel.h"
#include "game/AppLogic/MainScene/AppMain/GuiNoPassportPanel.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeData.h"
#include "game/AppLogic/WindowParts.h"
#include "game/Global/Singleton.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/RectTransformRef.h"

namespace AppLogic::MainScene
{
namespace
{
// A null window gives an empty handle, so callers need a single test.
OrvaneEngine::RectTransformRef WindowRect(GUIBaseWindow* window)
{
    return window != nullptr
               ? OrvaneEngine::RectTransformRef::From(OrvaneEngine::MonoBehaviourRef(window).get_transform())
               : OrvaneEngine::RectTransformRef();
}

// Reads as false while there is no application manager or no store; any state but 0 counts as
// unread.
bool UnreadNotices()
{
    AppManager* app = Singleton<AppManager>::InstanceIfExists();
    SafetyNotice::SafetyNoticeData* notices = app != nullptr ? app->Notices() : nullptr;
    return notices != nullptr && notices->GetNoticeState() != 0;
}
} // namespace

bool AddFrameBars(GUIBaseWindow* window, FramePanels& panels)
{
    const OrvaneEngine::RectTransformRef rect = WindowRect(window);
    if (!rect)
        return false;
    // The bars' unread mark reads the application's notice store, and follows it whenever the
    // store sorts or a notice is read.
    GuiMainTopPanel::SetNoticeStateSource(&UnreadNotices);
    SafetyNotice::SafetyNoticeData::SetNoticeStateObserver(&GuiMainTopPanel::FlashNoticeState);
    // Has to follow the setting of the source: AddTop paints the new bar's mark at once, and with
    // no source it would show nothing unread.
    if (!panels.top)
        panels.top = OrvaneEngine::ObjectRef<GuiMainTopPanel>(GuiMainTopPanel::AddTop(rect));
    // An existing bottom bar gives false even if the top bar was added just now; a failed
    // AddBottom gives false too.
    if (panels.bottom)
        return false;
    panels.bottom = OrvaneEngine::ObjectRef<GuiMainBottomPanel>(GuiMainBottomPanel::AddBottom(rect));
    return static_cast<bool>(panels.bottom);
}

void AddNoPassportPanel(GUIBaseWindow* window, FramePanels& panels, EnumSubDlg owner)
{
    const OrvaneEngine::RectTransformRef rect = WindowRect(window);
    if (rect && !panels.noPassport)
        panels.noPassport =
            OrvaneEngine::ObjectRef<GuiNoPassportPanel>(GuiNoPassportPanel::AddNoPassportPanel(rect, owner));
}

void SetNoPassportPanelShown(const FramePanels& panels, bool shown)
{
    if (GuiNoPassportPanel* panel = Alive(panels.noPassport))
        OrvaneEngine::MonoBehaviourRef(panel).get_gameObject().SetActive(shown);
}

void SelectTab(const FramePanels& panels, FrameTab tab)
{
    // The cast needs FrameTab and EnumButtomType to keep the same numbers: Main is 0 and
    // SecretTool is 1 in both.
    if (GuiMainBottomPanel* bottom = Alive(panels.bottom))
        bottom->SelectButton(static_cast<EnumButtomType>(tab));
}

void FlashNoticeState()
{
    // Set again here so that the refresh reads the store even if AddFrameBars has not run yet.
    GuiMainTopPanel::SetNoticeStateSource(&UnreadNotices);
    GuiMainTopPanel::FlashNoticeState();
}
} // namespace AppLogic::MainScene
