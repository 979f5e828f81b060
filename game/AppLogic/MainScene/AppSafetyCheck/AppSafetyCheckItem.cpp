#include "game/AppLogic/MainScene/AppSafetyCheck/AppSafetyCheckItem.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/MainScene/AppMain/FramePanels.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/PassportExamData.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/PassportExamDataManager.h"
#include "game/AppLogic/MainScene/SecretTool/GuiSecretLockDlg.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/GameContent/Config/SafetyCheckItemDefConfig.h"
#include "game/GameLogic/PlayerPreferenceData.h"
#include "game/Global/GameContents.h"
#include "game/Global/ServerText.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/Tween/GuiClock.h"
#include "scripting-api/Color.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/LayoutElement.h"
#include "scripting-api/UI/Text.h"

namespace AppLogic::MainScene::AppSafetyCheck
{
namespace
{
constexpr OrvaneEngine::Color kWhite(1.0f, 1.0f, 1.0f);
constexpr OrvaneEngine::Color kOrange(1.0f, 0.612f, 0.0f);
constexpr OrvaneEngine::Color kRed(1.0f, 0.0f, 0.0f);

constexpr const char* kIconPrefix = "group/gui/safetycheck/Item";
constexpr const char* kIconSuffix = ".png";
constexpr const char* kBgSprites[4] = {"group/gui/safetycheck/ItemBgLast.png", "group/gui/safetycheck/ItemBgMiddle.png",
                                       "group/gui/safetycheck/ItemBgFirst.png", "group/gui/safetycheck/ItemBgOnly.png"};

// Text n of the item table.
std::string ItemText(int64_t id)
{
    const GameContents* contents = Singleton<GameContents>::InstanceIfExists();
    if (contents == nullptr || !contents->safetyCheck || id < 0 || id > UINT32_MAX)
        return GameContent::Config::BaseConfig::MissingText(static_cast<uint32_t>(id < 0 ? 0 : id));
    return contents->safetyCheck->GetStrById(static_cast<uint32_t>(id));
}

void SetColour(OrvaneEngine::UI::Text* text, const OrvaneEngine::Color& colour)
{
    if (text == nullptr)
        return;
    OrvaneEngine::Color next = colour;
    next.a = text->get_color().a; // the alpha stays the text's own
    text->set_color(next);
}
} // namespace

std::string AppSafetyCheckItem::IconName(uint32_t id)
{
    return kIconPrefix + std::to_string(id) + kIconSuffix;
}

const char* AppSafetyCheckItem::BgSprite(int positionType)
{
    return positionType >= 0 && positionType < 4 ? kBgSprites[positionType] : nullptr;
}

bool AppSafetyCheckItem::SetData(uint32_t id, const std::string& passport)
{
    const std::shared_ptr<PassportExamData> record = Singleton<PassportExamDataManager>::Get()->GetExamData(passport);
    if (!record)
        return false;
    m_Id = id;
    m_Passport = passport;
    const ScreenParts parts(this);
    parts.SetText(kTitlePart, ItemText(id));
    if (auto* icon = parts.Get<OrvaneEngine::UI::Image>(kIconPart))
        if (OrvaneEngine::Sprite* sprite = Frame::LoadSprite(IconName(id)))
            icon->set_sprite(sprite);
    parts.Show(kLoadingPart, false);
    parts.Show(kStatusPart, false);
    auto* status = parts.Get<OrvaneEngine::UI::Text>(kStatusPart);
    SetColour(status, kWhite);

    bool passed = false;
    std::string text;
    OrvaneEngine::Color failed = kOrange;
    switch (id)
    {
    case 1:
        passed = record->pwdStrong;
        text = ItemText(1000 + static_cast<int64_t>(record->pwdLevel));
        parts.Show(kMarkerPart, false);
        break;
    case 2:
        passed = record->emailBound;
        text = passed ? ServerText::Plain(record->secEmail) : ItemText(2000);
        break;
    case 3:
        passed = record->secQuestionSet;
        text = ItemText(3000 + static_cast<int64_t>(record->secQuestion));
        break;
    case 4:
        passed = record->phoneBound;
        text = passed ? ServerText::Plain(record->secPhone) : std::string();
        break;
    case 5:
        passed = record->idCardBound;
        text = ItemText(5000 + static_cast<int64_t>(record->idCardStatus));
        failed = kRed;
        break;
    case 6:
        passed = record->logonLockOn;
        text = ItemText(6000 + static_cast<int64_t>(record->logonLock));
        break;
    case 7:
        passed = record->secKeyBound;
        text = ItemText(7000 + static_cast<int64_t>(record->secKey));
        m_KeyPassed = passed;
        break;
    default:
        m_Passed = false;
        return false;
    }
    if (status != nullptr)
        status->set_text(text);
    if (!passed)
        SetColour(status, failed);
    m_Passed = passed;
    return passed;
}

void AppSafetyCheckItem::Show(float delay, bool withLoading, float size)
{
    OrvaneEngine::GameObjectRef self = OrvaneEngine::MonoBehaviourRef(this).get_gameObject();
    // The key row is left out while the key is missing.
    if (m_Id == 7 && !m_KeyPassed)
    {
        self.SetActive(false);
        return;
    }
    m_Position = Middle;
    if (auto* layout =
            OrvaneEngine::MonoBehaviourRef(this).GetComponent<OrvaneEngine::UI::LayoutElement>().GetWrapper())
        layout->set_preferredHeight(size);
    self.SetActive(true);
    if (withLoading)
    {
        m_LoadingFrames = 1;
        m_LoadingLeft = delay;
        return;
    }
    m_LoadingFrames = -1;
    LoadFinish();
}

void AppSafetyCheckItem::Update()
{
    if (m_LoadingFrames < 0)
        return;
    if (m_LoadingFrames > 0)
    {
        --m_LoadingFrames;
        if (m_LoadingFrames == 0)
            ScreenParts(this).Show(kLoadingPart, true);
        return;
    }
    m_LoadingLeft -= VqGUI::Clock().FrameDeltaTime();
    if (m_LoadingLeft <= 0.0f)
        LoadFinish();
}

void AppSafetyCheckItem::LoadFinish()
{
    m_LoadingFrames = -1;
    const ScreenParts parts(this);
    parts.Show(kLoadingPart, false);
    parts.Show(kStatusPart, true);
}

void AppSafetyCheckItem::ChangeBgState(int positionType)
{
    const char* name = BgSprite(positionType);
    if (name == nullptr)
        return;
    m_BgName = name;
    if (auto* bg = ScreenParts(this).Get<OrvaneEngine::UI::Image>(kBgPart))
        if (OrvaneEngine::Sprite* sprite = Frame::LoadSprite(name))
            bg->set_sprite(sprite);
}

void AppSafetyCheckItem::OnClicked()
{
    switch (m_Id)
    {
    case 6:
    {
        CppMsg::CppMsgStrInfo info;
        info.infos.push_back(m_Passport);
        if (GameLogic::PlayerPreferenceData::HaveShownLoginLockInstruction() == 0)
        {
            info.infos.push_back(SecretTool::GuiSecretLockDlg::kLogonLockInstructionMark);
            GameLogic::PlayerPreferenceData::SetHaveShownLoginLockInstruction(1);
        }
        AppMainScene::ShowDlg(EnumSubDlg::SecretLock, &info, EnumSubDlg::SafetyCheck, false);
        break;
    }
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
    {
        CppMsg::CppMsgStrInfo info;
        info.infos.push_back(std::to_string(m_Id == 7 ? 5 : m_Id - 1));
        AppMainScene::ShowAppCommonDlg(EnumSubDlgAppCommon::Instructions, &info, EnumSubDlgAppCommon::CloseToMain,
                                       false);
        break;
    }
    default:
        break;
    }
}

MonoClass* AppSafetyCheckItem::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "AppSafetyCheckItem")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<AppSafetyCheckItem>()
        .Method<&AppSafetyCheckItem::Update>("Update")
        .Method<&AppSafetyCheckItem::OnClicked>("OnClicked");
}
} // namespace AppLogic::MainScene::AppSafetyCheck
