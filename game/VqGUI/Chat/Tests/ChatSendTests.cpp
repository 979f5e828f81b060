// Sending from the chat input, logged in to the simulated game server: a sent line reaches the
// server and is filed as the hero's; a typed address sends to that name; the legion channel
// without a legion and the talk message's refusals send nothing and show their tips.
#include "game/GameLogic/ChatHistory.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/SyndicateData.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/Tests/StructMsgFixture.h"
#include "game/VqGUI/Chat/ChatRules.h"
#include "game/VqGUI/Chat/ChatSend.h"

#include <gtest/gtest.h>

namespace StructMsgTesting
{
namespace
{
using VqGUI::Chat::SendChatInput;

// Logs the hero in to the simulated server for each test and leaves no login traffic or dialog
// lines behind, so that what ServerFrames and dialogs.lines hold afterwards comes from the send
// under test.
class ChatSendTest : public StructMsgTest
{
protected:
    void SetUp() override
    {
        StructMsgTest::SetUp();
        StartSession();
        Pump();
        // Taking the frames also empties the queue; the login's own frames would otherwise spoil
        // the later counts of one.
        ServerFrames();
        Hero().HeroName = "Hero";
        dialogs.lines.clear();
    }
    GameLogic::ChatHistory& History() { return *Singleton<GameLogic::ChatHistory>::Instance(); }
    // The form in which a shown tip is recorded in dialogs.lines, so tests can compare whole
    // strings.
    static std::string Tip(const char* text) { return std::string("tip:") + text + "/2"; }
};

TEST_F(ChatSendTest, ASentLineReachesTheServerAndIsFiledAsTheHeros)
{
    // The first two arguments are the channel shown and the channel to send to. The blanks around
    // the text must be gone from both the server's payload and the filed record.
    const auto result = SendChatInput(4, 4, "  hello there  ");
    EXPECT_TRUE(result.sent);
    const auto frames = ServerFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].id, 1004);
    EXPECT_NE(frames[0].payload.find("hello there"), std::string::npos);
    EXPECT_EQ(frames[0].payload.find("  hello"), std::string::npos) << "trimmed";
    const auto& list = History().ChannelList(4);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->SenderName, "Hero");
    EXPECT_EQ(list[0]->ContentText, "hello there");
    EXPECT_TRUE(list[0]->IsMeSend());
    EXPECT_EQ(list[0]->ChatInfo, "Me: \nhello there");
    EXPECT_TRUE(dialogs.lines.empty());
}

TEST_F(ChatSendTest, ATypedAddressSendsPrivatelyToThatName)
{
    const auto result = SendChatInput(5, 5, VqGUI::Chat::PrivateAddressInput("Mira") + "psst");
    EXPECT_TRUE(result.sent);
    EXPECT_EQ(result.receiver, "Mira");
    const auto frames = ServerFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_NE(frames[0].payload.find("Mira"), std::string::npos);
    EXPECT_NE(frames[0].payload.find("psst"), std::string::npos);
    EXPECT_EQ(frames[0].payload.find("@["), std::string::npos);
    // The address marks stay behind: the server gets the name and the bare text, and the record is
    // filed under the receiver's name.
    const auto records = History().GetPrivateRecordByPlayerName("Mira");
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 1u);
    EXPECT_EQ((*records)[0]->ContentText, "psst");
}

TEST_F(ChatSendTest, RefusedSendsShowTheirTipAndSendNothing)
{
    using namespace VqGUI::Chat;
    const struct
    {
        const char* name;
        int shown, send;
        std::string input;
        std::string tip;
    } cases[] = {
        {"empty", 4, 4, "   ", Tip(kTipEmptyText)},
        {"refused character", 4, 4, "hi \xF0\x9F\x98\x80", Tip(kTipRefusedCharacters)},
        {"legion without a legion", 6, 6, "to the legion", Tip(kTipNoLegion)},
        {"too long", 4, 4, std::string(120, 'a'), Tip(kTipTooLong)},
        {"link marks", 4, 4, "see <# this", Tip(kTipLinkCharacters)},
        {"to the hero", 5, 5, PrivateAddressInput("Hero") + "me", Tip(kTipSelfReceiver)},
        {"private without a receiver", 5, 5, "nobody", Tip(kTipNoReceiver)},
    };
    for (const auto& c : cases)
    {
        // Emptied for each case, since the comparison below wants exactly one tip, not merely the
        // right one among others.
        dialogs.lines.clear();
        EXPECT_FALSE(SendChatInput(c.shown, c.send, c.input).sent) << c.name;
        EXPECT_EQ(dialogs.lines, (std::vector<std::string>{c.tip})) << c.name;
        EXPECT_TRUE(ServerFrames().empty()) << c.name;
    }
    EXPECT_TRUE(History().ChannelList(7).empty());

    // With a legion the same line goes out.
    Game().GetSyndicateData().m_AttrInfo = std::make_shared<GameLogic::SyndicateAttrInfo>();
    // With the attributes and an id in place, the very line that the table above saw refused goes
    // out as one frame.
    Game().GetSyndicateData().m_AttrInfo->idSyndicate = 12;
    EXPECT_TRUE(SendChatInput(6, 6, "to the legion").sent);
    EXPECT_EQ(ServerFrames().size(), 1u);
}
} // namespace
} // namespace StructMsgTesting
