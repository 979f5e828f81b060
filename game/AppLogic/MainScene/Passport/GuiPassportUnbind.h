// The unbinding dialog (main-scene dialog 5): the server has been asked to unbind a passport
// and has sent an SMS code; the player types it, or asks for another when the countdown ends.
// On success the passport list comes back and the passport's safety check is due again.
#pragma once

#include "game/AppLogic/GUIBaseWindow.h"

#include <memory>
#include <string>

namespace AppLogic::MainScene::Passport
{
class GuiPassportUnbind : public GUIBaseWindow
{
public:
    static constexpr int kCtrlOk = 1081;
    static constexpr int kCtrlGetCode = 1082;
    static constexpr int16_t kCheckResultId = 109;
    static constexpr int16_t kCodeRequestResultId = 110;

    void Awake();
    void OnDestroy();
    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    void OnUpdate() override;

    unsigned VeriCodeCheck() const;
    void EdtVericodeChange();
    void BtnOkClick();
    void BtnGetVeriCodeClick();
    void SetBtnGetVeriCode(bool usable);

    void OnVericodeCheck(std::shared_ptr<CppMsg::CppMsgStrInfo> info);
    void OnReqVeriCode(std::shared_ptr<CppMsg::CppMsgStrInfo> info);

    const std::string& PassportName() const { return m_PassportName; }
    int CountdownLength() const { return m_CountdownLength; }

    static MonoClass* Register(MonoImage* image);

private:
    std::string m_PassportName;
    int m_CountdownLength = 0;
    float m_CountdownStart = 0.0f;
    bool m_Registered = false;
};
} // namespace AppLogic::MainScene::Passport
