// 999 chat records of about 100 bytes with item links, simple links, legion titles and emotion
// tokens: the markup scanners against RE2 and PCRE2 (JIT) finding the same matches, the whole
// display text with its widget rewrite, and filing 10,000 messages into the history against raw
// std::deque pushes and pops of the same records.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "game/GameLogic/ChatHistory.h"
#include "game/GameLogic/ChatMarkup.h"
#include "game/GameLogic/ChatMarkupScan.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/GameLog.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/RichTextRewrite.h"

#include <benchmark/benchmark.h>
#include <pcre2.h>
#include <re2/re2.h>

#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
namespace CM = GameLogic::ChatMarkup;

// The list is built once, on the first call, and later calls hand back the same object. A
// benchmark that calls this inside its timed loop therefore pays for the build at most once, and
// all the scanners read identical texts.
const std::vector<std::string>& Records()
{
    static const std::vector<std::string> records = []
    {
        const char* words[] = {"hello", "buy", "sell", "cheap", "now", "team", "up", "at", "the", "gate"};
        // The seed is fixed and the standard defines this engine's output exactly, so the records
        // are the same in every run. Taking remainders instead of using a standard distribution
        // keeps that true across library implementations.
        std::mt19937 random(101);
        std::vector<std::string> out;
        for (int i = 0; i < 999; ++i)
        {
            std::string text;
            // The length is tested before a piece is added, so a record ends at 100 bytes or
            // slightly over. The longest piece, an item link with a five-digit number, takes 20
            // bytes, which makes 119 the upper bound.
            while (text.size() < 100)
            {
                // Four of the eight outcomes add markup, one for each kind, and the other four add
                // a plain word, so about half the pieces are markers.
                switch (random() % 8)
                {
                case 0:
                    text += "{i:0:" + std::to_string(random() % 100000) + ":7:Sword} ";
                    break;
                case 1:
                    text += "{l:1:" + std::to_string(random() % 1000) + ":Map} ";
                    break;
                case 2:
                    text += "{t:1:" + std::to_string(random() % 6) + "} ";
                    break;
                case 3:
                    text += "#0" + std::to_string(random() % 10) + " ";
                    break;
                default:
                    text += std::string(words[random() % 10]) + " ";
                }
            }
            out.push_back(text);
        }
        return out;
    }();
    return records;
}

const char* const kPatterns[] = {CM::kItemLinkPattern, CM::kLinkPattern, CM::kTitlePattern, CM::kEmotionTokenPattern};

void Scan_Ours(benchmark::State& state)
{
    CM::MarkerMatches found;
    for (auto _ : state)
    {
        size_t total = 0;
        for (const std::string& text : Records())
        {
            // The four scanners share one list that is emptied only between records, so its size
            // is read once, after the last of them.
            found.clear();
            CM::ScanItemLinks(text, found, CM::kMaxMarkers);
            CM::ScanLinks(text, found, CM::kMaxMarkers);
            CM::ScanTitles(text, found, CM::kMaxMarkers);
            CM::ScanEmotionTokens(text, found, SIZE_MAX);
            total += found.size();
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(Scan_Ours);

void Scan_RE2(benchmark::State& state)
{
    RE2::Options options;
    // With Latin-1 each byte counts as one character and no UTF-8 is decoded. That matches the
    // PCRE2 patterns below, which are compiled without the UTF option.
    options.set_encoding(RE2::Options::EncodingLatin1);
    std::vector<std::unique_ptr<RE2>> patterns;
    for (const char* p : kPatterns)
        patterns.push_back(std::make_unique<RE2>(p, options));
    // Holds the whole match and up to four captures. The count passed to Match comes from the
    // pattern, so a pattern with more than four captures needs a larger array.
    re2::StringPiece groups[5];
    for (auto _ : state)
    {
        size_t total = 0;
        for (const std::string& text : Records())
        {
            for (const auto& re : patterns)
            {
                const int n = re->NumberOfCapturingGroups() + 1;
                size_t pos = 0;
                // Match is given the full text and a start offset, so the groups point into the
                // text and subtracting its start gives an absolute position. A seven-byte title
                // found at offset 6 moves pos to 13. The loop ends only because a match consumes
                // at least one byte; a pattern that can match nothing would never advance.
                while (pos <= text.size() && re->Match(text, pos, text.size(), RE2::UNANCHORED, groups, n))
                {
                    pos = size_t(groups[0].data() - text.data()) + groups[0].size();
                    ++total;
                }
            }
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(Scan_RE2);

void Scan_PCRE2JIT(benchmark::State& state)
{
    std::vector<pcre2_code*> codes;
    for (const char* p : kPatterns)
    {
        int error = 0;
        PCRE2_SIZE offset = 0;
        pcre2_code* code =
            pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p), PCRE2_ZERO_TERMINATED, 0, &error, &offset, nullptr);
        // pcre2_jit_match runs the machine code made here and does not fall back to the
        // interpreter, so this step has to come before the timed loop.
        pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
        codes.push_back(code);
    }
    // Eight offset pairs cover the whole match and seven captures. With more captures than that
    // PCRE2 returns 0 for a successful match, which the loop's test would take for no match.
    pcre2_match_data* data = pcre2_match_data_create(8, nullptr);
    for (auto _ : state)
    {
        size_t total = 0;
        for (const std::string& text : Records())
        {
            for (pcre2_code* code : codes)
            {
                PCRE2_SIZE pos = 0;
                while (pos <= text.size() && pcre2_jit_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()),
                                                             text.size(), pos, 0, data, nullptr) > 0)
                {
                    // The second offset is the end of the whole match, counted from the start of
                    // the text, so the next search resumes there just as the RE2 loop does.
                    pos = pcre2_get_ovector_pointer(data)[1];
                    ++total;
                }
            }
        }
        benchmark::DoNotOptimize(total);
    }
    pcre2_match_data_free(data);
    for (pcre2_code* code : codes)
        pcre2_code_free(code);
}
BENCHMARK(Scan_PCRE2JIT);

// The whole road of a received line: display text, link markup and the widget's rewrite.
void ParseText_WidgetRewrite(benchmark::State& state)
{
    // Any title lookup gets the same fixed answer, whatever the two numbers are. The setting
    // belongs to the class, not to an item, so it is cleared again after the loop.
    GameLogic::ChatHistoryItem::SetTitleLookupForTests([](int, int) { return std::optional<std::string>("Captain"); });
    std::vector<VqGUI::HrefInfo> hrefs;
    std::vector<VqGUI::PosIndexInfo> positions;
    std::vector<VqGUI::TextEmotionIndexInfo2> emotions;
    GameLogic::ChatHistoryItem item;
    item.ChannelType = 4;
    item.SenderName = "Mira";
    for (auto _ : state)
    {
        size_t total = 0;
        for (const std::string& text : Records())
        {
            // One item is reused for all records, so its display text and index infos must be read
            // before the next record is parsed.
            item.ParseText(text);
            const std::string markup =
                GameLogic::ChatHistoryItem::LinkMarkup(item.ChatInfo, 0, item.SpecialTextIndexInfos);
            const std::string links = VqGUI::RewriteLinksAndPositions(markup, hrefs, positions);
            // The emotion step takes the text made by the link rewrite together with the same
            // hrefs and positions, so it has to run second.
            total += VqGUI::ReplaceEmotionTokens(links, emotions, hrefs, positions).size();
        }
        benchmark::DoNotOptimize(total);
    }
    GameLogic::ChatHistoryItem::SetTitleLookupForTests(nullptr);
}
BENCHMARK(ParseText_WidgetRewrite);

std::vector<GameLogic::ChatHistoryItemPtr> Messages()
{
    std::vector<GameLogic::ChatHistoryItemPtr> out;
    for (int i = 0; i < 10000; ++i)
    {
        auto item = std::make_shared<GameLogic::ChatHistoryItem>();
        item->AccountPlayerName = "Hero";
        // Channels alternate, giving 5,000 records to each of the two.
        item->ChannelType = i % 2 == 0 ? 4 : 6;
        item->SenderName = "Mira";
        item->ContentText = "hello";
        out.push_back(item);
    }
    return out;
}

// The history files each record in its channel and in the list of every record, each bounded.
struct Badges
{
    int seen = 0;
    void On() { ++seen; }
};

void File_History(benchmark::State& state)
{
    SetGameLogSink([](GameLogLevel, const std::string&) {});
    // The chat window listens to every filing in the game.
    Badges badges;
    // The listener is bound to the address of a local object, so it must be removed before this
    // function returns.
    MessageHelper::AddListener(MessageName::ChatHistoryAdded, MessageHandler<>::Bind<&Badges::On>(&badges));
    // The same name that Messages() puts in each record's AccountPlayerName.
    Singleton<GameLogic::GameManager>::Instance()->GetHeroData().HeroName = "Hero";
    const auto messages = Messages();
    for (auto _ : state)
    {
        // Each iteration starts from a new, empty history, so its construction, GameInit and
        // destruction are timed along with the 10,000 filings.
        GameLogic::ChatHistory history;
        history.GameInit();
        for (const auto& m : messages)
            history.AddChatHistoryItem(m);
        benchmark::DoNotOptimize(history.ChannelList(7).size());
    }
    MessageHelper::RemoveListener(MessageName::ChatHistoryAdded, MessageHandler<>::Bind<&Badges::On>(&badges));
    Singleton<GameLogic::GameManager>::Release();
    SetGameLogSink(nullptr);
}
BENCHMARK(File_History)->Unit(benchmark::kMicrosecond);

void File_RawDeque(benchmark::State& state)
{
    const auto messages = Messages();
    for (auto _ : state)
    {
        std::deque<GameLogic::ChatHistoryItemPtr> channel, all;
        for (const auto& m : messages)
        {
            // Making room before the push keeps the list at 999 at most. Of 10,000 pushes the
            // first 999 fill it and the other 9,001 each drop the oldest. A drop releases only a
            // reference, as the messages vector still owns the record.
            if (channel.size() >= 999)
                channel.pop_front();
            channel.push_back(m);
            if (all.size() >= 999)
                all.pop_front();
            all.push_back(m);
        }
        benchmark::DoNotOptimize(all.size());
    }
}
BENCHMARK(File_RawDeque)->Unit(benchmark::kMicrosecond);
} // namespace

namespace
{
// The raw lists plus the one event every filing announces: what the history adds beyond both.
void File_RawDequeAndEvent(benchmark::State& state)
{
    Badges badges;
    MessageHelper::AddListener(MessageName::ChatHistoryAdded, MessageHandler<>::Bind<&Badges::On>(&badges));
    const auto messages = Messages();
    for (auto _ : state)
    {
        std::deque<GameLogic::ChatHistoryItemPtr> channel, all;
        for (const auto& m : messages)
        {
            if (channel.size() >= 999)
                channel.pop_front();
            channel.push_back(m);
            if (all.size() >= 999)
                all.pop_front();
            all.push_back(m);
            // Sent once per message, so the gap between this row and File_RawDeque is the cost of
            // 10,000 broadcasts to one listener that only counts.
            MessageHelper::Broadcast<>(MessageName::ChatHistoryAdded);
        }
        benchmark::DoNotOptimize(all.size());
    }
    MessageHelper::RemoveListener(MessageName::ChatHistoryAdded, MessageHandler<>::Bind<&Badges::On>(&badges));
}
BENCHMARK(File_RawDequeAndEvent)->Unit(benchmark::kMicrosecond);
} // namespace
