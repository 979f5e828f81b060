// Linear scanners for the chat markup of ChatMarkup.h. Each finds the same matches, in the same
// order, as the pattern of the same name would with a leftmost, non-overlapping search; but
// every character is looked at a bounded number of times and nothing recurses, so a long or
// hostile message costs time in proportion to its length.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace GameLogic::ChatMarkup
{
struct Span
{
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t size() const { return end - begin; }
    std::string_view in(std::string_view text) const { return text.substr(begin, end - begin); }
};

// One match: the whole match is group 0.
struct MarkerMatch
{
    static constexpr std::size_t kMaxGroups = 5;
    std::array<Span, kMaxGroups> groups{};
    int groupCount = 0;
    std::size_t begin() const { return groups[0].begin; }
    std::size_t end() const { return groups[0].end; }
    std::string_view group(std::string_view text, int i) const { return groups[static_cast<std::size_t>(i)].in(text); }
};

using MarkerMatches = std::vector<MarkerMatch>;

// Each appends at most `limit` matches to `out`, in text order.
void ScanItemLinks(std::string_view text, MarkerMatches& out, std::size_t limit);
void ScanLinks(std::string_view text, MarkerMatches& out, std::size_t limit);
void ScanTitles(std::string_view text, MarkerMatches& out, std::size_t limit);
void ScanLinkTags(std::string_view text, MarkerMatches& out, std::size_t limit);
void ScanPositionTags(std::string_view text, MarkerMatches& out, std::size_t limit);
void ScanImageTags(std::string_view text, MarkerMatches& out, std::size_t limit);
void ScanEmotionTokens(std::string_view text, MarkerMatches& out, std::size_t limit);

// Copies text that another player wrote, with every '<' replaced by a look-alike that opens no
// widget or engine tag.
void AppendNeutralised(std::string& out, std::string_view text);

// Copies text a player typed or a server name with '<', '{' and '}' replaced by their
// full-width look-alikes; the one-character form is the input field's.
void AppendTypedNeutralised(std::string& out, std::string_view text);
std::string TypedNeutralised(std::string_view text);
char16_t TypedNeutralised(char16_t c);
// The marker of a pigeon's link; `text` is neutralised on the way in.
std::string PigeonLinkMarker(int kind, long long id, int colourType, std::string_view text);
} // namespace GameLogic::ChatMarkup
