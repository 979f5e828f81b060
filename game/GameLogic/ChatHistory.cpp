/*
 * Turns chat records into display text with link positions, and files them by channel with unread
 * counts for the current hero. ParseText notes positions in UTF-16 units, and LinkMarkup later
 * uses them to wrap the links in tags, so a text and its records must come from the same parse.
 * AddChatHistoryItem files a record, sending private ones through AddPrivateHistory first. The
 * hero's name is read from the game singleton on each call, so after a change of hero the same
 * queries answer for the new one.
 */
#include "game/GameLogic/ChatHistory.h"

#include "Platform/ManagedRuntime/MonoException.h"
#include "Runtime/Utilities/UTF8.h"
#include "game/Base/RemoteLog/RemoteLog.h"
#include "game/GameLogic/ChatLogic.h"
#include "game/GameLogic/ChatMarkup.h"
#include "game/GameLogic/ChatMarkupScan.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/Global/TestHook.h"
#include "game/VqGUI/Resource/SynMemberTitleResource.h"
#include "game/VqGUI/ZqTextRich.h"

#include <algorithm>
#include <charconv>

namespace GameLogic
{
namespace CM = ChatMarkup;

namespace
{
// Names are short and most pairs filing compares differ in their first letter: comparing in
// place spares the library call each record would otherwise make two or three times.
bool SameName(std::string_view a, std::string_view b)
{
    // Equal lengths are what keep the shared index below inside both names.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (a[i] != b[i])
            return false;
    }
    return true;
}
} // namespace

// Null means there is no game manager, while an empty name means a hero not yet named; callers
// treat the two differently. The pointer refers to the manager's own data, so it must not be kept.
const std::string* CurrentHeroName()
{
    GameManager* game = Singleton<GameManager>::InstanceIfExists();
    return game != nullptr ? &game->GetHeroData().HeroName : nullptr;
}

std::string TranslateSenderName(std::string_view name)
{
    if (name == CM::kSystemSenderName)
        return ChatLogic::GetChannelName(ChatLogic::System);
    return std::string(name);
}

std::string TranslateRecvName(std::string_view name)
{
    if (name == CM::kAllReceiverName)
        return CM::kAllReceiverDisplayName;
    return std::string(name);
}

// ---- Records ----

namespace
{
TestHook<ChatHistoryItem::TitleLookup>& TitleLookupHook()
{
    static TestHook<ChatHistoryItem::TitleLookup> hook;
    return hook;
}

std::optional<std::string> LookUpTitle(int titleSet, int rank)
{
    // A lookup set by a test replaces the real table entirely, including its failure handling.
    if (TitleLookupHook())
        return TitleLookupHook()(titleSet, rank);
    // The table lives on an engine object; a record parsed where there is none (a tool, a
    // message test) shows no title rather than failing.
    try
    {
        auto* titles = VqGUI::Resource::SynMemberTitleResource::GetInstance();
        return titles != nullptr ? titles->GetTitle(titleSet, rank) : std::nullopt;
    }
    catch (const MonoException& e)
    {
        LogModule::Warn("legion title table unavailable: {0}", e.GetMessage());
        return std::nullopt;
    }
}

int CurrentTitleSet()
{
    GameManager* game = Singleton<GameManager>::InstanceIfExists();
    // Without a game or legion attributes the title set is 0.
    if (game == nullptr || !game->GetSyndicateData().m_AttrInfo)
        return 0;
    return game->GetSyndicateData().m_AttrInfo->ucMemberTitle;
}

// Accepts a text only when all of it is one number that fits T: "12" parses, while "", "12a", "
// 12" and "+12" fail, and so does "40000" for a 16-bit signed T.
template<class T>
bool ParseWhole(std::string_view text, T& value)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

template<class T>
T ParseOrZero(std::string_view text)
{
    // A failed parse gives 0 and not the digits read so far: for "12a" from_chars has already
    // stored 12 in value, which is dropped here.
    T value{};
    return ParseWhole(text, value) ? value : T{};
}

// The first `count` code points of a text.
std::string_view CutToCharacters(std::string_view text, size_t count)
{
    // Steps over whole UTF-8 sequences, so the cut never falls inside a character. A text shorter
    // than count is returned complete.
    const char* cursor = text.data();
    const char* end = text.data() + text.size();
    for (size_t i = 0; i < count && cursor < end; ++i)
        cursor += UTF8SequenceLength(cursor, end);
    return text.substr(0, static_cast<size_t>(cursor - text.data()));
}

// A display text being built, with its length in UTF-16 units (the widget's character indexes).
struct DisplayText
{
    std::string text;
    // Must grow with each append to text, because link positions are read from it. After a
    // two-byte "é" and a four-byte emoji the text holds 6 bytes but 3 units.
    int units = 0;
    void Append(std::string_view piece)
    {
        text.append(piece);
        units += static_cast<int>(UTF16UnitCount(piece));
    }
    void AppendReceived(std::string_view piece)
    {
        // Neutralising can change the length, so the units are counted from what was really
        // appended and not from the piece.
        const size_t from = text.size();
        CM::AppendNeutralised(text, piece);
        units += static_cast<int>(UTF16UnitCount(std::string_view(text).substr(from)));
    }
};

enum MarkerKind
{
    kSimpleLink = 0,
    kItemLinkMarker = 1,
    kTitleMarker = 3,
};

struct KindedMatch
{
    CM::MarkerMatch match;
    int kind = 0;
};

// The shown label and the linked name can differ: the hero's own link shows the label for "me" but
// still carries the real name.
void AddNameLink(DisplayText& d, std::vector<SpecialTextIndexInfo>& records, const std::string& shown,
                 const std::string& name, uint64_t guid)
{
    SpecialTextIndexInfo link;
    link.kind = SpecialTextIndexInfo::Kind::Link;
    // Start is inclusive and end exclusive: a five-letter name at the beginning of the text gets 0
    // and 5.
    link.StartIndex = d.units;
    d.AppendReceived(shown);
    link.EndIndex = d.units;
    link.LinkType = SpecialTextIndexInfo::kPlayerLink;
    // A guid above the signed range becomes negative here; casting it back to unsigned restores
    // it.
    link.LinkId = static_cast<int64_t>(guid);
    link.LinkText = name;
    link.IsNameLink = true;
    records.push_back(std::move(link));
}

// The shown text of a link, "<#NAME#>", with the name neutralised.
void AppendLinkName(DisplayText& d, std::string_view name)
{
    d.Append(CM::kLinkNameOpen);
    d.AppendReceived(name);
    d.Append(CM::kLinkNameClose);
}
} // namespace

void ChatHistoryItem::SetTitleLookupForTests(TitleLookup lookup)
{
    TitleLookupHook() = std::move(lookup);
}

bool ChatHistoryItem::IsMeSend() const
{
    const std::string* hero = CurrentHeroName();
    // An unnamed hero matches nothing, so a record with an empty sender isn't taken for the hero's
    // own.
    return hero != nullptr && !hero->empty() && SenderName == *hero;
}

void ChatHistoryItem::ParseText(const std::string& text)
{
    // Stored first, because the overload called below reads the text from the item.
    ContentText = text;
    SpecialTextIndexInfos.clear();
    // Parsing fills a local list, so the member list is empty and not half filled if parsing
    // throws.
    std::vector<SpecialTextIndexInfo> records;
    ChatInfo = ParseText(DisplayContentStyleType::Default, this, records, std::string());
    SpecialTextIndexInfos = std::move(records);
}

// Builds the name header, then replaces the content's markers with their shown text. Records are
// appended to the caller's list with positions in the returned text, so a list that already holds
// records of another text would mix two sets of positions.
std::string ChatHistoryItem::ParseText(DisplayContentStyleType style, const ChatHistoryItem* item,
                                       std::vector<SpecialTextIndexInfo>& records, const std::string& prefix)
{
    if (item == nullptr)
        return std::string();
    DisplayText d;
    // A style outside 0 to 4 gets no name header, just like ContentOnly and the system channel.
    const int s = static_cast<int>(style);
    // 1. Who said it to whom.
    if (item->ChannelType != ChatLogic::System && s >= 0 && s <= 4 && style != DisplayContentStyleType::ContentOnly)
    {
        if (style == DisplayContentStyleType::WithPrefix)
            d.Append(prefix);
        const bool mine = item->IsMeSend();
        AddNameLink(d, records, mine ? std::string(CM::kMeName) : item->SenderName.str(), item->SenderName,
                    item->SenderGuid);
        // The receiver of a private message is shown only when the hero sent it: the hero writing
        // to Ann shows both names, Ann writing to the hero shows hers alone. World messages leave
        // it out as well.
        const bool showReceiver = !item->ReceiverName.empty() && item->ChannelType != ChatLogic::World &&
                                  (item->ChannelType != ChatLogic::Private || mine);
        if (showReceiver)
        {
            d.Append(CM::kReceiverJoin);
            AddNameLink(d, records, item->ReceiverName, item->ReceiverName, item->ReceiverGuid);
        }
        d.Append(CM::kNameSeparator);
        if (style == DisplayContentStyleType::WithPrefix || style == DisplayContentStyleType::Default)
            d.Append(CM::kLineBreak);
    }

    // 2. The markers of the (bounded) content, by start; the first of two overlapping wins.
    const std::string_view t = CutToCharacters(item->ContentText, CM::kMaxContentCharacters);
    CM::MarkerMatches found;
    std::vector<KindedMatch> matches;
    const auto collect = [&](void (*scan)(std::string_view, CM::MarkerMatches&, size_t), int kind)
    {
        found.clear();
        scan(t, found, CM::kMaxMarkers);
        for (const auto& m : found)
            matches.push_back({m, kind});
    };
    // The order of these scans breaks ties: the sort is stable, so at the same start an item link
    // comes before a simple link, and that before a title.
    collect(&CM::ScanItemLinks, kItemLinkMarker);
    collect(&CM::ScanLinks, kSimpleLink);
    collect(&CM::ScanTitles, kTitleMarker);
    std::stable_sort(matches.begin(), matches.end(),
                     [](const KindedMatch& a, const KindedMatch& b) { return a.match.begin() < b.match.begin(); });
    // Each scan had the full limit to itself, so the merged list can exceed it. Trimming after the
    // sort keeps the earliest markers, whatever their kind.
    if (matches.size() > CM::kMaxMarkers)
        matches.resize(CM::kMaxMarkers);

    // 3. Each marker becomes its shown text; the text between stays as written, neutralised.
    size_t p = 0;
    for (const KindedMatch& km : matches)
    {
        const CM::MarkerMatch& m = km.match;
        // p is the end of the last accepted marker. After one covering bytes 4 to 20, a marker
        // starting at 10 is skipped and one starting at 20 is taken.
        if (m.begin() < p)
            continue;
        // One more than the highest group index read below: 4 for an item link, 3 for a simple
        // link and 2 for a title.
        const int needed = km.kind == kItemLinkMarker ? 5 : km.kind == kSimpleLink ? 4 : 3;
        if (m.groupCount < needed)
        {
            LogModule::Warn("chat marker with too few parts left as text");
            // p stays put, so the marker's own characters go out with the next plain stretch or
            // with the rest at the end.
            continue;
        }
        d.AppendReceived(t.substr(p, m.begin() - p));
        if (km.kind == kTitleMarker)
        {
            int rank = 0;
            std::string title = CM::kTitleFallback;
            // The fallback title is for a rank that isn't a number. A numeric rank without a title
            // gives an empty string, and the record then covers no characters.
            if (ParseWhole(m.group(t, 2), rank))
                title = LookUpTitle(CurrentTitleSet(), rank).value_or(std::string());
            SpecialTextIndexInfo info;
            info.kind = SpecialTextIndexInfo::Kind::Title;
            info.StartIndex = d.units;
            d.AppendReceived(title);
            info.EndIndex = d.units;
            records.push_back(std::move(info));
        }
        else
        {
            SpecialTextIndexInfo info;
            info.StartIndex = d.units;
            // An id that doesn't fit 32 signed bits becomes 0, and the link is still shown.
            info.LinkId = ParseOrZero<int32_t>(m.group(t, 2));
            if (km.kind == kSimpleLink)
            {
                info.kind = SpecialTextIndexInfo::Kind::Link;
                info.LinkType = SpecialTextIndexInfo::kItemLink;
                AppendLinkName(d, m.group(t, 3));
            }
            else
            {
                info.kind = SpecialTextIndexInfo::Kind::Item;
                info.ItemKind = ParseOrZero<int16_t>(m.group(t, 1));
                // Kind 2 marks a booth link; other kinds, and a kind that can't be read and so
                // became 0, are item links.
                info.LinkType = info.ItemKind == 2 ? SpecialTextIndexInfo::kBoothLink : SpecialTextIndexInfo::kItemLink;
                info.OwnerName = item->SenderName;
                // Read as unsigned, so 3000000000 is kept here although LinkId became 0 for the
                // same text.
                info.ItemId = ParseOrZero<uint32_t>(m.group(t, 2));
                // An empty part leaves the field's default, whereas a part that isn't a number
                // sets 0.
                if (!m.group(t, 3).empty())
                    info.ItemColourType = ParseOrZero<int>(m.group(t, 3));
                info.ItemName = std::string(m.group(t, 4));
                AppendLinkName(d, m.group(t, 4));
            }
            info.EndIndex = d.units;
            records.push_back(std::move(info));
        }
        p = m.end();
    }
    // 4. The rest.
    d.AppendReceived(t.substr(p));
    // Without the move the text would be copied, since a member of a local object isn't moved
    // implicitly on return.
    return std::move(d.text);
}

// Maps each UTF-16 unit to a byte offset, then inserts an opening and a closing tag around each
// link. The records must be in ascending order and must not overlap, because every insertion is
// taken to lie before the next link.
std::string ChatHistoryItem::LinkMarkup(const std::string& text, int firstLinkNumber,
                                        const std::vector<SpecialTextIndexInfo>& records,
                                        std::optional<DisplayContentStyleType> style)
{
    // Records index UTF-16 units; the text is UTF-8: the byte at which each unit starts.
    std::vector<size_t> offsets;
    offsets.reserve(text.size() + 1);
    const char* begin = text.data();
    const char* end = begin + text.size();
    for (const char* cursor = begin; cursor < end;)
    {
        const size_t length = UTF8SequenceLength(cursor, end);
        offsets.push_back(static_cast<size_t>(cursor - begin));
        // For "a", a four-byte emoji and "b" the offsets become 0, 1, 5, 5 and 6. A position
        // between the emoji's two units maps to the byte after it, so no tag can split the
        // character.
        if (length == 4)
            offsets.push_back(static_cast<size_t>(cursor - begin) + length); // the pair's second unit
        cursor += length;
    }
    // The extra entry makes the end of the text a valid position, which a link reaching the last
    // character needs.
    offsets.push_back(text.size());
    const int units = static_cast<int>(offsets.size()) - 1;

    std::string out = text;
    // Bytes inserted so far. With a link at 0 to 2 and another at 3 to 5 in "ab cd", the second
    // opening goes to byte 3 plus the lengths of the first pair of tags.
    size_t shift = 0;
    int n = firstLinkNumber;
    const std::string closing = std::string(CM::kLinkStyleClose) + CM::kLinkCloseTag;
    for (const SpecialTextIndexInfo& r : records)
    {
        if (!r.IsLink())
            continue;
        const char* linkStyle =
            r.LinkType == SpecialTextIndexInfo::kPlayerLink ? CM::kPlayerLinkStyle : CM::kItemLinkStyle;
        // The inline styles change the look of the sender and receiver names alone; links inside
        // the content keep theirs.
        if (style && r.IsNameLink &&
            (*style == DisplayContentStyleType::Inline || *style == DisplayContentStyleType::InlineNamed))
            linkStyle = CM::kInlinePlayerLinkStyle;
        std::string opening = CM::kLinkOpenTag;
        opening += std::to_string(n);
        opening += CM::kLinkOpenTagEnd;
        opening += linkStyle;
        // Records from elsewhere may not fit the text: keep them inside it.
        const int start = std::clamp(r.StartIndex, 0, units);
        // Using start as the lower bound turns an end that lies before the start into an empty
        // link, so the closing tag never precedes its opening.
        const int stop = std::clamp(r.EndIndex, start, units);
        out.insert(shift + offsets[static_cast<size_t>(start)], opening);
        out.insert(shift + opening.size() + offsets[static_cast<size_t>(stop)], closing);
        shift += opening.size() + closing.size();
        // Advances for links alone: the records link, title, link with a first number of 3 get the
        // numbers 3 and 4.
        ++n;
    }
    return out;
}

void ChatHistoryItem::TransToTextRich(VqGUI::ZqTextRich& widget, int firstLinkNumber) const
{
    TransToTextRich(widget, ChatInfo, firstLinkNumber, SpecialTextIndexInfos);
}

void ChatHistoryItem::TransToTextRich(VqGUI::ZqTextRich& widget, const std::string& text, int firstLinkNumber,
                                      const std::vector<SpecialTextIndexInfo>& records,
                                      std::optional<DisplayContentStyleType> style)
{
    const std::string markup = LinkMarkup(text, firstLinkNumber, records, style);
    // Uses the same filter and order as LinkMarkup, so the infos line up with the numbers in the
    // tags. A change to one loop needs the same change in the other.
    for (const SpecialTextIndexInfo& r : records)
    {
        if (r.IsLink())
            widget.LinkInfos().push_back(r);
    }
    widget.set_text(markup);
}

std::string ChatHistoryItem::GetPlaceholdString(int, int)
{
    // The placeholder is the same for any arguments.
    return CM::kEmotionPlaceholder;
}

// ---- The store ----

void ChatHistory::GameInit()
{
    // Each limit is written twice because LimitOf reads the array for known channels, while
    // OtherLimit reads the map. Channel 2 isn't listed, so its limit isn't set here.
    for (const int channel : {0, 1, 3, 4, 5, 6, 7})
    {
        m_ChannelLimits[channel] = kHistoryLimit;
        m_KnownLimits[static_cast<size_t>(channel)] = kHistoryLimit;
    }
}

// What makes a list or a hero's unread list stays out of filing's fast path.
ChatRecordRing& ChatHistory::OtherList(int channel)
{
    // Creates the list on first use; ChannelList is the lookup that leaves the map unchanged.
    return m_OtherHistory[channel];
}

ChatRecordRing& ChatHistory::MutableList(int channel)
{
    if (channel >= 0 && channel < kKnownChannels)
        return m_KnownHistory[static_cast<size_t>(channel)];
    return OtherList(channel);
}

const ChatRecordRing& ChatHistory::ChannelList(int channel) const
{
    // One shared empty list answers for channels without records, so the returned reference is
    // valid in that case too.
    static const ChatRecordRing none;
    if (channel >= 0 && channel < kKnownChannels)
        return m_KnownHistory[static_cast<size_t>(channel)];
    const auto list = m_OtherHistory.find(channel);
    return list != m_OtherHistory.end() ? list->second : none;
}

int ChatHistory::OtherLimit(int channel) const
{
    const auto limit = m_ChannelLimits.find(channel);
    return limit != m_ChannelLimits.end() ? limit->second : kNoLimit;
}

int ChatHistory::LimitOf(int channel) const
{
    if (channel >= 0 && channel < kKnownChannels)
        return m_KnownLimits[static_cast<size_t>(channel)];
    return OtherLimit(channel);
}

// Sets the cached name and list together. AddChatHistoryItem trusts the pointer while the name
// matches, so code that erases from m_UnReadMsgs must also reset the cache.
std::vector<ChatHistory::UnReadMsg>& ChatHistory::UnReadOfNewHero(const std::string& hero)
{
    m_UnReadOfHero = &m_UnReadMsgs[hero]; // map nodes stay where they are
    m_UnReadHero = hero;
    return *m_UnReadOfHero;
}

void ChatHistory::AppendLimited(int channel, const ChatHistoryItemPtr& item)
{
    const int limit = LimitOf(channel);
    // A negative limit stands for none and is translated before the cast, which would otherwise
    // make it a huge size.
    MutableList(channel).Append(item, limit < 0 ? ChatRecordRing::kNoLimit : static_cast<size_t>(limit));
}

void ChatHistory::AddChatHistoryItem(const ChatHistoryItemPtr& item)
{
    if (!item)
        return;
    const ChatHistoryItem& record = *item;
    const int channel = record.ChannelType;
    const std::string* hero = CurrentHeroName();
    const bool named = hero != nullptr && !hero->empty();
    // Counted ahead of the early returns below, so an unposted world record or a repeated offline
    // message adds to this tally too.
    if (named && SameName(record.ReceiverName.str(), *hero))
        ++m_HeroUnReadCounts[*hero][channel];
    if (channel == ChatLogic::World && record.IsUnPost)
    {
        // An unposted world record waits in its own list: it joins no channel list or channel
        // unread count, and no broadcast follows.
        m_ChatUnPostWorldChannel.push_back(item);
        return;
    }
    if (channel == ChatLogic::Private)
    {
        bool duplicate = false;
        // Runs before the channel lists are touched, so a repeated offline message is dropped from
        // those as well.
        AddPrivateHistory(item, duplicate);
        if (duplicate)
            return;
    }
    AppendLimited(channel, item);
    // Other gathers the records of the remaining channels; World stays out of it.
    if (channel != ChatLogic::World)
        AppendLimited(ChatLogic::Other, item);

    if (!named)
    {
        // Reported once until a record is next filed for a named hero. The record is already in
        // its lists by now, but gets no channel unread count and no broadcast.
        if (!m_ReportedMissingHero)
            Base::RemoteLog::RemoteLog::Report(hero == nullptr ? "chat record filed without a hero"
                                                               : "chat record filed for a hero without a name");
        m_ReportedMissingHero = true;
        return;
    }
    m_ReportedMissingHero = false;
    // Consecutive records for one hero reuse the cached list and skip the map lookup.
    std::vector<UnReadMsg>& unread =
        m_UnReadOfHero != nullptr && SameName(m_UnReadHero, *hero) ? *m_UnReadOfHero : UnReadOfNewHero(*hero);
    const auto entry =
        std::find_if(unread.begin(), unread.end(), [channel](const UnReadMsg& u) { return u.ChannelType == channel; });
    if (entry != unread.end())
    {
        // The hero is there and named: the record is the hero's own when the hero sent it.
        if (!SameName(record.SenderName.str(), *hero))
            ++entry->Amount;
    }
    else
    {
        unread.push_back({channel, 1});
    }
    // Sent last, so listeners that query the history find the lists and counts already updated.
    MessageHelper::Broadcast<>(MessageName::ChatHistoryAdded);
}

// Takes the conversation out of the list, updates it and puts it back at the end, which keeps the
// list ordered from least to most recently active.
void ChatHistory::AddPrivateHistory(const ChatHistoryItemPtr& item, bool& duplicate)
{
    duplicate = false;
    const std::string* hero = CurrentHeroName();
    if (!item || item->ChannelType != ChatLogic::Private || hero == nullptr)
        return;
    const bool mine = item->IsMeSend();
    ChatPrivateHistory entry;
    bool matched = false;
    for (auto it = m_ChatPrivateHistories.begin(); it != m_ChatPrivateHistories.end(); ++it)
    {
        // Conversations of all heroes share this list, so another hero's conversation with the
        // same partner must not match.
        if (it->AccountPlayerName != *hero)
            continue;
        const bool match = (mine && it->PlayerName == item->ReceiverName.str()) ||
                           it->PlayerName == item->SenderName.str() || it->PlayerName == item->ReceiverName.str();
        if (!match)
            continue;
        // The face is refreshed from the partner's records only, since one the hero sent doesn't
        // carry the partner's.
        if (it->PlayerName == item->SenderName.str())
            it->LookFace = item->LookFace;
        entry = std::move(*it);
        // Erasing invalidates the iterator, so the loop has to end here.
        m_ChatPrivateHistories.erase(it);
        matched = true;
        break;
    }
    if (!matched)
    {
        entry.AccountPlayerName = *hero;
        if (mine)
        {
            entry.PlayerName = item->ReceiverName;
        }
        else
        {
            entry.PlayerName = item->SenderName;
            entry.LookFace = item->LookFace;
        }
    }
    // Only offline messages are compared, and only with stored offline ones: "hi" sent twice live
    // is kept twice, but delivered twice offline it is kept once.
    if (item->IsOffLineMsg)
    {
        duplicate = std::any_of(entry.Items.begin(), entry.Items.end(),
                                [&](const ChatHistoryItemPtr& r)
                                { return r->IsOffLineMsg && r->ContentText == item->ContentText; });
    }
    if (!duplicate)
    {
        // The oldest record goes before the new one is added, so the conversation stays within its
        // limit.
        if (entry.Items.size() >= kPrivateRecordLimit)
            entry.Items.pop_front();
        entry.Items.push_back(item);
        if (!mine)
            ++entry.UnReadCount;
    }
    // Needed for a duplicate too: the conversation was taken out above and would otherwise be
    // lost.
    m_ChatPrivateHistories.push_back(std::move(entry));
    // The limit spans all heroes together, and the front is the conversation that has been
    // inactive longest.
    if (m_ChatPrivateHistories.size() > kPrivatePartnerLimit)
        m_ChatPrivateHistories.pop_front();
}

ChatRecordList ChatHistory::GetChatHistoryByChannel(int channel)
{
    ChatRecordList out;
    const std::string* hero = CurrentHeroName();
    // Channel lists hold records of every hero, so they are filtered by account. Without a hero
    // the result is empty.
    for (const auto& r : ChannelList(channel))
    {
        if (hero != nullptr && r->AccountPlayerName == *hero)
            out.push_back(r);
    }
    return out;
}

// Nothing means there is no hero or no conversation with that partner, whereas an empty list means
// the conversation exists without records for this hero.
std::optional<ChatRecordList> ChatHistory::GetPrivateRecordByPlayerName(const std::string& partner) const
{
    const std::string* hero = CurrentHeroName();
    if (hero == nullptr)
        return std::nullopt;
    for (const auto& entry : m_ChatPrivateHistories)
    {
        if (entry.AccountPlayerName != *hero || entry.PlayerName != partner)
            continue;
        ChatRecordList out;
        for (const auto& r : entry.Items)
        {
            if (r->AccountPlayerName == *hero)
                out.push_back(r);
        }
        return out;
    }
    return std::nullopt;
}

int ChatHistory::GetUnReadAmountChannelMsg(int channel) const
{
    const std::string* hero = CurrentHeroName();
    if (hero == nullptr)
        return 0;
    // Private counts live with the conversations, so they are summed from there and not read from
    // m_UnReadMsgs.
    if (channel == ChatLogic::Private)
    {
        int sum = 0;
        for (const auto& entry : m_ChatPrivateHistories)
        {
            if (entry.AccountPlayerName == *hero)
                sum += entry.UnReadCount;
        }
        return sum;
    }
    const auto list = m_UnReadMsgs.find(*hero);
    if (list == m_UnReadMsgs.end())
        return 0;
    for (const UnReadMsg& u : list->second)
    {
        if (u.ChannelType == channel)
            return u.Amount;
    }
    return 0;
}

void ChatHistory::ClearUnReadAmountChannelMsg(int channel)
{
    const std::string* hero = CurrentHeroName();
    if (hero == nullptr)
        return;
    // The counts per private partner aren't touched here; ClearUnReadAmountPrivateChannelMsg
    // resets those one partner at a time.
    if (const auto list = m_UnReadMsgs.find(*hero); list != m_UnReadMsgs.end())
    {
        for (UnReadMsg& u : list->second)
        {
            if (u.ChannelType == channel)
                u.Amount = 0;
        }
    }
    // The tally behind GetCurrUserUnReadAmount is kept separately and has to be reset as well.
    ClearCurrUserUnReadAmount(channel);
}

int ChatHistory::GetUnReadAmountPrivateChannelMsg(const std::string& partner) const
{
    const std::string* hero = CurrentHeroName();
    if (hero == nullptr)
        return 0;
    for (const auto& entry : m_ChatPrivateHistories)
    {
        if (entry.AccountPlayerName == *hero && entry.PlayerName == partner)
            return entry.UnReadCount;
    }
    return 0;
}

void ChatHistory::ClearUnReadAmountPrivateChannelMsg(const std::string& partner)
{
    const std::string* hero = CurrentHeroName();
    if (hero == nullptr)
        return;
    for (auto& entry : m_ChatPrivateHistories)
    {
        if (entry.AccountPlayerName == *hero && entry.PlayerName == partner)
            entry.UnReadCount = 0;
    }
}

int ChatHistory::GetCurrUserUnReadAmount() const
{
    const std::string* hero = CurrentHeroName();
    if (hero == nullptr || hero->empty())
        return 0;
    const auto counts = m_HeroUnReadCounts.find(*hero);
    if (counts == m_HeroUnReadCounts.end())
        return 0;
    int sum = 0;
    for (const auto& [channel, count] : counts->second)
    {
        // System records are stored in the tally but left out of the sum.
        if (channel != ChatLogic::System)
            sum += count;
    }
    return sum;
}

void ChatHistory::ClearCurrUserUnReadAmount(int channel)
{
    const std::string* hero = CurrentHeroName();
    if (hero == nullptr)
        return;
    if (const auto counts = m_HeroUnReadCounts.find(*hero); counts != m_HeroUnReadCounts.end())
    {
        // Searching instead of indexing avoids creating an entry for a channel that never had one.
        if (const auto entry = counts->second.find(channel); entry != counts->second.end())
            entry->second = 0;
    }
}

void ChatHistory::ClearWorldChannelMsg()
{
    // Empties the posted records only; unposted world records and unread counts remain.
    MutableList(ChatLogic::World).clear();
}
} // namespace GameLogic
