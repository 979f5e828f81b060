/*
 * Routes chat traffic between the record store, the panels and the player. A channel choice in
 * GUIChat sets both the filter and the send channel, clears that channel's unread count and
 * activates the one panel that shows it; the panels then rebuild their lists from ChatHistory, and
 * do so again when MessageHelper announces new records. Link clicks go through the static
 * GUIChatArray::OnHrefClick, which turns them into a popup, an item tip, a server query or another
 * dialog. A static slot filled in Awake and emptied in OnDestroy lets those static calls find the
 * dialog. Listeners and callbacks hold plain pointers to the panels, so each OnDestroy has to undo
 * what its Awake registered.
 */
#include "game/VqGUI/Chat/GUIChatArray.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/GameLogic/ChatHistory.h"
#include "game/GameLogic/ChatLogic.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/RollingText.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/LegionMsgs.h"
#include "game/Network/StructMsg/MsgAction.h"
#include "game/Network/StructMsg/TavrelMsgs.h"
#include "game/VqGUI/Chat/ChatParts.h"
#include "game/VqGUI/Chat/ChatSend.h"
#include "game/VqGUI/Chat/ChatTextItems.h"
#include "game/VqGUI/Chat/GUIChatPrivate.h"
#include "game/VqGUI/Chat/GUIEmotion.h"
#include "game/VqGUI/Chat/GUIPrivateChannelTip.h"
#include "game/VqGUI/Chat/ZqScrollViewList.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "game/VqGUI/GUICtrl/PointerInput.h"
#include "game/VqGUI/Social/WndPigeonSend.h"
#include "game/VqGUI/Tween/GuiClock.h"
#include "game/VqGUI/ZqTextRich.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/Input.h"
#include "scripting-api/UI/EventSystems/EventData.h"
#include "scripting-api/UI/Graphic.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/ScrollRect.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/Vector3.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

namespace VqGUI::Chat
{
using AppLogic::EnumSubDlg;
using GameLogic::ChatLogic;
using OrvaneEngine::GameObjectRef;
using OrvaneEngine::ObjectRef;
using OrvaneEngine::RectTransformRef;
using OrvaneEngine::Vector2;

namespace
{
// List 7 holds every channel's records.
constexpr int kAllChannels = ChatLogic::Other;

// Holds the replacement for the main scene's dialog opening. It starts empty, and while it is
// empty OpenMainDialog goes to AppMainScene.
ChatDialogOpener& Opener()
{
    static ChatDialogOpener opener;
    return opener;
}

// The dialog last awake, whose popup every chat widget's name clicks use; not kept alive by it.
GUIChatArray*& DialogSlot()
{
    static GUIChatArray* dialog = nullptr;
    return dialog;
}

// Dereferences the singleton without a null check, so the callers here count on Instance() to
// deliver a store.
GameLogic::ChatHistory& ChatStore()
{
    return *Singleton<GameLogic::ChatHistory>::Instance();
}

// Splits on the space character alone and drops empty pieces, so doubled, leading or trailing
// spaces do not shift the word positions that InitWithArgs and FlagArgument index. For example "a
// b " gives {"a", "b"}, and an empty text gives no words.
std::vector<std::string> SplitWords(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; std::getline(in, word, ' ');)
    {
        if (!word.empty())
            words.push_back(word);
    }
    return words;
}

// The sizes are compared first because std::equal reads as many characters from the second string
// as the first one has. The casts to unsigned char are needed because std::tolower is undefined
// for negative values, which a plain char can hold for bytes above 127.
bool EqualsIgnoringCase(const std::string& a, const char* b)
{
    const std::string other(b);
    return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y)
                                                  { return std::tolower(static_cast<unsigned char>(x)) ==
                                                           std::tolower(static_cast<unsigned char>(y)); });
}

// "<kind> on ...": the argument that turns a flag on.
bool FlagArgument(const std::string& text, const char* kind)
{
    const std::vector<std::string> words = SplitWords(text);
    // Both words must match, so "fromsocial on" gives true while "fromsocial off" and a bare
    // "fromsocial" give false. Further words are ignored.
    return words.size() >= 2 && EqualsIgnoringCase(words[0], kind) && EqualsIgnoringCase(words[1], kArgOn);
}

// Writes the colour in both cases, so a label that loses the choice goes back to black. A label
// that was not found is skipped.
void ColourLabel(const ObjectRef<OrvaneEngine::UI::Text>& label, bool chosen)
{
    if (label)
        label.GetWrapper()->set_color(chosen ? ChosenLabelColour() : OrvaneEngine::Color(0.0f, 0.0f, 0.0f, 1.0f));
}

// Folds a missing name and an empty one into null, so DecideLinkAction has a single "no hero" case
// to handle. The pointer refers to the string held by GameLogic; nothing is copied here.
const std::string* ChatHero()
{
    const std::string* hero = GameLogic::CurrentHeroName();
    return hero != nullptr && !hero->empty() ? hero : nullptr;
}
} // namespace

// Walks up the parents on each call and keeps nothing. The result is null when the behaviour sits
// under no chat dialog, which is why the callers test it before use.
GUIChatArray* DialogAbove(const OrvaneEngine::MonoBehaviour* self)
{
    return OwnObject(self).GetComponentInParent<GUIChatArray>().GetWrapper();
}

GUIChatArray* GUIChat::Dialog() const
{
    return DialogAbove(this);
}

GUIChatArray* GUIChatNormalChannel::Dialog() const
{
    return DialogAbove(this);
}

// Replaces the opener for the whole process until the next call. Passing an empty function gives
// the dialogs back to the main scene.
void SetChatDialogOpenerForTests(ChatDialogOpener opener)
{
    Opener() = std::move(opener);
}

// A set opener takes the call completely, and the main scene is then not touched.
void OpenMainDialog(EnumSubDlg dlg, const std::vector<std::string>& args, EnumSubDlg returnTo)
{
    if (Opener())
    {
        Opener()(dlg, args, returnTo);
        return;
    }
    // The argument block lives on the stack, so the pointer handed to ShowDlg is valid only until
    // that call returns. With no arguments null is passed instead of an empty list, and the
    // difference matters to a receiver such as GUIChatArray::InitWithArgs: null shows the channel
    // view, while an empty list leaves the visible side as it was.
    CppMsg::CppMsgStrInfo info;
    info.infos = args;
    AppLogic::AppMainScene::ShowDlg(dlg, args.empty() ? nullptr : &info, returnTo, false);
}

std::string InputText(const OrvaneEngine::UI::InputField* input)
{
    return input != nullptr ? input->get_text() : std::string();
}

// Leaves the field alone when it already holds the text. This matters for CheckChatInput, which
// writes to the field from inside its change handler: putting back an equal text causes no further
// change.
void SetInputText(OrvaneEngine::UI::InputField* input, const std::string& text)
{
    if (input != nullptr && input->get_text() != text)
        input->set_text(text);
}

// Accepts or refuses the new text as a whole. AcceptedInput gets the current and the last accepted
// text, and only a result equal to the current text counts as acceptance. If lastAccepted is
// "hello" and the field now holds a longer text that is refused, the field returns to "hello" and
// lastAccepted stays as it was. The caller keeps lastAccepted between calls and has to reset it
// whenever it replaces the field's text itself.
void CheckChatInput(OrvaneEngine::UI::InputField* input, std::string& lastAccepted)
{
    if (input == nullptr)
        return;
    const std::string text = input->get_text();
    const std::string kept = AcceptedInput(text, lastAccepted);
    if (kept == text)
        lastAccepted = text;
    else
        SetInputText(input, lastAccepted);
}

// ---- The dialog ----

GUIPrivateChannelTip* GUIChatArray::SharedTip()
{
    // Null both before a dialog has been awake and when the registered one has no popup, so
    // callers need a single check.
    GUIChatArray* dialog = DialogSlot();
    return dialog != nullptr && dialog->Tip ? dialog->Tip.GetWrapper() : nullptr;
}

void GUIChatArray::Awake()
{
    FindPart(Chat, this, "Chat");
    FindPart(PrivateMain, this, "PrivateMain");
    FindPart(Tip, this, "TipHolder/NameTip");
    FindPart(Emotion, this, "Emotion");
    // A later dialog takes the slot over from an earlier one. From here on name clicks use this
    // dialog's popup.
    DialogSlot() = this;
    if (Tip)
    {
        // The popup hands a chosen name back through this callback. The private side receives the
        // name before it is made visible. The lambda keeps a plain pointer to the dialog, so it
        // may run only while the dialog exists.
        Tip.GetWrapper()->OpenPrivateChat = [this](const std::string& name)
        {
            if (PrivateMain)
                PrivateMain.GetWrapper()->SetData(name, 0);
            ShowPrivateMainUI();
        };
    }
}

void GUIChatArray::OnDestroy()
{
    // Clears the slot only if it still points here. When a newer dialog has already replaced this
    // one, its registration must survive the older one's destruction.
    if (DialogSlot() == this)
        DialogSlot() = nullptr;
    m_TipCanvas = ObjectRef<OrvaneEngine::Canvas>();
}

// The again flag has no effect: a repeated opening handles its arguments exactly like the first
// one.
void GUIChatArray::Init(const CppMsg::CppMsgStrInfo* info, bool again)
{
    InitWithArgs(info != nullptr ? &info->infos : nullptr);
    (void)again;
}

// Reads the arguments by position: [0] may ask for a private chat, [1] says whether the player
// came from the social view, [2] whether from a market booth. Null shows the channel view. A list
// without a private chat request switches neither side on nor off.
void GUIChatArray::InitWithArgs(const std::vector<std::string>* args)
{
    if (Chat)
        Chat.GetWrapper()->Init();
    GUIChatPrivateMain* privateMain = PrivateMain ? PrivateMain.GetWrapper() : nullptr;
    // Reset on each opening, so an earlier visit from the social view does not carry over when
    // this one brings no second argument. The booth flag is different: it changes only when a
    // third argument is present or when BtnReturnClick uses it up.
    if (privateMain != nullptr)
        privateMain->IsEnteredFromSocialView = false;
    if (args == nullptr)
    {
        ShowChatUI();
        return;
    }
    if (!args->empty())
    {
        // The first argument has the form "privatechat on <name>". Only the third word is taken as
        // the name and later words are ignored; with fewer than three words nothing is opened.
        const std::vector<std::string> words = SplitWords((*args)[0]);
        if (words.size() >= 3 && EqualsIgnoringCase(words[0], kArgPrivateChat) && EqualsIgnoringCase(words[1], kArgOn))
        {
            ShowPrivateMainUI();
            const std::string& name = words[2];
            if (Tip)
            {
                // The popup has to know the name before its private chat handler runs, because
                // that handler takes no arguments. The id is passed as 0, since the argument
                // carries a name only.
                Tip.GetWrapper()->SetData(name, 0);
                Tip.GetWrapper()->OnBtnPrivateChat();
            }
            // Uses InstanceIfExists so that opening the chat does not create a game manager. The
            // query is sent only for names found in the player's own member list.
            GameLogic::GameManager* game = Singleton<GameLogic::GameManager>::InstanceIfExists();
            if (game != nullptr && game->GetSynMemberData().CheckIsPlayerInSynlist(name))
                Network::StructMsg::MsgSynMemberInfo::SendQuery(name);
        }
    }
    if (privateMain != nullptr && args->size() > 1)
        privateMain->IsEnteredFromSocialView = FlagArgument((*args)[1], kArgFromSocial);
    if (privateMain != nullptr && args->size() > 2)
        privateMain->IsEnteredFromMarketBoothDlg = FlagArgument((*args)[2], kArgFromBooth);
}

// The filter is set before the view is activated, because GUIChat::OnShow selects whatever
// ChannelFilter holds at that moment. The view therefore comes back on list 7 rather than on the
// channel used last.
void GUIChatArray::ShowChatUI()
{
    if (Chat)
        Chat.GetWrapper()->set_ChannelFilter(kAllChannels);
    SetObjectActive(Chat, true);
    SetObjectActive(PrivateMain, false);
}

void GUIChatArray::ShowPrivateMainUI()
{
    SetObjectActive(Chat, false);
    SetObjectActive(PrivateMain, true);
}

// Works as a toggle: a call while the picker is open closes it and drops the new callback, so the
// same button opens and closes it. Only an opening call replaces the receiver of the chosen token.
void GUIChatArray::ShowEmotionUI(std::function<void(const std::string&)> callback)
{
    if (!Emotion)
        return;
    const GameObjectRef picker = OrvaneEngine::MonoBehaviourRef(Emotion.GetWrapper()).get_gameObject();
    if (picker.get_activeSelf())
    {
        picker.SetActive(false);
        return;
    }
    picker.SetActive(true);
    Emotion.GetWrapper()->Callback = std::move(callback);
}

void GUIChatArray::ShowSocialPanel()
{
    OpenMainDialog(EnumSubDlg::Social, {}, EnumSubDlg::GameMain);
}

// Normally returns to the main game view. If the chat was entered from a market booth it returns
// to the market instead, once: the flag is cleared before the market opens, so the next return
// goes to the game view again unless InitWithArgs sets the flag anew.
void GUIChatArray::BtnReturnClick()
{
    GUIChatPrivateMain* privateMain = PrivateMain ? PrivateMain.GetWrapper() : nullptr;
    if (privateMain == nullptr || !privateMain->IsEnteredFromMarketBoothDlg)
    {
        OpenMainDialog(EnumSubDlg::GameMain, {}, EnumSubDlg::None);
        return;
    }
    privateMain->IsEnteredFromMarketBoothDlg = false;
    OpenMainDialog(EnumSubDlg::Market, {}, EnumSubDlg::GameMain);
}

// Only deactivates the dialog's own object. Unlike BtnReturnClick it opens no other dialog and
// leaves the booth flag alone.
void GUIChatArray::OnBtnReturnClick()
{
    OwnObject(this).SetActive(false);
}

// Also closes open tips, because an item tip opened by a link click is shown through ZQ and not by
// a panel of this dialog.
void GUIChatArray::Leave()
{
    if (Chat)
        Chat.GetWrapper()->Leave();
    ZQ::CloseTips();
}

// Places the popup beside the pointer and fills it with the name. A non-null tip from SharedTip
// implies a registered dialog, so the dialog pointer needs no check of its own after that test.
void GUIChatArray::ShowNamePopup(const std::string& name, int64_t id)
{
    GUIChatArray* dialog = DialogSlot();
    GUIPrivateChannelTip* tip = SharedTip();
    if (tip == nullptr)
        return;
    const RectTransformRef rect = RectTransformRef::From(OwnTransform(tip));
    // Looked up once and kept for later clicks. OnDestroy lets go of it together with the dialog.
    if (!dialog->m_TipCanvas)
        dialog->m_TipCanvas = OwnObject(tip).GetComponentInParent<OrvaneEngine::Canvas>();
    // The rectangle is measured in canvas units and the pointer in screen pixels, so the size must
    // be multiplied by the canvas scale. Without a canvas the two are taken as equal.
    const float scale = dialog->m_TipCanvas ? dialog->m_TipCanvas.GetWrapper()->get_scaleFactor() : 1.0f;
    const Vector2 pointer = GUICtrl::Pointer().Position();
    const float width = rect ? rect.get_rect().get_width() : 0.0f;
    const float height = rect ? rect.get_rect().get_height() : 0.0f;
    // Moves the popup by half its scaled size, right in x and down in y, so that with a centred
    // pivot its top left corner meets the pointer. For a pointer at (100, 500), a popup of 200 by
    // 100 and a scale of 1.5 the position is (100 + 150, 500 - 75) = (250, 425). Without a
    // rectangle the offsets are 0 and the popup is centred on the pointer.
    const OrvaneEngine::Vector3 at(pointer.x + width * scale / 2.0f, pointer.y - height * scale / 2.0f, 0.0f);
    tip->Show(at);
    tip->SetData(name, id);
}

// Leaves the decision to DecideLinkAction, which sees the widget's links, the clicked name, the
// hero's name and a test for owned items, and carries out the result here. Being static, it also
// serves widgets outside the dialog; the popup is then that of the registered dialog.
void GUIChatArray::OnHrefClick(ZqTextRich& widget, const std::string& name)
{
    GameLogic::GameManager* game = Singleton<GameLogic::GameManager>::InstanceIfExists();
    // Without a game manager the hero owns nothing, so a link cannot count as one of the hero's
    // own items.
    const auto owns = [game](uint32_t id) { return game != nullptr && game->GetHeroData().GetItem(id) != nullptr; };
    const LinkAction action = DecideLinkAction(widget.LinkInfos(), name, ChatHero(), owns);
    switch (action.kind)
    {
    case LinkAction::HidePopup:
        if (GUIPrivateChannelTip* tip = SharedTip())
            tip->Hide();
        return;
    case LinkAction::ShowPopup:
        ShowNamePopup(action.name, action.id);
        return;
    case LinkAction::OpenItemTip:
        // The game pointer is used without a check: this case depends on DecideLinkAction choosing
        // OpenItemTip only after the owns test has found the item, which requires a game manager.
        ZQ::OpenTip(game->GetHeroData().GetItem(static_cast<uint32_t>(action.id)));
        return;
    case LinkAction::QueryPigeonItem:
        Network::StructMsg::MsgQueryInfo::SendMsgQueryPigeonItemInfo(static_cast<uint32_t>(action.id), action.name,
                                                                     action.owner);
        return;
    case LinkAction::QueryPigeonMonster:
        Network::StructMsg::MsgQueryInfo::SendMsgQueryPigeonMonsterInfo(static_cast<uint32_t>(action.id), action.name,
                                                                        action.owner);
        return;
    case LinkAction::OpenBooth:
        // The market is told to return to the chat, so closing the booth brings the player back to
        // where the link was clicked.
        OpenMainDialog(EnumSubDlg::Market, {action.boothArgument}, EnumSubDlg::Chat);
        return;
    case LinkAction::None:
        return;
    }
}

// Binds the C++ class and the listed methods to their managed names. The strings are the contract
// with the managed side: renaming a C++ method is harmless as long as its string stays the same.
// The parent class is obtained from the same image.
MonoClass* GUIChatArray::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI", "GUIChatArray")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<GUIChatArray>()
        .Method<&GUIChatArray::Awake>("Awake")
        .Method<&GUIChatArray::OnDestroy>("OnDestroy")
        .Method<&GUIChatArray::ShowChatUI>("ShowChatUI")
        .Method<&GUIChatArray::ShowPrivateMainUI>("ShowPrivateMainUI")
        .Method<&GUIChatArray::ShowSocialPanel>("ShowSocialPanel")
        .Method<&GUIChatArray::OnBtnReturnClick>("OnBtnReturnClick");
}

// ---- The channel view ----

void GUIChat::FindParts()
{
    // The paths are relative to this panel and must match the prefab's object names. The rest of
    // the class tests each part before use, so a missing one switches off its own feature only.
    FindPart(Input, this, "Normal/InputPanel/Input");
    FindPart(ChannelIcon, this, "Normal/InputPanel/ChannelIcon");
    FindPart(TopText, this, "TopLine/Viewport/TopText");
    FindPart(TopRolling, this, "TopLine");
    FindPart(NormalPanel, this, "Normal");
    FindPart(WorldPanel, this, "World");
    FindPart(PrivatePanel, this, "Private");
    FindPart(Extra, this, "Extra");
    // Keeps a second run from adding every button again.
    if (!ChannelBtns.empty())
        return;
    // The buttons of the prefab, by the channel in their name.
    for (const int channel : std::initializer_list<int>{kAllChannels, ChatLogic::World, ChatLogic::Talk, ChatLogic::Legion,
                              ChatLogic::System, ChatLogic::Private})
    {
        // The channel number is part of the object name, so list 7 looks for "Channels/Channel7".
        // A prefab without a button for a channel simply gets no entry for it.
        const std::string path = "Channels/Channel" + std::to_string(channel);
        if (!PartTransform(this, path))
            continue;
        ChannelBtnCtrl button;
        button.Channel = channel;
        FindPart(button.UnreadText, this, path + "/Badge/Count");
        FindPart(button.SelectedMark, this, path + "/Selected");
        FindPart(button.Label, this, path + "/Label");
        ChannelBtns.push_back(std::move(button));
    }
}

void GUIChat::Awake()
{
    FindParts();
    if (TopText)
    {
        // The event is bound to the member m_Href and not to a temporary, because the listener
        // keeps its address. OnDestroy rebuilds the same binding from that address to remove it,
        // so m_Href must stay in place while it is registered.
        m_Href.call = [this](std::string name) { OnHrefClick(std::move(name)); };
        if (auto* clicks = TopText.GetWrapper()->get_onHrefClick())
            clicks->AddListener(OrvaneAction<std::string>::Bind<&HrefForward::On>(&m_Href));
        TopText.GetWrapper()->EmotionEnabled = true;
    }
    if (Input)
    {
        m_InputChanged.call = [this](std::string) { InputTextChanged(); };
        if (auto* changes = Input.GetWrapper()->get_onValueChanged())
            changes->AddListener(OrvaneAction<std::string>::Bind<&HrefForward::On>(&m_InputChanged));
    }
    MessageHelper::AddListener(MessageName::TalkMsgReceived, MessageHandler<>::Bind<&GUIChat::OnWorldPost>(this));
    MessageHelper::AddListener(MessageName::ChatHistoryAdded, MessageHandler<>::Bind<&GUIChat::OnUnreadChanged>(this));
    // Records that the message listeners were added, so OnDestroy removes them only after an Awake
    // and only once.
    m_Listening = true;
}

void GUIChat::OnDestroy()
{
    if (TopText)
    {
        if (auto* clicks = TopText.GetWrapper()->get_onHrefClick())
            clicks->RemoveListener(OrvaneAction<std::string>::Bind<&HrefForward::On>(&m_Href));
    }
    if (Input)
    {
        if (auto* changes = Input.GetWrapper()->get_onValueChanged())
            changes->RemoveListener(OrvaneAction<std::string>::Bind<&HrefForward::On>(&m_InputChanged));
    }
    if (!m_Listening)
        return;
    MessageHelper::RemoveListener(MessageName::TalkMsgReceived, MessageHandler<>::Bind<&GUIChat::OnWorldPost>(this));
    MessageHelper::RemoveListener(MessageName::ChatHistoryAdded,
                                  MessageHandler<>::Bind<&GUIChat::OnUnreadChanged>(this));
    m_Listening = false;
}

// Brings the top line and the badges in line with the store. Records that arrived before Awake
// added the listeners caused no refresh here, so they are picked up at this point.
void GUIChat::Init()
{
    if (TopText)
        TopText.GetWrapper()->EmotionEnabled = true;
    RefreshWorldChatChannel();
    RefreshUnReadMsgAmount();
}

// Showing the panel selects the current filter again, which rebuilds the visible list and clears
// that channel's unread count. Hiding it closes the emotion picker, which belongs to the dialog
// and would otherwise stay open.
void GUIChat::OnShow(bool shown)
{
    if (shown)
    {
        OnBtnChannelFilter(ChannelFilter);
        return;
    }
    if (Dialog() && Dialog()->Emotion)
        SetObjectActive(Dialog()->Emotion, false);
}

void GUIChat::HandleInput()
{
    // GetKeyDown reports the press only in the frame where it happens, so a held return key sends
    // once.
    if (OrvaneEngine::Input::GetKeyDown(kReturnKey))
        OnBtnSend();
}

// The central switch of the view, also run by OnShow and after a successful send. The filter is
// stored before the badges are refreshed, because RefreshChannelBadge compares each button's
// channel with it, and the unread count is cleared before that for the same reason.
void GUIChat::OnBtnChannelFilter(int channel)
{
    if (Dialog() && Dialog()->Emotion)
        SetObjectActive(Dialog()->Emotion, false);
    ChannelFilter = channel;
    // Also empties the input, so a half-written text does not move to another channel.
    SetSendMsgChannle(channel, std::string());
    ChatStore().ClearUnReadAmountChannelMsg(channel);
    RefreshUnReadMsgAmount();
    for (const ChannelBtnCtrl& button : ChannelBtns)
    {
        const bool chosen = button.Channel == channel;
        SetObjectActive(button.SelectedMark, chosen);
        ColourLabel(button.Label, chosen);
    }
    if (TopText)
    {
        const OrvaneEngine::TransformRef parent = OwnTransform(TopText.GetWrapper()).get_parent();
        // The object above the text is switched and not the text itself, which hides the latest
        // world post while the private channel is chosen.
        if (parent)
            parent.get_gameObject().SetActive(channel != ChatLogic::Private);
    }
    switch (channel)
    {
    case kAllChannels:
    case ChatLogic::Legion:
    case ChatLogic::Talk:
    case ChatLogic::System:
        SetObjectActive(NormalPanel, true);
        SetObjectActive(WorldPanel, false);
        SetObjectActive(PrivatePanel, false);
        // The world and private channels hide it; nothing else would bring it back.
        SetObjectActive(Extra, true);
        // The panel must be active by now: its RefreshChatContent returns early while it is
        // inactive in the hierarchy, and the list would keep the previous channel's rows.
        if (NormalPanel)
            NormalPanel.GetWrapper()->SetFilterChannel(channel);
        break;
    case ChatLogic::World:
        SetObjectActive(WorldPanel, true);
        // Flush returns the world panel to its posted tab and rebuilds the list, whichever tab was
        // open before.
        if (WorldPanel)
            WorldPanel.GetWrapper()->Flush();
        SetObjectActive(NormalPanel, false);
        SetObjectActive(PrivatePanel, false);
        SetObjectActive(Extra, false);
        break;
    case ChatLogic::Private:
        SetObjectActive(PrivatePanel, true);
        SetObjectActive(NormalPanel, false);
        SetObjectActive(WorldPanel, false);
        SetObjectActive(Extra, false);
        break;
    // An unknown channel changes the filter, the send channel and the button marks but leaves the
    // panels as they were.
    default:
        break;
    }
}

// The receiver of the last attempt is cleared first and then replaced by what SendChatInput read
// from the input. If nothing was sent, the text stays in the field for the player to correct.
// After a send the input and its last accepted text are emptied together, and selecting the
// channel again refreshes the list and badges.
void GUIChat::OnBtnSend()
{
    TalkReceiver.clear();
    OrvaneEngine::UI::InputField* input = Input ? Input.GetWrapper() : nullptr;
    const ChatSendResult result = SendChatInput(ChannelFilter, SendChannel, InputText(input));
    TalkReceiver = result.receiver;
    if (!result.sent)
        return;
    SetInputText(input, std::string());
    LastInputText.clear();
    OnBtnChannelFilter(ChannelFilter);
}

void GUIChat::RefreshUnReadMsgAmount()
{
    for (const ChannelBtnCtrl& button : ChannelBtns)
    {
        if (!button.UnreadText)
            continue;
        // No value means the badge is to be hidden, so the object around the count is switched off
        // and its old text stays unseen. Otherwise the returned string is shown as it is.
        const auto badge = RefreshChannelBadge(ChatStore(), button.Channel, ChannelFilter);
        const OrvaneEngine::TransformRef parent = OwnTransform(button.UnreadText.GetWrapper()).get_parent();
        if (parent)
            parent.get_gameObject().SetActive(badge.has_value());
        if (badge)
            button.UnreadText.GetWrapper()->set_text(*badge);
    }
}

void GUIChat::RefreshWorldChatChannel()
{
    if (!TopText)
        return;
    const GameLogic::ChatRecordList posts = ChatStore().GetChatHistoryByChannel(ChatLogic::World);
    // With no post, or with a null last entry, the line keeps its present text.
    if (posts.empty() || !posts.back())
        return;
    ZqTextRich& widget = *TopText.GetWrapper();
    // The line shows one post: the links of the posts before it go with their text, so that the
    // list does not grow with every post of the session. Link numbers index the list.
    widget.ClearTextInfos();
    posts.back()->TransToTextRich(widget, static_cast<int>(widget.LinkInfos().size()));
    if (TopRolling)
        TopRolling.GetWrapper()->Reset();
}

// Resets the input for the given channel and, when a receiver is named, starts it with the address
// that PrivateAddressInput builds. List 7 and the world channel return early: they keep the
// previous channel icon and ignore a receiver.
void GUIChat::SetSendMsgChannle(int channel, const std::string& receiver)
{
    OrvaneEngine::UI::InputField* input = Input ? Input.GetWrapper() : nullptr;
    SetInputText(input, std::string());
    LastInputText.clear();
    SendChannel = channel;
    if (channel == kAllChannels || channel == ChatLogic::World)
        return;
    if (ChannelIcon)
    {
        if (OrvaneEngine::Sprite* sprite = ChatChannelSpriteOf(channel))
            ChannelIcon.GetWrapper()->set_sprite(sprite);
    }
    if (!receiver.empty())
    {
        const std::string text = PrivateAddressInput(receiver);
        SetInputText(input, text);
        // The address counts as accepted, so a refused edit right after it falls back to the
        // address and not to an empty field.
        LastInputText = text;
    }
}

void GUIChat::OnBtnEmotion()
{
    if (Dialog())
        Dialog()->ShowEmotionUI([this](const std::string& token) { EmotionCallBack(token); });
}

// Appends the token at the end of the text, wherever the caret is. LastInputText is left to
// InputTextChanged, so the longer text passes the same check as typed text.
void GUIChat::EmotionCallBack(const std::string& token)
{
    OrvaneEngine::UI::InputField* input = Input ? Input.GetWrapper() : nullptr;
    SetInputText(input, InputText(input) + token);
}

void GUIChat::InputTextChanged()
{
    CheckChatInput(Input ? Input.GetWrapper() : nullptr, LastInputText);
}

void GUIChat::OnBtnSocial()
{
    OpenMainDialog(EnumSubDlg::Social, {}, EnumSubDlg::GameMain);
}

void GUIChat::OnHrefClick(std::string name)
{
    if (TopText)
        GUIChatArray::OnHrefClick(*TopText.GetWrapper(), name);
}

MonoClass* GUIChat::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI", "GUIChat")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<GUIChat>()
        .Method<&GUIChat::Awake>("Awake")
        .Method<&GUIChat::OnDestroy>("OnDestroy")
        .Method<&GUIChat::OnBtnChannelFilter>("OnBtnChannelFilter")
        .Method<&GUIChat::OnBtnSend>("OnBtnSend")
        .Method<&GUIChat::OnBtnEmotion>("OnBtnEmotion")
        .Method<&GUIChat::InputTextChanged>("InputTextChanged")
        .Method<&GUIChat::OnBtnSocial>("OnBtnSocial");
}

// ---- The normal channels ----

void GUIChatNormalChannel::FindParts()
{
    FindPart(InputPanel, this, "InputPanel");
    FindPart(List, this, "NormalList");
}

void GUIChatNormalChannel::Awake()
{
    FindParts();
    if (List)
    {
        // The prefab's layout is saved once, before anything moves the list. ShowInputPanel
        // computes from these values, so they must be those of the list without an input panel.
        const RectTransformRef list = RectTransformRef::From(OwnTransform(List.GetWrapper()));
        m_ListSize = list.get_sizeDelta();
        m_ListPosition = list.get_anchoredPosition();
    }
    MessageHelper::AddListener(MessageName::NormalChannelChatRecorded,
                               MessageHandler<>::Bind<&GUIChatNormalChannel::RecMsg>(this));
}

void GUIChatNormalChannel::OnDestroy()
{
    MessageHelper::RemoveListener(MessageName::NormalChannelChatRecorded,
                                  MessageHandler<>::Bind<&GUIChatNormalChannel::RecMsg>(this));
}

void GUIChatNormalChannel::RecMsg()
{
    RefreshChatContent(FilterChannel);
}

// The filter is stored first because RefreshChatContent reads FilterChannel and not its argument.
// List 7 and the system channel show no input, since neither accepts messages typed here.
void GUIChatNormalChannel::SetFilterChannel(int channel)
{
    FilterChannel = channel;
    ShowInputPanel(channel != kAllChannels && channel != ChatLogic::System);
    RefreshChatContent(channel);
}

// Makes room for the input panel below the list. It starts from the saved layout and not from the
// current one, so repeated calls do not shrink the list further.
void GUIChatNormalChannel::ShowInputPanel(bool show)
{
    if (!List)
        return;
    const RectTransformRef list = RectTransformRef::From(OwnTransform(List.GetWrapper()));
    const float panel = InputPanel ? InputPanel.get_rect().get_height() : 0.0f;
    if (show)
    {
        // The list loses the panel's height and moves up by half of it, which with a centred pivot
        // keeps the top edge still and raises only the bottom. A saved height of 600 at y 0 with a
        // panel of 80 gives a height of 520 at y 40.
        list.set_sizeDelta(Vector2(m_ListSize.x, m_ListSize.y - panel));
        list.set_anchoredPosition(Vector2(m_ListPosition.x, m_ListPosition.y + panel / 2.0f));
    }
    else
    {
        list.set_sizeDelta(m_ListSize);
        list.set_anchoredPosition(m_ListPosition);
    }
    if (InputPanel)
        InputPanel.get_gameObject().SetActive(show);
    List.GetWrapper()->ResetScrollContentSize();
}

// Rebuilds the whole list from the store. It does nothing while the panel is hidden, so messages
// that arrive then cost no rows; SetFilterChannel fills the list when the channel is chosen again.
void GUIChatNormalChannel::RefreshChatContent(int)
{
    if (!OwnObject(this).get_activeInHierarchy() || !List)
        return;
    ZqScrollViewList* list = List.GetWrapper();
    list->DeleteAll();
    for (const GameLogic::ChatHistoryItemPtr& record : ChatStore().GetChatHistoryByChannel(FilterChannel))
    {
        if (!record)
            continue;
        // Each row is built by a callback that gets its record back as std::any. The stored type
        // must stay ChatHistoryItemPtr, because any_cast throws on any other type. The callback
        // uses the list through a plain pointer and returns an empty reference when the prefab
        // yields no item.
        list->AddItemAsyc(
            [list](const std::any& data) -> RectTransformRef
            {
                const RectTransformRef item = list->GetItemObj(kNormalContentItemPrefab);
                if (!item)
                    return item;
                item.get_gameObject().SetActive(true);
                if (auto row = item.GetComponent<ChatNormalChannelContentItem>())
                {
                    row.GetWrapper()->SetChatHistoryItem(std::any_cast<GameLogic::ChatHistoryItemPtr>(data));
                }
                return item;
            },
            record, ZqScrollViewList::Bottom);
    }
}

MonoClass* GUIChatNormalChannel::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI", "GUIChatNormalChannel")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<GUIChatNormalChannel>()
        .Method<&GUIChatNormalChannel::Awake>("Awake")
        .Method<&GUIChatNormalChannel::OnDestroy>("OnDestroy");
}

// ---- The world posts ----

void GUIChatWorldChannel::FindParts()
{
    // The order must match the ViewMode values 0, 1 and 2, because ChooseTab uses the mode as the
    // index into Labels and Pages.
    static constexpr const char* kTabs[3] = {"Waiting", "Posted", "Write"};
    for (int i = 0; i < 3; ++i)
    {
        FindPart(Labels[i], this, std::string("Tabs/") + kTabs[i] + "/Label");
        FindPart(Pages[i], this, std::string("Pages/") + kTabs[i]);
    }
    FindPart(TopMarker, this, "TopMarker");
    FindPart(BottomMarker, this, "BottomMarker");
    FindPart(List, this, "WorldList");
}

void GUIChatWorldChannel::Awake()
{
    FindParts();
    MessageHelper::AddListener(MessageName::MessageListReceived,
                               MessageHandler<uint16_t>::Bind<&GUIChatWorldChannel::RecUnPostPigeonMsg>(this));
    // A new posted message can be announced under either of two names, so both lead to the same
    // refresh. MessageListReceived is separate: it carries the page number of the waiting list.
    MessageHelper::AddListener(MessageName::NameMsgWorldChannel,
                               MessageHandler<>::Bind<&GUIChatWorldChannel::OnPostedEvent>(this));
    MessageHelper::AddListener(MessageName::TalkMsgReceived,
                               MessageHandler<>::Bind<&GUIChatWorldChannel::OnPostedEvent>(this));
    if (List)
    {
        ZqScrollViewList* list = List.GetWrapper();
        list->EndDrag = [this](OrvaneEngine::EventSystems::PointerEventData& data) { ScrollEndEvent(data); };
        list->ValueChanged = [this](Vector2 position) { ScrollRectPosChanged(position); };
    }
}

void GUIChatWorldChannel::OnDestroy()
{
    MessageHelper::RemoveListener(MessageName::MessageListReceived,
                                  MessageHandler<uint16_t>::Bind<&GUIChatWorldChannel::RecUnPostPigeonMsg>(this));
    MessageHelper::RemoveListener(MessageName::NameMsgWorldChannel,
                                  MessageHandler<>::Bind<&GUIChatWorldChannel::OnPostedEvent>(this));
    MessageHelper::RemoveListener(MessageName::TalkMsgReceived,
                                  MessageHandler<>::Bind<&GUIChatWorldChannel::OnPostedEvent>(this));
    if (List)
    {
        // The list's callbacks hold a plain pointer to this panel, so they are removed in case the
        // list outlives it or still scrolls during teardown.
        List.GetWrapper()->EndDrag = nullptr;
        List.GetWrapper()->ValueChanged = nullptr;
    }
}

void GUIChatWorldChannel::OnUpdate()
{
    // A panel of the chat dialog: the back key is the dialog's (see GUIChat). A page request blocks the next one for two seconds of frame time.
    m_Throttle.Tick(VqGUI::Clock().FrameDeltaTime());
}

void GUIChatWorldChannel::OnShow(bool shown)
{
    if (shown)
        OnBtnPosted();
}

void GUIChatWorldChannel::ChooseTab(int tab)
{
    for (int i = 0; i < 3; ++i)
    {
        ColourLabel(Labels[i], i == tab);
        SetObjectActive(Pages[i], i == tab);
    }
}

// Shows the posts kept in the local store; no server request is made. The overscroll markers are
// hidden because paging does not apply to this tab, and the scroll handlers return early in it.
void GUIChatWorldChannel::OnBtnPosted()
{
    Social::WndPigeonSend::CloseDialg();
    SetObjectActive(List, true);
    WorldViewMode = Posted;
    ChooseTab(Posted);
    RefreshContent();
    m_Throttle.Clear();
    SetObjectActive(TopMarker, false);
    SetObjectActive(BottomMarker, false);
}

// Starts the waiting list again from page 1. The stored entries are dropped and the list is
// rebuilt empty before the request goes out, so old rows are not shown while the answer is on its
// way. The mode must already be Waiting when the answer comes, or RecUnPostPigeonMsg ignores it.
void GUIChatWorldChannel::OnBtnUnPost()
{
    Social::WndPigeonSend::CloseDialg();
    SetObjectActive(List, true);
    CurPage = 1;
    WorldViewMode = Waiting;
    ChooseTab(Waiting);
    ChatStore().ClearUnPostPigeonMsg();
    RefreshContent();
    Network::StructMsg::MsgAction::RequirePigeon(CurPage);
    // This first request does not count against the throttle, so the player can ask for another
    // page at once.
    m_Throttle.Clear();
}

// The list makes way for the writing window. Both other tabs close that window and show the list
// again.
void GUIChatWorldChannel::OpenSend()
{
    Social::WndPigeonSend::OpenDialg();
    SetObjectActive(List, false);
    WorldViewMode = Writing;
    ChooseTab(Writing);
}

void GUIChatWorldChannel::RefreshContent()
{
    // Fresh content ends the wait for a page, so the next drag may ask again without waiting for
    // the rest of the two seconds.
    m_Throttle.Clear();
    if (!List)
        return;
    ZqScrollViewList* list = List.GetWrapper();
    list->DeleteAll();
    GameLogic::ChatRecordList records;
    if (WorldViewMode == Posted)
    {
        records = ChatStore().GetChatHistoryByChannel(ChatLogic::World);
        // Posted records are walked from the last stored to the first; waiting records keep the
        // order of the store.
        std::reverse(records.begin(), records.end());
    }
    else
    {
        records = ChatStore().GetChatUnPostWorldChannel();
    }
    for (size_t i = 0; i < records.size(); ++i)
    {
        // A null record ends the list here, unlike in the normal channels, where it is skipped.
        if (!records[i])
            break;
        const RectTransformRef item = list->GetItemObj(kWorldTextItemPrefab);
        if (!item)
            continue;
        item.get_gameObject().SetActive(true);
        if (auto row = item.GetComponent<ChatWorldChannelTextItem>())
        {
            // The second argument is the position over all pages, counting from 0 with ten entries
            // to a page: on page 2 the entry with i = 3 gets (2 - 1) * 10 + 3 = 13.
            row.GetWrapper()->SetChatHistoryItem(*records[i], (CurPage - 1) * 10 + static_cast<int>(i));
            list->AddItem(item, ZqScrollViewList::Top);
        }
    }
}

// Only asks for the page. CurPage stays unchanged until RecUnPostPigeonMsg reports which page
// arrived, so an unanswered request does not move the view.
void GUIChatWorldChannel::RequirePageData(bool next)
{
    const int page = RequestedPage(CurPage, next);
    Network::StructMsg::MsgAction::RequirePigeon(static_cast<uint16_t>(page));
    m_Throttle.Requested();
}

void GUIChatWorldChannel::RecUnPostPigeonMsg(uint16_t page)
{
    // An answer that arrives after the player has left the waiting tab is dropped, so it cannot
    // replace the posts or disturb the writing tab.
    if (WorldViewMode != Waiting)
        return;
    // Set before the rebuild, because the row positions are computed from it.
    CurPage = page;
    RefreshContent();
}

void GUIChatWorldChannel::RecPostedPigeonMsg()
{
    if (WorldViewMode == Posted)
        RefreshContent();
}

// Returns false and leaves the outputs untouched when the list, its scroll view or its content is
// missing. Without a viewport the list's own rectangle gives the visible height.
bool GUIChatWorldChannel::Measure(float& y, float& height, float& visible) const
{
    if (!List)
        return false;
    OrvaneEngine::UI::ScrollRect* scroll = List.GetWrapper()->GetScrollRect();
    if (scroll == nullptr)
        return false;
    const RectTransformRef content = scroll->get_content();
    if (!content)
        return false;
    y = content.get_anchoredPosition().y;
    height = content.get_sizeDelta().y;
    const RectTransformRef view = scroll->get_viewport() ? scroll->get_viewport()
                                                         : RectTransformRef::From(OwnTransform(List.GetWrapper()));
    visible = view ? view.get_rect().get_height() : 0.0f;
    return true;
}

// Turns a drag beyond the edge into a page request when the finger lifts. PageOnDragEnd decides
// from the same measurements and from whether a request is still pending. The posted tab has no
// pages and is left out.
void GUIChatWorldChannel::ScrollEndEvent(OrvaneEngine::EventSystems::PointerEventData&)
{
    if (WorldViewMode == Posted)
        return;
    float y = 0.0f, height = 0.0f, visible = 0.0f;
    if (!Measure(y, height, visible))
        return;
    const PageOnDrag drag = PageOnDragEnd(y, height, visible, m_Throttle.IsRequesting());
    if (drag.kind == PageOnDrag::None)
        return;
    if (drag.topMarker)
        SetObjectActive(TopMarker, true);
    RequirePageData(drag.kind == PageOnDrag::Next);
}

void GUIChatWorldChannel::ScrollRectPosChanged(Vector2)
{
    if (WorldViewMode == Posted)
        return;
    float y = 0.0f, height = 0.0f, visible = 0.0f;
    if (!Measure(y, height, visible))
        return;
    // The edges are taken as half the content height above and below its anchored y. With a height
    // of 600 and a visible height of 400 the reach is 40: at y = -330 the top is -30 and the
    // marker stays off, at y = -350 it is -50 and the marker appears. The bottom mirrors this,
    // with y = 350 giving +50.
    const float top = y + height / 2.0f;
    const float bottom = y - height / 2.0f;
    const float reach = 0.1f * visible;
    const bool requesting = m_Throttle.IsRequesting();
    if (top < 0.0f)
    {
        const bool past = std::fabs(top) > reach;
        // Pulling past the reach during a pending request leaves the marker as it is, while coming
        // back within the reach hides it even then. The same rule holds for the bottom marker.
        if (!(past && requesting))
            SetObjectActive(TopMarker, past);
    }
    else if (bottom > 0.0f)
    {
        const bool past = std::fabs(bottom) > reach;
        if (!(past && requesting))
            SetObjectActive(BottomMarker, past);
    }
}

MonoClass* GUIChatWorldChannel::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI", "GUIChatWorldChannel")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<GUIChatWorldChannel>()
        .Method<&GUIChatWorldChannel::Awake>("Awake")
        .Method<&GUIChatWorldChannel::OnDestroy>("OnDestroy")
        .Method<&GUIChatWorldChannel::OnBtnPosted>("OnBtnPosted")
        .Method<&GUIChatWorldChannel::OnBtnUnPost>("OnBtnUnPost")
        .Method<&GUIChatWorldChannel::OpenSend>("OpenSend");
}
} // namespace VqGUI::Chat
