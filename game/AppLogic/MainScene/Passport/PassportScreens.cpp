#include "game/AppLogic/MainScene/Passport/PassportScreens.h"

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/AppLogic/MainScene/Login/LoginPatterns.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/AppLogic/WindowParts.h"
#include "game/Base/PassportOlvic/AccountSiteProtocol.h"
#include "game/Base/PassportOlvic/PassPortOlvicLogin.h"
#include "game/CppInterface/CppGuiEventHandler.h"
#include "game/CppInterface/CppInfoGetter.h"
#include "game/CppInterface/CppMsgReceiver.h"
#include "game/GameContent/Config/CommonConfig.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameContent/Config/StrFormat.h"
#include "game/Global/GameContents.h"
#include "game/Global/LogModule.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "scripting-api/Application.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/UI/Button.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/RawImage.h"

#include <algorithm>

namespace AppLogic::MainScene::Passport
{
namespace
{
using VqGUI::CommonDlg::EnumCommonDlgResult;
using VqGUI::CommonDlg::GuiCommonDlg;

const GameContent::Config::CommonConfig* Table()
{
    const GameContents* contents = Singleton<GameContents>::InstanceIfExists();
    return contents != nullptr ? contents->common.get() : nullptr;
}

struct FailureTexts
{
    int reachable, reachableOk, reachableCancel;
    int unreachable, unreachableOk, unreachableCancel;
};

constexpr unsigned kNoPasswordText = 10062;
constexpr unsigned kNoCheckCodeText = 10262;
// The buttons of the question after a refused check-code refresh.
constexpr int kRefreshRetryText = 10264;
constexpr int kRefreshCloseText = 10265;

constexpr FailureTexts kFailureTexts[] = {
    {10255, 10256, 10254, 10252, 10253, 10254}, // initialisation
    {10258, 10256, 10254, 10257, 10253, 10254}, // login
    {10263, 10264, 10265, 10266, 10253, 10254}, // check code
};

void AskReachable(const FailureTexts& texts, std::function<void()> retry, std::function<void()> cancel)
{
    GuiCommonDlg::ShowOkCancel(
        Str(texts.reachable),
        [retry, cancel](EnumCommonDlgResult result)
        {
            if (result == EnumCommonDlgResult::Ok)
            {
                if (retry)
                    retry();
            }
            else if (result == EnumCommonDlgResult::Cancel && cancel)
                cancel();
        },
        std::string(), Str(texts.reachableOk), Str(texts.reachableCancel));
}
} // namespace

Network::MessageHandlerMgr& BridgeTable()
{
    return VqSingleton<CppInterface::CppMsgReceiver>::GetInstance()->m_MsgHandlerMgr;
}

int CommonNumber(const char* key)
{
    const GameContent::Config::CommonConfig* table = Table();
    return table != nullptr ? table->GetNValue(key) : 0;
}

std::string CommonText(const char* key)
{
    const GameContent::Config::CommonConfig* table = Table();
    return table != nullptr ? table->GetStrValue(key) : std::string();
}

std::string Str(int id)
{
    return GameContent::Config::StrDefConfig::GetStrById(id);
}

std::string Trimmed(const std::string& text)
{
    const char* space = " \t\r\n\f\v";
    const size_t first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

bool ActiveInHierarchy(OrvaneEngine::MonoBehaviour* behaviour)
{
    return behaviour != nullptr && OrvaneEngine::MonoBehaviourRef(behaviour).get_gameObject().get_activeInHierarchy();
}

void SendGuiEvent(int ctrl, int type, const std::vector<std::string>& infos)
{
    VqSingleton<CppInterface::CppGuiEventHandler>::GetInstance()->Handle(ctrl, type, infos);
}

void ShowRefusal(const std::vector<std::string>& answer, int textId, std::string (*translate)(const std::string& code))
{
    if (answer.size() < 2)
        return;
    const std::string reason = !answer[1].empty() ? answer[1] : translate(answer[0]);
    GuiCommonDlg::ShowOk(GameContent::Config::FormatStr(textId, {reason}), nullptr, std::string(), 0);
}

void ShowWait(int textId)
{
    GuiCommonDlg::ShowWait(textId, kTimeoutText, nullptr, kWaitSeconds, kTimeoutTextSeconds);
}

unsigned CodeCheck(const std::string& code)
{
    if (code.empty())
        return 10080;
    return Login::MatchesLoginPattern(CommonText(kCodePatternKey), code) ? 0 : 10081;
}

bool IsBlankSiteResult(const std::string& message)
{
    const std::string trimmed = Trimmed(message);
    return trimmed.empty() || message == Base::PassportOlvic::kBlankResultMarker;
}

bool IsSiteRestart(const std::string& message)
{
    return message == Base::PassportOlvic::kRestartMarker;
}

void ShowSiteFailure(SiteFailure failure, std::function<void()> retry, std::function<void()> cancel)
{
    const FailureTexts& texts = kFailureTexts[static_cast<int>(failure)];
    if (OrvaneEngine::Application::get_internetReachability() != 0)
    {
        AskReachable(texts, std::move(retry), std::move(cancel));
        return;
    }
    GuiCommonDlg::ShowOkCancel(
        Str(texts.unreachable),
        [texts, retry, cancel](EnumCommonDlgResult result)
        {
            if (result == EnumCommonDlgResult::Ok)
            {
                CppInterface::CppInfoGetter::OpenSystemSetDlg();
                AskReachable(texts, retry, cancel);
            }
            else if (result == EnumCommonDlgResult::Cancel && cancel)
                cancel();
        },
        std::string(), Str(texts.unreachableOk), Str(texts.unreachableCancel));
}

Base::PassportOlvic::PassPortOlvicLogin& AccountSite()
{
    return *Singleton<Base::PassportOlvic::PassPortOlvicLogin>::Get();
}

void EndCheckCodeRefresh(const CheckCodeRefreshSteps& steps)
{
    const Base::PassportOlvic::PassPortOlvicLogin& site = AccountSite();
    if (site.GetCheckCodeResult())
    {
        steps.showPicture();
        return;
    }
    const std::string& message = site.ResultMsg();
    if (IsSiteRestart(message) || Trimmed(message).empty())
    {
        steps.freshSession();
        return;
    }
    if (site.IsException())
    {
        steps.failed();
        return;
    }
    GuiCommonDlg::ShowOkCancel(
        message,
        [next = steps.next](EnumCommonDlgResult result)
        {
            if (result == EnumCommonDlgResult::Ok)
                next();
        },
        std::string(), Str(kRefreshRetryText), Str(kRefreshCloseText));
}

unsigned PasswordAndCodeCheck(const OrvaneEngine::MonoBehaviour* dialog, bool codeShown)
{
    const AppLogic::ScreenParts parts(dialog);
    const auto empty = [&parts](const char* name)
    {
        const auto* field = parts.Get<OrvaneEngine::UI::InputField>(name);
        return field == nullptr || field->get_text().empty();
    };
    if (empty("EdtPassword"))
        return kNoPasswordText;
    if (codeShown && empty("EdtCheckCode"))
        return kNoCheckCodeText;
    return 0;
}

void SetNextUsable(OrvaneEngine::MonoBehaviour* dialog, bool usable)
{
    if (auto* next = AppLogic::ScreenParts(dialog).Get<OrvaneEngine::UI::Button>("BtnNext"))
        next->set_interactable(usable);
}

void PasswordEye::Press(OrvaneEngine::MonoBehaviour* dialog)
{
    using OrvaneEngine::UI::Image;
    using OrvaneEngine::UI::InputField;
    const AppLogic::ScreenParts parts(dialog);
    InputField* password = parts.Get<InputField>("EdtPassword");
    Image* eye = parts.Get<Image>("BtnEye");
    const Image* shown = parts.Get<Image>("EyeShownSprite");
    const Image* hidden = parts.Get<Image>("EyeHiddenSprite");
    if (password == nullptr || eye == nullptr || shown == nullptr || hidden == nullptr)
        return;
    if (password->get_contentType() == InputField::Standard)
    {
        password->set_contentType(InputField::Password);
        eye->set_sprite(hidden->get_sprite());
    }
    else
    {
        password->set_contentType(InputField::Standard);
        eye->set_sprite(shown->get_sprite());
    }
    m_Text = password->get_text();
    password->set_text(std::string());
    m_Pending = true;
}

void PasswordEye::Frame(OrvaneEngine::MonoBehaviour* dialog)
{
    if (!m_Pending)
        return;
    if (auto* password = AppLogic::ScreenParts(dialog).Get<OrvaneEngine::UI::InputField>("EdtPassword"))
        password->set_text(m_Text);
    Forget();
}

void PasswordEye::Forget()
{
    m_Text.clear();
    m_Pending = false;
}

void SiteCalls::Poll(const Base::PassportOlvic::PassPortOlvicLogin& site, const std::function<void(Call)>& finished)
{
    // Each thread is asked when its turn comes: a finish may start the next call.
    const auto threadRunning = [&site](int call)
    {
        switch (call)
        {
        case kInit:
            return site.IsLoginInitThreadRunning();
        case kLogin:
            return site.IsPassportLoginThreadRunning();
        default:
            return site.IsGetCheckCodeThreadRunning();
        }
    };
    for (int call = 0; call < kCallCount; ++call)
        if (m_Running[call] && !threadRunning(call))
        {
            m_Running[call] = false;
            finished(static_cast<Call>(call));
        }
}

bool CheckCodePicture::Show(OrvaneEngine::MonoBehaviour* dialog, const std::vector<uint8_t>& bytes,
                            const char* dialogName)
{
    auto* picture = AppLogic::ScreenParts(dialog).Get<OrvaneEngine::UI::RawImage>("CheckCodeImage");
    if (picture == nullptr)
        return true;
    if (!m_Texture)
    {
        const OrvaneEngine::Rect rect =
            OrvaneEngine::RectTransformRef(OrvaneEngine::MonoBehaviourRef(picture).get_transform()).get_rect();
        m_Texture = Scripting::New<OrvaneEngine::Texture2D>(std::max(1, static_cast<int>(rect.m_Width)),
                                                            std::max(1, static_cast<int>(rect.m_Height)));
    }
    picture->set_texture(m_Texture.Get());
    m_Picture = OrvaneEngine::ObjectRef<OrvaneEngine::UI::RawImage>(picture);
    if (m_Texture->LoadImage(bytes))
        return true;
    LogModule::Warn("{0}: the check-code picture of {1} bytes does not decode", dialogName, bytes.size());
    return false;
}

bool CheckCodePicture::ShowSiteCode(OrvaneEngine::MonoBehaviour* dialog,
                                    const std::optional<std::vector<uint8_t>>& bytes, const char* dialogName,
                                    const std::function<void(bool)>& showPanel,
                                    const std::function<void()>& codeEmptied)
{
    if (!bytes)
    {
        showPanel(false);
        return true;
    }
    showPanel(true);
    if (auto* field = AppLogic::ScreenParts(dialog).Get<OrvaneEngine::UI::InputField>("EdtCheckCode"))
        field->set_text(std::string());
    codeEmptied();
    if (Show(dialog, *bytes, dialogName))
        return true;
    showPanel(false);
    return false;
}

void CheckCodePicture::Release()
{
    if (OrvaneEngine::UI::RawImage* picture = Alive(m_Picture))
        picture->set_texture(nullptr);
    if (m_Texture)
        OrvaneEngine::ObjectRefBase::DestroyImmediate(
            OrvaneEngine::ObjectRef<OrvaneEngine::Texture2D>(m_Texture.Get()));
    m_Texture = ScriptRef<OrvaneEngine::Texture2D>();
}
} // namespace AppLogic::MainScene::Passport
