// Questions the behaviours have answered by the native library within one call. The request
// and the answer are CppMsgStrInfo records: the request kind, then its arguments.
#pragma once

#include <string>
#include <vector>

namespace CppInterface
{
class CppInfoGetter
{
public:
    CppInfoGetter() = delete;

    // False only when the native side answers "false".
    static bool CheckIsPassportExistAndValid(const std::string& passport);
    // The phone number of the current login, empty when there is none.
    static std::string GetCurrHarlAccount();
    static int GetNetWorkState();
    static bool OpenSystemSetDlg();
    static int GetCameraStatus();

    // The round trip the queries share: sends the request strings, returns the answer's.
    // An answer that does not read is logged and taken as no strings.
    static const std::vector<std::string>& SendCppReq(const std::vector<std::string>& request);

    // The first answer string read as a decimal integer; fallback (with a log line) when the
    // answer has no string or the string is not decimal.
    static int ParseDecimalAnswer(const std::vector<std::string>& answer, int fallback, const char* query);
};
} // namespace CppInterface
