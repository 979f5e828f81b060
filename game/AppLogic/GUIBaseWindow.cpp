/*
 * Runs the frame-by-frame life of a dialog and decides what the back key does. OnEnable notes that
 * a show is due; the next Update delivers OnShow(true), then calls HandleInput and OnUpdate.
 * OnUpdate ages an armed quit and hands a released back key to OnBackKey, which either lets the
 * visible dialog return through BtnReturnClick or arms and then performs the quit.
 */
#include "game/AppLogic/GUIBaseWindow.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/Global/LogModule.h"
#include "game/Global/SoundManager.h"
#include "game/Global/TestHook.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "scripting-api/Application.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/Input.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/Time.h"
#include "scripting-api/UI/Button.h"

using AppLogic::AppMainScene;
using AppLogic::EnumSubDlg;
using AppLogic::EnumSubDlgAppCommon;

namespace
{
TestHook<std::function<void()>>& BaseWindowQuitOverride()
{
    static TestHook<std::function<void()>> quit;
    return quit;
}

// Tests the whole hierarchy, so a dialog that is active itself but lies under a hidden parent
// counts as not shown. A null window is accepted, which lets OnBackKey pass lookups straight in.
bool WindowShown(GUIBaseWindow* window)
{
    return window != nullptr && OrvaneEngine::MonoBehaviourRef(window).get_gameObject().get_activeInHierarchy();
}

} // namespace

// Passing none cannot clear a target. After (None, Settings) and then (GameMain, None) both fields
// are set, and BtnReturnClick follows GameMain.
void GUIBaseWindow::SetReturnToDlg(EnumSubDlg sub, EnumSubDlgAppCommon appCommon)
{
    if (sub != EnumSubDlg::None)
        m_SubDlgReturnTo = sub;
    if (appCommon != EnumSubDlgAppCommon::None)
        m_AppCommonReturnTo = appCommon;
}

void GUIBaseWindow::ResetQuitFlag()
{
    LogModule::LogDebug("GUIBaseWindow: quit disarmed");
    m_QuitArmed = false;
    m_QuitElapsed = 0.0f;
}

void GUIBaseWindow::BtnReturnClick()
{
    // A full-screen target wins over an app-common one. With neither set, the button does nothing.
    if (m_SubDlgReturnTo != EnumSubDlg::None)
    {
        AppMainScene::ShowDlg(m_SubDlgReturnTo, nullptr, EnumSubDlg::None, true);
        return;
    }
    switch (m_AppCommonReturnTo)
    {
    case EnumSubDlgAppCommon::None:
        return;
    case EnumSubDlgAppCommon::CloseToMain:
        GameAudio::SoundManager::PlayInterfaceSound(GameAudio::SoundManager::kDialogSound);
        // Leave runs while the object is still active, so an override can work on the visible
        // dialog before it is hidden.
        Leave();
        OrvaneEngine::MonoBehaviourRef(this).get_gameObject().SetActive(false);
        return;
    default:
        AppMainScene::ShowAppCommonDlg(m_AppCommonReturnTo, nullptr, EnumSubDlgAppCommon::None, true);
        return;
    }
}

void GUIBaseWindow::AddButtonSounds()
{
    if (m_ButtonSoundsAdded)
        return;
    // Set before the search, so a dialog without buttons is not searched again. A second pass
    // would add a second listener and play the tone twice per click.
    m_ButtonSoundsAdded = true;
    using OrvaneEngine::UI::Button;
    const ScriptRef<MonoArray> buttons =
        OrvaneEngine::MonoBehaviourRef(this).get_gameObject().GetComponentsInChildren<Button>(true);
    if (!buttons)
        return;
    auto* const* slots = reinterpret_cast<MonoObject* const*>(buttons->data.get());
    // A null slot or an object that is not a Button casts to null and is skipped.
    for (uintptr_t i = 0; i < buttons->length; ++i)
        if (auto* button = dynamic_cast<Button*>(slots[i]); button != nullptr && button->get_onClick() != nullptr)
            button->get_onClick()->AddListener(::OrvaneAction<>::Bind<&GUIBaseWindow::PlayButtonSound>(this));
}

void GUIBaseWindow::PlayButtonSound()
{
    GameAudio::SoundManager::PlayInterfaceSound(GameAudio::SoundManager::kButtonSound);
}

void GUIBaseWindow::OnEnable()
{
    // An object that is itself active gets its show notice in the next Update; otherwise
    // OnShow(false) is sent at once.
    if (OrvaneEngine::MonoBehaviourRef(this).get_gameObject().get_activeSelf())
    {
        m_ShowPending = true;
        return;
    }
    m_Shown = false;
    OnShow(false);
}

void GUIBaseWindow::Update()
{
    if (m_ShowPending)
    {
        // m_Shown is set before the notice, so an override of OnShow already sees IsShown() as
        // true. The pending flag falls afterwards, so an OnEnable raised inside OnShow brings no
        // second notice.
        m_Shown = true;
        OnShow(true);
        m_ShowPending = false;
    }
    HandleInput();
    OnUpdate();
}

void GUIBaseWindow::OnUpdate()
{
    // The window counts fixed steps, not frame time: at 15 frames a second and a 0.02 s step
    // the quit stays armed for 100 frames.
    if (m_QuitArmed)
    {
        if (m_QuitElapsed >= kQuitWindow)
            ResetQuitFlag();
        else
            m_QuitElapsed += OrvaneEngine::Time::get_fixedDeltaTime();
    }
    if (!OrvaneEngine::Input::GetKeyUp(kBackKey))
        return;
    OnBackKey();
}

void GUIBaseWindow::OnBackKey()
{
    using VqGUI::CommonDlg::GuiCommonDlg;
    // The checks run from the top layer down: a blocking common dialog swallows the key, then the
    // upper dialog takes it, then the full-screen one.
    if (GuiCommonDlg::IsBlockingDialogUp())
        return;
    if (GUIBaseWindow* upper = AppMainScene::GetAppCommonDlg(AppMainScene::get_CurrShowDlgAppCommon());
        WindowShown(upper))
    {
        // The quit is disarmed on this window, whose Update saw the key, while the return belongs
        // to the upper window.
        ResetQuitFlag();
        upper->BtnReturnClick();
        return;
    }
    const EnumSubDlg current = AppMainScene::get_CurrShowDlg();
    GUIBaseWindow* shown = AppMainScene::GetDlg(current);
    if (!WindowShown(shown))
        return;
    if (!AppLogic::IsRootDlg(current))
    {
        ResetQuitFlag();
        shown->BtnReturnClick();
        return;
    }
    // On a root dialog such as Login, the first release arms the quit and shows the tip, and a
    // second one while still armed quits.
    if (m_QuitArmed)
    {
        LogModule::LogDebug("GUIBaseWindow: second back press, quitting");
        QuitApplication();
        return;
    }
    // m_QuitElapsed needs no reset here: it grows only while armed, and the base ResetQuitFlag
    // zeroes it together with the flag.
    m_QuitArmed = true;
    GuiCommonDlg::ShowTip(ZQ::GET_STR(kQuitTipText), kQuitWindow);
}

void GUIBaseWindow::SetQuitForTests(std::function<void()> quit)
{
    BaseWindowQuitOverride() = std::move(quit);
}

void GUIBaseWindow::QuitApplication()
{
    if (BaseWindowQuitOverride())
        BaseWindowQuitOverride()();
    else
        OrvaneEngine::Application::Quit();
}

MonoClass* GUIBaseWindow::ClassIn(MonoImage* image)
{
    // The lookup comes first so that the class is built only when the image does not hold it yet.
    MonoClass* known = mono_class_from_name(image, "", "GUIBaseWindow");
    return known != nullptr ? known : Register(image);
}

// OnShow, OnUpdate and the other hooks are not bound here; they are reached as C++ virtual calls
// from the bound OnEnable and Update.
MonoClass* GUIBaseWindow::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "GUIBaseWindow")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<GUIBaseWindow>()
        .Method<&GUIBaseWindow::OnEnable>("OnEnable")
        .Method<&GUIBaseWindow::Update>("Update")
        .Method<&GUIBaseWindow::BtnReturnClick>("BtnReturnClick")
        .Method<&GUIBaseWindow::PlayButtonSound>("PlayButtonSound");
}
