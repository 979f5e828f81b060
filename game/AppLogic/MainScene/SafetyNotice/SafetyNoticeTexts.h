// What the notice screens show of a security notice, by its type: the row's title and reason,
// the information dialog's title, header and reason, and which of its two buttons it shows.
// Texts come from the string table; a type outside 1 to 27 has none.
#pragma once

#include <optional>
#include <string>

namespace AppLogic::MainScene::SafetyNotice
{
struct SafetyNotice;

struct SecurityNoticeTexts
{
    std::string rowTitle;
    std::string rowReason;
    std::string detailTitle;
    std::string detailHeader;
    // The reason with the detail's arguments (the body wraps it in one more string).
    std::string detailReason;
    // The login was taken over: the dialog's alternative button instead of the ordinary one.
    bool alternativeButton = false;
};

// Nothing for a type outside 1 to 27; read picks the row title of a read notice.
std::optional<SecurityNoticeTexts> TextsOfSecurityNotice(const SafetyNotice& notice, bool read);
} // namespace AppLogic::MainScene::SafetyNotice
