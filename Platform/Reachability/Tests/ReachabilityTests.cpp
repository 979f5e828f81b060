/*
 * Checks the route parser on fixed table text, then the public answer both live and pinned. The
 * parser cases do not depend on the machine's network, while the live ones accept whatever the
 * host reports within the allowed values.
 */
#include "Platform/Reachability/Reachability.h"

#include <gtest/gtest.h>

namespace
{
// The parser drops the first line whatever it holds, so every table under test has to begin with
// this one.
constexpr const char* kHeader = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

struct RouteCase
{
    // Becomes part of the gtest name, so it must be unique and made of letters and digits only.
    const char* name;
    const char* routes;
    uint32_t flags;
};

class RouteTable : public testing::TestWithParam<RouteCase>
{
};

TEST_P(RouteTable, DefaultRouteMakesTheNetworkReachable)
{
    const std::string table = std::string(kHeader) + GetParam().routes;
    EXPECT_EQ(Reachability::FlagsFromRouteTable(table), GetParam().flags);
}

// Most cases spoil one property of a working default route. The route that follows another one
// also lacks a final newline, which covers the end of the text.
INSTANTIATE_TEST_SUITE_P(
    Routes, RouteTable,
    testing::Values(RouteCase{"DefaultRouteUp", "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n",
                              Reachability::kReachable},
                    RouteCase{"OnlyLocalSubnet", "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n", 0},
                    RouteCase{"DefaultRouteDown", "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n", 0},
                    RouteCase{"DefaultOverLoopback", "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", 0},
                    RouteCase{"DefaultAfterOtherRoutes",
                              "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
                              "wlan0\t00000000\t010200C0\t0003\t0\t0\t600\t00000000\t0\t0\t0",
                              Reachability::kReachable},
                    RouteCase{"TruncatedLine", "eth0\t00000000\t010200C0\t0003\n", 0},
                    RouteCase{"NotHexadecimal", "eth0\t0000000G\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", 0},
                    RouteCase{"Empty", "", 0}),
    [](const testing::TestParamInfo<RouteCase>& info) { return info.param.name; });

TEST(Reachability, HeaderLineIsNeverARoute)
{
    // This same line counts as a default route when it comes second; here it is skipped as the
    // header.
    EXPECT_EQ(Reachability::FlagsFromRouteTable("eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"), 0u);
}

TEST(Reachability, LiveAnswerIsOneOfTheKnownValues)
{
    const int reachability = OrvaneInternetReachability();
    // The value 1 is left out because the routing table cannot report a carrier network.
    EXPECT_TRUE(reachability == 0 || reachability == 2);
}
TEST(Reachability, APinnedAnswerHoldsUntilItIsCleared)
{
    // Taken before anything is pinned, for comparison at the end; the host's routes must not
    // change in between.
    const int live = OrvaneInternetReachability();
    struct Case
    {
        int pinned, answer;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{7, 2}})
    {
        OrvaneSetInternetReachability(c.pinned);
        EXPECT_EQ(OrvaneInternetReachability(), c.answer) << c.pinned;
    }
    // The pin is shared by the whole process, so leaving it set would affect tests that run later.
    OrvaneSetInternetReachability(-1);
    EXPECT_EQ(OrvaneInternetReachability(), live);
}
} // namespace
