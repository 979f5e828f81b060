#include "game/AppLogic/MainScene/Info/GuiInfoDlg.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/MainScene/AppMain/GuiMainBottomPanel.h"
#include "game/AppLogic/MainScene/Info/GuiInfoWebview.h"
#include "game/AppLogic/MainScene/Info/InfoTokenCookie.h"
#include "game/AppLogic/MainScene/Info/MsgAutoLoginUrlHandler.h"
#include "game/AppLogic/MainScene/Info/PassportLoginSeam.h"
#include "game/AppLogic/MainScene/Novel/GUINovelPanel.h"
#include "game/AppLogic/MainScene/WebPage/GuiWebView.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/GameContent/Config/CommonConfigString.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "game/VqGUI/GUICtrl/CtrlFakeProgress.h"
#include "game/VqGUI/WebView/WebViewComponent.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/Screen.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/UI/WidgetSupport.h"

namespace AppLogic::MainScene::Info
{
namespace
{
using InfoListHandler = MessageHandler<>;
using Passport = std::shared_ptr<CppMsg::CppMsgPassportInfo>;

const OrvaneEngine::Color kSelectedLabelColor(1.0f, 0.55f, 0.1f, 1.0f);
const OrvaneEngine::Color kNormalLabelColor(0.6f, 0.6f, 0.6f, 1.0f);

bool IsDebug()
{
    const AppManager* app = Singleton<AppManager>::InstanceIfExists();
    return app != nullptr && app->IsDebug();
}

PassportInfoMgr* Passports()
{
    return Singleton<PassportInfoMgr>::InstanceIfExists();
}

// The current passport when its binding is usable (state 0); null otherwise.
Passport UsableCurrentPassport()
{
    const PassportInfoMgr* passports = Passports();
    Passport current = passports != nullptr ? passports->GetCurrPassport() : nullptr;
    if (current == nullptr || current->state != CppMsg::CppMsgPassportInfo_PassportState::PASSPORT_VALID)
        return nullptr;
    return current;
}

std::string PartName(const char* prefix, int index)
{
    return std::string(prefix) + std::to_string(index);
}

bool ObjectActive(OrvaneEngine::MonoBehaviour* behaviour)
{
    return behaviour != nullptr && OrvaneEngine::UI::AliveScript(behaviour) &&
           OrvaneEngine::BehaviourRef(behaviour).get_gameObject().get_activeInHierarchy();
}
} // namespace

// ---- Life ----

void GuiInfoDlg::Awake()
{
    if (!m_Listening)
    {
        MessageHelper::AddListener(MessageName::PassportListChanged,
                                   InfoListHandler::Bind<&GuiInfoDlg::ReflashPassportInfo>(this));
        m_Listening = true;
    }
    MsgAutoLoginUrlHandler::SetReceiver([this](const NetMsg::MsgQueryAuthTokenS2C& msg)
                                        { RecvQueryAuthTokenMsg(msg); });
    const ScreenParts parts(this);
    parts.Show("HiddenAtStart", false);
    if (!m_BottomPanel.Get())
    {
        const OrvaneEngine::TransformRef self(OrvaneEngine::BehaviourRef(this).get_transform());
        if (GuiMainBottomPanel* bottom = GuiMainBottomPanel::AddBottom(self))
        {
            m_BottomPanel = bottom;
            bottom->SelectButton(static_cast<EnumButtomType>(kBottomButtonType));
        }
    }
    // In float, as the platform computes it, then cut to whole points.
    const OrvaneEngine::GameObjectRef area = parts.Object("PageArea");
    const OrvaneEngine::RectTransformRef rect =
        area ? OrvaneEngine::RectTransformRef::From(area.get_transform()) : OrvaneEngine::RectTransformRef();
    const float ratio = VqGUI::WebView::WebViewComponent::ScreenPixelsPerPoint();
    const float height = static_cast<float>(OrvaneEngine::Screen::get_height());
    m_TopInset = rect ? static_cast<int>(height * (1.0f - rect.get_anchorMax().y) / ratio) : 0;
    m_BottomInset = rect ? static_cast<int>(height * rect.get_anchorMin().y / ratio) : 0;
    ForEachView([this](GuiInfoWebview& view) { view.SetInset(m_TopInset, 0, m_BottomInset, 0); });
}

void GuiInfoDlg::OnDestroy()
{
    if (m_Listening)
        MessageHelper::RemoveListener(MessageName::PassportListChanged,
                                      InfoListHandler::Bind<&GuiInfoDlg::ReflashPassportInfo>(this));
    m_Listening = false;
    // Answers arriving after the portal is gone are dropped.
    MsgAutoLoginUrlHandler::SetReceiver(nullptr);
}

void GuiInfoDlg::Init(const CppMsg::CppMsgStrInfo*, bool)
{
    switch (m_CurrentShowType)
    {
    case EnumCurrentShowType::Forum:
        BtnLtClick();
        break;
    case EnumCurrentShowType::Events:
        BtnHdClick();
        break;
    case EnumCurrentShowType::Novels:
        BtnXsClick();
        break;
    default:
        BtnGwClick();
        break;
    }
}

void GuiInfoDlg::Leave()
{
    HideWebView();
}

void GuiInfoDlg::OnUpdate()
{
    GUIBaseWindow::OnUpdate();
    const bool novels = m_CurrentShowType == EnumCurrentShowType::Novels;
    GuiInfoWebview* current = CurrentView();
    ScreenParts(this).Show("BackButton", !novels && current != nullptr && current->CanGoBack());

    const EnumSubDlgAppCommon common = AppMainScene::get_CurrShowDlgAppCommon();
    const bool commonUp = common != EnumSubDlgAppCommon::None && ObjectActive(AppMainScene::GetAppCommonDlg(common));
    const bool stepAside = commonUp || WebPage::GuiWebView::CommonDialogUp() || novels;
    if (stepAside)
    {
        if (m_IsViewShown && current != nullptr)
            current->Hide();
        m_IsViewShown = false;
    }
    else if (!m_IsViewShown)
    {
        if (current != nullptr)
            current->Show();
        m_IsViewShown = true;
    }
}

// ---- Tabs ----

bool GuiInfoDlg::SetShowType(EnumCurrentShowType type)
{
    const bool changed = type != m_CurrentShowType;
    m_CurrentShowType = type;
    const ScreenParts parts(this);
    for (int tab = 1; tab <= kTabCount; ++tab)
    {
        parts.Show(PartName("TabMarker", tab).c_str(), false);
        if (auto* label = parts.Get<OrvaneEngine::UI::Text>(PartName("TabLabel", tab).c_str()))
        {
            const bool selected = tab == static_cast<int>(type);
            label->set_color(selected ? kSelectedLabelColor : kNormalLabelColor);
            label->set_fontSize(selected ? kSelectedFontSize : kNormalFontSize);
        }
    }
    return changed;
}

void GuiInfoDlg::BtnGwClick()
{
    HideNovelPanel();
    SetShowType(EnumCurrentShowType::Official);
    ShowWebVeiw(EnumCurrentShowType::Official, false);
}

void GuiInfoDlg::BtnLtClick()
{
    HideNovelPanel();
    SetShowType(EnumCurrentShowType::Forum);
    DoAutoLogin(EnumCurrentShowType::Forum,
                [this](const std::optional<std::string>& token, const std::optional<std::string>& passport)
                { LtTokenHandler(token, passport); });
}

void GuiInfoDlg::BtnHdClick()
{
    HideNovelPanel();
    SetShowType(EnumCurrentShowType::Events);
    DoAutoLogin(EnumCurrentShowType::Events,
                [this](const std::optional<std::string>& token, const std::optional<std::string>& passport)
                { HdTokenHandler(token, passport); });
}

void GuiInfoDlg::BtnXsClick()
{
    HideWebView();
    if (auto* progress = ScreenParts(this).Get<VqGUI::GUICtrl::CtrlFakeProgress>("ProgressBar"))
        progress->FinishPg();
    SetShowType(EnumCurrentShowType::Novels);
    ShowNovelPanel();
}

void GuiInfoDlg::BtnFlash()
{
    if (GuiInfoWebview* view = CurrentView())
        view->Reload();
}

void GuiInfoDlg::BtnPreClick()
{
    if (GuiInfoWebview* view = CurrentView())
        view->GoBack();
}

void GuiInfoDlg::BtnNextClick()
{
    if (GuiInfoWebview* view = CurrentView())
        view->GoForward();
}

// ---- Web views ----

GuiInfoWebview* GuiInfoDlg::GetWebView(EnumCurrentShowType type) const
{
    const int tab = static_cast<int>(type);
    if (tab < 1 || tab > kWebTabCount)
        return nullptr;
    auto* view = ScreenParts(const_cast<GuiInfoDlg*>(this)).Get<GuiInfoWebview>(PartName("TabView", tab).c_str());
    return view != nullptr && OrvaneEngine::UI::AliveScript(view) ? view : nullptr;
}

GuiInfoWebview* GuiInfoDlg::CurrentView() const
{
    auto* view = dynamic_cast<GuiInfoWebview*>(m_CurrentView.Get());
    return view != nullptr && OrvaneEngine::UI::AliveScript(view) ? view : nullptr;
}

void GuiInfoDlg::ForEachView(const std::function<void(GuiInfoWebview&)>& visit) const
{
    for (int tab = 1; tab <= kWebTabCount; ++tab)
        if (GuiInfoWebview* view = GetWebView(static_cast<EnumCurrentShowType>(tab)))
            visit(*view);
}

std::string GuiInfoDlg::GetUrl(EnumCurrentShowType type)
{
    const bool debug = IsDebug();
    switch (type)
    {
    case EnumCurrentShowType::Official:
        return GameContent::Config::GetCommonConfigString(kOfficialUrlKey);
    case EnumCurrentShowType::Forum:
        return GameContent::Config::GetCommonConfigString(debug ? kForumUrlDebugKey : kForumUrlKey);
    case EnumCurrentShowType::Events:
        return GameContent::Config::GetCommonConfigString(debug ? kEventsUrlDebugKey : kEventsUrlKey);
    default:
        return GameContent::Config::GetCommonConfigString(kOtherUrlKey);
    }
}

void GuiInfoDlg::ShowWebVeiw(EnumCurrentShowType type, bool reload)
{
    if (GuiInfoWebview* current = CurrentView())
        current->Hide();
    m_IsViewShown = false;
    GuiInfoWebview* view = GetWebView(type);
    if (view == nullptr)
        return;
    m_CurrentView = view;
    if (!view->HadLoadUrl())
        view->LoadUrl(GetUrl(type));
    else if (reload)
        view->Reload();
    view->Show();
    m_IsViewShown = true;
}

void GuiInfoDlg::HideWebView()
{
    if (GuiInfoWebview* current = CurrentView())
        current->Hide();
    m_IsViewShown = false;
}

// ---- Sign-in ----

void GuiInfoDlg::DoAutoLogin(EnumCurrentShowType type, DelHandleToken handler)
{
    GuiInfoWebview* view = GetWebView(type);
    if (view == nullptr)
        return;
    if (const Passport current = UsableCurrentPassport())
    {
        const std::string name = current->passportName.value_or(std::string());
        if (view->CurrOperPassport() != name)
        {
            view->CleanAllCookie();
            ShowWebVeiw(type, true);
            MsgAutoLoginUrlHandler::SendQueryAuthTokenMsg(name);
            m_PendingTokenHandler = std::move(handler);
        }
        else
            ShowWebVeiw(type, false);
        return;
    }
    const bool wasSignedIn = !view->CurrOperPassport().empty();
    view->CleanAllCookie();
    ShowWebVeiw(type, wasSignedIn);
}

void GuiInfoDlg::RecvQueryAuthTokenMsg(const NetMsg::MsgQueryAuthTokenS2C& msg)
{
    const int code = static_cast<int>(msg.rtCode);
    if (code == 0)
    {
        if (m_PendingTokenHandler)
            m_PendingTokenHandler(msg.token.value_or(std::string()), msg.passport.value_or(std::string()));
        return;
    }
    if (code >= 3 && code <= 5)
    {
        const PassportInfoMgr* passports = Passports();
        const Passport current = passports != nullptr ? passports->GetCurrPassport() : nullptr;
        if (current == nullptr)
            return;
        if (OpenPassportLogin(this, current,
                              [this](int result, const std::string& token) { PassportLoginCallback(result, token); }))
        {
            if (GuiInfoWebview* view = CurrentView())
                view->Hide();
        }
        return;
    }
    VqGUI::CommonDlg::GuiCommonDlg::ShowOk(MsgAutoLoginUrlHandler::TransQueryAuthTokenError(code), nullptr, "", 0);
    if (m_PendingTokenHandler)
        m_PendingTokenHandler(std::nullopt, std::nullopt);
}

void GuiInfoDlg::PassportLoginCallback(int result, const std::string& token)
{
    if (result != static_cast<int>(VqGUI::CommonDlg::EnumCommonDlgResult::Ok))
    {
        if (m_PendingTokenHandler)
            m_PendingTokenHandler(std::nullopt, std::nullopt);
        return;
    }
    const PassportInfoMgr* passports = Passports();
    const std::string name = passports != nullptr ? passports->GetCurrPassportName() : std::string();
    MsgAutoLoginUrlHandler::SendSetTokenMsg(name, token);
    if (m_PendingTokenHandler)
        m_PendingTokenHandler(token, name);
}

void GuiInfoDlg::LtTokenHandler(const std::optional<std::string>& token, const std::optional<std::string>& passport)
{
    GuiInfoWebview* view = GetWebView(EnumCurrentShowType::Forum);
    if (view == nullptr)
        return;
    if (!token || token->empty())
        view->CleanAllCookie();
    else
        SaveTokenCookie(*token, passport.value_or(std::string()));
    ShowWebVeiw(EnumCurrentShowType::Forum, true);
}

void GuiInfoDlg::SaveTokenCookie(const std::string& token, const std::string& passport)
{
    GuiInfoWebview* view = GetWebView(EnumCurrentShowType::Forum);
    if (view == nullptr)
        return;
    view->CreateWebView();
    VqGUI::WebView::WebViewComponent* component = view->WebView();
    if (component == nullptr)
        return;
    const std::string url =
        GameContent::Config::GetCommonConfigString(IsDebug() ? kTokenCookieUrlDebugKey : kTokenCookieUrlKey);
    const std::string name = GameContent::Config::GetCommonConfigString(kTokenCookieNameKey);
    // Without the cookie the view is not signed in, so the next visit asks again.
    if (SetTokenCookie(*component, url, name, token))
        view->SetCurrOperPassport(passport);
}

void GuiInfoDlg::ReflashPassportInfo()
{
    const PassportInfoMgr* passports = Passports();
    ForEachView(
        [passports](GuiInfoWebview& view)
        {
            if (view.CurrOperPassport().empty())
                return;
            const Passport held = passports != nullptr ? passports->GetInfo(view.CurrOperPassport()) : nullptr;
            if (held != nullptr && held->state == CppMsg::CppMsgPassportInfo_PassportState::PASSPORT_VALID)
                return;
            view.CleanAllCookie();
            view.Reload();
        });
    if (!OrvaneEngine::BehaviourRef(this).get_gameObject().get_activeInHierarchy())
        return;
    switch (m_CurrentShowType)
    {
    case EnumCurrentShowType::Official:
        BtnGwClick();
        break;
    case EnumCurrentShowType::Forum:
        BtnLtClick();
        break;
    case EnumCurrentShowType::Events:
        BtnHdClick();
        break;
    default:
        break;
    }
}

// ---- Novels ----

void GuiInfoDlg::ShowNovelPanel()
{
    const ScreenParts parts(this);
    parts.Show("NovelParent", true);
    parts.Show("NovelPanel", true);
    if (auto* panel = parts.Get<Novel::GUINovelPanel>("NovelPanel"))
        panel->Initalize();
}

void GuiInfoDlg::HideNovelPanel()
{
    ScreenParts(this).Show("NovelPanel", false);
}

MonoClass* GuiInfoDlg::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic.MainScene.Info", "GuiInfoDlg")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<GuiInfoDlg>()
        .Method<&GuiInfoDlg::Awake>("Awake")
        .Method<&GuiInfoDlg::OnDestroy>("OnDestroy")
        .Method<&GuiInfoDlg::BtnGwClick>("BtnGwClick")
        .Method<&GuiInfoDlg::BtnLtClick>("BtnLtClick")
        .Method<&GuiInfoDlg::BtnHdClick>("BtnHdClick")
        .Method<&GuiInfoDlg::BtnXsClick>("BtnXsClick")
        .Method<&GuiInfoDlg::BtnFlash>("BtnFlash")
        .Method<&GuiInfoDlg::BtnPreClick>("BtnPreClick")
        .Method<&GuiInfoDlg::BtnNextClick>("BtnNextClick");
}
} // namespace AppLogic::MainScene::Info
