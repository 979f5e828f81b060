// The last step of a binding (main-scene dialog 4): the player types the SMS code the server
// sent to the passport's phone, or asks for another once the device-wide throttle allows it.
// On success the screen that opened the add-passport dialog comes back, told to select the new
// passport.
#pragma once

#include "game/AppLogic/GUIBaseWindow.h"

#include <memory>
#include <string>

namespace AppLogic::MainScene::Passport
{
class GuiAddPassportVericodeDlg : public GUIBaseWindow
{
public:
    static constexpr int kCtrlOk = 1076;
    static constexpr int kCtrlGetCode = 1077;
    static constexpr int16_t kCheckResultId = 106;
    static constexpr int16_t kCodeRequestResultId = 107;

    void Awake();
    void OnDestroy();
    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    void OnUpdate() override;

    unsigned VeriCodeCheck() const;
    void EdtVericodeChange();
    void BtnOkClick();
    void BtnGetVeriCodeClick();
    void OnBtnChangePhoneNumber();
    void SetBtnGetVeriCode();

    void OnVericodeCheck(std::shared_ptr<CppMsg::CppMsgStrInfo> info);
    void OnReqVeriCode(std::shared_ptr<CppMsg::CppMsgStrInfo> info);

    const std::string& PassportName() const { return m_PassportName; }
    float CountdownLength() const { return m_CountdownLength; }

    static MonoClass* Register(MonoImage* image);

private:
    void OnVericodeCheckSuccess();
    std::string Code() const;

    std::string m_PassportName;
    float m_CountdownLength = 0.0f;
    float m_CountdownStart = 0.0f;
    bool m_Registered = false;
};
} // namespace AppLogic::MainScene::Passport
