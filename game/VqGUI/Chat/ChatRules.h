// The chat windows' decisions, apart from their objects: the unread badge, the private address
// typed into an input, what a send needs before it goes, the time lines and time texts of the
// private chat, the order of the partner list, and what a click on a link does.
#pragma once
#include "game/GameLogic/ChatHistory.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace VqGUI::Chat
{
// ---- Literals of the windows ----
constexpr const char* kPrivatePrefix = "@[";    // two characters
constexpr const char* kPrivateSeparator = "]:"; // the message starts three characters after it
constexpr const char* kPrivateSuffix = "]: ";
constexpr const char* kUnreadOverflowText = "99+";
constexpr const char* kDefaultReceiverName = "ALL"; // what the talk message writes for no receiver
constexpr const char* kTipEmptyText = "Please type a message first.";
constexpr const char* kTipRefusedCharacters = "The message holds characters that cannot be sent.";
constexpr const char* kTipNoLegion = "You are not in a legion.";
constexpr const char* kTipTooLong = "The message is too long.";
constexpr const char* kTipLinkCharacters = "The message holds link characters.";
constexpr const char* kTipEmptyText2 = "The message is empty.";
constexpr const char* kTipNoReceiver = "Choose whom to write to.";
constexpr const char* kTipSelfReceiver = "You cannot write to yourself.";
constexpr float kTipSeconds = 2.0f;
constexpr const char* kTwoDaysAgoText = "Two days ago";
constexpr const char* kBoothArgPrefix = "booth ";
constexpr float kPageRequestSeconds = 2.0f;

// The badge of a channel button: none for 0, the count, or the overflow text from 100 on.
std::optional<std::string> UnreadBadgeText(int count);

// The badge of a channel button while `shownChannel` is shown: the shown channel's badge is
// hidden and its count cleared, except on the private channel, whose badge stays.
std::optional<std::string> RefreshChannelBadge(GameLogic::ChatHistory& history, int buttonChannel, int shownChannel);

// "@[Name]: text" sends "text" to Name: the receiver and the message, or nothing when the text
// carries no address (the separator missing or right after the prefix).
struct PrivateAddress
{
    std::string receiver;
    std::string message;
};
std::optional<PrivateAddress> SplitPrivateAddress(const std::string& text);
// The input a channel label writes: the address of the receiver.
std::string PrivateAddressInput(const std::string& receiver);

// What stops a send before it reaches the server: the tip to show, or none. `text` is trimmed.
std::optional<std::string> RefuseBeforeSend(const std::string& text);
// The tip of a talk-message result (MsgTalk::SendMsg): none for 0 and for codes without one.
std::optional<std::string> TipOfSendResult(int result);
// The input check: the text an input change keeps (the last accepted one when the new one is
// too long in the game's encoding or holds a refused character).
std::string AcceptedInput(const std::string& text, const std::string& lastAccepted);

// ---- Times of the private chat (seconds in the game's time-stamp form) ----
// Whole days from `time` to `now`.
int64_t DaysBetween(uint64_t time, uint64_t now);
// A message's time line is hidden under one from less than four minutes before.
bool ShowsTimeLine(uint64_t previous, uint64_t time);
std::string TimeLineText(uint64_t time, uint64_t now);
std::string PartnerTimeText(uint64_t time, uint64_t now);

// The partner list: the hero's entries, most recently active first, up to the first without
// records.
std::vector<const GameLogic::ChatHistory::ChatPrivateHistory*> PartnerRows(const GameLogic::ChatHistory& history,
                                                                           const std::string& hero);

// ---- Paging the waiting world posts by overscroll ----
struct PageOnDrag
{
    enum Kind
    {
        None,
        Previous, // pulled down past the top
        Next,     // pulled up past the bottom
    };
    Kind kind = None;
    bool topMarker = false;
};
// At the end of a drag, from the content's anchored y and height and the visible height: a
// pull by more than a tenth of the visible height asks for a page, unless one is in flight.
PageOnDrag PageOnDragEnd(float contentY, float contentHeight, float visible, bool requesting);
// The page a pull asks for: never below page 1.
int RequestedPage(int current, bool next);
// A request in flight blocks the next for two seconds.
class PageRequestThrottle
{
public:
    void Requested() { m_Requesting = true; }
    void Clear()
    {
        m_Requesting = false;
        m_Waited = 0.0f;
    }
    void Tick(float seconds);
    bool IsRequesting() const { return m_Requesting; }

private:
    bool m_Requesting = false;
    float m_Waited = 0.0f;
};

// ---- Link clicks ----
struct LinkAction
{
    enum Kind
    {
        None,
        HidePopup, // the hero's own name or a name that is no player
        ShowPopup, // another player: name and id
        OpenItemTip,
        QueryPigeonItem,
        QueryPigeonMonster,
        OpenBooth,
    };
    Kind kind = None;
    std::string name;
    int64_t id = 0;
    std::string owner;
    std::string boothArgument;
};
// `ownsItem` tells whether the hero holds an item with an id; `hero` is null without a hero.
LinkAction DecideLinkAction(const std::vector<GameLogic::SpecialTextIndexInfo>& links, const std::string& linkName,
                            const std::string* hero, const std::function<bool(uint32_t)>& ownsItem);
} // namespace VqGUI::Chat
