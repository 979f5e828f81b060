// The main scene's dialog manager: every full-screen dialog of the application, loaded from its
// prefab on first use and kept. At most one main-scene dialog and one app-common dialog (which
// lies over it) are visible; any code shows one through the static calls, with its opening
// data and where its return button leads. The manager also answers the native library's start,
// login, logout and notice messages.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/AppLogic/AppSceneBase.h"
#include "game/AppLogic/EnumSubDlg.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/ObjectRef.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct MonoImage;
struct MonoClass;
class GUIBaseWindow;

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgStrInfo;
}
} // namespace CppMsg

namespace VqGUI::CommonDlg
{
enum class EnumCommonDlgResult : int32_t;
}

namespace AppLogic
{
class AppMainScene : public AppSceneBase
{
public:
    static constexpr const char* kStartedLog = "AppMainScene: the main scene started";
    // The crash reports' scene tag while the main scene runs.
    static constexpr int kCrashReportSceneTag = 11480;
    static constexpr const char* kSubDlgRootName = "SubDlgRoot";
    static constexpr const char* kAppCommonDlgRootName = "AppCommonDlgRoot";
    static constexpr const char* kDlgFolder = "group/gui/dlg/";
    static constexpr const char* kPrefabSuffix = ".prefab";
    // The login result the login screens (0 and 6) show nothing for: the stored session expired.
    static constexpr const char* kSilentLoginCode = "5";
    static constexpr int kStartCtrlId = 1000;
    static constexpr int kLoginFailText = 10009;

    ~AppMainScene() override;

    // ---- Static calls; without a main scene they do nothing or give null ----
    static void ShowDlg(EnumSubDlg dlg, const CppMsg::CppMsgStrInfo* info, EnumSubDlg returnTo, bool isReturn);
    static void ShowAppCommonDlg(EnumSubDlgAppCommon dlg, const CppMsg::CppMsgStrInfo* info,
                                 EnumSubDlgAppCommon returnTo, bool isReturn);
    static GUIBaseWindow* GetDlg(EnumSubDlg dlg);
    static GUIBaseWindow* GetAppCommonDlg(EnumSubDlgAppCommon dlg);
    static void Reflash();
    static EnumSubDlg get_CurrShowDlg();
    static EnumSubDlgAppCommon get_CurrShowDlgAppCommon();
    static EnumSubDlg CurrShowDlg() { return get_CurrShowDlg(); }
    // The player window's refresh from the viewed-player data; the window installs it.
    static void FlushPlayerWindow(int mode);
    static void SetFlushPlayerWindowHook(std::function<void(int)> hook);
    // The last game dialog shown (21 to 24), which the bottom panel's game button reopens.
    static EnumSubDlg RememberedGameDlg();
    static void SetRememberedGameDlg(EnumSubDlg dlg);
    // The scene that answers the static calls (found in the loaded scenes when none woke).
    static AppMainScene* Instance();

    // ---- The scene ----
    void OnAwake() override;
    void OnDestroy_SubClass() override;
    void Start();
    void InitSubDlgConfig();
    void ShowSubDlg(EnumSubDlg dlg, const CppMsg::CppMsgStrInfo* info, EnumSubDlg returnTo, bool isReturn);
    void ShowAppCommonDlgInner(EnumSubDlgAppCommon dlg, const CppMsg::CppMsgStrInfo* info, EnumSubDlgAppCommon returnTo,
                               bool isReturn);
    void LoadDlgPrefeb(EnumSubDlg dlg);
    GUIBaseWindow* GetSubDlg(EnumSubDlg dlg) const;
    GUIBaseWindow* GetAppCommonDlgInner(EnumSubDlgAppCommon dlg) const;
    const std::string& PrefabName(EnumSubDlg dlg) const;

    // ---- Bridge messages and callbacks ----
    void OnStartCppCall(std::shared_ptr<CppMsg::CppMsgStrInfo> info);
    void OnAppLoginResult(std::shared_ptr<CppMsg::CppMsgStrInfo> info);
    void OnAppLogout(std::shared_ptr<CppMsg::CppMsgStrInfo> info);
    void OnSafetyNoticeLogCall(std::shared_ptr<CppMsg::CppMsgStrInfo> info);
    void OnAppLoginFail(VqGUI::CommonDlg::EnumCommonDlgResult result);
    void OnAppLoginSuccess();
    // The points total changed (event 95): the points dialog shows the application manager's total.
    void OnIntegralChange();
    void InitAppMainDlg() {}
    void OnReqVeriCodeFail() {}

    static MonoClass* Register(MonoImage* image);
    // Forgets the current dialogs, the remembered game dialog and the hook (tests).
    static void ResetForTests();

private:
    using Window = OrvaneEngine::ObjectRef<GUIBaseWindow>;
    static GUIBaseWindow* Alive(const Window& window);
    static Window WindowOf(const OrvaneEngine::GameObjectRef& instance, const std::string& name);
    template<size_t N>
    static void LoadInto(std::array<Window, N>& windows, const std::array<std::string, N>& names, int index,
                         const char* rootName);
    template<size_t N>
    static void ShowAmong(std::array<Window, N>& windows, int shownIndex, const CppMsg::CppMsgStrInfo* info,
                          bool isReturn, EnumSubDlg subReturnTo, EnumSubDlgAppCommon appCommonReturnTo);

    std::array<std::string, kSubDlgCount> m_DlgPrefabNames;
    std::array<Window, kSubDlgCount> m_Dlgs;
    std::array<std::string, kSubDlgAppCommonCount> m_AppCommonPrefabNames;
    std::array<Window, kSubDlgAppCommonCount> m_AppCommonDlgs;
    bool m_Registered = false;
};
} // namespace AppLogic
