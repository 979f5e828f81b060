// The base of every dialog the main scene's dialog manager shows: where its return button
// leads, a virtual initialisation from the dialog's opening data, show and hide notices, and
// the back key, which returns on ordinary dialogs and quits on a second press on a root dialog.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/AppLogic/EnumSubDlg.h"

#include <functional>

struct MonoImage;
struct MonoClass;

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgStrInfo;
}
} // namespace CppMsg

class GUIBaseWindow : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr float kQuitWindow = 2.0f;
    static constexpr int kBackKey = 27;
    static constexpr int kQuitTipText = 20027;

    AppLogic::EnumSubDlg get_SubDlgReturnTo() const { return m_SubDlgReturnTo; }
    AppLogic::EnumSubDlgAppCommon AppCommonReturnTo() const { return m_AppCommonReturnTo; }
    // A none value (33, 10) leaves its field as it is.
    void SetReturnToDlg(AppLogic::EnumSubDlg sub, AppLogic::EnumSubDlgAppCommon appCommon);

    // ---- What dialogs override (the base does nothing in most) ----
    virtual void ResetQuitFlag();
    // The quit window and the back key; dialogs that override it call it first.
    virtual void OnUpdate();
    virtual void OnShow(bool shown) {}
    virtual void Flush() {}
    virtual void HandleInput() {}
    virtual void Leave() {}
    // info may be null: a dialog opened without data.
    virtual void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) {}
    virtual void BtnReturnClick();

    // ---- Engine messages ----
    void OnEnable();
    void Update();

    // What a back key released in this frame does (steps 3 to 7 of the per-frame update).
    void OnBackKey();

    // Gives each button below the dialog, shown or hidden, the button tone; once per dialog, so
    // buttons made later (list rows) have none.
    void AddButtonSounds();
    void PlayButtonSound();

    bool IsQuitArmed() const { return m_QuitArmed; }
    float QuitElapsed() const { return m_QuitElapsed; }
    bool IsShown() const { return m_Shown; }

    // The application's quit, which tests replace; null restores it.
    static void QuitApplication();
    static void SetQuitForTests(std::function<void()> quit);

    static MonoClass* Register(MonoImage* image);
    // The class in the image, registered when it is not yet (the parent of every dialog's class).
    static MonoClass* ClassIn(MonoImage* image);

private:
    AppLogic::EnumSubDlg m_SubDlgReturnTo = AppLogic::EnumSubDlg::None;
    AppLogic::EnumSubDlgAppCommon m_AppCommonReturnTo = AppLogic::EnumSubDlgAppCommon::None;
    bool m_QuitArmed = false;
    float m_QuitElapsed = 0.0f;
    bool m_ShowPending = false;
    bool m_Shown = false;
    bool m_ButtonSoundsAdded = false;
};
