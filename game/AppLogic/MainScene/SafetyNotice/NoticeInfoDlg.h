// The notice information dialog (app-common dialog 2): one notice, opened with its index. A
// general notice shows its title and text, a security notice the texts of its type; the body
// grows with its text.
#pragma once

#include "game/AppLogic/GUIBaseWindow.h"

namespace AppLogic::MainScene::SafetyNotice
{
class NoticeInfoDlg : public GUIBaseWindow
{
public:
    static constexpr float kBodyMargin = 60.0f;
    static constexpr const char* kPassportTemplate = "Account: {0}";

    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    void OnUpdate() override;
    // The body's height follows its text.
    void FitBody();

    static MonoClass* Register(MonoImage* image);
};
} // namespace AppLogic::MainScene::SafetyNotice
