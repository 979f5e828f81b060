/*
 * Makes one picker button for each emotion that has frames and gives it a token and a reference
 * back to the picker, so a click runs from the item through the picker's Callback and then closes
 * the picker. Closing deactivates the object without destroying it, so the buttons stay for the
 * next opening. The system tip is separate: it listens on the message bus from Awake to OnDestroy,
 * and a new text restarts the counter that OnUpdate runs up until the tip hides itself.
 */
#include "game/VqGUI/Chat/GUIEmotion.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/GameLogic/ChatMarkup.h"
#include "game/Global/MessageHelper.h"
#include "game/VqGUI/Chat/ChatParts.h"
#include "game/VqGUI/Chat/ChatPrefabs.h"
#include "game/VqGUI/GUICtrl/ImageAni.h"
#include "game/VqGUI/Resource/EmotionResource.h"
#include "game/VqGUI/Tween/GuiClock.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/Vector3.h"

#include <cstdio>

namespace VqGUI::Chat
{
namespace CM = GameLogic::ChatMarkup;

std::string GUIEmotion::TokenOf(int emotion)
{
    // Room for seven characters and the terminator; snprintf cuts a longer token short instead of
    // writing past the end.
    char token[8];
    std::snprintf(token, sizeof(token), CM::kEmotionTokenFormat, emotion);
    return token;
}

void GUIEmotion::Start()
{
    auto* emotions = Resource::EmotionResource::GetInstance();
    if (emotions == nullptr)
        return;
    for (int n = 0; n < CM::kEmotionCount; ++n)
    {
        auto frames = emotions->GetEmotionAni(n);
        if (frames.empty())
            continue;
        const OrvaneEngine::GameObjectRef button = InstantiateChatPrefab(CM::kEmotionItemPrefab);
        // Ends the loop, not just this number, since the remaining buttons would come from the
        // same prefab.
        if (!button)
            return;
        button.SetActive(true);
        const OrvaneEngine::TransformRef transform(button.get_transform());
        // Passing false keeps the prefab's local placement instead of preserving its world
        // position under the grid.
        if (Grid)
            transform.SetParent(Grid, false);
        transform.set_localScale(OrvaneEngine::Vector3(1.0f, 1.0f, 1.0f));
        if (auto ani = button.GetComponentInChildren<GUICtrl::ImageAni>())
            ani.GetWrapper()->SetSprites(std::move(frames));
        if (auto item = button.GetComponent<ChatEmotionItem>())
        {
            item.GetWrapper()->EmotionToken = TokenOf(n);
            item.GetWrapper()->Owner = OrvaneEngine::ObjectRef<GUIEmotion>(this);
        }
    }
}

void GUIEmotion::Awake()
{
    // A grid that is already set wins over the lookup by name; Awake runs before Start, which
    // parents the buttons to it.
    if (!Grid)
    {
        if (const OrvaneEngine::TransformRef grid = PartTransform(this, "Grid"))
            Grid = grid;
    }
}

void GUIEmotion::OnClose()
{
    OrvaneEngine::MonoBehaviourRef(this).get_gameObject().SetActive(false);
}

MonoClass* GUIEmotion::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI", "GUIEmotion")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<GUIEmotion>()
        .Method<&GUIEmotion::Awake>("Awake")
        .Method<&GUIEmotion::Start>("Start")
        .Method<&GUIEmotion::OnClose>("OnClose");
}

void ChatEmotionItem::OnClick()
{
    if (!Owner)
        return;
    GUIEmotion* owner = Owner.GetWrapper();
    // The text goes out before the picker closes; without a callback the click just closes it.
    if (owner->Callback)
        owner->Callback(EmotionToken + CM::kEmotionTokenTrailer);
    owner->OnClose();
}

MonoClass* ChatEmotionItem::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI", "ChatEmotionItem")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<ChatEmotionItem>()
        .Method<&ChatEmotionItem::OnClick>("OnClick");
}

// ---- System tip ----

void GUISystemTip::Awake()
{
    FindPart(TipText, this, "Text");
    MessageHelper::AddListener(MessageName::NameMsgSystemTip,
                               MessageHandler<std::string>::Bind<&GUISystemTip::ShowSysTip>(this));
}

void GUISystemTip::OnDestroy()
{
    // Binds the same method and object as Awake did, so that the bus drops this handler and does
    // not call a destroyed tip.
    MessageHelper::RemoveListener(MessageName::NameMsgSystemTip,
                                  MessageHandler<std::string>::Bind<&GUISystemTip::ShowSysTip>(this));
}

void GUISystemTip::Start()
{
    // Hidden here and not in the prefab, because Awake, which adds the listener, runs on an active
    // object.
    SetShown(false);
}

void GUISystemTip::SetShown(bool shown)
{
    OrvaneEngine::MonoBehaviourRef(this).get_gameObject().SetActive(shown);
}

void GUISystemTip::ShowSysTip(std::string text)
{
    ShowText(text);
}

void GUISystemTip::ShowText(const std::string& text)
{
    SetShown(true);
    if (TipText)
        TipText.GetWrapper()->set_text(text);
    // A text arriving 1.5 seconds into the previous one gets its full time, counted again from
    // zero.
    ShownSeconds = 0.0f;
}

void GUISystemTip::OnShow(bool)
{
    ShownSeconds = 0.0f;
}

void GUISystemTip::OnUpdate()
{
    GUIBaseWindow::OnUpdate();
    ShownSeconds += VqGUI::Clock().FrameDeltaTime();
    // The comparison is strict: with a limit of 2 and frames of 0.5 seconds, the tip survives the
    // total of 2.0 and hides at 2.5.
    if (ShownSeconds > ShowSeconds)
        SetShown(false);
}

MonoClass* GUISystemTip::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI", "GUISystemTip")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<GUISystemTip>()
        .Method<&GUISystemTip::Awake>("Awake")
        .Method<&GUISystemTip::OnDestroy>("OnDestroy")
        .Method<&GUISystemTip::Start>("Start");
}
} // namespace VqGUI::Chat
