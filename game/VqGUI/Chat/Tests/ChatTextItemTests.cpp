// The time a normal chat row shows, by whole days between the record and now, in UTC+8.
#include "game/VqGUI/Chat/ChatTextItems.h"
#include "game/VqGUI/Social/SocialTexts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace
{
class ShanghaiZone
{
public:
    ShanghaiZone()
    {
        if (const char* tz = std::getenv("TZ"))
            m_Old = tz;
        setenv("TZ", "Asia/Shanghai", 1);
        tzset();
    }
    ~ShanghaiZone()
    {
        if (m_Old)
            setenv("TZ", m_Old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_Old;
};

TEST(ChatItemTimeTest, TheClockUnderTwoDaysAWordAtTwoAndTheDateFromThree)
{
    const ShanghaiZone zone;
    // 2023-11-15 06:13:20 on the game's clock.
    constexpr uint64_t kTime = 1700000000;
    constexpr uint64_t kDay = 86400;
    struct Case
    {
        uint64_t now;
        std::string text;
    };
    const Case cases[] = {
        {kTime, "06:13"},
        {kTime + kDay - 1, "06:13"},
        {kTime + 2 * kDay - 1, "06:13"},
        {kTime + 2 * kDay, VqGUI::Social::kTwoDaysText},
        {kTime + 3 * kDay - 1, VqGUI::Social::kTwoDaysText},
        {kTime + 3 * kDay, "11-15"},
        {kTime + 400 * kDay, "11-15"},
        // A record from the future reads as today's.
        {kTime - 5000, "06:13"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VqGUI::Chat::ChatItemTimeText(kTime, c.now), c.text) << c.now - kTime;
}
} // namespace
