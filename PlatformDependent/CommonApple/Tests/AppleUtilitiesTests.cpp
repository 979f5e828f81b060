/*
 * Checks the string conversions, the MD5 digests and the log and record of opened URLs. The
 * conversion and digest tests stand alone. The OpenURL tests share process-wide state, namely the
 * URL record and the log handler, so each one clears the record at its start and end and removes
 * its handler once the calls are made.
 */
#include "Platform/Application/SystemServices.h"
#include "PlatformDependent/CommonApple/MD5Hash.h"
#include "PlatformDependent/CommonApple/NSStringConvert.h"
#include "PlatformDependent/CommonApple/OpenURL.h"
#include "Runtime/Utilities/LogAssert.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

TEST(NSStringConvert, InvalidUTF8BecomesTheEmptyStringNotNil)
{
    // Each row pairs input bytes with the expected string. The "bad" and "cut" rows begin with
    // valid text, which shows that one ill-formed sequence empties the whole string rather than
    // just dropping out. The last row's lead byte, 0xf5, would encode a code point above U+10FFFF,
    // the highest there is.
    const struct
    {
        const char* bytes;
        const char* result;
    } kCases[] = {
        {"plain", "plain"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        {"", ""},
        {"bad \xc0\x80", ""}, // overlong
        {"\xed\xa0\x80", ""}, // an encoded surrogate
        {"cut \xe2\x82", ""}, // a sequence cut off at the end
        {"\x80", ""},         // a lone trailing byte
        {"\xf5\x80\x80\x80", ""},
    };
    for (const auto& c : kCases)
    {
        EXPECT_EQ(MakeNSString(c.bytes), c.result) << c.bytes;
        EXPECT_EQ(MakeNSString(std::string(c.bytes)), c.result) << c.bytes;
    }
    EXPECT_EQ(MakeNSString(static_cast<const char*>(nullptr)), "");
}

TEST(NSStringConvert, NilObjectsGiveTheEmptyString)
{
    const std::string text = "abc";
    EXPECT_EQ(MakeString(&text), "abc");
    EXPECT_EQ(MakeString(nullptr), "");
    EXPECT_EQ(CreateCppStringFromNSString(&text), "abc");
    // The cast picks the overload: a bare nullptr converts equally well to both pointer types and
    // would not compile.
    EXPECT_EQ(CreateCppStringFromNSString(static_cast<const std::string*>(nullptr)), "");
    EXPECT_EQ(CreateCppStringFromNSString(static_cast<const void*>(&text)), "abc");
    EXPECT_EQ(CreateCppStringFromNSString(static_cast<const void*>(nullptr)), "");
}

TEST(NSStringConvert, HeaderDictionaryLeavesOutWhatCannotBeAString)
{
    NSStringDictionary headers = CreateDictWithCapacity(4);
    EXPECT_TRUE(headers.empty());
    AddKeyValuePair(headers, "Content-Type", "text/plain");
    AddKeyValuePair(headers, "X-Bad", "\xff");
    AddKeyValuePair(headers, "\xc0\x80", "value");
    AddKeyValuePair(headers, nullptr, "value");
    AddKeyValuePair(headers, "X-Null", nullptr);
    AddKeyValuePair(headers, "Content-Type", "application/json");
    // Of the six pairs only the two Content-Type ones are accepted, and the later value replaces
    // the earlier. The four refused pairs must leave no entry behind, not even one with an empty
    // name or value.
    EXPECT_EQ(headers, (NSStringDictionary{{"Content-Type", "application/json"}}));
}

TEST(MD5Hash, KnownVectors)
{
    const struct
    {
        // A std::string carries its length, so the last row can begin with a null byte; as a C
        // string it would end there and hash as empty input.
        std::string input;
        const char* digest;
    } kCases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {std::string("\x00\x01\x02", 3), "b95f67f61ebb03619622d798f45fc2d3"},
    };
    for (const auto& c : kCases)
    {
        uint8_t out[16] = {};
        ASSERT_TRUE(ComputeMD5Hash(c.input.data(), c.input.size(), out));
        // Two digits for each of 16 bytes and one end mark make 33. Each snprintf writes two
        // digits and a null, which the next one overwrites: byte 1 starts at hex + 2, on the null
        // of byte 0.
        char hex[33];
        for (int i = 0; i < 16; ++i)
            std::snprintf(hex + 2 * i, 3, "%02x", out[i]);
        EXPECT_STREQ(hex, c.digest) << c.input;
    }
}

namespace
{
std::vector<std::string> s_Logged;

// Formats each message into s_Logged, cut to 1023 characters by the buffer, so that a test can
// compare the exact text.
bool RecordLog(LogType, const char* format, va_list args)
{
    char buffer[1024];
    vsnprintf(buffer, sizeof(buffer), format, args);
    s_Logged.push_back(buffer);
    return false;
}
} // namespace

TEST(OpenURL, IsLoggedWithoutItsQueryAndRecordedWhole)
{
    ClearOpenedURLs();
    s_Logged.clear();
    SetLogEntryHandler(&RecordLog);
    OpenURL("https://example.com/page?token=secret#top");
    OpenURL("https://example.com/plain");
    // Removed before the checks, so that a failed ASSERT, which returns at once, cannot leave the
    // handler installed for later tests.
    SetLogEntryHandler(nullptr);
    EXPECT_EQ(GetOpenedURLs(),
              (std::vector<std::string>{"https://example.com/page?token=secret#top", "https://example.com/plain"}));
    // An ASSERT, because the checks below index both entries.
    ASSERT_EQ(s_Logged.size(), 2u);
    EXPECT_EQ(s_Logged[0], "OpenURL: https://example.com/page (query not shown)\n");
    EXPECT_EQ(s_Logged[0].find("secret"), std::string::npos);
    EXPECT_EQ(s_Logged[1], "OpenURL: https://example.com/plain\n");
    ClearOpenedURLs();
    EXPECT_TRUE(GetOpenedURLs().empty());
    EXPECT_EQ(GetWebViewController(), nullptr);
}

// One record of URLs serves the engine's call and the platform's own, and it keeps only the
// last few: a URL can carry a token, so none is kept for the life of the process.
TEST(OpenURL, OneBoundedRecordServesEveryCaller)
{
    ClearOpenedURLs();
    SetLogEntryHandler(&RecordLog);
    // A mere query is recorded too, under "can:". GetOpenedURLs must pass over it and strip
    // "open:" from the rest.
    SystemServices::CanOpenURL("https://example.com/asked");
    OpenURL("https://example.com/opened");
    EXPECT_EQ(SystemServices::URLRecord(),
              (std::vector<std::string>{"can:https://example.com/asked", "open:https://example.com/opened"}));
    EXPECT_EQ(GetOpenedURLs(), std::vector<std::string>{"https://example.com/opened"});
    // With a limit of up to 100 entries, these calls push out the earlier "can:" entry, so every
    // entry kept is an opening and its count equals the limit. The newest, 99, must be last: it is
    // the oldest that are dropped.
    for (int i = 0; i < 100; ++i)
        OpenURL("https://example.com/" + std::to_string(i));
    SetLogEntryHandler(nullptr);
    const std::vector<std::string> kept = GetOpenedURLs();
    ASSERT_EQ(kept.size(), SystemServices::kURLRecordLimit);
    EXPECT_EQ(kept.back(), "https://example.com/99");
    ClearOpenedURLs();
    EXPECT_TRUE(SystemServices::URLRecord().empty());
}
