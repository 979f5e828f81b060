// The chat markup scanners against RE2 running the patterns they stand for: the same matches,
// groups included, on hand-picked and on random texts.
#include "game/GameLogic/ChatMarkup.h"
#include "game/GameLogic/ChatMarkupScan.h"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include <random>
#include <string>

namespace
{
using namespace GameLogic::ChatMarkup;
using Scanner = void (*)(std::string_view, MarkerMatches&, std::size_t);

// Holds each hand-written scanner to the answers RE2 gives for the pattern it stands for, first on
// fixed texts and then on random ones. Oracle and Ours bring both sides into the same shape, a row
// of byte offsets per match, so comparing two vectors covers the number, order, position and
// groups of the matches. A row in kForms is enough to put a further scanner through both
// comparisons. The last two tests check the match limit and the replacement of tag openings.
struct Form
{
    const char* name;
    const char* pattern;
    Scanner scan;
};

const Form kForms[] = {
    {"item link", kItemLinkPattern, &ScanItemLinks},
    {"link", kLinkPattern, &ScanLinks},
    {"title", kTitlePattern, &ScanTitles},
    {"link tag", kLinkTagPattern, &ScanLinkTags},
    {"position tag", kPositionTagPattern, &ScanPositionTags},
    {"image tag", kImageTagPattern, &ScanImageTags},
    {"emotion", kEmotionTokenPattern, &ScanEmotionTokens},
};

// Every leftmost, non-overlapping match of the pattern, as "begin-end" per group.
std::vector<std::string> Oracle(const RE2& re, std::string_view text)
{
    std::vector<std::string> out;
    // RE2 does not count the whole match as a group, so one slot is added for it at index 0.
    const int groups = re.NumberOfCapturingGroups() + 1;
    std::vector<re2::StringPiece> found(static_cast<size_t>(groups));
    size_t pos = 0;
    // The whole text is passed each time with a moving start, so offsets count from its beginning.
    // A start equal to the size is allowed because a pattern may match the empty string at the
    // end.
    while (pos <= text.size() && re.Match(re2::StringPiece(text.data(), text.size()), pos, text.size(), RE2::UNANCHORED,
                                          found.data(), groups))
    {
        std::string row;
        for (const auto& g : found)
            row +=
                std::to_string(g.data() - text.data()) + "-" + std::to_string(g.data() - text.data() + g.size()) + " ";
        out.push_back(row);
        const size_t end = static_cast<size_t>(found[0].data() - text.data()) + found[0].size();
        // The next search starts where this match ended: after "#01" at 0-3 it starts at 3. An
        // empty match would leave the position unchanged and loop forever, so it moves on by one.
        pos = found[0].empty() ? end + 1 : end;
    }
    return out;
}

std::vector<std::string> Ours(const Form& form, std::string_view text)
{
    MarkerMatches matches;
    // No limit here, since Oracle collects every match.
    form.scan(text, matches, SIZE_MAX);
    std::vector<std::string> out;
    for (const auto& m : matches)
    {
        std::string row;
        // The group count is part of the comparison: a scanner that reports one group too few
        // gives a shorter row.
        for (int i = 0; i < m.groupCount; ++i)
            row += std::to_string(m.groups[i].begin) + "-" + std::to_string(m.groups[i].end) + " ";
        out.push_back(row);
    }
    return out;
}

RE2::Options Bytes()
{
    RE2::Options options;
    // With Latin-1, RE2 takes each byte as one character. The scanners also report byte offsets,
    // so the two agree on multi-byte names.
    options.set_encoding(RE2::Options::EncodingLatin1);
    return options;
}

TEST(ChatMarkupScan, FindsWhatThePatternsFindInHandPickedTexts)
{
    // Besides well-formed markers these hold the edges: missing numbers, wrong digits, nested
    // openings, and forms cut off by the end of the text.
    const char* texts[] = {
        "",
        "plain words only",
        "{i:0:12:7:Sword} and {l:1:-5:Map} and {t:3:2}",
        "{i:2:9::Booth}{i:1:8:x:bad}{i:1:8:3:}",
        "{l:1:5:open {l:1:6:inner} tail}",
        "{l:1:5:never closed",
        "{t:1:}{t::2}{t:1:x}}",
        "<a href=0><color=#ffd070><#Sword#></color></a> and <a href=1>b</a></a>",
        "<a href=2>no close",
        "<a href=>empty</a><a href=3",
        "x<pos=flag/>y<pos=/><pos=a>b/><pos=c/ >",
        "<quad name=emo size=32/><quad name=a size=1.5/><quad name=b size=2./><quad name= size=3/>",
        "<quad name=<quad name=x size=4/> size=5/>",
        "#01 #1 #123 ## #x #9",
        "\xE4\xBD\xA0#05\xE5\xA5\xBD{l:1:2:\xE5\x90\x8D}",
    };
    for (const Form& form : kForms)
    {
        const RE2 re(form.pattern, Bytes());
        // A pattern that does not compile has no matches to compare with, so the test stops here.
        ASSERT_TRUE(re.ok()) << form.name;
        for (const char* text : texts)
            EXPECT_EQ(Ours(form, text), Oracle(re, text)) << form.name << " in \"" << text << "\"";
    }
}

TEST(ChatMarkupScan, FindsWhatThePatternsFindInRandomTexts)
{
    // Pieces of every form, shuffled into texts where forms are cut, nested and run together.
    const char* pieces[] = {"{i:",         "{l:",    "{t:",      "}", ":",    "-",     "1",           "23",
                            "a",           " ",      "<a href=", ">", "</a>", "<pos=", "/>",          "/",
                            "<quad name=", " size=", ".",        "#", "#07",  "<",     "\xE5\x90\x8D"};
    // The seed is fixed and the generator's raw output is used, so every run gets the same texts
    // and a failure can be repeated.
    std::mt19937 random(20261220);
    for (const Form& form : kForms)
    {
        const RE2 re(form.pattern, Bytes());
        for (int round = 0; round < 3000; ++round)
        {
            std::string text;
            // From 0 to 23 pieces, so empty text can come up as well.
            const int count = static_cast<int>(random() % 24);
            for (int i = 0; i < count; ++i)
                text += pieces[random() % std::size(pieces)];
            ASSERT_EQ(Ours(form, text), Oracle(re, text)) << form.name << " in \"" << text << "\"";
        }
    }
}

TEST(ChatMarkupScan, StopsAtTheLimit)
{
    MarkerMatches matches;
    ScanEmotionTokens("#01#02#03#04", matches, 2);
    ASSERT_EQ(matches.size(), 2u);
    // Tokens are three bytes long, so the second of the two matches starts at 3; the last two
    // tokens are not reported.
    EXPECT_EQ(matches[1].begin(), 3u);
}

TEST(ChatMarkupScan, NeutralisingReplacesEveryTagOpening)
{
    std::string out;
    AppendNeutralised(out, "<color=red>x</color><a href=0>");
    EXPECT_EQ(out.find('<'), std::string::npos);
    // Closing tags begin with the same character and are replaced too, while ">" stays as it is.
    EXPECT_EQ(out, std::string(kTagOpenLookAlike) + "color=red>x" + kTagOpenLookAlike + "/color>" + kTagOpenLookAlike +
                       "a href=0>");
}
} // namespace
