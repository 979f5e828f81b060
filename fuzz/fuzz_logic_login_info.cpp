// The stored-login file, "LoginInfo.cfg", as read from disk.
#include "LogicCpp/AppLogic/AppManager/LoginInfoFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Decodes the input under a fixed key into two pre-filled strings, then traps if their contents
// contradict the returned result.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string key = "F3B2C1D0-AAAA-4BBB-8CCC-0123456789AB1234q7Vd";
    // Non-empty starting values let the checks below tell a cleared string from an untouched one.
    std::string session = "old";
    std::string phone = "13000000000";
    LogicCpp::LoginInfoResult result = LogicCpp::DecodeLoginInfo(data, size, key, &session, &phone);
    bool digits = phone.size() >= 11;
    for (char c : phone)
        digits = digits && c >= '0' && c <= '9';
    // With an 11-digit phone the session can have at most 115 bytes: 115 + 11 + 1 = 127.
    if (result == LogicCpp::LoginInfoResult::Loaded && (!digits || session.size() + phone.size() + 1 > 127))
        __builtin_trap();
    if (result == LogicCpp::LoginInfoResult::Cleared && (!session.empty() || !phone.empty()))
        __builtin_trap();
    if ((result == LogicCpp::LoginInfoResult::NoLogin || result == LogicCpp::LoginInfoResult::NoSeparator) &&
        (session != "old" || phone != "13000000000"))
        __builtin_trap();
    return 0;
}
