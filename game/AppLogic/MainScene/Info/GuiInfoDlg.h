// The information portal (main-scene dialog 14): four tabs, the first three web pages in web
// tabs of their own, the fourth the novel list. Tabs 2 and 3 sign the player in: the server is
// asked for the current passport's token, a passport without a usable token is logged in to
// first, and tab 2 puts the token into its page's cookie before it loads it again. A change of
// the current passport, or the loss of the signed-in one, signs a tab out.
#pragma once

#include "game/AppLogic/GUIBaseWindow.h"

#include <functional>
#include <optional>
#include <string>

struct MonoImage;
struct MonoClass;

namespace NetMsg
{
inline namespace Behaviours
{
class MsgQueryAuthTokenS2C;
}
} // namespace NetMsg

namespace AppLogic::MainScene::Info
{
class GuiInfoWebview;

enum class EnumCurrentShowType : int32_t
{
    None = 0,
    Official = 1,
    Forum = 2,
    Events = 3,
    Novels = 4,
};

class GuiInfoDlg : public GUIBaseWindow
{
public:
    // (token, passport); both none when the sign-in failed or was cancelled.
    using DelHandleToken =
        std::function<void(const std::optional<std::string>& token, const std::optional<std::string>& passport)>;

    static constexpr int kTabCount = 4;
    static constexpr int kWebTabCount = 3;
    static constexpr int kSelectedFontSize = 36;
    static constexpr int kNormalFontSize = 32;
    static constexpr int kBottomButtonType = 3;
    // The common configuration's keys of the tabs' page addresses.
    static constexpr const char* kOfficialUrlKey = "InfoPageUrlOfficial";
    static constexpr const char* kForumUrlKey = "InfoPageUrlForum";
    static constexpr const char* kForumUrlDebugKey = "InfoPageUrlForumDebug";
    static constexpr const char* kEventsUrlKey = "InfoPageUrlEvents";
    static constexpr const char* kEventsUrlDebugKey = "InfoPageUrlEventsDebug";
    static constexpr const char* kOtherUrlKey = "InfoPageUrlOther";

    void Awake();
    void OnDestroy();
    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    void Leave() override;
    void OnUpdate() override;

    void BtnGwClick();
    void BtnLtClick();
    void BtnHdClick();
    void BtnXsClick();
    void BtnFlash();
    void BtnPreClick();
    void BtnNextClick();

    void ReflashPassportInfo();
    void RecvQueryAuthTokenMsg(const NetMsg::MsgQueryAuthTokenS2C& msg);
    void PassportLoginCallback(int result, const std::string& token);
    void LtTokenHandler(const std::optional<std::string>& token, const std::optional<std::string>& passport);
    void HdTokenHandler(const std::optional<std::string>&, const std::optional<std::string>&) {}
    void GwTokenHandler(const std::optional<std::string>&, const std::optional<std::string>&) {}

    bool SetShowType(EnumCurrentShowType type);
    void ShowWebVeiw(EnumCurrentShowType type, bool reload);
    void HideWebView();
    GuiInfoWebview* GetWebView(EnumCurrentShowType type) const;
    static std::string GetUrl(EnumCurrentShowType type);
    void DoAutoLogin(EnumCurrentShowType type, DelHandleToken handler);
    void SaveTokenCookie(const std::string& token, const std::string& passport);
    void ShowNovelPanel();
    void HideNovelPanel();

    EnumCurrentShowType CurrentShowType() const { return m_CurrentShowType; }
    GuiInfoWebview* CurrentView() const;
    bool IsViewShown() const { return m_IsViewShown; }
    bool HasPendingTokenHandler() const { return static_cast<bool>(m_PendingTokenHandler); }
    int TopInset() const { return m_TopInset; }
    int BottomInset() const { return m_BottomInset; }

    static MonoClass* Register(MonoImage* image);

private:
    void ForEachView(const std::function<void(GuiInfoWebview&)>& visit) const;

    DelHandleToken m_PendingTokenHandler;
    ScriptRef<MonoObject> m_CurrentView;
    ScriptRef<MonoObject> m_BottomPanel;
    EnumCurrentShowType m_CurrentShowType = EnumCurrentShowType::None;
    int m_TopInset = 0;
    int m_BottomInset = 0;
    bool m_IsViewShown = false;
    bool m_Listening = false;
};
} // namespace AppLogic::MainScene::Info
