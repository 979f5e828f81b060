// The service bases the app is started with: a common-table address that starts with a known
// "{NAME}" takes the base in its place; other values, unknown names and refused bases stay.
#include "game/GameContent/Config/CommonConfigString.h"

#include <gtest/gtest.h>

namespace
{
using namespace GameContent::Config;

// Checks that a known service marker at the start of an address is replaced by its base, and that
// malformed names and bases are refused. Each test resets the common strings on entry and on exit,
// so what one sets doesn't reach the other.
TEST(CommonConfigService, AddressesStartingWithAKnownServiceTakeItsBase)
{
    ResetCommonConfigStringsForTests();
    ASSERT_TRUE(SetCommonConfigService("web", "http://127.0.0.1:8080/web"));
    // Besides the two replacements, the cases cover an unknown name, a marker that isn't at the
    // start, a marker that is never closed and an empty value.
    const std::pair<const char*, const char*> cases[] = {
        {"{web}/help.html", "http://127.0.0.1:8080/web/help.html"},
        {"{web}", "http://127.0.0.1:8080/web"},
        {"{other}/x", "{other}/x"},
        {"https://example.invalid/{web}", "https://example.invalid/{web}"},
        {"{web/x", "{web/x"},
        {"", ""},
    };
    for (const auto& [value, expected] : cases)
    {
        // The same value goes through the stored string and the direct helper, which must agree.
        SetCommonConfigStringForTests("HelpPage", value);
        EXPECT_EQ(GetCommonConfigString("HelpPage"), expected) << value;
        EXPECT_EQ(WithCommonConfigService(value), expected) << "a screen's own table row: " << value;
    }
    ResetCommonConfigStringsForTests();
}

TEST(CommonConfigService, RefusesNamesAndBasesThatAreNotPlain)
{
    ResetCommonConfigStringsForTests();
    // The refused bases have another scheme, no host, a space or a quote; the refused names are
    // empty or hold a brace or a space.
    for (const auto& [name, base] :
         std::initializer_list<std::pair<const char*, const char*>>{{"web", "ftp://h/x"},
                                                                    {"web", "http://"},
                                                                    {"web", "http://h/a b"},
                                                                    {"web", "http://h/\"x"},
                                                                    {"web", "javascript:alert(1)"},
                                                                    {"", "http://h/"},
                                                                    {"w}b", "http://h/"},
                                                                    {"w b", "http://h/"}})
        EXPECT_FALSE(SetCommonConfigService(name, base)) << name << " " << base;
    // With every pair above refused, "web" has no base and the marker comes back as written.
    SetCommonConfigStringForTests("HelpPage", "{web}/help.html");
    EXPECT_EQ(GetCommonConfigString("HelpPage"), "{web}/help.html") << "nothing was kept";
    EXPECT_TRUE(SetCommonConfigService("web-2_b", "https://h:1/p"));
    ResetCommonConfigStringsForTests();
}
} // namespace
