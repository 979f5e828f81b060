// The native library's kept values through the bridge: a save request keeps the bytes in the
// keychain, a read request answers with them, an empty read list is ignored; and the settings
// with their defaults.
#include "GameMessages.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/IMsgHandlerBase.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgReceiver.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"
#include "LogicCpp/Tests/LogicTestFixture.h"
#include "MsgCommon.pb.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"
#include "game/Base/TimeStamp.h"
#include "game/CppInterface/CppMsgReceiver.h"
#include "game/CppInterface/CppMsgSender.h"
#include "game/GameLogic/PlayerPreferenceData.h"
#include "game/Global/Singleton.h"
#include "scripting-api/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// What the native library got back under bridge id 8.
struct KeptValueCapture : LogicCpp::IMsgHandlerBase
{
    std::vector<std::pair<std::string, std::string>> pairs;
    void Execute(short, unsigned char* data, short length) override
    {
        ::CppMsgKeyBytesPair pair;
        if (pair.ParseFromArray(data, length))
            pairs.emplace_back(pair.strkey(), pair.bytesvalue());
    }
};

struct PlayerPreferenceDataTest : LogicCpp::LogicTest
{
    void SetUp() override
    {
        LogicTest::SetUp();
        UserDefaults::SetStandardPathForTests(m_Prefs.Path("preferences"));
        LogicCpp::Singleton<LogicCpp::CSharpMsgReceiver>::Instance()->RegisterHandler(8, &capture);
        GameLogic::PlayerPreferenceData::Register();
    }
    void TearDown() override
    {
        GameLogic::PlayerPreferenceData::Unregister();
        VqSingleton<CppInterface::CppMsgReceiver>::DestroyInstance();
        VqSingleton<CppInterface::CppMsgSender>::DestroyInstance();
        UserDefaults::SetStandardPathForTests(std::string());
        LogicTest::TearDown();
    }
    // The native side asks, the behaviours' receiver polls.
    static void FromNative(short id, const google::protobuf::MessageLite& message)
    {
        LogicCpp::Singleton<LogicCpp::CSharpMsgSender>::Instance()->Send(id, &message);
        VqSingleton<CppInterface::CppMsgReceiver>::GetInstance()->OnUpdate();
    }
    static void Save(const std::string& key, const std::string& bytes)
    {
        ::CppMsgKeyBytesPair pair;
        pair.set_strkey(key);
        pair.set_bytesvalue(bytes);
        FromNative(119, pair);
    }
    static void Read(const std::vector<std::string>& names)
    {
        ::CppMsgStrInfo info;
        for (const std::string& name : names)
            info.add_infos(name);
        FromNative(120, info);
    }

    TemporaryFolder m_Prefs;
    KeptValueCapture capture;
};

TEST_F(PlayerPreferenceDataTest, ASavedValueComesBackAsItsUtf16Bytes)
{
    const std::string utf16("k\0e\0y\0 \0\xe9\0", 10); // "key é"
    Save("deskey", utf16);
    // Kept in the keychain, not among the clear preferences.
    EXPECT_FALSE(OrvaneEngine::PlayerPrefs::HasKey("deskey"));
    Read({"deskey"});
    ASSERT_EQ(capture.pairs.size(), 1u);
    EXPECT_EQ(capture.pairs[0].first, "deskey");
    EXPECT_EQ(capture.pairs[0].second, utf16);
}

TEST_F(PlayerPreferenceDataTest, EmptyBytesStoreTheEmptyTextAndAnUnsetKeyReadsEmpty)
{
    Save("deskey", "old");
    Save("deskey", std::string());
    Read({"deskey"});
    Read({"never-set"});
    ASSERT_EQ(capture.pairs.size(), 2u);
    EXPECT_EQ(capture.pairs[0], (std::pair<std::string, std::string>{"deskey", ""}));
    EXPECT_EQ(capture.pairs[1], (std::pair<std::string, std::string>{"never-set", ""}));
}

// The native key piece is decimal text of any length; an odd count must not lose its last
// digit, or the stored login no longer opens.
TEST_F(PlayerPreferenceDataTest, AnOddCountOfBytesComesBackByteForByte)
{
    for (const std::string& piece : {std::string("12345"), std::string("7"), std::string("123456")})
    {
        capture.pairs.clear();
        Save("deskey", piece);
        Read({"deskey"});
        ASSERT_EQ(capture.pairs.size(), 1u);
        EXPECT_EQ(capture.pairs[0].second, piece);
    }
}

// A save the keychain refuses (the values would outgrow an item) leaves the values kept before
// it, the login key among them.
TEST_F(PlayerPreferenceDataTest, ASaveTheKeychainRefusesKeepsTheValuesBeforeIt)
{
    Save("deskey", "1234567");
    // Each save fits the bridge's frame; the third outgrows the item.
    for (const char* key : {"a", "b", "c"})
        Save(key, std::string(30000, *key));
    Read({"deskey"});
    Read({"b"});
    Read({"c"});
    ASSERT_EQ(capture.pairs.size(), 3u);
    EXPECT_EQ(capture.pairs[0].second, "1234567");
    EXPECT_EQ(capture.pairs[1].second, std::string(30000, 'b'));
    EXPECT_EQ(capture.pairs[2].second, "");
}

// A seven-digit key piece survives a restart of the preferences and is never written to their
// file; Reset forgets it with the settings.
TEST_F(PlayerPreferenceDataTest, AKeyPieceSurvivesARestartOutsideThePreferencesFile)
{
    using GameLogic::PlayerPreferenceData;
    Save("deskey", "1234567");
    Save("other", std::string("\0\x01\xff", 3));
    PlayerPreferenceData::SetLastAccount("13800000000");
    UserDefaults::SetStandardPathForTests(m_Prefs.Path("preferences")); // a new process's store
    Read({"deskey"});
    ASSERT_EQ(capture.pairs.size(), 1u);
    EXPECT_EQ(capture.pairs[0].second, "1234567");
    const std::string file = LogicTest::ReadFile(m_Prefs.Path("preferences"));
    EXPECT_NE(file.find("13800000000"), std::string::npos);
    EXPECT_EQ(file.find("1234567"), std::string::npos);

    PlayerPreferenceData::Reset();
    EXPECT_FALSE(PlayerPreferenceData::LastAccount().has_value());
    Read({"deskey"});
    ASSERT_EQ(capture.pairs.size(), 2u);
    EXPECT_EQ(capture.pairs[1].second, "");
}

TEST_F(PlayerPreferenceDataTest, SettingsReadTheirDefaultsUntilSet)
{
    using GameLogic::PlayerPreferenceData;
    Base::TimeStamp::SetNowForTests(1750000000); // 2025-06-15 in every zone within a day of UTC
    EXPECT_FALSE(PlayerPreferenceData::LastAccount().has_value());
    EXPECT_TRUE(PlayerPreferenceData::IsAppFirstRun());
    EXPECT_EQ(PlayerPreferenceData::SystemShowOtherPlayerCount(), 30);
    EXPECT_EQ(PlayerPreferenceData::ConnectionLogLastUpdateDate(), Base::TimeStamp::LocalNow().ToString("yyyy-MM-dd"));
    EXPECT_EQ(PlayerPreferenceData::ConnectionLogLastUpdateDate().size(), 10u);
    EXPECT_EQ(PlayerPreferenceData::LastPassportSafetyCheckTimestamp(), "");
    EXPECT_EQ(PlayerPreferenceData::LastServerListFetchTimestamp(), "");
    EXPECT_EQ(PlayerPreferenceData::HaveShownLoginLockInstruction(), 0);

    PlayerPreferenceData::SetLastAccount("");
    PlayerPreferenceData::SetIsAppFirstRun(false);
    PlayerPreferenceData::SetSystemShowOtherPlayerCount(0);
    PlayerPreferenceData::SetConnectionLogLastUpdateDate("2020-01-02");
    PlayerPreferenceData::SetLastPassportSafetyCheckTimestamp("1700000000");
    PlayerPreferenceData::SetLastServerListFetchTimestamp("1700000001");
    PlayerPreferenceData::SetHaveShownLoginLockInstruction(1);
    UserDefaults::SetStandardPathForTests(m_Prefs.Path("preferences")); // saved at once
    EXPECT_EQ(PlayerPreferenceData::LastAccount(), std::optional<std::string>(""));
    EXPECT_FALSE(PlayerPreferenceData::IsAppFirstRun());
    EXPECT_EQ(PlayerPreferenceData::SystemShowOtherPlayerCount(), 0);
    EXPECT_EQ(PlayerPreferenceData::ConnectionLogLastUpdateDate(), "2020-01-02");
    EXPECT_EQ(PlayerPreferenceData::LastPassportSafetyCheckTimestamp(), "1700000000");
    EXPECT_EQ(PlayerPreferenceData::LastServerListFetchTimestamp(), "1700000001");
    EXPECT_EQ(PlayerPreferenceData::HaveShownLoginLockInstruction(), 1);
    Base::TimeStamp::SetNowForTests(std::nullopt);
}

TEST_F(PlayerPreferenceDataTest, KeptValuesThatDoNotEndOnAWholeValueAreRefused)
{
    using GameLogic::PlayerPreferenceData;
    const PlayerPreferenceData::NativeValues values{{"a", "1"}, {"", std::string("\0", 1)}};
    const std::string bytes = PlayerPreferenceData::SerializeNativeValues(values);
    PlayerPreferenceData::NativeValues read;
    ASSERT_TRUE(PlayerPreferenceData::ParseNativeValues(bytes, read));
    EXPECT_EQ(read, values);
    const std::string one = PlayerPreferenceData::SerializeNativeValues({{"key", "12345"}});
    for (size_t cut = 1; cut < one.size(); ++cut)
        EXPECT_FALSE(PlayerPreferenceData::ParseNativeValues(one.substr(0, cut), read)) << cut;
    EXPECT_FALSE(PlayerPreferenceData::ParseNativeValues(std::string("\xff\xff\xff\xff", 4), read));
}

TEST_F(PlayerPreferenceDataTest, AReadWithoutNamesSendsNothing)
{
    Read({});
    EXPECT_TRUE(capture.pairs.empty());
}
} // namespace
