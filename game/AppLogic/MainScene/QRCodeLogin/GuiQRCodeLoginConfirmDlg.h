// The QR-code login confirmation (main-scene dialog 9): which passport is about to log in to
// the PC client and from where, with a countdown in which the player confirms. A passport with
// a security key first gives its token on the PIN pad when the server's login kind asks for it.
// The token is a secret: it goes to the native library and nowhere else.
#pragma once

#include "game/AppLogic/GUIBaseWindow.h"
#include "scripting-api/ObjectRef.h"

#include <memory>
#include <string>

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgPassportInfo;
}
} // namespace CppMsg

namespace OrvaneEngine::UI
{
class Text;
}

namespace VqGUI::GUICtrl
{
class CtrlShowCountDown;
}

class GuiQRCodeLoginConfirmDlg : public GUIBaseWindow
{
public:
    // The login kind that names a passport's key (also the kind before any answer).
    static constexpr const char* kKeyKind = "1";
    static constexpr const char* kLineSeparator = ": ";
    // The server's codes asking for the token and refusing a wrong one.
    static constexpr const char* kTokenRequestCode = "20";
    static constexpr const char* kTokenErrorCode = "21";
    static constexpr const char* kConfirmSecondsKey = "QrLoginConfirmSeconds";
    static constexpr int kConfirmCtrl = 1111;
    static constexpr int kConfirmEventType = 5;
    static constexpr int16_t kConfirmAnswerId = 117;

    static constexpr const char* kPassportPart = "TxtPassport";
    static constexpr const char* kLinePart = "TxtLine";
    static constexpr const char* kRegionPart = "TxtRegion";
    static constexpr const char* kCountDownPart = "CountDown";

    void Awake();
    void OnDestroy();
    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;

    void BtnLoginConfirm();
    void BtnRefuseClick();
    void SecretTokenWndCallBack(const std::string& token);
    void OnQrCodeLoginConfirm(std::shared_ptr<CppMsg::CppMsgStrInfo> info);

    void LoginConfirmWaitTimeOut(int result);
    void LoginConfirmWaitTimeOut2();
    void OnEnterErrorCode();
    void OnQrCodeLoginConfirmFail();
    void OnQrCodeLoginConfirmFail_GAMELOCK_OPEN();
    void DoRebind(int result);

    const std::string& KindText() const { return m_KindText; }
    bool HasPassport() const { return m_Passport != nullptr; }

    static MonoClass* Register(MonoImage* image);

private:
    void BindParts();
    void SendConfirm(const std::vector<std::string>& texts);
    bool IsActive();

    OrvaneEngine::ObjectRef<OrvaneEngine::UI::Text> m_PassportText;
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::Text> m_LineText;
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::Text> m_RegionText;
    OrvaneEngine::ObjectRef<VqGUI::GUICtrl::CtrlShowCountDown> m_CountDown;
    std::shared_ptr<CppMsg::CppMsgPassportInfo> m_Passport;
    std::string m_KindText = kKeyKind;
    bool m_Registered = false;
};
