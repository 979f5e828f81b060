#include "Platform/UserDefaults/UserDefaults.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"
#include "scripting-api/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
using OrvaneEngine::PlayerPrefs;

// The runtime's little-endian UTF-16 decoding of a byte string, as the game hands the
// native library's save requests over: an odd last byte and lone surrogates become U+FFFD.
std::string DecodeUtf16LittleEndian(const std::string& bytes)
{
    std::string out;
    auto append = [&out](uint32_t code)
    {
        if (code < 0x80)
            out += static_cast<char>(code);
        else if (code < 0x800)
        {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        else if (code < 0x10000)
        {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        else
        {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    };
    auto unit = [&bytes](size_t at)
    { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8)); };
    size_t at = 0;
    for (; at + 1 < bytes.size(); at += 2)
    {
        uint32_t code = unit(at);
        if (code >= 0xD800 && code < 0xDC00 && at + 3 < bytes.size() && unit(at + 2) >= 0xDC00 && unit(at + 2) < 0xE000)
        {
            code = 0x10000 + ((code - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
            at += 2;
        }
        else if (code >= 0xD800 && code < 0xE000)
            code = 0xFFFD;
        append(code);
    }
    if (at < bytes.size())
        append(0xFFFD);
    return out;
}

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

TEST_F(ScriptPlayerPrefsTest, ASaveRequestsBytesDecodedAsUtf16RoundTrip)
{
    // "Zhāng 张" with a character outside the basic plane, then a lone surrogate.
    const std::string bytes("Z\0h\0\x01\x01n\0g\0 \0\x20\x5f\x3d\xd8\x00\xde\x00\xd8", 20);
    const std::string text = DecodeUtf16LittleEndian(bytes);
    ASSERT_EQ(text, "Zh\xc4\x81ng \xe5\xbc\xa0\xf0\x9f\x98\x80\xef\xbf\xbd");
    PlayerPrefs::SetString("LoginInfo", text);
    PlayerPrefs::Save();
    Restart();
    EXPECT_EQ(PlayerPrefs::GetString("LoginInfo"), text);
}
} // namespace
