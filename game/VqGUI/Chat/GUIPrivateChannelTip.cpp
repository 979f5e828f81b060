/*
 * Holds one player's name and id, set through SetData, and acts on them when a button of the popup
 * is pressed. Show and Hide both go through SetShown, which switches the popup together with its
 * parent object. While the popup is active, Update watches the pointer and hides it on a press
 * outside its rectangle. The private chat button passes the name on through the OpenPrivateChat
 * callback, while the info button chooses its request by the id.
 */
#include "game/VqGUI/Chat/GUIPrivateChannelTip.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/LogModule.h"
#include "game/Global/PlatFormFunc.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/MsgAction.h"
#include "game/Network/StructMsg/MsgName.h"
#include "game/VqGUI/Chat/ChatParts.h"
#include "game/VqGUI/GUICtrl/PointerInput.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/RectTransformUtility.h"
#include "scripting-api/UI/Text.h"

namespace VqGUI::Chat
{
void GUIPrivateChannelTip::Awake()
{
    FindPart(NameText, this, "Name");
    FindPart(PrivateChatLabel, this, "PrivateChatButton/Label");
    FindPart(PlayerInfoLabel, this, "PlayerInfoButton/Label");
}

void GUIPrivateChannelTip::Start()
{
    using GameContent::Config::StrDefConfig;
    // A label that was not found is skipped, so a prefab lacking one still works.
    if (PrivateChatLabel)
        PrivateChatLabel.GetWrapper()->set_text(StrDefConfig::GetStrById(kPrivateChatLabelText));
    if (PlayerInfoLabel)
        PlayerInfoLabel.GetWrapper()->set_text(StrDefConfig::GetStrById(kPlayerInfoLabelText));
}

void GUIPrivateChannelTip::SetData(const std::string& name, int64_t id)
{
    PlayerName = name;
    // An id of 0 is kept as it is and means that just the name is known; BtnPlayerInfo then asks
    // by name.
    PlayerId = static_cast<uint64_t>(id);
    if (NameText)
        NameText.GetWrapper()->set_text(name);
}

void GUIPrivateChannelTip::SetShown(bool shown)
{
    const OrvaneEngine::GameObjectRef self = OrvaneEngine::MonoBehaviourRef(this).get_gameObject();
    const OrvaneEngine::TransformRef parent = OrvaneEngine::TransformRef(self.get_transform()).get_parent();
    if (shown)
    {
        // The parent goes on first, because an active child under an inactive parent still does
        // not appear or get updates.
        if (parent)
            parent.get_gameObject().SetActive(true);
        self.SetActive(true);
        return;
    }
    self.SetActive(false);
    if (parent)
        parent.get_gameObject().SetActive(false);
}

void GUIPrivateChannelTip::Show(const OrvaneEngine::Vector3& position)
{
    SetShown(true);
    // The position is in world space, so the parent's own placement does not shift it.
    OrvaneEngine::TransformRef(OrvaneEngine::MonoBehaviourRef(this).get_transform()).set_position(position);
}

void GUIPrivateChannelTip::Hide()
{
    SetShown(false);
}

void GUIPrivateChannelTip::Update()
{
    const GUICtrl::PointerInput& pointer = GUICtrl::Pointer();
    // A mouse counts when pressed, a finger when lifted; other frames leave the popup alone.
    if (!pointer.MouseDown() && !pointer.Touch0Ended())
        return;
    const OrvaneEngine::RectTransformRef rect =
        OrvaneEngine::RectTransformRef::From(OrvaneEngine::MonoBehaviourRef(this).get_transform());
    // A press inside keeps the popup open, so its buttons still receive their click. The null
    // camera fits a canvas drawn directly over the screen.
    if (!OrvaneEngine::RectTransformUtility::RectangleContainsScreenPoint(rect, pointer.Position(), nullptr))
        Hide();
}

void GUIPrivateChannelTip::OnBtnPrivateChat()
{
    // Hidden before the callback runs, so the popup does not stay over the conversation being
    // opened. The label's text can still be read while inactive.
    Hide();
    LogModule::LogDebug("private chat from the name popup");
    if (OpenPrivateChat)
        OpenPrivateChat(NameText ? NameText.GetWrapper()->get_text() : PlayerName);
}

void GUIPrivateChannelTip::OnBtnCopyToClipboard()
{
    // An empty name leaves the clipboard's present content untouched.
    if (!PlayerName.empty())
        PlatFormFunc::CopytoClipboard(PlayerName);
    Hide();
}

void GUIPrivateChannelTip::BtnPlayerInfo()
{
    GameLogic::HeroData& hero = Singleton<GameLogic::GameManager>::Instance()->GetHeroData();
    if (PlayerId == 0)
    {
        if (!PlayerName.empty())
            Network::StructMsg::MsgName::QueryChaterDetaiInfo(PlayerName);
        return;
    }
    // The hero's own id opens the Player dialog locally, with no query sent.
    if (PlayerId == hero.HeroUserId())
    {
        AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::Player, nullptr, AppLogic::EnumSubDlg::Chat, false);
        return;
    }
    // The name is stored before the two queries go out, so it is already in the dummy when an
    // answer arrives. Both queries carry the low 32 bits of the id.
    hero.GetDummy().Name = PlayerName;
    Network::StructMsg::MsgAction::QueryChaterPlayerInfo(static_cast<uint32_t>(PlayerId));
    Network::StructMsg::MsgAction::QueryEquipment(hero.HeroIdLow(), static_cast<uint32_t>(PlayerId));
}

MonoClass* GUIPrivateChannelTip::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI", "GUIPrivateChannelTip")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<GUIPrivateChannelTip>()
        .Method<&GUIPrivateChannelTip::Awake>("Awake")
        .Method<&GUIPrivateChannelTip::Start>("Start")
        .Method<&GUIPrivateChannelTip::Update>("Update")
        .Method<&GUIPrivateChannelTip::OnBtnPrivateChat>("OnBtnPrivateChat")
        .Method<&GUIPrivateChannelTip::OnBtnCopyToClipboard>("OnBtnCopyToClipboard")
        .Method<&GUIPrivateChannelTip::BtnPlayerInfo>("BtnPlayerInfo");
}
} // namespace VqGUI::Chat
