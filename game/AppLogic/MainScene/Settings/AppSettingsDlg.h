// The settings dialog (app-common dialog 4), opened from the top bar with the current phone
// number: the masked number, the player's points, the version and whether a newer one exists,
// the update check, an about panel, feedback and help pages, the instructions, and logout.
#pragma once

#include "game/AppLogic/GUIBaseWindow.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/ObjectRef.h"

#include <string>

namespace OrvaneEngine::UI
{
class Text;
}

namespace VqGUI::CommonDlg
{
enum class EnumCommonDlgResult : int32_t;
}

namespace AppLogic::MainScene::Settings
{
class AppSettingsDlg : public GUIBaseWindow
{
public:
    // Common-table keys: the feedback address pattern, its signing key, the help address.
    static constexpr const char* kFeedbackUrlKey = "FeedbackUrl";
    static constexpr const char* kFeedbackSignKey = "FeedbackSignKey";
    static constexpr const char* kHelpUrlKey = "HelpUrl";
    static constexpr const char* kPhoneMask = "******";
    static constexpr int kLogoutCtrl = 1031;
    static constexpr int kGuiEventType = 5;

    void Awake();
    void OnDestroy();
    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    void Flush() override { FlushVersion(); }
    void OnShow(bool) override { IntegralChangeHandler(); }

    void IntegralChangeHandler();
    void FlushVersion();
    void ShowAboutSubDlg();
    void HideAboutSubDlg();
    void BtnUpdate();
    void BtnLogoutClick();
    void LogoutSelectResult(VqGUI::CommonDlg::EnumCommonDlgResult result);
    void BtnSendReviewClic();
    void BtnHelpClikc();
    void ShowInstructionsDlg();

    // The phone number as the dialog shows it: the first 3 characters, the mask, then the
    // characters from the tenth on; shorter numbers show less of themselves.
    static std::string MaskPhone(const std::string& phone);
    // The feedback page's address for these inputs (each field percent-encoded; the signature
    // is the MD5 of account, passport, time and key).
    static std::string FeedbackUrl(const std::string& pattern, const std::string& key, const std::string& account,
                                   const std::string& passport, const std::string& time, const std::string& model,
                                   const std::string& os);
    static std::string PercentEncode(const std::string& text);

    static MonoClass* Register(MonoImage* image);

private:
    void SetPartText(const char* part, const std::string& text);

    OrvaneEngine::GameObjectRef m_AboutPanel;
    OrvaneEngine::GameObjectRef m_NewVersionMark;
    bool m_Listening = false;
};
} // namespace AppLogic::MainScene::Settings
