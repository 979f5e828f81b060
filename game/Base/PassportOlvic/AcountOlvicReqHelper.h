// One exchange with the account site and the pieces of its requests. Request blocks the
// calling (worker) thread and throws std::runtime_error on every failure: no answer, an HTTP
// error status, a rejected certificate, a reply without a declared length or above
// kMaxReplyBytes, a body shorter than declared, a timeout.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace Base::PassportOlvic
{
class AcountOlvicReqHelper
{
public:
    static std::vector<uint8_t> Request(const std::string& url, const std::vector<uint8_t>& body);
    // The parts one after the other.
    static std::vector<uint8_t> GetRequestData(std::initializer_list<std::vector<uint8_t>> parts);
    // MD5 of the password and the fixed suffix, each byte in lower-case hexadecimal.
    static std::string MD5ForPassword(const std::string& password);
    // Appends the text (UTF-8) to the file, creating it.
    static void Write(const std::string& path, const std::string& text);

    // The connect and whole-exchange limits (15 s and 30 s); tests shorten them. 0 restores.
    static void SetTimeoutsForTests(long connectSeconds, double transferSeconds);
    // The site's address and the certificate authorities only its exchanges trust, in place of
    // the common table's address ("--account-site", "--account-site-ca"); empty texts restore
    // the table's address and the process-wide trust.
    static void SetSiteOverride(const std::string& url, const std::string& caFile);
    static std::string SiteUrlOverride();
};
} // namespace Base::PassportOlvic
