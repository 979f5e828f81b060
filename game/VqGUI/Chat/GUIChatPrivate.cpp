/*
 * Runs private chat: the list of partners, the conversation with one of them, and the rows of
 * both. Both views read the one shared ChatHistory and rebuild their whole list from it when they
 * are shown or when PrivateChatRecorded arrives. A click on a partner row clears that partner's
 * unread count, hands the name to the conversation and has the dialog show it. A message goes to
 * MsgTalk first, and only a Sent result puts a record into the store and redraws. Head and channel
 * pictures come from lookups installed through SetChatSprites.
 */
#include "game/VqGUI/Chat/GUIChatPrivate.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/GameLogic/ChatLogic.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/DateTimeEx.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/MsgName.h"
#include "game/Network/StructMsg/MsgTalk.h"
#include "game/VqGUI/Chat/ChatParts.h"
#include "game/VqGUI/Chat/ChatRules.h"
#include "game/VqGUI/Chat/GUIChatArray.h"
#include "game/VqGUI/Chat/ZqScrollViewList.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "game/VqGUI/ZqTextRich.h"
#include "scripting-api/Input.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/Text.h"

#include <algorithm>
#include <utility>

namespace VqGUI::Chat
{
using GameLogic::ChatLogic;
using OrvaneEngine::ObjectRef;
using OrvaneEngine::RectTransformRef;
using OrvaneEngine::Vector2;
using Axis = OrvaneEngine::RectTransformRef::Axis;

namespace
{
// Each lookup may be empty, which the functions that call it answer with a null sprite.
struct ChatSprites
{
    ChatHeadSprite head;
    ChatChannelSprite channel;
    ChatChannelSprite mainViewChannel;
};

// Built on first use, so installing the lookups does not depend on the order in which statics are
// initialised.
ChatSprites& Sprites()
{
    static ChatSprites sprites;
    return sprites;
}

// The same store serves both views and their rows, so an unread count cleared in one place is
// cleared for all of them.
GameLogic::ChatHistory& PrivateStore()
{
    return *Singleton<GameLogic::ChatHistory>::Instance();
}

uint64_t NowSeconds()
{
    return DateTimeEx::GetCreatetime();
}

// Strips blanks, tabs and line breaks from both ends and keeps those inside. Text made only of
// them becomes empty, which OnBtnSendMsg refuses.
std::string TrimmedInput(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // Has to come before substr, which throws when its start is npos.
    if (first == std::string::npos)
        return std::string();
    // The end is inclusive, hence the plus one: "  hi " has first 2 and last 3, so two characters
    // are taken.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The record's text in the content-only style with its own link list, written into the widget
// from link number 0.
void WriteContent(ZqTextRich& widget, const GameLogic::ChatHistoryItem& record)
{
    // Infos of the previous record are dropped first. ParseText then fills the links that
    // TransToTextRich needs, so these steps can't change places.
    widget.ClearTextInfos();
    std::vector<GameLogic::SpecialTextIndexInfo> links;
    const std::string text =
        GameLogic::ChatHistoryItem::ParseText(GameLogic::DisplayContentStyleType::ContentOnly, &record, links, "");
    GameLogic::ChatHistoryItem::TransToTextRich(widget, text, 0, links,
                                                GameLogic::DisplayContentStyleType::ContentOnly);
}

void SetHeadImage(const ObjectRef<OrvaneEngine::UI::Image>& image, uint32_t look)
{
    if (!image)
        return;
    // A look without a sprite leaves the image as it is instead of blanking it.
    if (OrvaneEngine::Sprite* sprite = ChatHeadSpriteOf(look))
        image.GetWrapper()->set_sprite(sprite);
}

void PrivateTip(const char* text)
{
    VqGUI::CommonDlg::GuiCommonDlg::ShowTip2(text, kTipSeconds);
}
} // namespace

// Replaces all three lookups at once; an empty argument switches that one off.
void SetChatSprites(ChatHeadSprite head, ChatChannelSprite channel, ChatChannelSprite mainViewChannel)
{
    Sprites() = {std::move(head), std::move(channel), std::move(mainViewChannel)};
}

// Null when no lookup is installed or the lookup has no sprite for this look, so callers must test
// the result.
OrvaneEngine::Sprite* ChatHeadSpriteOf(uint32_t look)
{
    return Sprites().head ? Sprites().head(look) : nullptr;
}

OrvaneEngine::Sprite* ChatChannelSpriteOf(int channel)
{
    return Sprites().channel ? Sprites().channel(channel) : nullptr;
}

OrvaneEngine::Sprite* MainViewChatChannelSpriteOf(int channel)
{
    return Sprites().mainViewChannel ? Sprites().mainViewChannel(channel) : nullptr;
}

GUIChatArray* GUIChatPrivateChannelPlayerView::Dialog() const
{
    return DialogAbove(this);
}

// Searched for on each call and not cached; the result can be null, which callers have to check.
GUIChatArray* ChatPrivateChannelPlayerItem::Dialog() const
{
    return DialogAbove(this);
}

GUIChatArray* GUIChatPrivateMain::Dialog() const
{
    return DialogAbove(this);
}

// ---- The partner list ----

void GUIChatPrivateChannelPlayerView::FindParts()
{
    FindPart(List, this, "PartnerList");
}

void GUIChatPrivateChannelPlayerView::Awake()
{
    FindParts();
    MessageHelper::AddListener(MessageName::PrivateChatRecorded,
                               MessageHandler<>::Bind<&GUIChatPrivateChannelPlayerView::RefreshContent>(this));
}

void GUIChatPrivateChannelPlayerView::OnDestroy()
{
    // Must bind the same method and object as in Awake, since that pair is what identifies the
    // listener to remove.
    MessageHelper::RemoveListener(MessageName::PrivateChatRecorded,
                                  MessageHandler<>::Bind<&GUIChatPrivateChannelPlayerView::RefreshContent>(this));
}

// A hidden view ignores PrivateChatRecorded, so whatever was recorded in the meantime is picked up
// here.
void GUIChatPrivateChannelPlayerView::OnShow(bool shown)
{
    if (shown)
        RefreshContent();
}

void GUIChatPrivateChannelPlayerView::RefreshContent()
{
    if (!OwnObject(this).get_activeInHierarchy() || !List)
        return;
    ZqScrollViewList* list = List.GetWrapper();
    // Emptied before the hero is checked, so that with no current hero the list is blank and keeps
    // no earlier rows.
    list->DeleteAll();
    const std::string* hero = GameLogic::CurrentHeroName();
    if (hero == nullptr)
        return;
    // Each entry must hold at least one record, because back() on an empty list is undefined.
    for (const GameLogic::ChatHistory::ChatPrivateHistory* entry : PartnerRows(PrivateStore(), *hero))
    {
        // The row keeps its own copy: the store may drop the partner before the row is made.
        std::pair<GameLogic::ChatHistoryItemPtr, uint32_t> data(entry->Items.back(), entry->LookFace);
        list->AddItemAsyc(
            [list](const std::any& value) -> RectTransformRef
            {
                const RectTransformRef item = list->GetItemObj(kPartnerItemPrefab);
                if (!item)
                    return item;
                // The item is activated before it is filled: Awake finds the parts that
                // SetChatHistoryItem writes to, and it does not run on an inactive object.
                item.get_gameObject().SetActive(true);
                // The cast must name exactly the pair type put into the value below; any other
                // type throws bad_any_cast.
                const auto& [record, look] =
                    std::any_cast<const std::pair<GameLogic::ChatHistoryItemPtr, uint32_t>&>(value);
                if (auto row = item.GetComponent<ChatPrivateChannelPlayerItem>(); row && record)
                {
                    row.GetWrapper()->SetChatHistoryItem(*record, look);
                }
                return item;
            },
            std::move(data), ZqScrollViewList::Top);
    }
}

MonoClass* GUIChatPrivateChannelPlayerView::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI", "GUIChatPrivateChannelPlayerView")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<GUIChatPrivateChannelPlayerView>()
        .Method<&GUIChatPrivateChannelPlayerView::Awake>("Awake")
        .Method<&GUIChatPrivateChannelPlayerView::OnDestroy>("OnDestroy");
}

// ---- A partner row ----

void ChatPrivateChannelPlayerItem::FindParts()
{
    FindPart(MessageText, this, "LastMessage");
    FindPart(TimeText, this, "PartnerTime");
    FindPart(NameText, this, "PartnerName");
    FindPart(Head, this, "PartnerHead");
    // The count sits inside the badge, which lets SetChatHistoryItem hide the whole badge through
    // the parent of this text.
    FindPart(UnreadText, this, "PartnerBadge/PartnerCount");
}

void ChatPrivateChannelPlayerItem::Awake()
{
    FindParts();
    if (MessageText)
        MessageText.GetWrapper()->EmotionEnabled = true;
}

void ChatPrivateChannelPlayerItem::SetChatHistoryItem(const GameLogic::ChatHistoryItem& record, uint32_t look)
{
    if (MessageText)
        WriteContent(*MessageText.GetWrapper(), record);
    // The partner is whoever is not the hero: the receiver if the hero wrote the last message,
    // otherwise the sender. This name is also the key of the unread count below.
    const std::string name = record.IsMeSend() ? record.ReceiverName.str() : record.SenderName.str();
    if (NameText)
        NameText.GetWrapper()->set_text(name);
    if (TimeText)
        TimeText.GetWrapper()->set_text(PartnerTimeText(record.TimeTick, NowSeconds()));
    PlayerId = record.SenderGuid;
    if (UnreadText)
    {
        // No value means no badge. The parent is switched rather than the text, so the background
        // goes with the number, and the optional is read only when it holds something.
        const auto badge = UnreadBadgeText(PrivateStore().GetUnReadAmountPrivateChannelMsg(name));
        const OrvaneEngine::TransformRef parent = OwnTransform(UnreadText.GetWrapper()).get_parent();
        if (parent)
            parent.get_gameObject().SetActive(badge.has_value());
        if (badge)
            UnreadText.GetWrapper()->set_text(*badge);
    }
    SetHead(look);
}

void ChatPrivateChannelPlayerItem::OnClick()
{
    if (!Dialog())
        return;
    // The row keeps no name of its own, so it is read back from the label. It must therefore be
    // the plain partner name, without decoration, to match the store's key.
    const std::string name = NameText ? NameText.GetWrapper()->get_text() : std::string();
    PrivateStore().ClearUnReadAmountPrivateChannelMsg(name);
    GUIChatArray* dialog = Dialog();
    // The name is set before the conversation is shown, because its OnShow loads the records of
    // PlayerName.
    if (dialog->PrivateMain)
        dialog->PrivateMain.GetWrapper()->SetData(name, static_cast<int64_t>(PlayerId));
    dialog->ShowPrivateMainUI();
}

void ChatPrivateChannelPlayerItem::SetHead(uint32_t look)
{
    // The picture is there at once; the frame's wait of the original routine changes nothing.
    SetHeadImage(Head, look);
}

MonoClass* ChatPrivateChannelPlayerItem::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI", "ChatPrivateChannelPlayerItem")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<ChatPrivateChannelPlayerItem>()
        .Method<&ChatPrivateChannelPlayerItem::Awake>("Awake")
        .Method<&ChatPrivateChannelPlayerItem::OnClick>("OnClick");
}

// ---- The conversation ----

void GUIChatPrivateMain::FindParts()
{
    FindPart(Title, this, "Title");
    FindPart(Input, this, "PrivateInputBar/PrivateInput");
    FindPart(List, this, "MessageList");
}

void GUIChatPrivateMain::Awake()
{
    FindParts();
    if (Input)
    {
        // The listener is registered with the address of m_InputChanged, so that must be a member
        // that lives as long as the registration. The string argument is ignored, as
        // InputTextChanged reads the field itself.
        m_InputChanged.call = [this](std::string) { InputTextChanged(); };
        if (auto* changes = Input.GetWrapper()->get_onValueChanged())
            changes->AddListener(OrvaneAction<std::string>::Bind<&HrefForward::On>(&m_InputChanged));
    }
    MessageHelper::AddListener(MessageName::PrivateChatRecorded,
                               MessageHandler<>::Bind<&GUIChatPrivateMain::RefreshContent>(this));
}

void GUIChatPrivateMain::OnDestroy()
{
    if (Input)
    {
        // Needs the same m_InputChanged address as in Awake to match the listener added there.
        if (auto* changes = Input.GetWrapper()->get_onValueChanged())
            changes->RemoveListener(OrvaneAction<std::string>::Bind<&HrefForward::On>(&m_InputChanged));
    }
    MessageHelper::RemoveListener(MessageName::PrivateChatRecorded,
                                  MessageHandler<>::Bind<&GUIChatPrivateMain::RefreshContent>(this));
}

// A conversation is keyed by name alone, so the id is accepted but not kept. Nothing is reloaded
// here; that is left to OnShow.
void GUIChatPrivateMain::SetData(const std::string& name, int64_t)
{
    PlayerName = name;
    if (Title)
        Title.GetWrapper()->set_text(name);
}

void GUIChatPrivateMain::OnShow(bool shown)
{
    if (!shown)
        return;
    // A draft typed for one partner must not reach the next. LastInputText is cleared second
    // because setting the field can run InputTextChanged, which passes it to CheckChatInput by
    // reference.
    SetInputText(Input ? Input.GetWrapper() : nullptr, std::string());
    LastInputText.clear();
    RefreshContent();
    DeleteLeaveMsg();
}

// Only sends a request carrying the partner's name; the local store is not touched, so the rows
// just built stay.
void GUIChatPrivateMain::DeleteLeaveMsg()
{
    Network::StructMsg::MsgName::SendMsg(kDropStoredMessagesAction, PlayerName);
}

void GUIChatPrivateMain::HandleInput()
{
    // True only in the frame in which the key goes down, so a held key sends once. This has to be
    // polled every frame.
    if (OrvaneEngine::Input::GetKeyDown(kReturnKey))
        OnBtnSendMsg();
}

// Checks the trimmed text, sends it, then records it. Each refusal returns before the field is
// cleared, so the player can correct the text and try again.
void GUIChatPrivateMain::OnBtnSendMsg()
{
    OrvaneEngine::UI::InputField* input = Input ? Input.GetWrapper() : nullptr;
    const std::string text = TrimmedInput(InputText(input));
    if (text.empty())
    {
        PrivateTip(kTipEmptyText);
        return;
    }
    if (ChatLogic::isContainEmojiCharacter(text))
    {
        PrivateTip(kTipRefusedCharacters);
        return;
    }
    GameLogic::GameManager& game = *Singleton<GameLogic::GameManager>::Instance();
    const std::string hero = game.GetHeroData().HeroName;
    using Network::StructMsg::MsgTalk;
    const int code = MsgTalk::SendMsg(kPrivateServerChannel, hero, PlayerName, text);
    switch (code)
    {
    case MsgTalk::Sent:
        break;
    case MsgTalk::TooLong:
        PrivateTip(kTipTooLong);
        return;
    case MsgTalk::Forbidden:
        PrivateTip(kTipLinkCharacters);
        return;
    case MsgTalk::ReceiverIsHero:
        PrivateTip(kTipSelfReceiver);
        return;
    // Any other code ends here without a tip, and nothing is recorded.
    default:
        return;
    }
    // The hero's own line is recorded from the text just sent. The hero is both account and sender
    // and the partner is the receiver, the name by which RefreshContent asks for the conversation.
    auto record = std::make_shared<GameLogic::ChatHistoryItem>();
    record->AccountPlayerName = hero;
    record->SenderName = hero;
    record->ChannelType = ChatLogic::Private;
    record->ReceiverName = PlayerName;
    record->TimeTick = NowSeconds();
    record->ParseText(text);
    // Stored before RefreshContent, which draws only what the store returns.
    PrivateStore().AddChatHistoryItem(record);
    SetInputText(input, std::string());
    LastInputText.clear();
    RefreshContent();
}

void GUIChatPrivateMain::RefreshContent()
{
    if (!OwnObject(this).get_activeInHierarchy() || !List)
        return;
    // Messages count as read only once the view is visible. Behind the check above, a hidden
    // conversation leaves the count for the partner row's badge.
    PrivateStore().ClearUnReadAmountPrivateChannelMsg(PlayerName);
    ZqScrollViewList* list = List.GetWrapper();
    list->DeleteAll();
    const std::optional<GameLogic::ChatRecordList> records = PrivateStore().GetPrivateRecordByPlayerName(PlayerName);
    if (!records)
        return;
    // Each row also gets the time of the record before it, to decide whether to show a time line.
    // Records at 100, 130 and 500 get 0, 100 and 130. Skipped null records do not move it on.
    uint64_t previous = 0;
    for (const GameLogic::ChatHistoryItemPtr& record : *records)
    {
        if (!record)
            continue;
        list->AddItemAsyc(
            [list](const std::any& value) -> RectTransformRef
            {
                const RectTransformRef item = list->GetItemObj(kPrivateContentItemPrefab);
                if (!item)
                    return item;
                item.get_gameObject().SetActive(true);
                const auto& [message, before] =
                    std::any_cast<const std::pair<GameLogic::ChatHistoryItemPtr, uint64_t>&>(value);
                // The message can be used without a test, since null records never reach the list.
                if (auto row = item.GetComponent<ChatPrivateContentItem>())
                    row.GetWrapper()->SetChatHistoryItem(*message, before);
                return item;
            },
            std::pair<GameLogic::ChatHistoryItemPtr, uint64_t>(record, previous), ZqScrollViewList::Bottom);
        previous = record->TimeTick;
    }
}

void GUIChatPrivateMain::InputTextChanged()
{
    CheckChatInput(Input ? Input.GetWrapper() : nullptr, LastInputText);
}

void GUIChatPrivateMain::OnBtnEmotion()
{
    if (Dialog())
        Dialog()->ShowEmotionUI([this](const std::string& token) { EmotionCallBack(token); });
}

void GUIChatPrivateMain::EmotionCallBack(const std::string& token)
{
    OrvaneEngine::UI::InputField* input = Input ? Input.GetWrapper() : nullptr;
    // The token goes to the end of the text, whatever the cursor's place: "hi" becomes "hi"
    // followed by the token.
    SetInputText(input, InputText(input) + token);
}

void GUIChatPrivateMain::OnBtnReturn()
{
    // Looked up while this is still in the shown hierarchy.
    GUIChatArray* dialog = Dialog();
    OwnObject(this).SetActive(false);
    if (dialog == nullptr)
        return;
    // The way back depends on how the conversation was entered, and the social view wins if both
    // flags are set. With neither, the chat view opens and is then filtered to the private
    // channel.
    if (IsEnteredFromSocialView)
    {
        dialog->ShowSocialPanel();
        return;
    }
    if (IsEnteredFromMarketBoothDlg)
    {
        dialog->BtnReturnClick();
        return;
    }
    dialog->ShowChatUI();
    if (dialog->Chat)
        dialog->Chat.GetWrapper()->set_ChannelFilter(ChatLogic::Private);
}

void GUIChatPrivateMain::OnBtnSocial()
{
    OpenMainDialog(AppLogic::EnumSubDlg::Social, {}, AppLogic::EnumSubDlg::GameMain);
}

MonoClass* GUIChatPrivateMain::Register(MonoImage* image)
{
    // Binds the methods that are called by name from the managed side, button handlers included; a
    // new button handler needs its own entry here.
    return ManagedClassBuilder(image, "VqGUI", "GUIChatPrivateMain")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<GUIChatPrivateMain>()
        .Method<&GUIChatPrivateMain::Awake>("Awake")
        .Method<&GUIChatPrivateMain::OnDestroy>("OnDestroy")
        .Method<&GUIChatPrivateMain::OnBtnSendMsg>("OnBtnSendMsg")
        .Method<&GUIChatPrivateMain::InputTextChanged>("InputTextChanged")
        .Method<&GUIChatPrivateMain::OnBtnEmotion>("OnBtnEmotion")
        .Method<&GUIChatPrivateMain::OnBtnReturn>("OnBtnReturn")
        .Method<&GUIChatPrivateMain::OnBtnSocial>("OnBtnSocial");
}

// ---- A message of the conversation ----

void ChatPrivateContentItem::FindParts()
{
    // Both sides have the same inner structure, so the code below can treat them through one Side
    // type. Switching a Root shows or hides everything beneath it.
    FindPart(Own.Root, this, "Own");
    FindPart(Own.Bubble, this, "Own/OwnBubble");
    FindPart(Own.Text, this, "Own/OwnBubble/OwnText");
    FindPart(Own.Head, this, "Own/OwnHead");
    FindPart(Other.Root, this, "Other");
    FindPart(Other.Bubble, this, "Other/OtherBubble");
    FindPart(Other.Text, this, "Other/OtherBubble/OtherText");
    FindPart(Other.Head, this, "Other/OtherHead");
    FindPart(TimeLine, this, "TimeLine");
}

void ChatPrivateContentItem::Awake()
{
    FindParts();
    if (const RectTransformRef self = RectTransformRef::From(OwnTransform(this)))
        InitialSize = self.get_sizeDelta();
    if (Own.Bubble)
    {
        // The bubble's size as laid out in the prefab becomes the limit for Layout. It has to be
        // read here, before Layout resizes the bubble for the first time. The own side's measures
        // serve the other side too.
        MinBubbleHeight = Own.Bubble.get_rect().get_height();
        MaxBubbleWidth = Own.Bubble.get_rect().get_width();
    }
    if (Own.Text)
        MaxTextWidth = RectTransformRef::From(OwnTransform(Own.Text.GetWrapper())).get_rect().get_width();
    for (Side* side : {&Own, &Other})
    {
        if (side->Text)
            side->Text.GetWrapper()->EmotionEnabled = true;
    }
}

void ChatPrivateContentItem::SetChatHistoryItem(const GameLogic::ChatHistoryItem& record, uint64_t previousTime)
{
    // Both sides are cleared, not just the one to be shown, so a row that changes sides keeps no
    // text infos from its earlier message.
    for (Side* side : {&Own, &Other})
    {
        if (side->Text)
            side->Text.GetWrapper()->ClearTextInfos();
    }
    // Exactly one side is shown: the own side for the hero's messages, the other one for the
    // partner's.
    const bool mine = record.IsMeSend();
    Side& shown = mine ? Own : Other;
    if (Own.Root)
        Own.Root.get_gameObject().SetActive(mine);
    if (Other.Root)
        Other.Root.get_gameObject().SetActive(!mine);
    if (shown.Text)
        WriteContent(*shown.Text.GetWrapper(), record);
    if (mine)
    {
        // Does not create a game manager just to draw a head. A look of 5 becomes 10005, and with
        // no manager or user info the look is 10000.
        GameLogic::GameManager* game = Singleton<GameLogic::GameManager>::InstanceIfExists();
        const auto& info = game != nullptr ? game->GetHeroData().HeroUserInfo : nullptr;
        SetHeadImage(Own.Head, (info ? info->dwLookFace : 0u) + 10000u);
    }
    else
    {
        SetHeadImage(Other.Head, record.LookFace);
    }
    // For the first message of a conversation previousTime is 0.
    const bool timeLine = ShowsTimeLine(previousTime, record.TimeTick);
    if (TimeLine)
    {
        OwnObject(TimeLine.GetWrapper()).SetActive(timeLine);
        if (timeLine)
            TimeLine.GetWrapper()->set_text(TimeLineText(record.TimeTick, NowSeconds()));
    }
    // Height is reserved for the time line only if it is wanted and the widget exists; Layout
    // reads TimeLine without a test when this is true.
    Layout(shown, timeLine && TimeLine);
}

// Works outward from text to bubble, side and whole row. Take a text preferring 300 by 40, limits
// of 250 for text and 300 for bubble width, a least bubble height of 50, a head of 80 and a time
// line of 30. The text becomes 250 wide, the bubble 300 by 60, the side 80 high, and the row 110.
void ChatPrivateContentItem::Layout(Side& side, bool timeLineShown)
{
    if (!side.Text || !side.Root)
        return;
    ZqTextRich& text = *side.Text.GetWrapper();
    const float preferredWidth = text.get_preferredWidth();
    const float preferredHeight = text.get_preferredHeight();
    const RectTransformRef textRect = RectTransformRef::From(OwnTransform(&text));
    textRect.SetSizeWithCurrentAnchors(Axis::Horizontal, std::min(preferredWidth, MaxTextWidth));
    // The 20 is added before the comparison, so a short text keeps the prefab's bubble height: 15
    // plus 20 is still under 50.
    const float h = std::max(preferredHeight + 20.0f, MinBubbleHeight);
    if (side.Bubble)
    {
        side.Bubble.SetSizeWithCurrentAnchors(Axis::Horizontal, std::min(preferredWidth + 50.0f, MaxBubbleWidth));
        side.Bubble.SetSizeWithCurrentAnchors(Axis::Vertical, h);
    }
    const float headHeight =
        side.Head ? RectTransformRef::From(OwnTransform(side.Head.GetWrapper())).get_rect().get_height() : 0.0f;
    // The head can be taller than a one-line bubble, and the side must hold both.
    const float row = std::max(h, headHeight);
    side.Root.SetSizeWithCurrentAnchors(Axis::Vertical, row);
    const float line =
        timeLineShown ? RectTransformRef::From(OwnTransform(TimeLine.GetWrapper())).get_rect().get_height() : 0.0f;
    const Vector2 at = side.Root.get_anchoredPosition();
    // Moves the side down by the height of the time line. It is written each time, so a row
    // without a time line returns to 0; x stays as it was.
    side.Root.set_anchoredPosition(Vector2(at.x, -line));
    // The row's own height covers side and time line together, which keeps it from overlapping the
    // next row in the list.
    if (const RectTransformRef self = RectTransformRef::From(OwnTransform(this)))
        self.SetSizeWithCurrentAnchors(Axis::Vertical, row + line);
}

MonoClass* ChatPrivateContentItem::Register(MonoImage* image)
{
    // Only Awake is bound by name; SetChatHistoryItem is called directly by the row builder in
    // GUIChatPrivateMain::RefreshContent.
    return ManagedClassBuilder(image, "VqGUI", "ChatPrivateContentItem")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<ChatPrivateContentItem>()
        .Method<&ChatPrivateContentItem::Awake>("Awake");
}
} // namespace VqGUI::Chat
