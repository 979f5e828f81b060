/*
 * Runs the pop-up menu opened for one player's name in the social view. Show stores the name and
 * online flag, activates the object and places it at the pointer; the button handlers then act on
 * that stored pair, so Show has to come first. Update closes the menu on a press or touch end
 * outside its rectangle. Chat leaves as a broadcast message, player details as a network query by
 * name.
 */
#include "game/VqGUI/Social/SocialPopMenu.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/GUIBaseWindow.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/GameLogic/ChatMarkupScan.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/HeroData.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/PlatFormFunc.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/MsgName.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "scripting-api/GameObjectRef.h"
#include "game/VqGUI/GUICtrl/PointerInput.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/RectTransformUtility.h"
#include "scripting-api/TransformRef.h"

namespace VqGUI::Social
{
namespace
{
// Exact, case-sensitive match. Without a session hero, or while its name is still empty, nothing
// matches, so an empty name never counts as the player's own.
bool IsHeroName(const std::string& name)
{
    const GameLogic::HeroData* hero = GameLogic::SessionHero();
    return hero != nullptr && !hero->HeroName.empty() && hero->HeroName == name;
}

OrvaneEngine::RectTransformRef MenuRect(SocialPopMenu* menu)
{
    return OrvaneEngine::RectTransformRef::From(
        OrvaneEngine::TransformRef(OrvaneEngine::MonoBehaviourRef(menu).get_transform()));
}
} // namespace

// Clamps the menu's middle so that both edges stay on screen, given a menu no wider than the
// screen. With a 300 wide menu on a 1000 wide screen, a touch at 950 gives 850, one at 40 gives
// 150, and 500 stays.
float SocialPopMenu::PlacedX(float touchX, float menuWidth, float screenWidth)
{
    const float half = menuWidth / 2.0f;
    if (touchX > screenWidth - half)
        return screenWidth - half;
    if (touchX < half)
        return half;
    return touchX;
}

void SocialPopMenu::Start()
{
    const AppLogic::ScreenParts parts(this);
    parts.SetText("Label1", ZQ::GET_STR(kPrivateChatLabel));
    parts.SetText("Label2", ZQ::GET_STR(kPlayerInfoLabel));
}

// The position argument is ignored; the pointer's current position decides the place.
void SocialPopMenu::Show(const OrvaneEngine::Vector3&, const std::string& name, bool online)
{
    m_Name = name;
    m_Online = online;
    const OrvaneEngine::MonoBehaviourRef self(this);
    // Only the displayed text is neutralised. m_Name keeps the raw name, which the hero
    // comparison, clipboard, chat message and query use.
    AppLogic::ScreenParts(this).SetText("Name", GameLogic::ChatMarkup::TypedNeutralised(name));
    self.get_gameObject().SetActive(true);
    const OrvaneEngine::TransformRef transform(self.get_transform());
    const VqGUI::GUICtrl::PointerInput& pointer = VqGUI::GUICtrl::Pointer();
    const OrvaneEngine::Vector2 touch = pointer.Position();
    const OrvaneEngine::RectTransformRef rect = MenuRect(this);
    // Without a rectangle the width is 0, and the clamp merely keeps x between 0 and the screen
    // width.
    const float width = rect ? rect.get_rect().get_width() : 0.0f;
    const float x = PlacedX(touch.x, width, static_cast<float>(pointer.ScreenWidth()));
    // Only x is clamped; y follows the pointer as is, and z keeps the menu's depth.
    transform.set_position(OrvaneEngine::Vector3{x, touch.y, transform.get_position().z});
}

void SocialPopMenu::Update()
{
    const OrvaneEngine::GameObjectRef object = OrvaneEngine::MonoBehaviourRef(this).get_gameObject();
    const VqGUI::GUICtrl::PointerInput& pointer = VqGUI::GUICtrl::Pointer();
    if (!(pointer.MouseDown() || pointer.Touch0Ended()) || !object.get_activeInHierarchy())
        return;
    // A press inside leaves the menu open, so its buttons can still receive the click.
    if (!OrvaneEngine::RectTransformUtility::RectangleContainsScreenPoint(MenuRect(this), pointer.Position()))
        Hide();
}

void SocialPopMenu::Hide()
{
    OrvaneEngine::MonoBehaviourRef(this).get_gameObject().SetActive(false);
}

void SocialPopMenu::PrivateChat()
{
    // For the hero's own name only the tip appears, and the menu stays open.
    if (IsHeroName(m_Name))
    {
        VqGUI::CommonDlg::GuiCommonDlg::ShowTip(ZQ::GET_STR(kChatWithSelfTip), kTipSeconds);
        return;
    }
    Hide();
    MessageHelper::Broadcast<std::string>(MessageName::PrivateChatRequested, m_Name);
}

void SocialPopMenu::CopyNameToClipboard()
{
    if (!m_Name.empty())
        PlatFormFunc::CopytoClipboard(m_Name);
}

void SocialPopMenu::BtnPlayerInfo()
{
    if (m_Name.empty())
        return;
    // Tested before the own-name case, so the flag given to Show decides even for the hero's own
    // entry.
    if (!m_Online)
    {
        ZQ::ADD_MSG(kPlayerOfflineTip, {GameLogic::ChatMarkup::TypedNeutralised(m_Name)});
        return;
    }
    if (IsHeroName(m_Name))
    {
        AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::Player, nullptr, AppLogic::EnumSubDlg::Social, false);
        if (GUIBaseWindow* window = AppLogic::AppMainScene::GetDlg(AppLogic::EnumSubDlg::Player))
            window->Flush();
        return;
    }
    // The query goes by name: the viewed player's id is not known yet.
    if (GameLogic::HeroData* hero = GameLogic::SessionHero())
        hero->GetDummy().Id = 0;
    Network::StructMsg::MsgName::QueryChaterDetaiInfo(m_Name);
}

MonoClass* SocialPopMenu::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "SocialPopMenu")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<SocialPopMenu>()
        .Method<&SocialPopMenu::Start>("Start")
        .Method<&SocialPopMenu::Update>("Update")
        .Method<&SocialPopMenu::PrivateChat>("PrivateChat")
        .Method<&SocialPopMenu::CopyNameToClipboard>("CopyNameToClipboard")
        .Method<&SocialPopMenu::BtnPlayerInfo>("BtnPlayerInfo")
        .Method<&SocialPopMenu::OnPrivateChat>("OnPrivateChat")
        .Method<&SocialPopMenu::Close>("Close");
}
} // namespace VqGUI::Social
