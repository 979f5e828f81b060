/*
 * Checks the PlayerPrefs and global preference functions through a store file of their own. The
 * fixture points the standard UserDefaults at a path built from the process id and the test's
 * name, so each test starts without another's keys, and removes the directory afterwards.
 */
#include "Platform/UserDefaults/UserDefaults.h"
#include "PlatformDependent/CommonApple/PlayerPrefs.h"
#include "Runtime/Utilities/GlobalPreferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
class PlayerPrefsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The unlink below comes before the path is set, so a file left by an earlier process with
        // the same id cannot supply keys.
        m_Path = std::string("/tmp/orvane-playerprefs-") + std::to_string(::getpid()) + "/" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ::unlink(m_Path.c_str());
        UserDefaults::SetStandardPathForTests(m_Path);
    }
    void TearDown() override { std::filesystem::remove_all(std::filesystem::path(m_Path).parent_path()); }
    std::string m_Path;
};
} // namespace

TEST_F(PlayerPrefsTest, AtSignsInKeysAddressTheUnderscoreKey)
{
    PlayerPrefs::SetInt("a@b", 5);
    EXPECT_EQ(PlayerPrefs::GetInt("a_b", 0), 5);
}

TEST_F(PlayerPrefsTest, ReadsAreTypeStrict)
{
    PlayerPrefs::SetFloat("f", 1.5f);
    // Nothing is converted: the stored 1.5 is not cut to 1, the caller's default 7 comes back.
    EXPECT_EQ(PlayerPrefs::GetInt("f", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetFloat("f", 0.0f), 1.5f);
    PlayerPrefs::SetInt("i", 3);
    EXPECT_EQ(PlayerPrefs::GetFloat("i", 2.5f), 2.5f);
    EXPECT_EQ(PlayerPrefs::GetString("i", "d"), "d");
    PlayerPrefs::SetString("s", "");
    // An empty text is a stored value, so it wins over the default.
    EXPECT_TRUE(PlayerPrefs::HasKey("s"));
    EXPECT_EQ(PlayerPrefs::GetString("s", "default"), "");
    // Not UTF-8: not stored, and the answer says so.
    EXPECT_FALSE(PlayerPrefs::SetString("bad", std::string("\xC3\x28", 2)));
    EXPECT_FALSE(PlayerPrefs::HasKey("bad"));
    EXPECT_TRUE(PlayerPrefs::SetString("good", "caf\xC3\xA9"));
}

TEST_F(PlayerPrefsTest, DeleteAllForgetsEveryKeyAndSyncPersists)
{
    PlayerPrefs::SetInt("x", 1);
    PlayerPrefs::Sync();
    // The 1 read next has to come from what Sync wrote.
    UserDefaults::SetStandardPathForTests(m_Path); // a restart
    EXPECT_EQ(PlayerPrefs::GetInt("x", 0), 1);
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("x"));
}

TEST_F(PlayerPrefsTest, GlobalBoolPreferencesCompareExactly)
{
    SetGlobalBoolPreference("flag", true);
    EXPECT_EQ(GetGlobalPreference("flag"), "yes");
    EXPECT_TRUE(GetGlobalBoolPreference("flag", false));
    SetGlobalBoolPreference("flag", false);
    EXPECT_FALSE(GetGlobalBoolPreference("flag", true));
    SetGlobalPreference("flag", "Yes");
    // "Yes" matches neither stored form, so each call returns its own default.
    EXPECT_TRUE(GetGlobalBoolPreference("flag", true));
    EXPECT_FALSE(GetGlobalBoolPreference("flag", false));
    EXPECT_EQ(GetGlobalPreference("missing"), "");
}
