// The add-passport dialog (main-scene dialog 3): signs the passport in to the account site
// (name, password and, when the site asks for one, a check code shown as a picture), hands the
// site's ticket to the application server to bind the passport, and passes on to the code
// dialog once the server has sent its SMS code. Opened with a passport name it binds that
// passport again (rebind): the name shows masked and cannot be changed.
#pragma once

#include "game/AppLogic/GUIBaseWindow.h"
#include "game/AppLogic/MainScene/Passport/PassportScreens.h"
#include "scripting-api/ObjectRef.h"

#include <memory>
#include <string>

namespace OrvaneEngine
{
class Texture2D;
}

namespace OrvaneEngine::UI
{
class RawImage;
}

namespace VqGUI::CommonDlg
{
enum class EnumCommonDlgResult : int32_t;
}

namespace AppLogic::MainScene::Passport
{
class GuiAddPassportDlg : public GUIBaseWindow
{
public:
    static constexpr int kCtrlRebind = 1070;
    static constexpr int kCtrlNext = 1071;
    static constexpr int16_t kLoginResultId = 105;
    static constexpr int16_t kCodeRequestResultId = 107;

    void Awake();
    void OnDestroy();
    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    void Leave() override;
    void OnUpdate() override;

    std::string CurrOperPassport() const;
    unsigned InfoCheck() const;

    void EdtPassportNameChange() { RefreshNext(); }
    void EdtPasswordChange() { RefreshNext(); }
    void EdtCheckCodeChange() { RefreshNext(); }
    // A press of the Next button: the restart marker may re-initialise once within it.
    void BtnNextClick();
    void BtnHidePasswordClick();
    void BtnReflashCheckCode();
    void OnBtnForgetPassword();
    void ShowCheckCodePanel(bool show);

    void OnPassportLogin(std::shared_ptr<CppMsg::CppMsgStrInfo> info);
    void OnReqVeriCode(std::shared_ptr<CppMsg::CppMsgStrInfo> info);
    void OnRebind(VqGUI::CommonDlg::EnumCommonDlgResult result);

    bool IsInitDone() const { return m_InitDone; }
    bool IsInitRunning() const { return m_SiteCalls.Waiting(SiteCalls::kInit); }
    bool IsLoginRunning() const { return m_SiteCalls.Waiting(SiteCalls::kLogin); }
    bool IsCheckCodeRunning() const { return m_SiteCalls.Waiting(SiteCalls::kCheckCode); }
    bool IsNextPending() const { return m_NextPending; }
    const std::string& RebindName() const { return m_RebindName; }
    bool IsCheckCodeShown() const;

    static MonoClass* Register(MonoImage* image);

private:
    void Next();
    void RefreshNext();
    void DoInitLogin(bool showWait);
    void DoLogin(const std::string& account, const std::string& password, const std::string& checkCode);
    void OnInitLoginFinish();
    void OnPassportLoginFinishOlvic();
    void OnReflashCheckCodeFinish();
    void ReflashCheckCodeImg();
    void OnInitLoginFail();
    void OnPassportOlvicLoginFail();
    void OnReflashCheckCodeFail();
    void GenericSiteFailure();
    std::string FieldText(const char* part) const;
    void SetFieldText(const char* part, const std::string& text);

    std::string m_RebindName;
    bool m_InitDone = false;
    SiteCalls m_SiteCalls;
    bool m_NextPending = false;
    // Set once the restart marker re-initialised within the current press of Next.
    bool m_RestartUsed = false;
    PasswordEye m_Eye;
    void ReleaseCheckCodeTexture();

    CheckCodePicture m_CheckCode;
    bool m_Registered = false;
};
} // namespace AppLogic::MainScene::Passport
