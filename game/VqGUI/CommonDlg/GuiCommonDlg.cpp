#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/URLLoading/URLConnection.h"
#include "game/AppLogic/DialogPrefab.h"
#include "game/GameLogic/Item.h"
#include "game/Global/LogModule.h"
#include "game/Global/TestHook.h"
#include "game/VqGUI/CommonDlg/CommonDialogs.h"
#include "game/VqGUI/CommonDlg/UpdateWindows.h"
#include "game/VqGUI/Item/WndEquipTip.h"
#include "game/VqGUI/Item/WndItemTip.h"
#include "game/VqGUI/Monster/WndMonsterTip.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/Time.h"

namespace VqGUI::CommonDlg
{
namespace
{
ICommonDlgView*& CommonDlgView()
{
    static ICommonDlgView* view = nullptr;
    return view;
}

GuiCommonDlg*& CommonDlgCurrentHolder()
{
    static GuiCommonDlg* holder = nullptr;
    return holder;
}

TestHook<std::function<float()>>& CommonDlgClock()
{
    static TestHook<std::function<float()>> clock;
    return clock;
}

struct CommonDlgSlotInfo
{
    const char* name;
    // A full asset path rather than a name in the dialog folder.
    bool fullPath;
    // The component's script class, for the kinds this holder does not name by type.
    const char* className;
};

constexpr CommonDlgSlotInfo kCommonDlgSlots[static_cast<size_t>(GuiCommonDlg::Slot::Count)] = {
    {"DlgOk", false, nullptr},
    {"DlgOkCancel", false, nullptr},
    {"DlgTip", false, nullptr},
    {"DlgWait", false, nullptr},
    {"DlgTip2", false, nullptr},
    {"DlgTip3", false, nullptr},
    {"DlgChangeServer", false, "VqGUI.CommonDlg.GuiCommonDlg/OkCancel_ChangeServer"},
    {"DlgAutoUpdateProcess", false, nullptr},
    {"DlgAutoUpdate", false, nullptr},
    {"DlgInputOkCancel", false, nullptr},
    {"DlgIntegral", false, nullptr},
    {"GuiNotNetwork", false, nullptr},
    {"WndConsole", false, "WndConsole"},
    {"group/gui/tips/WndItemTip.prefab", true, "WndItemTip"},
    {"group/gui/tips/WndEquipTip.prefab", true, "WndEquipTip"},
    {"group/gui/tips/WndMonsterTip.prefab", true, "WndMonsterTip"},
};

GuiCommonDlg* CurrentHolder()
{
    return CommonDlgCurrentHolder();
}
} // namespace

GuiCommonDlg::~GuiCommonDlg()
{
    if (CommonDlgCurrentHolder() == this)
        CommonDlgCurrentHolder() = nullptr;
}

void GuiCommonDlg::Awake()
{
    CommonDlgCurrentHolder() = this;
}

GuiCommonDlg* GuiCommonDlg::get_Instance()
{
    return CommonDlgCurrentHolder();
}

const char* GuiCommonDlg::SlotPrefabName(Slot slot)
{
    return kCommonDlgSlots[static_cast<size_t>(slot)].name;
}

std::string GuiCommonDlg::SlotPath(Slot slot) const
{
    const CommonDlgSlotInfo& info = kCommonDlgSlots[static_cast<size_t>(slot)];
    return info.fullPath ? std::string(info.name) : std::string(kDlgFolder) + info.name + kPrefabSuffix;
}

MonoObject* GuiCommonDlg::Loaded(Slot slot) const
{
    const OrvaneEngine::ObjectRef<>& kept = m_Slots[static_cast<size_t>(slot)];
    // A component the engine destroyed reads as not loaded.
    return kept ? kept.GetWrapper() : nullptr;
}

template<class T>
T* GuiCommonDlg::LoadSlot(Slot slot)
{
    if (MonoObject* kept = Loaded(slot))
        return static_cast<T*>(kept);
    const OrvaneEngine::GameObjectRef instance = LoadDlgForPath(SlotPath(slot));
    if (!instance)
        return nullptr;
    T* component = instance.GetComponent<T>().GetWrapper();
    m_Slots[static_cast<size_t>(slot)] = OrvaneEngine::ObjectRef<>(component);
    return component;
}

OrvaneEngine::ObjectRef<> GuiCommonDlg::SlotComponent(Slot slot)
{
    if (MonoObject* kept = Loaded(slot))
        return OrvaneEngine::ObjectRef<>(static_cast<OrvaneEngine::Object*>(kept));
    const CommonDlgSlotInfo& info = kCommonDlgSlots[static_cast<size_t>(slot)];
    if (info.className == nullptr)
        return OrvaneEngine::ObjectRef<>();
    const OrvaneEngine::GameObjectRef instance = LoadDlgForPath(SlotPath(slot));
    if (!instance)
        return OrvaneEngine::ObjectRef<>();
    m_Slots[static_cast<size_t>(slot)] = instance.GetComponent(std::string(info.className));
    return m_Slots[static_cast<size_t>(slot)];
}

GuiCommonDlg::Ok* GuiCommonDlg::dlgOk()
{
    return LoadSlot<Ok>(Slot::Ok);
}
GuiCommonDlg::OkCancel* GuiCommonDlg::dlgOkCancel()
{
    return LoadSlot<OkCancel>(Slot::OkCancel);
}
GuiCommonDlg::Tip* GuiCommonDlg::dlgTip()
{
    return LoadSlot<Tip>(Slot::Tip);
}
GuiCommonDlg::Wait* GuiCommonDlg::dlgWait()
{
    return LoadSlot<Wait>(Slot::Wait);
}
GuiCommonDlg::Tip* GuiCommonDlg::dlgTip2()
{
    return LoadSlot<Tip>(Slot::Tip2);
}
GuiCommonDlg::Tip* GuiCommonDlg::dlgTip3()
{
    return LoadSlot<Tip>(Slot::Tip3);
}
AutoUpdateProcessWnd* GuiCommonDlg::dlgAutoUpdateProcess()
{
    return LoadSlot<AutoUpdateProcessWnd>(Slot::AutoUpdateProcess);
}
AutoUpdateWnd* GuiCommonDlg::dlgAudoUpdate()
{
    return LoadSlot<AutoUpdateWnd>(Slot::AudoUpdate);
}
GuiCommonDlg::Input_OkCancel* GuiCommonDlg::dlgInputOkCancel()
{
    return LoadSlot<Input_OkCancel>(Slot::InputOkCancel);
}
GuiCommonDlg::Integral* GuiCommonDlg::dlgIntegral()
{
    return LoadSlot<Integral>(Slot::Integral);
}
GuiNotNetwork* GuiCommonDlg::guiNotNetwork()
{
    return LoadSlot<GuiNotNetwork>(Slot::NotNetwork);
}

void GuiCommonDlg::CloseAllDialogs()
{
    for (size_t i = 0; i < m_Slots.size(); ++i)
        if (MonoObject* kept = Loaded(static_cast<Slot>(i)))
            OrvaneEngine::ComponentRef(static_cast<OrvaneEngine::Object*>(kept)).get_gameObject().SetActive(false);
}

OrvaneEngine::GameObjectRef GuiCommonDlg::LoadDlgPrefeb(const std::string& name)
{
    return LoadDlgForPath(std::string(kDlgFolder) + name + kPrefabSuffix);
}

OrvaneEngine::GameObjectRef GuiCommonDlg::LoadDlgForPath(const std::string& path)
{
    // Each new dialog is the holder's last child, so it draws over those loaded before it.
    return AppLogic::InstantiateDialogPrefab(
        path, OrvaneEngine::TransformRef(OrvaneEngine::MonoBehaviourRef(this).get_transform()), "GuiCommonDlg");
}

// ---- Static calls -------------------------------------------------------------------------

void GuiCommonDlg::SetView(ICommonDlgView* view)
{
    CommonDlgView() = view;
}

void GuiCommonDlg::CloseAll()
{
    if (GuiCommonDlg* holder = CurrentHolder())
        holder->CloseAllDialogs();
}

bool GuiCommonDlg::IsBlockingDialogUp()
{
    const GuiCommonDlg* holder = CurrentHolder();
    if (holder == nullptr)
        return false;
    for (const Slot slot : {Slot::Wait, Slot::Ok, Slot::OkCancel})
        if (MonoObject* kept = holder->Loaded(slot))
            if (static_cast<CommonDlgBehaviour*>(kept)->IsActive())
                return true;
    return false;
}

void GuiCommonDlg::ShowTip(const std::string& text, float seconds)
{
    if (CommonDlgView() != nullptr)
        CommonDlgView()->ShowTip(text, seconds);
    else if (Tip* tip = CurrentHolder() ? CurrentHolder()->dlgTip() : nullptr)
        tip->ShowMsg(text, seconds);
    else
        LogModule::LogDebug("tip: " + text);
}

void GuiCommonDlg::ShowTip2(const std::string& text, float seconds)
{
    if (CommonDlgView() != nullptr)
        CommonDlgView()->ShowTip2(text, seconds);
    else if (Tip* tip = CurrentHolder() ? CurrentHolder()->dlgTip2() : nullptr)
        tip->ShowMsg(text, seconds);
    else
        LogModule::LogDebug("tip: " + text);
}

void GuiCommonDlg::ShowTip3(const std::string& text, float seconds)
{
    if (CommonDlgView() != nullptr)
        CommonDlgView()->ShowTip2(text, seconds);
    else if (Tip* tip = CurrentHolder() ? CurrentHolder()->dlgTip3() : nullptr)
        tip->ShowMsg(text, seconds);
    else
        LogModule::LogDebug("tip: " + text);
}

void GuiCommonDlg::CloseTip2()
{
    if (Tip* tip = CurrentHolder() ? CurrentHolder()->dlgTip2() : nullptr)
        tip->Close();
}

void GuiCommonDlg::CloseWait(bool notify)
{
    if (CommonDlgView() != nullptr)
        CommonDlgView()->CloseWait(notify);
    else if (Wait* wait = CurrentHolder() ? CurrentHolder()->dlgWait() : nullptr)
        wait->Close(notify);
    else
        LogModule::LogDebug("waiting dialog closed");
}

void GuiCommonDlg::ShowOk(const std::string& text, const std::function<void()>& onOk, const std::string& buttonText,
                          int countdownSeconds)
{
    if (CommonDlgView() != nullptr)
        CommonDlgView()->ShowOk(text, onOk, buttonText, countdownSeconds);
    else if (Ok* ok = CurrentHolder() ? CurrentHolder()->dlgOk() : nullptr)
        ok->ShowMsg(text, onOk ? CommonDlgCallBack([onOk](EnumCommonDlgResult) { onOk(); }) : CommonDlgCallBack(),
                    buttonText, countdownSeconds);
    else
        LogModule::LogDebug("ok dialog: " + text);
}

void GuiCommonDlg::CloseOk()
{
    if (Ok* ok = CurrentHolder() ? CurrentHolder()->dlgOk() : nullptr)
        ok->Close();
}

void GuiCommonDlg::CloseOkCancel()
{
    if (CommonDlgView() != nullptr)
    {
        CommonDlgView()->CloseOkCancel();
        return;
    }
    if (OkCancel* okCancel = CurrentHolder() ? CurrentHolder()->dlgOkCancel() : nullptr)
        okCancel->Close();
}

ItemGui::WndItemTip* GuiCommonDlg::wndItemTip()
{
    return LoadSlot<ItemGui::WndItemTip>(Slot::ItemTip);
}
ItemGui::WndEquipTip* GuiCommonDlg::wndEquipTip()
{
    return LoadSlot<ItemGui::WndEquipTip>(Slot::EquipTip);
}
Monster::WndMonsterTip* GuiCommonDlg::wndMonsterTip()
{
    return LoadSlot<Monster::WndMonsterTip>(Slot::MonsterTip);
}

void GuiCommonDlg::OpenItemTip(const std::shared_ptr<GameLogic::Item>& item)
{
    if (CommonDlgView() != nullptr)
    {
        CommonDlgView()->OpenItemTip(item);
        return;
    }
    GuiCommonDlg* holder = CurrentHolder();
    if (holder == nullptr || !item)
    {
        LogModule::LogDebug("item tip: no holder");
        return;
    }
    if (item->GetPackageType() == 1)
    {
        if (Monster::WndMonsterTip* tip = holder->wndMonsterTip())
            tip->FlushItem(item);
    }
    else if (item->IsEquipment() || item->IsNewMount())
    {
        if (ItemGui::WndEquipTip* tip = holder->wndEquipTip())
            tip->FlushItem(item);
    }
    else if (ItemGui::WndItemTip* tip = holder->wndItemTip())
        tip->FlushItem(item);
}

void GuiCommonDlg::CloseItemTips()
{
    GuiCommonDlg* holder = CurrentHolder();
    if (holder == nullptr)
        return;
    if (auto* tip = dynamic_cast<Monster::WndMonsterTip*>(holder->Loaded(Slot::MonsterTip)))
        tip->OnClose();
    if (auto* tip = dynamic_cast<ItemGui::WndEquipTip*>(holder->Loaded(Slot::EquipTip)))
        tip->OnClose();
    if (auto* tip = dynamic_cast<ItemGui::WndItemTip*>(holder->Loaded(Slot::ItemTip)))
        tip->OnClose();
}

void GuiCommonDlg::ShowInputOkCancel(const std::string& message, const CommonDlgCallBackEx& callback,
                                     const std::string& title, const std::string& okText, const std::string& cancelText)
{
    if (CommonDlgView() != nullptr)
        CommonDlgView()->ShowInputOkCancel(message, callback, title, okText, cancelText);
    else if (Input_OkCancel* input = CurrentHolder() ? CurrentHolder()->dlgInputOkCancel() : nullptr)
        input->ShowMsg(message, callback, title, okText, cancelText);
    else
        LogModule::LogDebug("input dialog: " + message);
}

void GuiCommonDlg::ShowAutoUpdate(const std::string& notesUrl, int kind)
{
    if (CommonDlgView() != nullptr)
        CommonDlgView()->ShowAutoUpdate(notesUrl, kind);
    else if (AutoUpdateWnd* window = CurrentHolder() ? CurrentHolder()->dlgAudoUpdate() : nullptr)
        window->ShowMsg(notesUrl, kind);
    else
        LogModule::Info("update window: " + std::string(kind == 0 ? "application" : "resources") + " " +
                        URLLoading::URLForLog(notesUrl));
}

void GuiCommonDlg::ShowOkCancel(const std::string& message, const CommonDlgCallBack& callback, const std::string& title,
                                const std::string& okText, const std::string& cancelText)
{
    if (CommonDlgView() != nullptr)
        CommonDlgView()->ShowOkCancel(message, callback, title, okText, cancelText);
    else if (OkCancel* dialog = CurrentHolder() ? CurrentHolder()->dlgOkCancel() : nullptr)
        dialog->ShowMsg(message, callback, title, okText, cancelText);
    else
        LogModule::LogDebug("ok/cancel dialog: " + message);
}

void GuiCommonDlg::ShowWait(const std::string& message, const std::string& timeoutText,
                            const CommonDlgCallBack& callback, float timeoutSeconds, float timeoutTextSeconds)
{
    if (CommonDlgView() != nullptr)
        CommonDlgView()->ShowWait(message, timeoutText, callback, timeoutSeconds, timeoutTextSeconds);
    else if (Wait* wait = CurrentHolder() ? CurrentHolder()->dlgWait() : nullptr)
        wait->ShowMsg(message, timeoutText, callback, timeoutSeconds, timeoutTextSeconds);
    else
        LogModule::LogDebug("waiting dialog: " + message);
}

void GuiCommonDlg::ShowWait(int messageId, int timeoutTextId, const CommonDlgCallBack& callback, float timeoutSeconds,
                            float timeoutTextSeconds)
{
    ShowWait(ZQ::GET_STR(messageId), timeoutTextId != 0 ? ZQ::GET_STR(timeoutTextId) : std::string(), callback,
             timeoutSeconds, timeoutTextSeconds);
}

void GuiCommonDlg::ShowIntegral(const std::string& message, const CommonDlgCallBack& callback, const std::string& label,
                                const std::string& buttonText, int countdownSeconds)
{
    if (Integral* dialog = CurrentHolder() ? CurrentHolder()->dlgIntegral() : nullptr)
        dialog->ShowMsg(message, callback, label, buttonText, countdownSeconds);
    else
        LogModule::LogDebug("points dialog: " + message);
}

bool GuiCommonDlg::Exists()
{
    return CommonDlgView() != nullptr || CurrentHolder() != nullptr;
}

NotNetworkPanel* GuiCommonDlg::GetNotNetwork()
{
    if (CommonDlgView() != nullptr)
        return CommonDlgView()->GetNotNetwork();
    GuiCommonDlg* holder = CurrentHolder();
    GuiNotNetwork* panel = holder != nullptr ? holder->guiNotNetwork() : nullptr;
    if (panel == nullptr)
        return nullptr;
    const OrvaneEngine::GameObjectRef go = OrvaneEngine::MonoBehaviourRef(panel).get_gameObject();
    holder->m_NotNetworkPanel = {go.get_activeSelf(), go.get_activeInHierarchy(), panel->get_HideTemp()};
    return &holder->m_NotNetworkPanel;
}

void GuiCommonDlg::SetNotNetworkActive(bool active)
{
    if (CommonDlgView() != nullptr)
    {
        CommonDlgView()->SetNotNetworkActive(active);
        return;
    }
    if (GuiNotNetwork* panel = CurrentHolder() ? CurrentHolder()->guiNotNetwork() : nullptr)
    {
        if (active)
            panel->Show();
        else
            panel->Close();
    }
}

float GuiCommonDlg::RealTime()
{
    return CommonDlgClock() ? CommonDlgClock()() : OrvaneEngine::Time::get_realtimeSinceStartup();
}

void GuiCommonDlg::SetRealTimeForTests(std::function<float()> clock)
{
    CommonDlgClock() = std::move(clock);
}

void GuiCommonDlg::ResetForTests()
{
    CommonDlgCurrentHolder() = nullptr;
    CommonDlgClock() = nullptr;
}

MonoClass* GuiCommonDlg::Register(MonoImage* image)
{
    MonoClass* holder = ManagedClassBuilder(image, "VqGUI.CommonDlg", "GuiCommonDlg")
                            .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
                            .CppType<GuiCommonDlg>()
                            .Method<&GuiCommonDlg::Awake>("Awake");
    Ok::Register(image);
    OkCancel::Register(image);
    Input_OkCancel::Register(image);
    Integral::Register(image);
    Tip::Register(image);
    Wait::Register(image);
    GuiNotNetwork::Register(image);
    AutoUpdateWnd::Register(image);
    AutoUpdateProcessWnd::Register(image);
    return holder;
}
} // namespace VqGUI::CommonDlg
