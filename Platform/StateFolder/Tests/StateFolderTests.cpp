/*
 * Runs OrvaneStateFolder through a table of environment settings, covering the order of the
 * variables and the values that must be skipped.
 */
#include "Platform/StateFolder/StateFolder.h"
#include "Platform/StateFolder/Tests/EnvironmentOverride.h"

#include <gtest/gtest.h>

TEST(StateFolder, OverrideThenXdgThenHomeAbsoluteOnly)
{
    struct Case
    {
        const char* state;
        const char* xdg;
        const char* home;
        // The first variable is used as it stands; the other two get a suffix.
        const char* expected;
    };
    const Case cases[] = {
        {"/run/orvane", "/xdg/data", "/home/player", "/run/orvane"},
        {nullptr, "/xdg/data", "/home/player", "/xdg/data/orvane"},
        {"relative", "/xdg/data", "/home/player", "/xdg/data/orvane"},
        {nullptr, "relative", "/home/player", "/home/player/.local/share/orvane"},
        {nullptr, "", "/home/player", "/home/player/.local/share/orvane"},
        {nullptr, nullptr, nullptr, ""},
        {nullptr, nullptr, "home", ""},
    };
    for (const Case& c : cases)
    {
        // A null value clears the variable. The overrides end with each pass, so no case sees
        // another's settings.
        EnvironmentOverride state("ORVANE_STATE_DIR", c.state);
        EnvironmentOverride xdg("XDG_DATA_HOME", c.xdg);
        EnvironmentOverride home("HOME", c.home);
        EXPECT_EQ(OrvaneStateFolder(), c.expected)
            << (c.state ? c.state : "-") << " " << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-");
    }
}
