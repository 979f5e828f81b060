// The native library's kept values through the bridge: a save request stores the UTF-16 text,
// a read request answers with it, an empty read list is ignored.
#include "GameMessages.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/IMsgHandlerBase.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgReceiver.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"
#include "LogicCpp/Tests/LogicTestFixture.h"
#include "MsgCommon.pb.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"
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
    EXPECT_EQ(OrvaneEngine::PlayerPrefs::GetString("deskey"), "key \xc3\xa9");
    Read({"deskey"});
    ASSERT_EQ(capture.pairs.size(), 1u);
    EXPECT_EQ(capture.pairs[0].first, "deskey");
    EXPECT_EQ(capture.pairs[0].second, utf16);
}

TEST_F(PlayerPreferenceDataTest, EmptyBytesStoreTheEmptyTextAndAnUnsetKeyReadsEmpty)
{
    OrvaneEngine::PlayerPrefs::SetString("deskey", "old");
    Save("deskey", std::string());
    EXPECT_TRUE(OrvaneEngine::PlayerPrefs::HasKey("deskey"));
    EXPECT_EQ(OrvaneEngine::PlayerPrefs::GetString("deskey", "unset"), "");
    Read({"never-set"});
    ASSERT_EQ(capture.pairs.size(), 1u);
    EXPECT_EQ(capture.pairs[0].first, "never-set");
    EXPECT_EQ(capture.pairs[0].second, "");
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

TEST_F(PlayerPreferenceDataTest, AReadWithoutNamesSendsNothing)
{
    Read({});
    EXPECT_TRUE(capture.pairs.empty());
}
} // namespace
