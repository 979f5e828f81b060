/*
 * Fills chat rows from history records and passes taps on them back to the chat dialog. Awake
 * finds the parts, keeps the starting size and attaches listeners; each fill clears the rich text,
 * writes the new one and then measures it to set the row's height; OnDestroy detaches the
 * listeners. Link taps go to GUIChatArray::OnHrefClick, while a tap beside a link or on the
 * channel label of a normal row prepares a reply to the kept record. The main-view rows reuse this
 * and change the style, the icons or the fill.
 */
#include "game/VqGUI/Chat/ChatTextItems.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/GameLogic/ChatLogic.h"
#include "game/GameLogic/RollingText.h"
#include "game/Global/DateTimeEx.h"
#include "game/Global/LogModule.h"
#include "game/VqGUI/Chat/ChatParts.h"
#include "game/VqGUI/Chat/ChatRules.h"
#include "game/VqGUI/Chat/GUIChatArray.h"
#include "game/VqGUI/Chat/GUIChatPrivate.h"
#include "game/VqGUI/Social/SocialTexts.h"
#include "game/VqGUI/ZqTextRich.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/UI/Button.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/Text.h"

#include <exception>

namespace VqGUI::Chat
{
using GameLogic::ChatLogic;

// Differences of 172799, 172800 and 259200 seconds give the clock, the two-day text and the month
// with the day.
std::string ChatItemTimeText(uint64_t time, uint64_t now)
{
    const Base::DateTimeValue at = DateTimeEx::GetTime(time);
    const int64_t days = DaysBetween(time, now);
    if (days >= 3)
        return Social::FillFormat(Social::kDateFormat, {std::to_string(at.Month()), std::to_string(at.Day())});
    if (days == 2)
        return Social::kTwoDaysText;
    return Social::FillFormat(Social::kClockFormat, {std::to_string(at.Hour()), std::to_string(at.Minute())});
}

namespace
{
OrvaneEngine::Vector2 SizeOf(const OrvaneEngine::RectTransformRef& rect)
{
    // A missing rect counts as size 0, so a row without a header line adds nothing to its height.
    if (!rect)
        return OrvaneEngine::Vector2(0.0f, 0.0f);
    const OrvaneEngine::Rect r = rect.get_rect();
    return OrvaneEngine::Vector2(r.get_width(), r.get_height());
}

OrvaneEngine::RectTransformRef OwnRect(const OrvaneEngine::MonoBehaviour* self)
{
    return OrvaneEngine::RectTransformRef::From(OwnTransform(self));
}
} // namespace

GUIChatArray* ChatNormalChannelContentItem::Dialog() const
{
    return DialogAbove(this);
}

// ---- A normal channel's message ----

void ChatNormalChannelContentItem::FindParts()
{
    FindPart(Text, this, "RowText");
    FindPart(TimeText, this, "RowTime");
    FindPart(HeaderRect, this, "RowHeader");
}

void ChatNormalChannelContentItem::Awake()
{
    FindParts();
    // Must be read before the first fill, since ResetRectSize changes the row's height and uses
    // this size as the minimum. Taken later, a grown height would become the minimum.
    m_DefaultSize = SizeOf(OwnRect(this));
    if (!Text)
        return;
    Text.GetWrapper()->EmotionEnabled = true;
    // The listeners below are bound to the addresses of m_Href and m_None, which live inside this
    // row. Both are set up before they are attached, so a tap cannot meet an empty call or a null
    // owner.
    m_Href.call = [this](std::string name) { OnHrefClick(std::move(name)); };
    m_None.owner = this;
    if (auto* clicks = Text.GetWrapper()->get_onHrefClick())
        clicks->AddListener(OrvaneAction<std::string>::Bind<&HrefForward::On>(&m_Href));
    if (auto* taps = Text.GetWrapper()->get_onNoneHrefClick())
        taps->AddListener(OrvaneAction<OrvaneEngine::Vector2>::Bind<&NoneForward::On>(&m_None));
    // Set even if one of the two events was missing; OnDestroy asks for each event again before it
    // removes anything.
    m_Listening = true;
}

void ChatNormalChannelContentItem::OnDestroy()
{
    if (!m_Listening || !Text)
        return;
    // Binding the same method to the same object names the listener added in Awake. Left attached,
    // it would keep a pointer into a destroyed row.
    if (auto* clicks = Text.GetWrapper()->get_onHrefClick())
        clicks->RemoveListener(OrvaneAction<std::string>::Bind<&HrefForward::On>(&m_Href));
    if (auto* taps = Text.GetWrapper()->get_onNoneHrefClick())
        taps->RemoveListener(OrvaneAction<OrvaneEngine::Vector2>::Bind<&NoneForward::On>(&m_None));
    m_Listening = false;
}

void ChatNormalChannelContentItem::FillTime(const GameLogic::ChatHistoryItem& record)
{
    // The age is worked out at the moment of the fill and this code does not renew it; a row moves
    // from clock to date only when it is filled again.
    if (TimeText)
        TimeText.GetWrapper()->set_text(ChatItemTimeText(record.TimeTick, DateTimeEx::GetCreatetime()));
}

// A null record returns before anything is touched, so the row keeps its former content. Otherwise
// the record is kept, because later taps take channel and names from it.
void ChatNormalChannelContentItem::SetChatHistoryItem(const GameLogic::ChatHistoryItemPtr& record, int)
{
    if (!record)
        return;
    if (Text)
        Text.GetWrapper()->ClearTextInfos();
    ShowChannelIcon(*record);
    m_Record = record;
    FillTime(*record);
    if (Text)
        record->TransToTextRich(*Text.GetWrapper(), 0);
    // Has to come last: it reads the preferred height of the text just written.
    ResetRectSize();
}

void ChatNormalChannelContentItem::ShowChannelIcon(const GameLogic::ChatHistoryItem& record)
{
    const OrvaneEngine::TransformRef label = PartTransform(this, "ChannelLabel");
    if (!label)
        return;
    const OrvaneEngine::UI::Button* button = label.GetComponent<OrvaneEngine::UI::Button>().GetWrapper();
    // The cast gives null both for a missing graphic and for one that is not an image; in either
    // case the icon stays untouched.
    auto* image = button != nullptr ? dynamic_cast<OrvaneEngine::UI::Image*>(button->get_targetGraphic()) : nullptr;
    if (image == nullptr)
        return;
    // ChannelIcon is virtual, so a main-view row gets its own set of icons through this same path.
    // A channel without a sprite leaves the image as it is.
    if (OrvaneEngine::Sprite* sprite = ChannelIcon(record.ChannelType))
        image->set_sprite(sprite);
}

OrvaneEngine::Sprite* ChatNormalChannelContentItem::ChannelIcon(int channel) const
{
    return ChatChannelSpriteOf(channel);
}

OrvaneEngine::Sprite* MainViewChatNormalChannelContentItem::ChannelIcon(int channel) const
{
    return MainViewChatChannelSpriteOf(channel);
}

void ChatNormalChannelContentItem::ResetRectSize()
{
    const OrvaneEngine::Vector2 extra = SizeOf(HeaderRect);
    const OrvaneEngine::RectTransformRef rect = OwnRect(this);
    if (!rect || !Text)
        return;
    const float h = Text.GetWrapper()->get_preferredHeight() + extra.y;
    const OrvaneEngine::Vector2 delta = rect.get_sizeDelta();
    // The larger of text plus header and the starting height wins; the width stays. With a
    // starting height of 40 and a header of 12, a text of 20 needs 32 and gives 40, a text of 50
    // gives 62.
    rect.set_sizeDelta(OrvaneEngine::Vector2(delta.x, h > m_DefaultSize.y ? h : m_DefaultSize.y));
}

void ChatNormalChannelContentItem::OnHrefClick(std::string name)
{
    // Links in system messages do nothing, nor do links in a row that was never filled.
    if (!m_Record || m_Record->ChannelType == ChatLogic::System || !Text)
        return;
    GUIChatArray::OnHrefClick(*Text.GetWrapper(), name);
}

void ChatNormalChannelContentItem::OnNoneClickLink(OrvaneEngine::Vector2)
{
    // The tapped point does not matter; the whole text outside links acts as the channel label.
    OnBtnChannel();
}

void ChatNormalChannelContentItem::OnBtnChannel()
{
    // The system channel is ruled out here and not in ShowInputView, so a direct call of that
    // method skips this test.
    if (!m_Record || m_Record->ChannelType == ChatLogic::System)
        return;
    ShowInputView();
}

void ChatNormalChannelContentItem::ShowInputView()
{
    GUIChatArray* dialog = Dialog();
    if (!m_Record || dialog == nullptr || !dialog->Chat)
        return;
    GUIChat* chat = dialog->Chat.GetWrapper();
    if (chat->NormalPanel)
        chat->NormalPanel.GetWrapper()->ShowInputPanel(true);
    // The reply goes to the other party: if the hero wrote to Bob it is the receiver, Bob; if Bob
    // wrote to the hero it is the sender, again Bob.
    const std::string other = m_Record->IsMeSend() ? m_Record->ReceiverName.str() : m_Record->SenderName.str();
    chat->SetSendMsgChannle(m_Record->ChannelType, other);
}

MonoClass* ChatNormalChannelContentItem::Register(MonoImage* image)
{
    // Registers the main-view class along with this one, so callers need only this Register for
    // both.
    MainViewChatNormalChannelContentItem::Register(image);
    return ManagedClassBuilder(image, "VqGUI", "ChatNormalChannelContentItem")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<ChatNormalChannelContentItem>()
        .Method<&ChatNormalChannelContentItem::Awake>("Awake")
        .Method<&ChatNormalChannelContentItem::OnDestroy>("OnDestroy")
        .Method<&ChatNormalChannelContentItem::OnBtnChannel>("OnBtnChannel");
}

void MainViewChatNormalChannelContentItem::SetChatHistoryItem(const GameLogic::ChatHistoryItemPtr& record, int)
{
    if (!record)
        return;
    // An exception derived from std::exception ends here in the log and does not reach the caller.
    // The steps after it are skipped: if parsing throws, the text is already cleared and the
    // record replaced, but the height and the rolling text stay as they were.
    try
    {
        if (Text)
            Text.GetWrapper()->ClearTextInfos();
        ShowChannelIcon(*record);
        m_Record = record;
        FillTime(*record);
        if (Text)
        {
            // ParseText fills `records` with the links of the text it returns, so the two go on to
            // the widget together and in the same style.
            std::vector<GameLogic::SpecialTextIndexInfo> records;
            const std::string text = GameLogic::ChatHistoryItem::ParseText(GameLogic::DisplayContentStyleType::Inline,
                                                                           record.get(), records, std::string());
            GameLogic::ChatHistoryItem::TransToTextRich(*Text.GetWrapper(), text, 0, records,
                                                        GameLogic::DisplayContentStyleType::Inline);
        }
        ResetRectSize();
        if (const OrvaneEngine::TransformRef rolling = PartTransform(this, "Rolling"))
            if (GameLogic::RollingText* marquee = rolling.GetComponent<GameLogic::RollingText>().GetWrapper())
                marquee->Reset();
    }
    catch (const std::exception& error)
    {
        LogModule::Error(Social::kMainViewEntryErrorFormat, error.what(), "");
    }
}

MonoClass* MainViewChatNormalChannelContentItem::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI", "MainViewChatNormalChannelContentItem")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<MainViewChatNormalChannelContentItem>()
        .Method<&MainViewChatNormalChannelContentItem::Awake>("Awake")
        .Method<&MainViewChatNormalChannelContentItem::OnDestroy>("OnDestroy")
        .Method<&MainViewChatNormalChannelContentItem::OnBtnChannel>("OnBtnChannel");
}

// ---- A world post ----

void ChatWorldChannelTextItem::FindParts()
{
    FindPart(Text, this, "PostText");
    FindPart(NumberText, this, "PostNumber");
    FindPart(CostText, this, "PostCost");
}

// Works like the normal row's Awake but attaches only the link listener; a tap beside a link does
// nothing on a world post.
void ChatWorldChannelTextItem::Awake()
{
    FindParts();
    m_DefaultSize = SizeOf(OwnRect(this));
    if (!Text)
        return;
    Text.GetWrapper()->EmotionEnabled = true;
    m_Href.call = [this](std::string name) { OnHrefClick(std::move(name)); };
    if (auto* clicks = Text.GetWrapper()->get_onHrefClick())
    {
        clicks->AddListener(OrvaneAction<std::string>::Bind<&HrefForward::On>(&m_Href));
        // Set only once the listener is really attached, so OnDestroy has nothing to undo
        // otherwise.
        m_Listening = true;
    }
}

void ChatWorldChannelTextItem::OnDestroy()
{
    if (!m_Listening || !Text)
        return;
    if (auto* clicks = Text.GetWrapper()->get_onHrefClick())
        clicks->RemoveListener(OrvaneAction<std::string>::Bind<&HrefForward::On>(&m_Href));
    m_Listening = false;
}

// Unlike a normal row it does not keep the record; the link data handed to the widget is all that
// a later tap uses.
void ChatWorldChannelTextItem::SetChatHistoryItem(const GameLogic::ChatHistoryItem& record, int serial)
{
    if (CostText)
    {
        // Switched both ways on each fill, so a row refilled from a waiting post to a posted one
        // hides its cost again.
        OwnObject(CostText.GetWrapper()).SetActive(record.IsUnPost);
        if (record.IsUnPost)
            CostText.GetWrapper()->set_text(std::to_string(record.Cost));
    }
    if (Text)
    {
        ZqTextRich& widget = *Text.GetWrapper();
        widget.ClearTextInfos();
        std::vector<GameLogic::SpecialTextIndexInfo> links;
        // Style() is virtual and is the only thing the main-view variant changes in the fill:
        // WithPrefix here, InlineNamed there.
        const std::string text = GameLogic::ChatHistoryItem::ParseText(Style(), &record, links, "");
        GameLogic::ChatHistoryItem::TransToTextRich(widget, text, 0, links, Style());
    }
    if (NumberText)
        NumberText.GetWrapper()->set_text(std::to_string(static_cast<int64_t>(serial) + 1));
    ResetRectSize();
}

void ChatWorldChannelTextItem::ResetRectSize()
{
    const OrvaneEngine::RectTransformRef rect = OwnRect(this);
    if (!rect || !Text)
        return;
    const float h = Text.GetWrapper()->get_preferredHeight();
    // A text no taller than the starting height writes nothing, so the row keeps its present
    // height. With a starting height of 30, a text of 50 sets 50, and a following text of 20
    // leaves it at 50.
    if (h > m_DefaultSize.y)
        rect.set_sizeDelta(OrvaneEngine::Vector2(rect.get_sizeDelta().x, h));
}

void ChatWorldChannelTextItem::OnHrefClick(std::string name)
{
    if (Text)
        GUIChatArray::OnHrefClick(*Text.GetWrapper(), name);
}

MonoClass* ChatWorldChannelTextItem::Register(MonoImage* image)
{
    // As with the normal rows, this one call registers both world-post classes.
    MainViewChatWorldChannelTextItem::Register(image);
    return ManagedClassBuilder(image, "VqGUI", "ChatWorldChannelTextItem")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<ChatWorldChannelTextItem>()
        .Method<&ChatWorldChannelTextItem::Awake>("Awake")
        .Method<&ChatWorldChannelTextItem::OnDestroy>("OnDestroy");
}

MonoClass* MainViewChatWorldChannelTextItem::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI", "MainViewChatWorldChannelTextItem")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<MainViewChatWorldChannelTextItem>()
        .Method<&MainViewChatWorldChannelTextItem::Awake>("Awake")
        .Method<&MainViewChatWorldChannelTextItem::OnDestroy>("OnDestroy");
}
} // namespace VqGUI::Chat
