// The texts of the server's refusals of passport operations, one operation per kind of request:
// the server's decimal error code in, the string-table text to show out. A code without an entry
// (or a text that is no number) shows the unknown-code text followed by the code as received,
// and is logged.
#pragma once

#include <string>

namespace AppLogic
{
class PassportErrorCodeTranslate
{
public:
    PassportErrorCodeTranslate() = delete;

    static std::string TranslatePassportLoginErrorCode(const std::string& code);
    static std::string TranslateVeriCodeCheckErrorCode(const std::string& code);
    static std::string TranslateReqVeriCodeErrorCode(const std::string& code);
    static std::string TranslateUnbindPassportError(const std::string& code);
    static std::string TranslateCheckUnBindVericodeErrorCode(const std::string& code);
    static std::string TranslateReqUnbindVericodeErrorCode(const std::string& code);
    static std::string TranslateChangeDefaultPassportErrCode(const std::string& code);

    static constexpr int kUnknownCodeTextId = 10013;
};
} // namespace AppLogic
