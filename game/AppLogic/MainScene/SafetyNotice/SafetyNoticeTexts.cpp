/*
 * Turns a security notice into the texts the list row and the information dialog show. The
 * notice's type selects a table row of string ids and argument layouts; the passport and parameter
 * are prepared for display and then formatted into the reason twice, once for each screen. The row
 * title is chosen by the read flag, while the dialog's title and header are handed on unformatted.
 */
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeTexts.h"

#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeData.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/Global/ServerText.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "scripting-api/FormatArgument.h"

#include <array>

namespace AppLogic::MainScene::SafetyNotice
{
namespace
{
// The arguments a reason is formatted with: P the masked passport, Param the notice's
// parameter, D an empty text.
enum class Args
{
    P,
    // Passport is argument {0} and the parameter {1}.
    PParam,
    Param,
    D,
    // The empty text holds place {0}, so the parameter stays {1} and the same reason string serves
    // both the row and the dialog.
    DParam,
};

struct TypeRow
{
    int rowUnread;
    int rowRead;
    int detailTitle;
    int detailHeader;
    // Shared by the row and the dialog; only rowArgs and detailArgs make the two reasons differ.
    int reason;
    Args rowArgs;
    Args detailArgs;
};

// Indexed by type minus one, so the order is fixed and a new type goes at the end. Type 2 is the
// second entry: row title 30047 unread or 30042 read, reason 30022 with the passport in the row
// and an empty text in the dialog. Types 18 to 27 use 30510 for all their titles, so read and
// unread look alike there.
constexpr std::array<TypeRow, 27> kTypes = {{
    {30046, 30041, 30017, 30038, 30018, Args::PParam, Args::DParam}, // 1
    {30047, 30042, 30021, 30038, 30022, Args::P, Args::D},
    {30047, 30042, 30021, 30038, 30023, Args::P, Args::D},
    {30047, 30042, 30021, 30038, 30024, Args::P, Args::D},
    {30047, 30042, 30021, 30038, 30025, Args::Param, Args::D}, // 5
    {30047, 30042, 30021, 30038, 30026, Args::P, Args::D},
    {30047, 30042, 30021, 30038, 30027, Args::P, Args::D},
    {30049, 30044, 30039, 30038, 30028, Args::P, Args::D},
    {30048, 30043, 30029, 30038, 30030, Args::P, Args::D},
    {30045, 30040, 30015, 30035, 30016, Args::Param, Args::Param}, // 10
    {30046, 30041, 30017, 30038, 30018, Args::PParam, Args::DParam},
    {30046, 30041, 30019, 30038, 30020, Args::PParam, Args::DParam},
    {30048, 30043, 30029, 30038, 30031, Args::P, Args::D},
    {30048, 30043, 30029, 30038, 30032, Args::P, Args::D},
    {30048, 30043, 30029, 30038, 30033, Args::P, Args::D}, // 15
    {30048, 30043, 30029, 30038, 30034, Args::P, Args::D},
    {30046, 30041, 30019, 30038, 30020, Args::PParam, Args::DParam},
    {30510, 30510, 30510, 30038, 30500, Args::P, Args::P},
    {30510, 30510, 30510, 30038, 30501, Args::P, Args::P},
    {30510, 30510, 30510, 30038, 30502, Args::P, Args::P}, // 20
    {30510, 30510, 30510, 30038, 30503, Args::P, Args::P},
    {30510, 30510, 30510, 30038, 30504, Args::P, Args::P},
    {30510, 30510, 30510, 30038, 30505, Args::P, Args::P},
    {30510, 30510, 30510, 30511, 30506, Args::P, Args::P},
    {30510, 30510, 30510, 30511, 30507, Args::P, Args::P}, // 25
    {30510, 30510, 30510, 30038, 30508, Args::P, Args::P},
    {30510, 30510, 30510, 30038, 30509, Args::P, Args::P},
}};

// The arguments view passport and param: both outlive the format.
std::vector<OrvaneEngine::FormatArgument> Arguments(Args args, const std::string& passport, const std::string& param)
{
    switch (args)
    {
    case Args::P:
        return {OrvaneEngine::FormatArgument(passport)};
    case Args::PParam:
        return {OrvaneEngine::FormatArgument(passport), OrvaneEngine::FormatArgument(param)};
    case Args::Param:
        return {OrvaneEngine::FormatArgument(param)};
    case Args::D:
        return {OrvaneEngine::FormatArgument(std::string())};
    case Args::DParam:
        return {OrvaneEngine::FormatArgument(std::string()), OrvaneEngine::FormatArgument(param)};
    }
    // Reached only by a value outside the enum, since each case returns.
    return {};
}
} // namespace

std::optional<SecurityNoticeTexts> TextsOfSecurityNotice(const SafetyNotice& notice, bool read)
{
    // Must come before the lookup: types 1 to 27 map to indexes 0 to 26, and the type comes with
    // the notice.
    if (notice.NotifyType < 1 || notice.NotifyType > static_cast<int>(kTypes.size()))
        return std::nullopt;
    const TypeRow& row = kTypes[notice.NotifyType - 1];
    // Named locals because the format arguments view them until both Format calls are done.
    const std::string passport = PassportInfoMgr::TransForShow(notice.Passport.value_or(std::string()));
    const std::string param = ServerText::Plain(notice.Param.value_or(std::string()));
    SecurityNoticeTexts texts;
    // The title gets one empty argument, so a {0} in the string vanishes instead of showing.
    texts.rowTitle =
        ZQ::Format(ZQ::GET_STR(read ? row.rowRead : row.rowUnread), {OrvaneEngine::FormatArgument(std::string())});
    texts.rowReason = ZQ::Format(ZQ::GET_STR(row.reason), Arguments(row.rowArgs, passport, param));
    // Not formatted: a placeholder in these two strings would appear as written.
    texts.detailTitle = ZQ::GET_STR(row.detailTitle);
    texts.detailHeader = ZQ::GET_STR(row.detailHeader);
    texts.detailReason = ZQ::Format(ZQ::GET_STR(row.reason), Arguments(row.detailArgs, passport, param));
    texts.alternativeButton = notice.NotifyType == static_cast<int>(SafetyNoticeType::Kicked);
    return texts;
}
} // namespace AppLogic::MainScene::SafetyNotice
