// The common dialogs: the small shared dialogs every screen uses to tell the user something or
// ask a short question (ok, ok/cancel, input, points, three tips, wait, no network, and the
// update windows and tip windows). The holder GuiCommonDlg owns one instance of each, made from
// its prefab the first time it is asked for, under the holder's own transform.
//
// The static calls are the game code's way in: they reach the holder that woke last; a test
// that installs a view (Testing/CommonDlgRecorder.h) sees them instead; with neither every call
// becomes a log line.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/VqGUI/CommonDlg/CommonDlgTypes.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/ObjectRef.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct MonoImage;
struct MonoClass;

namespace GameLogic
{
class Item;
}

namespace VqGUI::ItemGui
{
class WndItemTip;
class WndEquipTip;
} // namespace VqGUI::ItemGui

namespace VqGUI::Monster
{
class WndMonsterTip;
}

namespace VqGUI::CommonDlg
{
class AutoUpdateWnd;
class AutoUpdateProcessWnd;
class GuiNotNetwork;

// The no-network indicator, as far as the reachability watch looks at it.
struct NotNetworkPanel
{
    bool activeSelf = false;
    bool activeInHierarchy = false;
    // Set while a screen hides the indicator for now.
    bool HideTemp = false;
};

// What a test puts in place of the holder.
class ICommonDlgView
{
public:
    virtual ~ICommonDlgView() = default;
    virtual void ShowTip(const std::string& text, float seconds) = 0;
    // The second tip (the facade's messages); a view without one records it as a tip.
    virtual void ShowTip2(const std::string& text, float seconds) { ShowTip(text, seconds); }
    virtual void CloseWait(bool immediately) = 0;
    virtual void ShowOk(const std::string& text, const std::function<void()>& onOk, const std::string& second,
                        int number) = 0;
    virtual void OpenItemTip(const std::shared_ptr<GameLogic::Item>& item) = 0;
    virtual void ShowInputOkCancel(const std::string& message, const CommonDlgCallBackEx& callback,
                                   const std::string& title, const std::string& okText,
                                   const std::string& cancelText) = 0;
    virtual void ShowAutoUpdate(const std::string& notesUrl, int kind) = 0;
    virtual void ShowOkCancel(const std::string& message, const CommonDlgCallBack& callback, const std::string& title,
                              const std::string& okText, const std::string& cancelText) = 0;
    virtual void ShowWait(const std::string& message, const std::string& timeoutText, const CommonDlgCallBack& callback,
                          float timeoutSeconds, float timeoutTextSeconds) = 0;
    virtual void CloseOkCancel() {}
    virtual NotNetworkPanel* GetNotNetwork() = 0;
    virtual void SetNotNetworkActive(bool active) = 0;
};

class GuiCommonDlg : public OrvaneEngine::MonoBehaviour
{
public:
    class Ok;
    class OkCancel;
    class Input_OkCancel;
    class Integral;
    class Tip;
    class Wait;

    // The slots, in the order CloseAll walks them.
    enum class Slot : int
    {
        Ok,
        OkCancel,
        Tip,
        Wait,
        Tip2,
        Tip3,
        ChangeServer,
        AutoUpdateProcess,
        AudoUpdate,
        InputOkCancel,
        Integral,
        NotNetwork,
        Console,
        ItemTip,
        EquipTip,
        MonsterTip,
        Count,
    };

    static constexpr const char* kDlgFolder = "group/gui/common/";
    static constexpr const char* kPrefabSuffix = ".prefab";

    ~GuiCommonDlg() override;
    void Awake();
    // The holder that woke last, or null.
    static GuiCommonDlg* get_Instance();

    // ---- The slots: each loads its dialog on first use; null when it cannot ----
    Ok* dlgOk();
    OkCancel* dlgOkCancel();
    Tip* dlgTip();
    Wait* dlgWait();
    Tip* dlgTip2();
    Tip* dlgTip3();
    AutoUpdateProcessWnd* dlgAutoUpdateProcess();
    AutoUpdateWnd* dlgAudoUpdate();
    Input_OkCancel* dlgInputOkCancel();
    Integral* dlgIntegral();
    GuiNotNetwork* guiNotNetwork();
    // The three item tips.
    ItemGui::WndItemTip* wndItemTip();
    ItemGui::WndEquipTip* wndEquipTip();
    Monster::WndMonsterTip* wndMonsterTip();
    // The kinds built elsewhere (server change, console, item tip windows): their component.
    OrvaneEngine::ObjectRef<> SlotComponent(Slot slot);
    // The kept component of a slot, without loading it.
    MonoObject* Loaded(Slot slot) const;

    // Deactivates every loaded dialog in slot order; no callback, no timer reset.
    void CloseAllDialogs();
    OrvaneEngine::GameObjectRef LoadDlgPrefeb(const std::string& name);
    OrvaneEngine::GameObjectRef LoadDlgForPath(const std::string& path);
    static const char* SlotPrefabName(Slot slot);

    // ---- The static calls ----
    static void CloseAll();
    // Whether the wait, ok or ok/cancel dialog is up (the back key waits for them).
    static bool IsBlockingDialogUp();
    static void ShowTip(const std::string& text, float seconds);
    static void ShowTip2(const std::string& text, float seconds);
    static void ShowTip3(const std::string& text, float seconds);
    static void CloseTip2();
    // notify: the callback hears 2.
    static void CloseWait(bool notify);
    static void ShowOk(const std::string& text, const std::function<void()>& onOk, const std::string& buttonText,
                       int countdownSeconds);
    static void CloseOk();
    static void CloseOkCancel();
    // The tip an item calls for: the creature tip for a creature (package type 1), the
    // equipment tip for equipment and new mounts, else the item tip.
    static void OpenItemTip(const std::shared_ptr<GameLogic::Item>& item);
    // Closes the creature, equipment and item tips, in that order; tips never loaded stay so.
    static void CloseItemTips();
    static void ShowInputOkCancel(const std::string& message, const CommonDlgCallBackEx& callback,
                                  const std::string& title, const std::string& okText, const std::string& cancelText);
    static void ShowAutoUpdate(const std::string& notesUrl, int kind);
    static void ShowOkCancel(const std::string& message, const CommonDlgCallBack& callback, const std::string& title,
                             const std::string& okText, const std::string& cancelText);
    static void ShowWait(const std::string& message, const std::string& timeoutText, const CommonDlgCallBack& callback,
                         float timeoutSeconds, float timeoutTextSeconds);
    // The string-table form: the time-out text only when its id is not 0.
    static void ShowWait(int messageId, int timeoutTextId, const CommonDlgCallBack& callback, float timeoutSeconds,
                         float timeoutTextSeconds);
    static void ShowIntegral(const std::string& message, const CommonDlgCallBack& callback, const std::string& label,
                             const std::string& buttonText, int countdownSeconds);
    // Whether a holder exists (or a view is set).
    static bool Exists();
    static NotNetworkPanel* GetNotNetwork();
    static void SetNotNetworkActive(bool active);

    // The view stays owned by the caller; null returns to the holder.
    static void SetView(ICommonDlgView* view);

    // The real time the countdowns and the wait dialog read (seconds since start-up); tests
    // give their own clock, null restores the engine's.
    static float RealTime();
    static void SetRealTimeForTests(std::function<float()> clock);

    static MonoClass* Register(MonoImage* image);
    static void ResetForTests();

private:
    template<class T>
    T* LoadSlot(Slot slot);
    std::string SlotPath(Slot slot) const;

    std::array<OrvaneEngine::ObjectRef<>, static_cast<size_t>(Slot::Count)> m_Slots;
    // The panel state the reachability watch reads, refreshed on each GetNotNetwork.
    NotNetworkPanel m_NotNetworkPanel;
};
} // namespace VqGUI::CommonDlg

// The facade stays reachable through this header for the callers that include it.
#include "game/VqGUI/CommonDlg/ZQ.h"
