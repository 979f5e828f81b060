// The application server's settings texts: the debug file's two lines and the asset's
// "address|port", with the port refused unless it is a decimal 1 to 65535; a refused or
// incomplete text leaves the endpoint as it was.
#include "game/AppLogic/AppServerSettings.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using AppLogic::AppServerEndpoint;
using AppLogic::ReadAppServerAsset;
using AppLogic::ReadAppServerLines;
using AppLogic::SplitSettingsLines;
using Read = AppLogic::AppServerSettingsRead;

// One row: the text, the expected outcome and what the endpoint must hold afterwards. Read
// replaces both fields, while Absent and Refused must leave both alone.
struct Case
{
    const char* text;
    Read read;
    const char* ip; // what the endpoint holds afterwards; it starts as "old":1
    int port;
};

// Taking the reader as a std::function lets the lambda that splits lines first and the plain asset
// reader share these checks.
void Check(const Case& c, const std::function<Read(std::string_view, AppServerEndpoint&, std::string&)>& parse)
{
    SCOPED_TRACE(c.text);
    // A start value of "old" and 1 tells an untouched endpoint from one that was set to an empty
    // address.
    AppServerEndpoint endpoint{"old", 1};
    std::string error;
    EXPECT_EQ(parse(c.text, endpoint, error), c.read);
    EXPECT_EQ(endpoint.ip, c.ip);
    EXPECT_EQ(endpoint.port, c.port);
    // The error text is filled exactly when the text is refused; Absent must stay silent.
    EXPECT_EQ(error.empty(), c.read != Read::Refused);
}

TEST(AppServerSettings, TheDebugFilesTwoLines)
{
    // "host\n" has no second line and is Absent, while "host\n\n" has an empty second line and is
    // Refused. "\n7000" is read, with an empty address.
    const Case cases[] = {
        {"10.0.0.5\n7000\n", Read::Read, "10.0.0.5", 7000},
        {"10.0.0.5\r\n7000\r\n", Read::Read, "10.0.0.5", 7000},
        {"host\n 65535 \nignored\n", Read::Read, "host", 65535},
        {"host\n1", Read::Read, "host", 1},
        {"\n7000", Read::Read, "", 7000},
        {"host\n", Read::Absent, "old", 1},
        {"", Read::Absent, "old", 1},
        {"host\n0\n", Read::Refused, "old", 1},
        {"host\n65536\n", Read::Refused, "old", 1},
        {"host\n-1\n", Read::Refused, "old", 1},
        {"host\n+80\n", Read::Refused, "old", 1},
        {"host\n0x50\n", Read::Refused, "old", 1},
        {"host\n80 81\n", Read::Refused, "old", 1},
        {"host\n99999999999999999999\n", Read::Refused, "old", 1},
        {"host\n\n", Read::Refused, "old", 1},
    };
    for (const Case& c : cases)
        Check(c, [](std::string_view text, AppServerEndpoint& endpoint, std::string& error)
              { return ReadAppServerLines(SplitSettingsLines(text), endpoint, error); });
}

TEST(AppServerSettings, TheAssetsAddressAndPort)
{
    // Here a text without a usable port is always Refused, even the empty one. Fields after the
    // second are ignored.
    const Case cases[] = {
        {"10.0.0.5|7000", Read::Read, "10.0.0.5", 7000},
        {"10.0.0.5|7000\n", Read::Read, "10.0.0.5", 7000},
        {"10.0.0.5|7000|the test server", Read::Read, "10.0.0.5", 7000},
        {"10.0.0.5|7000|a|b", Read::Read, "10.0.0.5", 7000},
        {"|7000", Read::Read, "", 7000},
        {"10.0.0.5", Read::Refused, "old", 1},
        {"", Read::Refused, "old", 1},
        {"10.0.0.5|", Read::Refused, "old", 1},
        {"10.0.0.5|port", Read::Refused, "old", 1},
        {"10.0.0.5|70000", Read::Refused, "old", 1},
        {"10.0.0.5:7000", Read::Refused, "old", 1},
    };
    for (const Case& c : cases)
        Check(c, ReadAppServerAsset);
}
} // namespace
