// Every literal of the chat's text markup, in one place: the markers a chat message carries
// (written by the client that sends it), the display texts the history makes of them, and the
// tags the rich-text widget reads. The history writes what the widget reads, so both take their
// texts from here; the scanners in ChatMarkupScan.h read the same forms.
#pragma once

#include <cstddef>

namespace GameLogic::ChatMarkup
{
// ---- Markers inside a message (raw text) ----
// Item, pet or booth link: {i:KIND:ID:OWNERID:NAME}   groups 1 kind, 2 id, 3 owner id, 4 name.
constexpr const char* kItemLinkPrefix = "{i:";
// Simple link: {l:TYPE:ID:NAME}                         groups 1 type, 2 id, 3 name.
constexpr const char* kLinkPrefix = "{l:";
// Legion title: {t:SET:RANK}                            groups 1 set, 2 rank.
constexpr const char* kTitlePrefix = "{t:";
constexpr char kMarkerSeparator = ':';
constexpr char kMarkerClose = '}';
// The same forms as regular expressions: the scanners are checked against them.
constexpr const char* kItemLinkPattern = R"(\{i:(\d+):(\d+):(\d*):([^}]*)\})";
constexpr const char* kLinkPattern = R"(\{l:(\d+):(-?\d+):([^}]*)\})";
constexpr const char* kTitlePattern = R"(\{t:(\d+):([^}]*)\})";

// ---- Display text ----
// Brackets around a link's shown name; a typed one is refused when sending, so that a shown
// bracket always belongs to a real link.
constexpr const char* kLinkNameOpen = "<#";
constexpr const char* kLinkNameClose = "#>";
constexpr const char* kMeName = "Me";
constexpr const char* kReceiverJoin = " to ";
constexpr const char* kNameSeparator = ": ";
constexpr const char* kTitleFallback = "Member";
constexpr const char* kSystemSenderName = "SYSTEM";
constexpr const char* kAllReceiverName = "ALL";
constexpr const char* kAllReceiverDisplayName = "Everyone";
constexpr const char* kLineBreak = "\n";

// ---- Widget link element: <a href=NAME>TEXT</a> ----
constexpr const char* kLinkOpenTag = "<a href=";
constexpr const char* kLinkOpenTagEnd = ">";
constexpr const char* kLinkCloseTag = "</a>";
// What IsContainChatLink looks for: the start of a link element.
constexpr const char* kLinkOpenMark = kLinkOpenTag;
constexpr const char* kLinkTagPattern = R"((?s)<a href=([^>]*)>(.*?)</a>)";
// Link styles: engine colour tags. Colours whose '#' is followed by a letter, so that no style
// ever reads as an emotion token.
constexpr const char* kPlayerLinkStyle = "<color=#a0e0ff>";
constexpr const char* kItemLinkStyle = "<color=#ffd070>";
// The inline rows (the main view's line, the world channel's rows) lie on light pages: a dark
// brick the page's colours contrast with by more than 4.5 to 1.
constexpr const char* kInlinePlayerLinkStyle = "<color=#a03c14>";
constexpr const char* kLinkStyleClose = "</color>";
// The widget's own colour around every link, whatever the link's style.
constexpr const char* kLinkColourOpenTag = "<color=#f0c040>";

// ---- Widget position tag: <pos=NAME/> ----
constexpr const char* kPositionTagPrefix = "<pos=";
constexpr const char* kPositionTagEnd = "/>";
constexpr const char* kPositionTagPattern = R"((?s)<pos=([^>]*)/>)";

// ---- Widget image tag: <quad name=SPRITE size=N/> (the engine draws it as one quad) ----
constexpr const char* kImageTagPrefix = "<quad name=";
constexpr const char* kImageTagSize = " size=";
constexpr const char* kImageTagEnd = "/>";
constexpr const char* kImageTagPattern = R"((?s)<quad name=([^ >]+) size=(\d+(?:\.\d+)?)/>)";

// ---- Emotions: '#' and the number in two digits ("#07") ----
constexpr char kEmotionMarker = '#';
constexpr const char* kEmotionTokenPattern = R"(#\d+)";
constexpr std::size_t kEmotionTokenLength = 3;
// Two characters that reserve the image's room in the laid-out text.
constexpr const char* kEmotionPlaceholder = "\xE3\x80\x80\xE3\x80\x80"; // two ideographic spaces
constexpr const char* kEmotionTokenFormat = "#%02d";
// The widget drops one space after a token, so a following word is not glued to the image.
constexpr const char* kEmotionTokenTrailer = " ";
constexpr int kEmotionCount = 100;
constexpr const char* kEmotionItemPrefab = "ChatEmotionItem";
constexpr const char* kImageHolderName = "RichTextImages";
constexpr const char* kHrefLogPrefix = "href clicked: ";

// ---- Received text ----
// A received message is cut after this many characters and reads at most this many markers.
constexpr std::size_t kMaxContentCharacters = 512;
constexpr std::size_t kMaxMarkers = 64;
// Stands in for '<' in text another player wrote: it looks alike and opens no tag.
constexpr const char* kTagOpenLookAlike = "\xE2\x80\xB9"; // U+2039

// ---- Pigeons (world posts) ----
// A pigeon's one link travels as an item-link marker whose third field is the link's colour
// type, empty for a colour outside the table: {i:KIND:ID:COLOURTYPE:TEXT}.
constexpr int kNoColourType = -1;
// What a player types or pastes into a pigeon, and the names the server sends, cannot open a
// marker or a tag: these stand in for '<', '{' and '}'. They are the full-width forms, which the
// game's code page holds, so the text measures and travels as it was shown.
constexpr const char* kTypedTagOpenLookAlike = "\xEF\xBC\x9C";     // U+FF1C
constexpr const char* kTypedMarkerOpenLookAlike = "\xEF\xBD\x9B";  // U+FF5B
constexpr const char* kTypedMarkerCloseLookAlike = "\xEF\xBD\x9D"; // U+FF5D
constexpr char16_t kTypedTagOpenLookAlikeUnit = 0xFF1C;
constexpr char16_t kTypedMarkerOpenLookAlikeUnit = 0xFF5B;
constexpr char16_t kTypedMarkerCloseLookAlikeUnit = 0xFF5D;
} // namespace GameLogic::ChatMarkup
