/*
 * Turns a refusal code into display text through one shared lookup, Translate, to which each
 * public method hands its own small table and a name for the log. The tables stay separate because
 * the same code means different things per operation: 11 gives string 10068 for a login but 10111
 * for an unbind. Nothing is kept between calls.
 */
#include "game/AppLogic/PassportErrorCodeTranslate.h"

#include "game/AppLogic/AccountStoreFile.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/LogModule.h"

#include <initializer_list>
#include <utility>

namespace AppLogic
{
namespace
{
using Entry = std::pair<int, int>; // code, string id

// Parses the code and returns the string of the first entry that matches. Text that does not parse
// and a number without an entry both fall through to the same warning and fallback, so a new
// server code needs only a new pair in the table of its operation.
std::string Translate(const char* operation, const std::string& code, std::initializer_list<Entry> entries)
{
    int32_t value = 0;
    if (AccountStoreFile::ParseInt32(code, value))
    {
        for (const Entry& entry : entries)
            if (entry.first == value)
                return GameContent::Config::StrDefConfig::GetStrById(entry.second);
    }
    LogModule::Warn("{0}: no text for the error code {1}", operation, code);
    return GameContent::Config::StrDefConfig::GetStrById(PassportErrorCodeTranslate::kUnknownCodeTextId) + code;
}
} // namespace

std::string PassportErrorCodeTranslate::TranslatePassportLoginErrorCode(const std::string& code)
{
    return Translate("passport login", code, {{11, 10068}, {12, 10069}});
}

std::string PassportErrorCodeTranslate::TranslateVeriCodeCheckErrorCode(const std::string& code)
{
    return Translate("bind code check", code, {{11, 10089}});
}

std::string PassportErrorCodeTranslate::TranslateReqVeriCodeErrorCode(const std::string& code)
{
    return Translate("bind code request", code, {{11, 10096}, {12, 10097}, {13, 10098}, {14, 10099}});
}

std::string PassportErrorCodeTranslate::TranslateUnbindPassportError(const std::string& code)
{
    return Translate("unbind", code, {{11, 10111}});
}

std::string PassportErrorCodeTranslate::TranslateCheckUnBindVericodeErrorCode(const std::string& code)
{
    return Translate("unbind code check", code, {{11, 10117}, {12, 10118}});
}

std::string PassportErrorCodeTranslate::TranslateReqUnbindVericodeErrorCode(const std::string& code)
{
    return Translate("unbind code request", code, {{11, 10121}, {12, 10122}, {13, 10123}, {14, 10124}});
}

std::string PassportErrorCodeTranslate::TranslateChangeDefaultPassportErrCode(const std::string& code)
{
    return Translate("current passport change", code, {{11, 10221}, {12, 10222}});
}
} // namespace AppLogic
