// The phone login dialog (main-scene dialog 0): the player types a phone number, asks for an SMS
// code, types it and logs in. The get-code button counts down while the device-wide SMS throttle
// runs; the countdown only shows the throttle, which alone decides whether a request may go. In
// debug runs five quick taps reveal the log folder.
#pragma once

#include "game/AppLogic/GUIBaseWindow.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/ObjectRef.h"

#include <memory>
#include <string>

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgIntInfo;
}
} // namespace CppMsg

namespace OrvaneEngine::UI
{
class Button;
class InputField;
class Text;
} // namespace OrvaneEngine::UI

class GUIAppLoginDlg : public GUIBaseWindow
{
public:
    // Common-table keys of the two checks.
    static constexpr const char* kPhoneLengthKey = "PhoneNoLength";
    static constexpr const char* kPhonePatternKey = "PhoneNoPattern";
    static constexpr const char* kCodePatternKey = "VeriCodePattern";
    static constexpr int kCodeCharacterLimit = 16;
    static constexpr int kGetCodeCtrl = 1002;
    static constexpr int kLoginCtrl = 1003;
    static constexpr int kGuiEventType = 5;
    static constexpr int kTapsToReveal = 5;

    void Awake();
    void OnDestroy();
    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    void OnUpdate() override;
    void Leave() override {}

    // 0 when the text passes, else the id of the text saying why not.
    unsigned PhoneNoCheck();
    unsigned VeriCodeCheck();
    bool CanRequst();
    void StartCountdown(float seconds);

    // The fields' value-changed events call these (wired in the prefab).
    void EdtPhoneNoChange();
    void EdtVeriCodeChange();
    void BtnGetVeriCodeClick();
    void BtnOkClick();
    void OnReqVeriCodeResult(std::shared_ptr<CppMsg::CppMsgIntInfo> result);
    void OnReqVeriCodeFail() {}
    void OnTelePhoneCheckFail() {}
    void OnVeriCodeCheckFail() {}

    float CountdownLength() const { return m_CountdownLength; }
    // The parts' names in the prefab.
    static constexpr const char* kPhonePart = "EdtPhone";
    static constexpr const char* kCodePart = "EdtCode";
    static constexpr const char* kGetCodePart = "BtnGetCode";
    static constexpr const char* kGetCodeCaptionPart = "BtnGetCodeText";
    static constexpr const char* kLoginPart = "BtnLogin";
    static constexpr const char* kCodeSentPart = "CodeSent";
    static constexpr const char* kPhoneValidPart = "PhoneValid";
    static constexpr const char* kPhoneInvalidPart = "PhoneInvalid";
    static constexpr const char* kLogPathPart = "LogPath";
    int TapCount() const { return m_TapCount; }

    static MonoClass* Register(MonoImage* image);

private:
    void BindParts();
    void SetGetCodeCaption(const std::string& text);
    void CountTap();
    std::string PhoneText() const;
    std::string CodeText() const;

    OrvaneEngine::ObjectRef<OrvaneEngine::UI::InputField> m_Phone;
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::InputField> m_Code;
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::Button> m_GetCode;
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::Text> m_GetCodeCaption;
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::Button> m_Login;
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::Text> m_LogPath;
    OrvaneEngine::GameObjectRef m_CodeSent;
    OrvaneEngine::GameObjectRef m_PhoneValid;
    OrvaneEngine::GameObjectRef m_PhoneInvalid;

    float m_CountdownLength = 0.0f;
    float m_CountdownStart = 0.0f;
    float m_LastTapTime = 0.0f;
    int m_TapCount = 0;
    bool m_Registered = false;
};
