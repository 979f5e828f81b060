/*
 * Turns chat state and typed text into decisions that the chat windows carry out: each function
 * returns a text, a small struct or an empty optional and draws nothing itself. Two places change
 * state: RefreshChannelBadge may clear a count in the history it is given, and PageRequestThrottle
 * keeps a flag and a timer between ticks. DaysBetween feeds both time texts of the private chat,
 * so their day limits count whole 24-hour spans, not calendar dates. PageOnDragEnd and
 * RequestedPage split paging into whether to ask and which page to ask for.
 */
#include "game/VqGUI/Chat/ChatRules.h"

#include "Runtime/Utilities/UTF8.h"
#include "game/GameLogic/ChatLogic.h"
#include "game/GameLogic/ChatMarkup.h"
#include "game/Global/DateTimeEx.h"
#include "game/Network/StringEncodingConvert.h"
#include "game/Network/StructMsg/MsgTalk.h"

using Network::StringEncodingConvert;

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace VqGUI::Chat
{
namespace
{
std::string Trim(const std::string& text)
{
    // Text of nothing but blanks has no first character to keep and becomes empty here, so the
    // length computed below is never taken from npos.
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string Format2(const char* format, int a, int b)
{
    // snprintf cuts off what does not fit, so a longer format loses its end instead of overrunning
    // the buffer.
    char text[48];
    std::snprintf(text, sizeof(text), format, a, b);
    return text;
}
} // namespace

// 99 is still written as a number and 100 is the first to overflow; a negative count is treated
// like 0.
std::optional<std::string> UnreadBadgeText(int count)
{
    if (count <= 0)
        return std::nullopt;
    if (count >= 100)
        return std::string(kUnreadOverflowText);
    return std::to_string(count);
}

std::optional<std::string> RefreshChannelBadge(GameLogic::ChatHistory& history, int buttonChannel, int shownChannel)
{
    const int count = history.GetUnReadAmountChannelMsg(buttonChannel);
    const bool shownHere = buttonChannel == shownChannel && buttonChannel != GameLogic::ChatLogic::Private;
    if (count == 0 || shownHere)
    {
        // A count other than 0 gets here only for the channel on screen, whose messages are
        // thereby taken as read. Without the clear, the old count would come back once another
        // channel is shown.
        if (count != 0)
            history.ClearUnReadAmountChannelMsg(buttonChannel);
        return std::nullopt;
    }
    return UnreadBadgeText(count);
}

// In "@[Bob]: hi" the separator is found at 5, so the receiver is the 3 units from 2, "Bob", and
// the message starts at 8, "hi". Prefix, separator and text are all converted to UTF-16 units
// first, so these offsets also hold for names outside ASCII.
std::optional<PrivateAddress> SplitPrivateAddress(const std::string& text)
{
    // Characters are UTF-16 units, as the input field counts them.
    const std::u16string t = UTF8ToUTF16Units(text);
    const std::u16string prefix = UTF8ToUTF16Units(kPrivatePrefix);
    const std::u16string separator = UTF8ToUTF16Units(kPrivateSeparator);
    if (t.size() < 2 || t.compare(0, 2, prefix) != 0)
        return std::nullopt;
    const size_t p = t.find(separator);
    if (p == std::u16string::npos || p == 0 || p < 2)
        return std::nullopt;
    PrivateAddress address;
    address.receiver = UTF16UnitsToUTF8(t.substr(2, p - 2));
    // A trimmed "@[Bob]:" is 7 units long and 5 + 3 lies past its end; the test gives an empty
    // message where substr would throw.
    address.message = p + 3 <= t.size() ? UTF16UnitsToUTF8(t.substr(p + 3)) : std::string();
    return address;
}

std::string PrivateAddressInput(const std::string& receiver)
{
    return std::string(kPrivatePrefix) + receiver + kPrivateSuffix;
}

std::optional<std::string> RefuseBeforeSend(const std::string& text)
{
    const std::string t = Trim(text);
    if (t.empty())
        return std::string(kTipEmptyText);
    if (GameLogic::ChatLogic::isContainEmojiCharacter(t))
        return std::string(kTipRefusedCharacters);
    return std::nullopt;
}

std::optional<std::string> TipOfSendResult(int result)
{
    using Network::StructMsg::MsgTalk;
    switch (result)
    {
    case MsgTalk::TooLong:
        return std::string(kTipTooLong);
    case MsgTalk::Forbidden:
        return std::string(kTipLinkCharacters);
    case MsgTalk::EmptyText:
        return std::string(kTipEmptyText2);
    case MsgTalk::NoReceiver:
        return std::string(kTipNoReceiver);
    case MsgTalk::ReceiverIsHero:
        return std::string(kTipSelfReceiver);
    default:
        return std::nullopt;
    }
}

// A refused change is dropped whole, not shortened: a paste that is too long leaves the input at
// `lastAccepted`. The length is counted in GB bytes rather than UTF-8 bytes, and it must stay
// below kMaxTextBytes, so a text of exactly that size is refused too.
std::string AcceptedInput(const std::string& text, const std::string& lastAccepted)
{
    if (GameLogic::ChatLogic::isContainEmojiCharacter(text))
        return lastAccepted;
    if (StringEncodingConvert::ConvertToGb(text).size() >= Network::StructMsg::MsgTalk::kMaxTextBytes)
        return lastAccepted;
    return text;
}

int64_t DaysBetween(uint64_t time, uint64_t now)
{
    // The times are unsigned, so a `time` later than `now` would wrap to a huge number of days; it
    // counts as 0 instead.
    if (now <= time)
        return 0;
    // The division rounds down: 86399 seconds are 0 days and 86400 are 1.
    return static_cast<int64_t>((now - time) / 86400);
}

bool ShowsTimeLine(uint64_t previous, uint64_t time)
{
    // The first message, with no previous time, gets a line. The order test comes before the
    // subtraction because an earlier `time` would wrap around. A gap of 239 seconds hides the
    // line, 240 shows it.
    return previous == 0 || time < previous || time - previous >= 4 * 60;
}

std::string TimeLineText(uint64_t time, uint64_t now)
{
    const Base::DateTimeValue at = DateTimeEx::GetTime(time);
    const int64_t days = DaysBetween(time, now);
    // One whole day still counts as recent: a message from 30 hours ago shows the clock alone.
    if (days <= 1)
        return Format2("%02d:%02d", at.Hour(), at.Minute());
    if (days == 2)
        return std::string(kTwoDaysAgoText) + " " + Format2("%02d:%02d", at.Hour(), at.Minute());
    return Format2("%02d-%02d", at.Month(), at.Day()) + " " + Format2("%02d:%02d", at.Hour(), at.Minute());
}

// Uses the same day limits as TimeLineText but shorter texts: from two days on the clock is left
// out.
std::string PartnerTimeText(uint64_t time, uint64_t now)
{
    const Base::DateTimeValue at = DateTimeEx::GetTime(time);
    const int64_t days = DaysBetween(time, now);
    if (days > 2)
        return Format2("%02d-%02d", at.Month(), at.Day());
    if (days == 2)
        return kTwoDaysAgoText;
    return Format2("%02d:%02d", at.Hour(), at.Minute());
}

// Walks the entries from the back, so the last one in the container becomes the first row. The
// rows point at the history's entries and are not copies; use them only while those entries stay
// in place.
std::vector<const GameLogic::ChatHistory::ChatPrivateHistory*> PartnerRows(const GameLogic::ChatHistory& history,
                                                                           const std::string& hero)
{
    std::vector<const GameLogic::ChatHistory::ChatPrivateHistory*> rows;
    const auto& entries = history.ChatPrivateHistories();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    {
        // This test comes before the account test, so an empty entry of another account ends the
        // list as well.
        if (it->Items.empty())
            break;
        if (it->AccountPlayerName != hero)
            continue;
        rows.push_back(&*it);
    }
    return rows;
}

// The content's y is taken at its middle, so half the height either way gives its edges. With
// height 400 and visible 300 the reach is 30: y = -240 puts the top at -40 and asks for the
// previous page, y = 240 puts the bottom at 40 and asks for the next. A pull of exactly the reach
// asks for nothing.
PageOnDrag PageOnDragEnd(float contentY, float contentHeight, float visible, bool requesting)
{
    PageOnDrag result;
    const float top = contentY + contentHeight / 2.0f;
    const float bottom = contentY - contentHeight / 2.0f;
    const float reach = 0.1f * visible;
    if (requesting)
        return result;
    if (top < 0.0f && std::fabs(top) > reach)
    {
        result.kind = PageOnDrag::Previous;
        result.topMarker = true;
    }
    else if (top >= 0.0f && bottom > 0.0f && std::fabs(bottom) > reach)
    {
        result.kind = PageOnDrag::Next;
    }
    return result;
}

int RequestedPage(int current, bool next)
{
    // Only the lower end is bounded; the next page is not checked against a last one.
    return next ? current + 1 : std::max(1, current - 1);
}

void PageRequestThrottle::Tick(float seconds)
{
    if (!m_Requesting)
        return;
    // Waiting adds up over the ticks. Requested() does not restart it, so a second call during a
    // request does not prolong the block.
    m_Waited += seconds;
    if (m_Waited < kPageRequestSeconds)
        return;
    m_Requesting = false;
    // Back to 0, or the next request would start with its wait already used up.
    m_Waited = 0.0f;
}

// The link name is the decimal index of an entry in `links`: "0" picks the first. Whatever matches
// no case comes back with kind None.
LinkAction DecideLinkAction(const std::vector<GameLogic::SpecialTextIndexInfo>& links, const std::string& linkName,
                            const std::string* hero, const std::function<bool(uint32_t)>& ownsItem)
{
    LinkAction action;
    int k = -1;
    const auto [ptr, ec] = std::from_chars(linkName.data(), linkName.data() + linkName.size(), k);
    // The whole name must be a number: "3x", an empty name and a number too large for int are
    // refused, as is an index outside the list.
    if (ec != std::errc() || ptr != linkName.data() + linkName.size() || k < 0 ||
        static_cast<size_t>(k) >= links.size())
        return action;
    const GameLogic::SpecialTextIndexInfo& link = links[static_cast<size_t>(k)];
    switch (link.LinkType)
    {
    case GameLogic::SpecialTextIndexInfo::kPlayerLink:
    {
        if (hero == nullptr)
            return action;
        const std::string& name = link.LinkText;
        if (name == *hero || name == GameLogic::ChatLogic::GetChannelName(GameLogic::ChatLogic::System) ||
            name == GameLogic::ChatMarkup::kAllReceiverDisplayName || name == kDefaultReceiverName)
        {
            action.kind = LinkAction::HidePopup;
            return action;
        }
        action.kind = LinkAction::ShowPopup;
        action.name = name;
        action.id = link.LinkId;
        return action;
    }
    case GameLogic::SpecialTextIndexInfo::kItemLink:
        if (hero == nullptr || link.kind != GameLogic::SpecialTextIndexInfo::Kind::Item)
            return action;
        // The item's data is filled in before the kind is chosen, so an ItemKind other than 0 or 1
        // returns None with these fields set.
        action.id = link.ItemId;
        action.name = link.ItemName;
        action.owner = link.OwnerName;
        // An empty std::function throws when called, so it is tested first; without one the item
        // counts as not owned.
        if (ownsItem && ownsItem(link.ItemId))
            action.kind = LinkAction::OpenItemTip;
        else if (link.ItemKind == 0)
            action.kind = LinkAction::QueryPigeonItem;
        else if (link.ItemKind == 1)
            action.kind = LinkAction::QueryPigeonMonster;
        return action;
    // Needs no hero, unlike the two cases above. Link id 12 gives the argument "booth 12".
    case GameLogic::SpecialTextIndexInfo::kBoothLink:
        action.kind = LinkAction::OpenBooth;
        action.id = link.LinkId;
        action.boothArgument = std::string(kBoothArgPrefix) + std::to_string(link.LinkId);
        return action;
    default:
        return action;
    }
}
} // namespace VqGUI::Chat
