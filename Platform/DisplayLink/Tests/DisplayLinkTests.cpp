#include "Platform/DisplayLink/DisplayLink.h"

#include "Platform/Application/RunLoop.h"

#include <gtest/gtest.h>

TEST(DisplayLink, FiresEveryIntervalthRefreshWhileNotPaused)
{
    struct Case
    {
        int interval;
        int refreshes;
        int fires;
    };
    const Case cases[] = {{1, 60, 60}, {2, 60, 30}, {4, 60, 15}, {0, 10, 10}, {-3, 10, 10}, {60, 59, 0}};
    for (const Case& c : cases)
    {
        DisplayLink link([](DisplayLink&) {});
        link.SetFrameInterval(c.interval);
        for (int i = 0; i < c.refreshes; ++i)
            link.Refresh();
        EXPECT_EQ(link.FireCount(), c.fires) << "interval " << c.interval;
    }
}

TEST(DisplayLink, PausedAroundAnActionTheLinkCannotNest)
{
    int depth = 0, maxDepth = 0;
    DisplayLink link(
        [&](DisplayLink& self)
        {
            self.SetPaused(true);
            ++depth;
            maxDepth = std::max(maxDepth, depth);
            self.Refresh(); // a refresh during the tick fires nothing
            --depth;
            self.SetPaused(false);
        });
    link.Refresh();
    link.Refresh();
    EXPECT_EQ(link.FireCount(), 2);
    EXPECT_EQ(maxDepth, 1);
}

TEST(DisplayLink, RealTimePacingOnARunLoop)
{
    RunLoop loop;
    DisplayLink link(
        [&](DisplayLink& self)
        {
            if (self.FireCount() == 3)
                loop.Stop();
        });
    link.AddToRunLoop(loop);
    loop.Run();
    EXPECT_EQ(link.FireCount(), 3);
    link.Invalidate();
    link.Refresh();
    EXPECT_EQ(link.FireCount(), 3);
}
