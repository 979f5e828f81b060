// The fixed texts of the social windows, the pigeon composer and the chat entries: formats the
// windows fill ("{0}", "{1}", "{0:D2}"), sprite and prefab names. What the player reads in
// words comes from the string table; these are the looks around it.
#pragma once

#include <string>
#include <vector>

namespace VqGUI::Social
{
// The link as the composer's overlay and its confirmation show it.
constexpr const char* kLinkDecoration = "<color=#ffd070>{0}</color>";
// The whole pigeon: the hero's user id, the encoded text (the form the world channel reads).
constexpr const char* kPigeonFormat = "<#{0}#>{1}";
// Between the message and its cost in the confirmation.
constexpr const char* kConfirmSeparator = "\n";
// A companion creature's link: name, quality level name, suffix.
constexpr const char* kPetLinkFormat = "{0}({1}){2}";
// An equipment's addition after its name.
constexpr const char* kAdditionFormat = "(+{0})";

// Chat entries' times: month and day, hour and minute, two days ago.
constexpr const char* kDateFormat = "{0:D2}-{1:D2}";
constexpr const char* kClockFormat = "{0:D2}:{1:D2}";
constexpr const char* kTwoDaysText = "2 days ago";

// The legion page's stand-in for values the server does not send.
constexpr const char* kLegionFiller = "-";
// The social lists' entry, shared with the composer's enemy list.
constexpr const char* kSocialEntryPrefab = "group/gui/social/SocialFriendButton.prefab";
// A main-view chat entry that failed to fill.
constexpr const char* kMainViewEntryErrorFormat = "main view chat entry not filled: {0}\n{1}";

// Fills "{N}" with the N-th argument and "{N:D2}" with it padded to two digits by zeros; any
// other brace stays as it is, so arguments are never read as formats themselves.
std::string FillFormat(const std::string& format, const std::vector<std::string>& args);
} // namespace VqGUI::Social
