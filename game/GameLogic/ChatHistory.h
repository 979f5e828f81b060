// The chat records the game session has seen: per channel, per private partner, the unread
// counts per hero and the world posts that wait to be broadcast. Each record turns its raw text
// into a display text with link and title ranges, and writes that into a rich-text widget.
// Records belong to the hero who was logged in when they arrived, so heroes sharing a device
// never see each other's histories. Nothing is written to disk.
#pragma once

#include "game/GameLogic/ChatRecordRing.h"
#include "game/GameLogic/IGameData.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace VqGUI
{
class ZqTextRich;
}

namespace GameLogic
{
// A name whose assignment passes through a translation (the system sender's and the "all"
// receiver's names are shown as words of their own).
template<std::string (*Translate)(std::string_view)>
class ChatName
{
public:
    ChatName& operator=(std::string_view value)
    {
        m_Value = Translate(value);
        return *this;
    }
    operator const std::string&() const { return m_Value; }
    const std::string& str() const { return m_Value; }
    bool empty() const { return m_Value.empty(); }
    friend bool operator==(const ChatName& a, std::string_view b) { return a.m_Value == b; }
    friend std::ostream& operator<<(std::ostream& out, const ChatName& name) { return out << name.m_Value; }

private:
    std::string m_Value;
};

std::string TranslateSenderName(std::string_view name);
std::string TranslateRecvName(std::string_view name);

// One special range of a display text; positions are UTF-16 indexes into it. One type for
// every kind keeps the records a plain list of values.
struct SpecialTextIndexInfo
{
    enum class Kind
    {
        Link,  // a player name or a simple link
        Item,  // an item, pet or booth link
        Title, // a legion title
        Emotion,
    };
    enum LinkTypes
    {
        kItemLink = 1,
        kPlayerLink = 3,
        kBoothLink = 4,
    };
    Kind kind = Kind::Link;
    int StartIndex = 0;
    int EndIndex = 0;
    // Links
    std::string LinkText;
    int LinkType = 0;
    int64_t LinkId = 0;
    bool IsNameLink = false;
    // Item links
    std::string OwnerName;
    std::string ItemName;
    int16_t ItemKind = 0;
    uint32_t ItemId = 0;
    // A pigeon's link colour type (its marker's third field); -1 when the field is empty.
    int ItemColourType = -1;
    // Emotions
    std::string EmotionToken;

    bool IsLink() const { return kind == Kind::Link || kind == Kind::Item; }
};

enum class DisplayContentStyleType : int
{
    WithPrefix = 0,
    Default = 1,
    ContentOnly = 2,
    Inline = 3,
    InlineNamed = 4,
};

class ChatHistoryItem
{
public:
    static constexpr int kWorldChannel = 3;

    std::string AccountPlayerName;
    ChatName<&TranslateSenderName> SenderName;
    ChatName<&TranslateRecvName> ReceiverName;
    std::string ChatInfo;
    std::string ContentText;
    std::vector<SpecialTextIndexInfo> SpecialTextIndexInfos;
    int ChannelType = 0;
    uint64_t SenderGuid = 0;
    uint64_t ReceiverGuid = 0;
    uint64_t TimeTick = 0;
    uint32_t Cost = 0;
    bool IsUnPost = false;
    bool IsOffLineMsg = false;
    uint32_t LookFace = 0;

    // The sender is the hero logged in now.
    bool IsMeSend() const;
    void Clear() { SpecialTextIndexInfos.clear(); }

    // Keeps the raw text and makes the display text (style 1) and its records.
    void ParseText(const std::string& text);
    const std::string& Content() const { return ContentText; }
    // The display text of a record in a style; appends its records. Received text is cut to a
    // bounded length, reads a bounded number of markers and cannot open a tag of its own.
    static std::string ParseText(DisplayContentStyleType style, const ChatHistoryItem* item,
                                 std::vector<SpecialTextIndexInfo>& records, const std::string& prefix);

    // The display text with its link records written in as widget link elements, numbered
    // from `firstLinkNumber`; other records write nothing.
    static std::string LinkMarkup(const std::string& text, int firstLinkNumber,
                                  const std::vector<SpecialTextIndexInfo>& records,
                                  std::optional<DisplayContentStyleType> style = std::nullopt);
    // Sets the widget's text to LinkMarkup and appends one copy per link to its link list, so
    // that the link number a click reports is the index of its copy.
    void TransToTextRich(VqGUI::ZqTextRich& widget, int firstLinkNumber) const;
    static void TransToTextRich(VqGUI::ZqTextRich& widget, const std::string& text, int firstLinkNumber,
                                const std::vector<SpecialTextIndexInfo>& records,
                                std::optional<DisplayContentStyleType> style = std::nullopt);
    static std::string GetPlaceholdString(int, int);

    // The legion title of a rank in a title set; tests put in their own table.
    using TitleLookup = std::function<std::optional<std::string>(int titleSet, int rank)>;
    static void SetTitleLookupForTests(TitleLookup lookup);
};

using ChatHistoryItemPtr = std::shared_ptr<ChatHistoryItem>;
using ChatRecordList = std::vector<ChatHistoryItemPtr>;

// One store for the whole process (the game data pool initialises it); histories survive the
// pool's reset.
class ChatHistory : public IGameData
{
public:
    static constexpr int kHistoryLimit = 999;
    // The private conversations are not bounded by channel: each partner keeps this many
    // records, and the least recently active partners beyond this many are dropped.
    static constexpr size_t kPrivateRecordLimit = 999;
    static constexpr size_t kPrivatePartnerLimit = 200;

    struct ChatPrivateHistory
    {
        std::string AccountPlayerName;
        std::string PlayerName;
        std::deque<ChatHistoryItemPtr> Items;
        uint32_t LookFace = 0;
        int UnReadCount = 0;
    };
    struct UnReadMsg
    {
        int ChannelType = 7;
        int Amount = 0;
    };

    // Channel 2 has no limit.
    void GameInit() override;
    void GameReset() override {}
    const std::map<int, int>& ChannelLimits() const { return m_ChannelLimits; }

    // A null record is ignored.
    void AddChatHistoryItem(const ChatHistoryItemPtr& item);
    void AddChatHistoryItem(const ChatHistoryItem& item)
    {
        AddChatHistoryItem(std::make_shared<ChatHistoryItem>(item));
    }
    // Files a private record under its partner; reports an offline duplicate.
    void AddPrivateHistory(const ChatHistoryItemPtr& item, bool& duplicate);

    // The current hero's records of a channel, oldest first.
    ChatRecordList GetChatHistoryByChannel(int channel);
    std::vector<ChatHistoryItemPtr>& GetChatUnPostWorldChannel() { return m_ChatUnPostWorldChannel; }
    // Null when the current hero has no conversation with the partner.
    std::optional<ChatRecordList> GetPrivateRecordByPlayerName(const std::string& partner) const;
    const std::deque<ChatPrivateHistory>& ChatPrivateHistories() const { return m_ChatPrivateHistories; }
    // A channel's list as stored (empty before the channel's first record).
    const ChatRecordRing& ChannelList(int channel) const;

    int GetUnReadAmountChannelMsg(int channel) const;
    void ClearUnReadAmountChannelMsg(int channel);
    int GetUnReadAmountPrivateChannelMsg(const std::string& partner) const;
    void ClearUnReadAmountPrivateChannelMsg(const std::string& partner);
    // Every channel but the system one.
    int GetCurrUserUnReadAmount() const;
    void ClearCurrUserUnReadAmount(int channel);

    void ClearWorldChannelMsg();
    // Drops the world posts still waiting.
    void ClearUnPostPigeonMsg() { m_ChatUnPostWorldChannel.clear(); }

private:
    void AppendLimited(int channel, const ChatHistoryItemPtr& item);
    ChatRecordRing& MutableList(int channel);
    ChatRecordRing& OtherList(int channel);
    int LimitOf(int channel) const;
    int OtherLimit(int channel) const;
    // The unread list of a hero other than the last one seen (made when missing).
    std::vector<UnReadMsg>& UnReadOfNewHero(const std::string& hero);

    // Every record is filed into two lists: the client's channels sit in an array, any other
    // number in the map.
    static constexpr int kKnownChannels = 8;
    static constexpr int kNoLimit = -1;
    std::map<int, int> m_ChannelLimits;
    std::array<int, kKnownChannels> m_KnownLimits{kNoLimit, kNoLimit, kNoLimit, kNoLimit,
                                                  kNoLimit, kNoLimit, kNoLimit, kNoLimit};
    std::array<ChatRecordRing, kKnownChannels> m_KnownHistory;
    std::map<int, ChatRecordRing> m_OtherHistory;
    // The unread list of the hero last seen, kept so that filing needs no look-up by name.
    std::string m_UnReadHero;
    std::vector<UnReadMsg>* m_UnReadOfHero = nullptr;
    std::vector<ChatHistoryItemPtr> m_ChatUnPostWorldChannel;
    std::deque<ChatPrivateHistory> m_ChatPrivateHistories;
    std::map<std::string, std::vector<UnReadMsg>> m_UnReadMsgs;
    std::map<std::string, std::map<int, int>> m_HeroUnReadCounts;
    // A missing hero is reported once until a hero is there again.
    bool m_ReportedMissingHero = false;
};

// The name of the hero logged in now; null when there is no game manager.
const std::string* CurrentHeroName();
} // namespace GameLogic
