/*
 * Checks the script preferences against a real file in a temporary folder. One fixture calls
 * PlayerPrefs directly, the other goes through the natives that scripts look up by name, and both
 * point the standard UserDefaults store at their own file in SetUp and away from it in TearDown.
 * Restart sets the same path again, which drops what is only in memory, so a value is found
 * afterwards only if Save ran first. Some tests also use UserDefaults::Standard() directly,
 * because PlayerPrefs and the engine share that one store.
 */
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"
#include "scripting-api/PlayerPrefs.h"
#include "scripting-api/ScriptString.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <vector>

namespace
{
using OrvaneEngine::PlayerPrefs;

class ScriptPlayerPrefsTest : public ::testing::Test
{
protected:
    void SetUp() override { UserDefaults::SetStandardPathForTests(Path()); }
    // Runs before m_Folder is destroyed, so the store leaves the path while the folder still
    // exists.
    void TearDown() override { UserDefaults::SetStandardPathForTests(std::string()); }
    // A new store over the same file, as at the next start of the app.
    void Restart() { UserDefaults::SetStandardPathForTests(Path()); }
    // Gives the same path for the whole test, which Restart depends on to reopen the file that
    // Save wrote.
    std::string Path() const { return m_Folder.Path("preferences"); }

    TemporaryFolder m_Folder;
};

TEST_F(ScriptPlayerPrefsTest, ValuesSurviveARestartOfTheStore)
{
    // 2.5 has an exact binary form, so it can be compared with plain equality after the round
    // trip. The tab and newline check that control characters in a text survive the file format.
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
    // The mask drops the file type bits from st_mode. What remains must be read and write for the
    // owner and nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

class ScriptPlayerPrefsNativesTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes up first and the store is redirected after it; TearDown undoes
        // the two in the opposite order.
        ScriptingApiTest::SetUp();
        UserDefaults::SetStandardPathForTests(m_Folder.Path("preferences"));
    }
    void TearDown() override
    {
        UserDefaults::SetStandardPathForTests(std::string());
        ScriptingApiTest::TearDown();
    }

    TemporaryFolder m_Folder;
};

// Scripts store and read through natives that take keys and values as script strings; a null
// key or default reads as the empty text.
TEST_F(ScriptPlayerPrefsNativesTest, TheNativesScriptsFindByNameTakeScriptStrings)
{
    constexpr const char* kClass = "OrvaneEngine.PlayerPrefs::";
    const auto name = [&](const char* member) { return std::string(kClass) + member; };
    // The template argument is the signature the pointer will be called with. It must match the
    // registered native, since the lookup itself is only given a name.
    auto* setString = LookupInternalCall<bool(MonoString*, MonoString*)>(name("TrySetSetString").c_str());
    auto* getString = LookupInternalCall<MonoString*(MonoString*, MonoString*)>(name("GetString").c_str());
    auto* setInt = LookupInternalCall<bool(MonoString*, int)>(name("TrySetInt").c_str());
    auto* getInt = LookupInternalCall<int(MonoString*, int)>(name("GetInt").c_str());
    auto* hasKey = LookupInternalCall<bool(MonoString*)>(name("HasKey").c_str());
    auto* deleteKey = LookupInternalCall<void(MonoString*)>(name("DeleteKey").c_str());
    // Stops the test here if a name is not bound; calling a null pointer below would crash the
    // whole run.
    ASSERT_TRUE(setString && getString && setInt && getInt && hasKey && deleteKey);
    using OrvaneEngine::NewScriptString;

    const ScriptRef<MonoString> account = NewScriptString("account");
    // The unnamed ScriptRef lives until the end of the full expression, so its string stays held
    // for the whole call.
    EXPECT_TRUE(setString(account.Get(), NewScriptString("player one").Get()));
    // The null default plays no part here, because the key is stored. The noDefault case below is
    // the one where it is used.
    const ScriptRef<MonoString> stored(getString(account.Get(), nullptr));
    ASSERT_NE(stored.Get(), nullptr);
    EXPECT_EQ(stored->text, "player one");
    const ScriptRef<MonoString> missing(getString(NewScriptString("none").Get(), NewScriptString("fallback").Get()));
    ASSERT_NE(missing.Get(), nullptr);
    EXPECT_EQ(missing->text, "fallback");
    const ScriptRef<MonoString> noDefault(getString(NewScriptString("none").Get(), nullptr));
    ASSERT_NE(noDefault.Get(), nullptr);
    EXPECT_EQ(noDefault->text, "");

    EXPECT_TRUE(setInt(NewScriptString("count").Get(), 7));
    EXPECT_EQ(getInt(NewScriptString("count").Get(), 0), 7);
    EXPECT_TRUE(hasKey(account.Get()));
    deleteKey(account.Get());
    EXPECT_FALSE(hasKey(account.Get()));
    EXPECT_FALSE(hasKey(nullptr));
}

TEST_F(ScriptPlayerPrefsTest, UnsavedValuesDoNotSurviveARestart)
{
    PlayerPrefs::SetInt("kept", 1);
    PlayerPrefs::Save();
    PlayerPrefs::SetInt("lost", 2);
    Restart();
    // The first key shows that the restart did read the file, so the second one's absence means it
    // was unsaved and not that everything was lost.
    EXPECT_TRUE(PlayerPrefs::HasKey("kept"));
    EXPECT_FALSE(PlayerPrefs::HasKey("lost"));
}

TEST_F(ScriptPlayerPrefsTest, AtSignsAndNulCharactersInKeysAndTexts)
{
    PlayerPrefs::SetInt("mail@host", 9);
    // PlayerPrefs turns '@' into '_' in a key, so "mail@host" and "mail_host" reach the same
    // entry.
    EXPECT_EQ(PlayerPrefs::GetInt("mail_host"), 9);
    EXPECT_TRUE(PlayerPrefs::HasKey("mail_host"));
    EXPECT_TRUE(UserDefaults::Standard().HasKey("mail_host"));
    // The store itself does no such replacement: asked directly for "mail@host" it finds nothing,
    // so engine code must use the replaced key.
    EXPECT_FALSE(UserDefaults::Standard().HasKey("mail@host"));

    // The explicit length 12 (6 + 1 + 5) is needed to get the NUL into the string at all, as a
    // plain literal would stop there. Reading gives only the part before it.
    PlayerPrefs::SetString("text", std::string("before\0after", 12));
    EXPECT_EQ(PlayerPrefs::GetString("text"), "before");
    // The same cut applies to keys: 3 + 1 + 3 characters go in, and the entry is found under
    // "cut".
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
    // The defaults 7, 1.5 and "d" differ from every stored value, so each read shows where its
    // result came from. Kinds are not converted: the float 2.5 read as an int gives 7, not 2. The
    // "empty" row separates a stored empty text from a missing key, which gives "d".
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
    // Written straight to the store, past PlayerPrefs, to show that DeleteAll is not limited to
    // keys set by scripts.
    UserDefaults::Standard().SetInt("engine quality", 3);
    // Deleting a key that was never set must pass without effect.
    PlayerPrefs::DeleteKey("absent");
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Save();
    Restart();
    EXPECT_FALSE(PlayerPrefs::HasKey("mine"));
    EXPECT_FALSE(UserDefaults::Standard().HasKey("engine quality"));
}

TEST_F(ScriptPlayerPrefsTest, ASaveRequestsBytesDecodedAsUtf16RoundTrip)
{
    // The native library's little-endian bytes for "Zh\u0101ng \u5f20" and a character outside
    // the basic plane, decoded by the runtime as the game does.
    const uint8_t bytes[] = {'Z', 0, 'h', 0, 0x01, 0x01, 'n', 0, 'g', 0, ' ', 0, 0x20, 0x5f, 0x3d, 0xd8, 0x00, 0xde};
    std::vector<uint16_t> units;
    // Joins each pair with the low byte first: 0x20, 0x5f becomes 0x5f20. The 18 bytes give 9
    // units, and the test on at + 1 keeps the second read inside the array.
    for (size_t at = 0; at + 1 < sizeof(bytes); at += 2)
        units.push_back(static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)));
    // The conversion takes no length and reads up to a zero unit, so the terminator must be added
    // by hand.
    units.push_back(0);
    MonoString* decoded = mono_string_from_utf16(units.data());
    ASSERT_NE(decoded, nullptr);
    const std::string text = decoded->text;
    // The character outside the basic plane takes two UTF-16 units but must come out as a single
    // four-byte UTF-8 sequence, not as two separately encoded halves.
    ASSERT_EQ(text, "Zh\xc4\x81ng \xe5\xbc\xa0\xf0\x9f\x98\x80");
    PlayerPrefs::SetString("LoginInfo", text);
    PlayerPrefs::Save();
    Restart();
    EXPECT_EQ(PlayerPrefs::GetString("LoginInfo"), text);
}
} // namespace
