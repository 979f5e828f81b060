#pragma once
// Text that a server or a file supplies (names, addresses, notices, records, chat, message
// boxes), made fit to show in a rich-text label: whatever it holds, it reads as the characters
// it is, within a bounded length. Every screen sets such text through this one function.
#include <cstddef>
#include <string>
#include <string_view>

namespace ServerText
{
// The most characters a single label shows of a server's text; the box clips what its lines
// cannot hold.
constexpr size_t kMaxCharacters = 256;

// The text as it may be shown: each byte that starts no well-formed UTF-8 sequence becomes
// U+FFFD, control characters other than line breaks and tabs are dropped, a zero-width space
// follows each '<' so that no rich-text tag can form while every character stays on screen,
// and text beyond maxCharacters code points is cut with an ellipsis.
std::string Plain(std::string_view text, size_t maxCharacters = kMaxCharacters);
// The first two steps only (well-formed UTF-8, no control characters), for text that is
// worked on by characters (masked, measured) before Plain makes it fit to show.
std::string WellFormed(std::string_view text);
} // namespace ServerText
