// The main scene's dialogs as the message handlers reach them: whether a dialog exists and is
// active, showing one with the dialog its back button returns to, and refreshing the player
// window. The dialogs themselves come with the GUI; until a view is set nothing exists and a
// shown dialog becomes a log line.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"

#include <cstdint>

struct MonoImage;
struct MonoClass;

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgStrInfo;
}
} // namespace CppMsg

namespace AppLogic
{
// Main-scene dialog numbers (0 to 32; 33 none); those named here are the ones the handlers use.
enum class EnumSubDlg : int32_t
{
    GameMain = 24,
    Social = 25,
    Chat = 28,
    Player = 31,
    Market = 32,
    None = 33,
};

// A dialog's game object, as far as the handlers look at it.
struct SubDlgObject
{
    bool activeSelf = false;
};

class IAppMainSceneView
{
public:
    virtual ~IAppMainSceneView() = default;
    // Null when the dialog does not exist.
    virtual SubDlgObject* GetDlg(EnumSubDlg dlg) = 0;
    virtual void ShowDlg(EnumSubDlg dlg, const CppMsg::CppMsgStrInfo* info, EnumSubDlg returnTo, bool flag) = 0;
    // The player window's refresh from the viewed-player data (WndPlayer.FlushNetwork).
    virtual void FlushPlayerWindow(int mode) = 0;
    // Hides the dialogs and asks the native library again which start screen to show.
    virtual void Reflash() {}
    // The dialog shown now.
    virtual EnumSubDlg CurrShowDlg() const { return EnumSubDlg::None; }
};

// The main scene's behaviour; the scene's dialogs hang below it.
class AppMainScene : public OrvaneEngine::MonoBehaviour
{
public:
    void Start();
    static MonoClass* Register(MonoImage* image);
    static constexpr const char* kStartedLog = "AppMainScene: the main scene started";

    // The view stays owned by the caller; null returns to the log lines.
    static void SetView(IAppMainSceneView* view);
    static SubDlgObject* GetDlg(EnumSubDlg dlg);
    static void ShowDlg(EnumSubDlg dlg, const CppMsg::CppMsgStrInfo* info, EnumSubDlg returnTo, bool flag);
    static void FlushPlayerWindow(int mode);
    static void Reflash();
    static EnumSubDlg CurrShowDlg();
    // The last game dialog shown (21 to 24), which the bottom tab bar reopens.
    static EnumSubDlg RememberedGameDlg();
    static void SetRememberedGameDlg(EnumSubDlg dlg);
};
} // namespace AppLogic
