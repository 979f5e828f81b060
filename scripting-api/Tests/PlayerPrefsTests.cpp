#include "Platform/UserDefaults/UserDefaults.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"
#include "scripting-api/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using OrvaneEngine::PlayerPrefs;

class ScriptPlayerPrefsTest : public ::testing::Test
{
protected:
    void SetUp() override { UserDefaults::SetStandardPathForTests(Path()); }
    void TearDown() override { UserDefaults::SetStandardPathForTests(std::string()); }
    // A new store over the same file, as at the next start of the app.
    void Restart() { UserDefaults::SetStandardPathForTests(Path()); }
    std::string Path() const { return m_Folder.Path("preferences"); }

    TemporaryFolder m_Folder;
};

TEST_F(ScriptPlayerPrefsTest, ValuesSurviveARestartOfTheStore)
{
    PlayerPrefs::SetInt("count", 3);
    PlayerPrefs::SetFloat("volume", 2.5f);
    PlayerPrefs::SetString("account", "player\tone\n");
    PlayerPrefs::Save();
    Restart();

    EXPECT_EQ(PlayerPrefs::GetInt("count"), 3);
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 2.5f);
    EXPECT_EQ(PlayerPrefs::GetString("account"), "player\tone\n");
    struct stat info;
    ASSERT_EQ(stat(Path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(ScriptPlayerPrefsTest, UnsavedValuesDoNotSurviveARestart)
{
    PlayerPrefs::SetInt("kept", 1);
    PlayerPrefs::Save();
    PlayerPrefs::SetInt("lost", 2);
    Restart();
    EXPECT_TRUE(PlayerPrefs::HasKey("kept"));
    EXPECT_FALSE(PlayerPrefs::HasKey("lost"));
}

TEST_F(ScriptPlayerPrefsTest, AtSignsAndNulCharactersInKeysAndTexts)
{
    PlayerPrefs::SetInt("mail@host", 9);
    EXPECT_EQ(PlayerPrefs::GetInt("mail_host"), 9);
    EXPECT_TRUE(PlayerPrefs::HasKey("mail_host"));
    EXPECT_TRUE(UserDefaults::Standard().HasKey("mail_host"));
    EXPECT_FALSE(UserDefaults::Standard().HasKey("mail@host"));

    PlayerPrefs::SetString("text", std::string("before\0after", 12));
    EXPECT_EQ(PlayerPrefs::GetString("text"), "before");
    PlayerPrefs::SetInt(std::string("cut\0key", 7), 4);
    EXPECT_EQ(PlayerPrefs::GetInt("cut"), 4);
}

TEST_F(ScriptPlayerPrefsTest, TypedReadsOfOtherKindsOrMissingKeysGiveTheDefault)
{
    PlayerPrefs::SetInt("i", 3);
    PlayerPrefs::SetFloat("f", 2.5f);
    PlayerPrefs::SetString("empty", "");
    struct Case
    {
        const char* key;
        int intRead;
        float floatRead;
        std::string stringRead;
        bool has;
    };
    const Case cases[] = {
        {"i", 3, 1.5f, "d", true},
        {"f", 7, 2.5f, "d", true},
        {"empty", 7, 1.5f, "", true},
        {"never", 7, 1.5f, "d", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(PlayerPrefs::GetInt(c.key, 7), c.intRead) << c.key;
        EXPECT_EQ(PlayerPrefs::GetFloat(c.key, 1.5f), c.floatRead) << c.key;
        EXPECT_EQ(PlayerPrefs::GetString(c.key, "d"), c.stringRead) << c.key;
        EXPECT_EQ(PlayerPrefs::HasKey(c.key), c.has) << c.key;
    }
    EXPECT_EQ(PlayerPrefs::GetInt("never"), 0);
    EXPECT_EQ(PlayerPrefs::GetString("never"), "");
}

TEST_F(ScriptPlayerPrefsTest, DeleteAllAlsoRemovesWhatOthersStored)
{
    PlayerPrefs::SetInt("mine", 1);
    UserDefaults::Standard().SetInt("engine quality", 3);
    PlayerPrefs::DeleteKey("absent");
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Save();
    Restart();
    EXPECT_FALSE(PlayerPrefs::HasKey("mine"));
    EXPECT_FALSE(UserDefaults::Standard().HasKey("engine quality"));
}

TEST_F(ScriptPlayerPrefsTest, TextDecodedFromASaveRequestRoundTrips)
{
    // What the runtime makes of a save request's UTF-16 bytes for "Zh\u0101ng \u5f20", a
    // character outside the basic plane and a lone surrogate (U+FFFD).
    const std::string text = "Zh\xc4\x81ng \xe5\xbc\xa0\xf0\x9f\x98\x80\xef\xbf\xbd";
    PlayerPrefs::SetString("LoginInfo", text);
    PlayerPrefs::Save();
    Restart();
    EXPECT_EQ(PlayerPrefs::GetString("LoginInfo"), text);
}
} // namespace
