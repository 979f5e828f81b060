// The animator's value records as scripts query them: a state by any of its three names, a
// transition by its name or path and its entry and exit bits.
#include "Runtime/torvik/generic/crc32.h"
#include "scripting-api/Animation/AnimatorInfo.h"

#include <gtest/gtest.h>

namespace AnimatorInfoTests
{
TEST(AnimatorStateInfo, IsNameMatchesTheShortNameThePathAndTheFullPath)
{
    OrvaneEngine::AnimatorStateInfo info;
    // Each field gets the hash of a different text, so a name in the table below can match through
    // one field only.
    info.m_ShortNameHash = int32_t(torvik::crc32("Run"));
    info.m_NameHash = int32_t(torvik::crc32("Locomotion.Run"));
    info.m_FullPathHash = int32_t(torvik::crc32("Base Layer.Locomotion.Run"));
    info.m_TagHash = int32_t(torvik::crc32("moving"));
    struct Case
    {
        const char* name;
        bool matches;
    };
    // "moving" is the tag's text, so it shows that IsName leaves the tag hash out. The empty name
    // has to match none of the three hashes.
    for (const Case c : {Case{"Run", true}, Case{"Locomotion.Run", true}, Case{"Base Layer.Locomotion.Run", true},
                         Case{"Walk", false}, Case{"moving", false}, Case{"", false}})
        EXPECT_EQ(info.IsName(c.name), c.matches) << c.name;
    EXPECT_TRUE(info.IsTag("moving"));
    EXPECT_FALSE(info.IsTag("Run"));
}

TEST(AnimatorTransitionInfo, TypeSixIsBothEntryAndExit)
{
    struct Case
    {
        int32_t type;
        bool entry;
        bool exit;
    };
    // The type is read as bits: 2 means entry and 4 means exit, so 6, which is 2 + 4, sets both
    // and 0 sets neither. A test for equality with 2 or 4 would fail the last case.
    for (const Case c : {Case{0, false, false}, Case{2, true, false}, Case{4, false, true}, Case{6, true, true}})
    {
        OrvaneEngine::AnimatorTransitionInfo info;
        info.m_TransitionType = c.type;
        EXPECT_EQ(info.get_entry(), c.entry) << c.type;
        EXPECT_EQ(info.get_exit(), c.exit) << c.type;
    }
    OrvaneEngine::AnimatorTransitionInfo info;
    info.m_NameHash = int32_t(torvik::crc32("Idle -> Run"));
    info.m_FullPathHash = int32_t(torvik::crc32("Base Layer.Idle -> Base Layer.Run"));
    // The user name has its own hash and its own query: "start" fails IsName and passes
    // IsUserName.
    info.m_UserNameHash = int32_t(torvik::crc32("start"));
    EXPECT_TRUE(info.IsName("Idle -> Run"));
    EXPECT_TRUE(info.IsName("Base Layer.Idle -> Base Layer.Run"));
    EXPECT_FALSE(info.IsName("start"));
    EXPECT_TRUE(info.IsUserName("start"));
}
} // namespace AnimatorInfoTests
