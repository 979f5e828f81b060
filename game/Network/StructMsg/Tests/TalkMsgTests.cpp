// The hero's chat lines: the send checks as result codes and the record the server gets.
#include "GameMessages.h"
#include "LogicCpp/Tests/RecordBuilder.h"
#include "game/GameLogic/ChatLogic.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/DateTimeEx.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/MsgName.h"
#include "game/Network/StructMsg/MsgTalk.h"
#include "game/Network/StructMsg/Tests/StructMsgFixture.h"

#include <gtest/gtest.h>

namespace StructMsgTesting
{
namespace
{
using Network::StructMsg::MsgTalk;

std::string TalkRecord(uint32_t channel, uint32_t time, const std::vector<std::string>& texts)
{
    return RecordBytes(LogicCpp::RecordBuilder(StringsRecordSize(20, texts, 3))
                           .Put(4, 2, channel)
                           .Put(6, 2, 64)
                           .Put(8, 4, time)
                           .Strings(20, texts));
}

class TalkMsgTest : public StructMsgTest
{
protected:
    void SetUp() override
    {
        StructMsgTest::SetUp();
        StartSession();
        Pump();
        ServerFrames();
        Hero().HeroName = "Hero";
    }
};

struct TalkTipListener
{
    std::vector<std::string> tips;
    void On(std::string text) { tips.push_back(text); }
};
} // namespace

TEST_F(TalkMsgTest, SendChecksGiveTheirCodes)
{
    const std::string cjk = "\xE5\x90\x8D"; // two GB bytes
    const struct
    {
        const char* name;
        uint16_t channel;
        std::string receiver, text;
        int code;
    } cases[] = {
        {"empty text", 2001, "Mira", "", 3},
        {"no receiver", 2001, "", "hi", 4},
        {"receiver is the hero", 2001, "Hero", "hi", 5},
        {"no receiver elsewhere", 2004, "", "hi", 0},
        {"100 ascii bytes", 2004, "", Repeat("a", 100), 0},
        {"101 ascii bytes", 2004, "", Repeat("a", 101), 1},
        {"50 cjk characters", 2004, "", Repeat(cjk, 50), 0},
        {"50 cjk characters and one more", 2004, "", Repeat(cjk, 50) + "a", 1},
        {"first mark", 2004, "", "see <# here", 2},
        {"second mark", 2004, "", "see #> here", 2},
        {"private", 2001, "Mira", "hi", 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(MsgTalk::SendMsg(c.channel, "Hero", c.receiver, c.text), c.code) << c.name;
        EXPECT_EQ(ServerFrames().size(), c.code == 0 ? 1u : 0u) << c.name;
    }
}

TEST_F(TalkMsgTest, PrivateLineIsRememberedAndResentOffline)
{
    const uint32_t now = static_cast<uint32_t>(DateTimeEx::GetCreatetime());
    ASSERT_EQ(MsgTalk::SendMsg(2004, "Hero", "", "to all"), 0);
    auto frames = ServerFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].id, 1004);
    EXPECT_EQ(frames[0].payload, TalkRecord(2004, now, {"Hero", "ALL", "", "to all"}));
    EXPECT_EQ(Singleton<GameLogic::ChatLogic>::Instance()->LastTalkTarget, "");

    ASSERT_EQ(MsgTalk::SendMsg(2001, "Hero", "Mira", "are you there"), 0);
    ServerFrames();
    EXPECT_EQ(Singleton<GameLogic::ChatLogic>::Instance()->LastTalkTarget, "Mira");
    EXPECT_EQ(Singleton<GameLogic::ChatLogic>::Instance()->LasttTalkMsg, "are you there");

    TalkTipListener listener;
    MessageHelper::AddListener(MessageName::NameMsgSystemTip,
                               MessageHandler<std::string>::Bind<&TalkTipListener::On>(&listener));
    auto resend = std::make_shared<CppMsg::CppMsgName>();
    resend->usType = 25;
    Deliver(1015, resend);
    frames = ServerFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].payload, TalkRecord(2110, now, {"Hero", "Mira", "", "are you there"}));
    EXPECT_EQ(listener.tips.size(), 1u);
}
} // namespace StructMsgTesting
