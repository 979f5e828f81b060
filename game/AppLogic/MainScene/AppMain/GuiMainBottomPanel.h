// The bottom tab bar of the account screens, as far as others read and write it today: the game
// dialog its "my game" tab reopens. The dialog manager stores every game dialog it shows (21 to
// 24); a change of the current passport and a logout send it back to the game's main view.
#pragma once

#include <cstdint>

namespace AppLogic
{
enum class EnumSubDlg : int32_t;
}

class GuiMainBottomPanel
{
public:
    // The game's main view, where the tab starts.
    static constexpr int32_t kGameMainDlg = 24;

    static AppLogic::EnumSubDlg RememberedGameDlg() { return s_RememberedGameDlg; }
    static void SetRememberedGameDlg(AppLogic::EnumSubDlg dlg) { s_RememberedGameDlg = dlg; }
    static void ResetForTests() { s_RememberedGameDlg = static_cast<AppLogic::EnumSubDlg>(kGameMainDlg); }

private:
    // Lives for the process.
    static inline AppLogic::EnumSubDlg s_RememberedGameDlg = static_cast<AppLogic::EnumSubDlg>(kGameMainDlg);
};
