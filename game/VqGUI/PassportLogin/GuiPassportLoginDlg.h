// Signs one passport in to the account site with its password (and a check code when the site
// shows one) for a screen that needs the site's sign-in, such as the information pages. The
// owner puts the dialog under itself once (AddDlg) and shows it for a passport with a callback:
// (0, the site's ticket) on success, (1, "") on cancel. Errors stay inside the dialog's error
// line; transport failures ask in the ok/cancel dialog.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/MonoObject.h"
#include "game/AppLogic/MainScene/Passport/PassportScreens.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/TransformRef.h"

#include <functional>
#include <memory>
#include <string>

struct MonoImage;
struct MonoClass;

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgPassportInfo;
}
} // namespace CppMsg

namespace OrvaneEngine
{
class Texture2D;
}

namespace OrvaneEngine::UI
{
class RawImage;
}

namespace VqGUI::PassportLogin
{
class GuiPassportLoginDlg : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr int kResultSuccess = 0;
    static constexpr int kResultCancel = 1;
    static constexpr const char* kPrefabPath = "dlg/GuiPassportLoginDlg.prefab";
    // Receives the result and, on success, the site's ticket (a secret: never log it).
    using ResultCallback = std::function<void(int result, const std::string& ticket)>;

    // A copy of the dialog's prefab under parent, shown and stretched to it; null when the
    // prefab cannot be loaded or copied.
    static GuiPassportLoginDlg* AddDlg(const OrvaneEngine::TransformRef& parent);
    void Show(const CppMsg::CppMsgPassportInfo& passport, ResultCallback callback);
    void Close();

    void BtnNextClick();
    void BtnCancelClick();
    void BtnHidePasswordClick();
    void BtnReflashCheckCode();
    void OnBtnForgetPassword();
    void EdtPasswordChange();
    void EdtCheckCodeChange();
    void Update();
    void OnDisable();
    void OnDestroy();

    // The string id that blocks the login, or 0.
    int InfoCheck();
    bool IsInitOk() const { return m_InitOk; }
    bool IsCheckCodePanelShown();
    int AutoNext() const { return m_AutoNext; }

    static MonoClass* Register(MonoImage* image);

private:
    void DoInitLogin(bool showWait);
    void DoLogin(const std::string& passport, const std::string& password, const std::string& code);
    void OnInitLoginFinish();
    void OnPassportLoginFinishOlvic();
    void OnReflashCheckCodeFinish();
    void ReflashCheckCodeImg();
    void ShowCheckCodePanel(bool show);
    void OnInitLoginFail();
    void OnPassportOlvicLoginFail();
    void OnReflashCheckCodeFail();
    void ShowError(const std::string& text);
    void RefreshNext();
    void CloseLock(const char* part);
    std::string PassportName() const;
    std::string FieldText(const char* part);
    void SetFieldText(const char* part, const std::string& text);

    std::shared_ptr<CppMsg::CppMsgPassportInfo> m_Passport;
    ResultCallback m_Callback;
    bool m_InitOk = false;
    AppLogic::MainScene::Passport::SiteCalls m_SiteCalls;
    int m_AutoNext = 0;
    // Set once the restart marker re-initialised within the current press of next.
    bool m_RestartUsed = false;
    AppLogic::MainScene::Passport::CheckCodePicture m_CheckCode;
    AppLogic::MainScene::Passport::PasswordEye m_Eye;
};
} // namespace VqGUI::PassportLogin
