/*
 * Checks the helpers for request and response headers, status codes and redirects as plain
 * functions and objects, without any traffic. Most tests walk a table of inputs with the expected
 * answer and print the input on failure. HeaderHelper is tested both through Set, which validates
 * and answers with a result code, and through SetUnvalidated and SetAllHeaders, which store what
 * they are given. RedirectHelper keeps a count between calls, so the order of the calls in its
 * test matters.
 */
#include "Runtime/WebRequest/Helpers/HttpHelper.h"

#include <gtest/gtest.h>

namespace
{
// One row of the three validity tables; the text also serves as the failure message.
struct ValidityCase
{
    const char* text;
    bool valid;
};

// Spaces, control bytes, separators and bytes from 0x7f up are refused. An empty name passes here;
// it is Set that turns it away.
TEST(HttpHelper, HeaderNames)
{
    const ValidityCase cases[] = {
        {"X-Custom-Header2", true}, {"", true},         {"With Space", false}, {"Colon:", false}, {"Tab\there", false},
        {"Caf\xc3\xa9", false},     {"Quote\"", false}, {"Del\x7f", false},    {"a/b", false},    {"a{b}", false},
        {"~!#$%&'*+.^_`|", true},
    };
    for (const ValidityCase& c : cases)
        EXPECT_EQ(HttpHelper::IsHeaderNameValid(c.text), c.valid) << c.text;
}

// Without comments a parenthesis is valid only inside a quoted string. CR LF is valid only as a
// fold, with a space or tab after it; followed by anything else it would begin a new header.
TEST(HttpHelper, HeaderValuesWithoutComments)
{
    const ValidityCase cases[] = {
        {"text/html; charset=utf-8", true},
        {"gzip (compressed)", false},
        {"\"gzip (compressed)\"", true},
        {"\"unterminated", false},
        {"folded\r\n continued", true},
        {"folded\r\n\tcontinued", true},
        {"broken\r\nX-Injected: 1", false},
        {"lone\rCR", false},
        {"\"quoted\r\n\"", false},
        {"back\\slash", false},
        {"\"escaped \\\" quote\"", true},
        {"ctrl\x01", false},
        {"high\xc3\xa9", false},
        {"unbalanced)", false},
        {"", true},
    };
    for (const ValidityCase& c : cases)
        EXPECT_EQ(HttpHelper::IsHeaderValueValid(c.text, false), c.valid) << c.text;
}

// Parentheses must balance, nested ones included, and those inside quotes do not count: in "(" (x)
// the first is text and only the second opens a comment. A quote left open in a comment swallows
// the closing parenthesis, so that value fails.
TEST(HttpHelper, HeaderValuesWithComments)
{
    const ValidityCase cases[] = {
        {"agent (comment (nested))", true},
        {"agent (open", false},
        {"agent )", false},
        {"agent (\"q\")", true},
        {"\"(\" (x)", true},
        {"agent (\"open quote)", false},
    };
    for (const ValidityCase& c : cases)
        EXPECT_EQ(HttpHelper::IsHeaderValueValid(c.text, true), c.valid) << c.text;
}

TEST(HttpHelper, SetRefusesWithCodes)
{
    HeaderHelper headers;
    // Code 32, although IsHeaderNameValid accepts the empty name: Set has a check of its own for
    // it.
    EXPECT_EQ(headers.Set("", "v"), 32);
    EXPECT_EQ(headers.Set("Bad Name", "v"), 32);
    EXPECT_EQ(headers.Set("Good", "bad\r\nX-Evil: 1"), 33);
    // Code 34: the name is well formed, but it belongs to the engine and a caller may not set it.
    EXPECT_EQ(headers.Set("X-Orvane-Version", "1"), 34);
    EXPECT_EQ(headers.Set("user-agent", "lower case is not the system name"), 0);
    EXPECT_EQ(headers.Set("Good", "v"), 0);
    // Lookup ignores case, unlike the comparison with the system names, which let "user-agent"
    // through above.
    EXPECT_EQ(*headers.Get("GOOD"), "v");
}

TEST(HttpHelper, SystemSpecifiedNamesAreExactlyTheTwenty)
{
    const char* names[] = {"Accept-Charset",
                           "Accept-Encoding",
                           "Access-Control-Request-Headers",
                           "Access-Control-Request-Method",
                           "Connection",
                           "Content-Length",
                           "Date",
                           "DNT",
                           "Expect",
                           "Host",
                           "Keep-Alive",
                           "Origin",
                           "Referer",
                           "TE",
                           "Trailer",
                           "Transfer-Encoding",
                           "Upgrade",
                           "User-Agent",
                           "Via",
                           "X-Orvane-Version"};
    for (const char* name : names)
    {
        EXPECT_TRUE(HttpHelper::IsSystemSpecifiedHeader(name)) << name;
        // One letter more must not match, which rules out a comparison by prefix.
        EXPECT_FALSE(HttpHelper::IsSystemSpecifiedHeader(std::string(name) + "x")) << name;
    }
    // System names are compared with their exact case.
    EXPECT_FALSE(HttpHelper::IsSystemSpecifiedHeader("host"));
    EXPECT_FALSE(HttpHelper::IsSystemSpecifiedHeader("Cookie"));
}

TEST(HttpHelper, NamesDifferingInCaseAreOneEntryInCaseInsensitiveOrder)
{
    HeaderHelper headers;
    headers.SetUnvalidated("b-second", "1");
    headers.SetUnvalidated("A-First", "2");
    headers.SetUnvalidated("B-SECOND", "3");
    // The third call replaces the value but keeps the spelling of the first, hence "b-second: 3".
    // The text is ordered by name, and each entry ends in CR LF.
    EXPECT_EQ(headers.GetAllHeaders(), "A-First: 2\r\nb-second: 3\r\n");
    EXPECT_EQ(headers.Get("missing"), nullptr);
}

TEST(HttpHelper, SetAllHeadersParsesTheShellsText)
{
    HeaderHelper headers;
    // Lines may end in LF or CR LF. The line without a colon and the empty line yield nothing, and
    // the repeated X-Twice is one entry, which leaves five.
    headers.SetAllHeaders("Status: HTTP/1.1 200 no error\nContent-Type: text/plain\r\nno colon line\n\n"
                          "X-Spaced:    padded value \nX-Empty:\nX-Twice: a\nX-Twice: b\n");
    EXPECT_EQ(headers.GetMap().size(), 5u);
    EXPECT_EQ(*headers.Get("status"), "HTTP/1.1 200 no error");
    EXPECT_EQ(*headers.Get("content-type"), "text/plain");
    // Blanks before a value are dropped, those after it are kept.
    EXPECT_EQ(*headers.Get("X-Spaced"), "padded value ");
    EXPECT_EQ(*headers.Get("X-Empty"), "");
    // Of a name that occurs twice the last value wins.
    EXPECT_EQ(*headers.Get("X-Twice"), "b");

    // A bare CR is part of its value, never the start of another header.
    HeaderHelper bare;
    bare.SetAllHeaders("X-Bare: one\rInjected: two\r\nX-Next: three\r\n");
    EXPECT_EQ(bare.GetMap().size(), 2u);
    EXPECT_EQ(bare.Get("Injected"), nullptr);
    EXPECT_EQ(*bare.Get("X-Bare"), "one\rInjected: two");
    EXPECT_EQ(*bare.Get("X-Next"), "three");

    HeaderHelper blank;
    // Blank text and null are both accepted and add no entry.
    blank.SetAllHeaders(" \t\r\n ");
    blank.SetAllHeaders(nullptr);
    EXPECT_TRUE(blank.GetMap().empty());
}

// Only 300 to 303, 305 and 307 count as redirects; 304, 306 and 308 are final answers. 100 and 101
// are neither redirect nor complete, since the real answer is still to come, while codes of 0 and
// below count as complete.
TEST(HttpHelper, StatusClasses)
{
    struct Case
    {
        int code;
        bool error, redirect, complete;
    };
    const Case cases[] = {
        {0, false, false, true},   {-7, false, false, true},  {100, false, false, false}, {101, false, false, false},
        {200, false, false, true}, {300, false, true, false}, {301, false, true, false},  {302, false, true, false},
        {303, false, true, false}, {304, false, false, true}, {305, false, true, false},  {306, false, false, true},
        {307, false, true, false}, {308, false, false, true}, {399, false, false, true},  {400, true, false, true},
        {404, true, false, true},  {500, true, false, true},
    };
    for (const Case& c : cases)
    {
        StatusHelper status;
        status.SetStatusCode(c.code);
        EXPECT_EQ(status.IsError(), c.error) << c.code;
        EXPECT_EQ(status.IsRedirect(), c.redirect) << c.code;
        EXPECT_EQ(status.IsComplete(), c.complete) << c.code;
    }
}

TEST(HttpHelper, RedirectLimits)
{
    RedirectHelper fresh;
    EXPECT_EQ(fresh.GetRedirectLimit(), 32);
    // 128 is the highest limit; 129 is refused with 29. Any negative limit is stored as -1, as the
    // -5 below shows.
    EXPECT_EQ(fresh.SetRedirectLimit(129), 29);
    EXPECT_EQ(fresh.SetRedirectLimit(128), 0);
    EXPECT_EQ(fresh.SetRedirectLimit(-5), 0);
    EXPECT_EQ(fresh.GetRedirectLimit(), -1);

    RedirectHelper followed;
    // A status that is no redirect returns 0 and leaves the count alone.
    EXPECT_EQ(followed.OnRedirect(304), 0);
    EXPECT_EQ(followed.OnRedirect(306), 0);
    EXPECT_EQ(followed.OnRedirect(200), 0);
    EXPECT_EQ(followed.GetRedirectCount(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(followed.OnRedirect(302), 0);
    // Three redirects have been followed, so a limit of 2 is already broken and is refused. A
    // limit of 3 is accepted, and the fourth redirect then ends in 18.
    EXPECT_EQ(followed.SetRedirectLimit(2), 29);
    EXPECT_EQ(followed.SetRedirectLimit(3), 0);
    EXPECT_EQ(followed.OnRedirect(307), 18);
    // Unlimited: the count compared as unsigned never exceeds it.
    EXPECT_EQ(followed.SetRedirectLimit(-1), 0);
    EXPECT_EQ(followed.OnRedirect(301), 0);
}

// A 301 keeps its method here; only 302 and 303 turn the next request into a GET.
TEST(HttpHelper, OnlySeeOtherAndFoundRevertToGet)
{
    for (int status : {300, 301, 302, 303, 304, 307})
        EXPECT_EQ(RedirectHelper::RevertToGet(status), status == 302 || status == 303) << status;
}
} // namespace
