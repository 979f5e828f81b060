// The small behaviours screens put on their objects: the screen manager and its loading panel,
// the render-queue override, the two self-hiding timers, the chat's font metrics and the tuning
// asset.
#include "game/VqGUI/GUIHelpers.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "game/Global/LogModule.h"
#include "game/VqGUI/AutoSetNoActive.h"
#include "game/VqGUI/Chat/TextStandard.h"
#include "game/VqGUI/CommonControl/DisappearAfterTime.h"
#include "game/VqGUI/CommonDlg/DebugTools.h"
#include "game/VqGUI/DebugWindows.h"
#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "game/VqGUI/GUILoadingPanel.h"
#include "game/VqGUI/GUIStartPanel.h"
#include "game/VqGUI/ScrollRectSnap.h"
#include "game/VqGUI/GUIManager.h"
#include "game/VqGUI/GUIPrefabLoad.h"
#include "game/VqGUI/RenderQueueModifier.h"
#include "game/VqGUI/StatInfo.h"
#include "game/VqGUI/Tween/GuiClock.h"
#include "scripting-api/Material.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/UI/Text.h"

using OrvaneEngine::MonoBehaviourRef;

// ---- Screen manager ----

MonoClass* GUILoadingPanel::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "GUILoadingPanel")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<GUILoadingPanel>()
        .Method<&GUILoadingPanel::Initialize>("Initialize")
        .Method<&GUILoadingPanel::OnDestroy>("OnDestroy");
}

namespace GameGUI
{
// Takes the fresh copies from LoadPrefab, or the loader's existing instances when it returns
// nullopt because keepLoaded is set. Either way the screens end up hidden, except a loading panel,
// which its own Initialize shows again.
void GUIManager::Initialize()
{
    GUIPrefabLoad* loader =
        OrvaneEngine::MonoBehaviourRef(this).get_gameObject().GetComponent<GUIPrefabLoad>().GetWrapper();
    if (loader == nullptr)
    {
        LogModule::Error("GUIManager: its object has no prefab loader, so no screens are loaded");
        return;
    }
    std::vector<OrvaneEngine::ObjectRef<>> entries;
    if (std::optional<std::vector<OrvaneEngine::GameObjectRef>> made = loader->LoadPrefab())
        for (const OrvaneEngine::GameObjectRef& go : *made)
            entries.emplace_back(go.GetWrapper());
    else
        entries = loader->instances;
    for (const OrvaneEngine::ObjectRef<>& entry : entries)
    {
        // The list can hold empty references, left by null or failed prefabs, and copies of lone
        // components; neither can be hidden or searched for a panel.
        if (!IsGameObjectHandle(entry))
            continue;
        const OrvaneEngine::GameObjectRef go(entry.GetWrapper());
        // This has to come before panel->Initialize(), which sets the same object active; the
        // other order would leave the loading panel hidden.
        go.SetActive(false);
        if (GUILoadingPanel* panel = go.GetComponent<GUILoadingPanel>().GetWrapper())
        {
            // With several loading panels among the screens, the last one in the list is kept, and
            // it is also the one left listening to scene progress.
            m_LoadingPanel = panel;
            panel->Initialize();
        }
    }
}

GUILoadingPanel* GUIManager::get_loadingPanel() const
{
    return VqGUI::GUICtrl::LivePart<GUILoadingPanel>(m_LoadingPanel);
}

MonoClass* GUIManager::Register(MonoImage* image)
{
    // The script class has an empty namespace although the C++ type lives in GameGUI, so script
    // lookups must use the bare name.
    return ManagedClassBuilder(image, "", "GUIManager")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<GUIManager>()
        .Method<&GUIManager::Awake>("Awake")
        .Method<&GUIManager::Initialize>("Initialize")
        .Method<&GUIManager::ResetGui>("ResetGui");
}
} // namespace GameGUI

// ---- Render queue ----

void RenderQueueModifier::Start()
{
    // Emptied first so that a second Start gathers the renderers afresh instead of listing them
    // twice.
    m_Renderers.clear();
    // Renderers have no script class of their own here: searched by the engine class.
    MonoClass* renderer =
        mono_class_from_name(mono_orvane_register_image("OrvaneEngine.dll"), "OrvaneEngine", "Renderer");
    const ScriptRef<MonoArray> found =
        MonoBehaviourRef(this).get_gameObject().GetComponentsInChildren(scripting_class_get_object(renderer), true);
    if (!found)
        return;
    auto* const* slots = reinterpret_cast<MonoObject* const*>(found->data.get());
    // The cast gives null for an empty slot or an object of another type, so neither gets into
    // m_Renderers.
    for (uintptr_t i = 0; i < found->length; ++i)
        if (auto* renderer = dynamic_cast<OrvaneEngine::Object*>(slots[i]))
            m_Renderers.emplace_back(renderer);
}

// Applies renderQueue to the renderers gathered by Start and then disables itself, so the work is
// done once per enabling. A later change of renderQueue, or a renderer added after Start, has no
// effect by itself.
void RenderQueueModifier::Update()
{
    for (const OrvaneEngine::RendererRef& renderer : m_Renderers)
    {
        // A renderer may have gone between Start and this call, so each reference is tested again
        // before use.
        if (!renderer)
            continue;
        // Reading the renderer's material gives it an instance of its own to change.
        if (OrvaneEngine::Material* material = renderer.get_material())
            material->set_renderQueue(renderQueue);
    }
    // Without this the materials would be fetched and written again on each frame.
    MonoBehaviourRef(this).set_enabled(false);
}

MonoClass* RenderQueueModifier::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "RenderQueueModifier")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<RenderQueueModifier>()
        .Method<&RenderQueueModifier::Start>("Start")
        .Method<&RenderQueueModifier::Update>("Update");
}

// ---- Timers ----

void AutoSetNoActive::UpdateActive()
{
    // Sums the clock's frame times and hides the object once the sum is strictly above duration.
    // With a duration of 1 and frames of 0.5 the sums run 0.5, 1.0, 1.5, so the third call hides
    // it. The sum is not reset here when the object is hidden.
    elapsed += VqGUI::Clock().FrameDeltaTime();
    if (elapsed > duration)
        MonoBehaviourRef(this).get_gameObject().SetActive(false);
}

MonoClass* AutoSetNoActive::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "AutoSetNoActive")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<AutoSetNoActive>()
        .Method<&AutoSetNoActive::Start>("Start")
        .Method<&AutoSetNoActive::Update>("Update");
}

namespace VqGUI::CommonControl
{
// Stamps the moment of showing, from which Update measures. Calling it again while the object is
// visible restarts the countdown.
void DisappearAfterTime::Show()
{
    MonoBehaviourRef(this).get_gameObject().SetActive(true);
    m_ShownAt = VqGUI::Clock().RealTimeSinceStartup();
}

void DisappearAfterTime::Hide()
{
    MonoBehaviourRef(this).get_gameObject().SetActive(false);
}

// Compares real time since Show with duration instead of summing frames as AutoSetNoActive does.
// Shown at 10 with a duration of 2, the object hides on the first update at 12 or later; reaching
// the duration exactly is enough.
void DisappearAfterTime::Update()
{
    const OrvaneEngine::GameObjectRef self = MonoBehaviourRef(this).get_gameObject();
    // Under an inactive parent the object's own active flag is left as it is, even when the time
    // has run out.
    if (self.get_activeInHierarchy() && VqGUI::Clock().RealTimeSinceStartup() - m_ShownAt >= duration)
        self.SetActive(false);
}

MonoClass* DisappearAfterTime::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI.CommonControl", "DisappearAfterTime")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<DisappearAfterTime>()
        .Method<&DisappearAfterTime::Show>("Show")
        .Method<&DisappearAfterTime::Hide>("Hide")
        .Method<&DisappearAfterTime::Update>("Update");
}
} // namespace VqGUI::CommonControl

// ---- Chat font metrics ----

namespace VqGUI::Chat
{
TextStandard* TextStandard::s_Instance = nullptr;

// The instance that awoke last becomes the shared one, replacing an earlier one without touching
// it.
void TextStandard::Awake()
{
    s_Instance = this;
}

void TextStandard::OnDestroy()
{
    // Cleared only by the current holder: if a newer instance awoke before the old one is
    // destroyed, the newer one must stay registered.
    if (s_Instance == this)
        s_Instance = nullptr;
}

void TextStandard::SetSample(OrvaneEngine::UI::Text* sample)
{
    m_Sample = sample;
}

// The sample is measured only for the size it stands for. Any other size, or a missing sample,
// falls back to the font size itself as the width, so a size of 20 that is not kSampleFontSize
// gives 20.0.
float TextStandard::GetSbcCaseWidth(int fontSize) const
{
    if (fontSize == kSampleFontSize)
        if (auto* sample = GUICtrl::LivePart<OrvaneEngine::UI::Text>(m_Sample))
            return sample->get_preferredWidth();
    return static_cast<float>(fontSize);
}

MonoClass* TextStandard::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI.Chat", "TextStandard")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<TextStandard>()
        .Method<&TextStandard::Awake>("Awake")
        .Method<&TextStandard::OnDestroy>("OnDestroy");
}
} // namespace VqGUI::Chat

// Derives from ScriptableObject, not MonoBehaviour, and binds no methods: it carries data and is
// not attached to an object.
MonoClass* StatInfo::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "StatInfo")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::ScriptableObject)))
        .CppType<StatInfo>();
}

// GUIManager::Initialize looks up GUIPrefabLoad and GUILoadingPanel as components, so those two
// are registered along with it.
void RegisterGUIHelperClasses(MonoImage* image)
{
    GUIPrefabLoad::Register(image);
    GUILoadingPanel::Register(image);
    VqGUI::GUIStartPanel::Register(image);
    VqGUI::ScrollRectSnap::Register(image);
    GameGUI::GUIManager::Register(image);
    RenderQueueModifier::Register(image);
    AutoSetNoActive::Register(image);
    VqGUI::CommonControl::DisappearAfterTime::Register(image);
    VqGUI::Chat::TextStandard::Register(image);
    StatInfo::Register(image);
    WndConsole::Register(image);
    VqGUI::CommonDlg::OkCancel_ChangeServer::Register(image);
    DetectFingers::Register(image);
    ConsoleLog::Register(image);
    FPSCounter::Register(image);
}
