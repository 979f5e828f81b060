// The simulated server's content: the notices above the query's id, what a login is followed
// by, the mall's pages, and the scripted codes of the consignee and exchange replies.
#include "MsgIntegral.pb.h"
#include "MsgSecurity.pb.h"
#include "tools/appserver-sim/AppServerSim.h"
#include "tools/appserver-sim/SimContent.h"
#include "tools/appserver-sim/SimScript.h"

#include <gtest/gtest.h>

namespace AppServerSim
{
namespace
{
SimContent ContentOf(const std::string& script)
{
    AppServer server{SimSettings()};
    std::string error;
    EXPECT_TRUE(ApplyScript(script, server, error)) << error;
    return server.Content();
}

template<class Message>
Message Only(const std::vector<SimFrame>& frames, uint16_t id)
{
    Message message;
    EXPECT_EQ(frames.size(), 1u);
    if (!frames.empty())
    {
        EXPECT_EQ(frames[0].id, id);
        EXPECT_TRUE(message.ParseFromString(frames[0].payload));
    }
    return message;
}
} // namespace

TEST(SimContent, ANoticeQueryGetsTheNoticesAboveItsId)
{
    const SimContent content = ContentOf("notice 5 1700000000 Maintenance Tonight_at_ten new\n"
                                         "notice 9 1700000500 Event - \n");
    for (const auto& [after, count] : {std::pair{0, 2}, {5, 1}, {9, 0}})
    {
        MsgNotifysInfoC2S query;
        query.set_lastexitnotifyid(after);
        std::vector<SimFrame> out;
        std::string note;
        ASSERT_TRUE(content.Answer(53, query.SerializeAsString(), out, note));
        const auto reply = Only<MsgNotifysInfoS2C>(out, 54);
        ASSERT_EQ(reply.listnotifysinfo_size(), count) << after;
        if (after == 0)
        {
            EXPECT_EQ(reply.listnotifysinfo(0).content(), "Tonight at ten");
            EXPECT_TRUE(reply.listnotifysinfo(0).isnewmsg());
            EXPECT_EQ(reply.listnotifysinfo(1).content(), "");
            EXPECT_FALSE(reply.listnotifysinfo(1).isnewmsg());
        }
    }
}

TEST(SimContent, ALoginIsFollowedByTheBalanceItsChangesAndTheNewNoticePush)
{
    const SimContent content = ContentOf("points 1200\npointchange 1 -30 1170\nnewnotice 2\n");
    std::vector<SimFrame> out;
    content.AfterLogin(out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].id, 110);
    EXPECT_EQ(out[1].id, 111);
    EXPECT_EQ(out[2].id, 52);
    MsgIntegralChange change;
    ASSERT_TRUE(change.ParseFromString(out[1].payload));
    EXPECT_EQ(change.integral(), -30);
    EXPECT_EQ(change.totalintegral(), 1170);
    std::vector<SimFrame> none;
    ContentOf("").AfterLogin(none);
    EXPECT_TRUE(none.empty());
}

TEST(SimContent, TheMallAnswersEachPageAndLogsIt)
{
    const SimContent content = ContentOf("mall 14\n");
    struct Case
    {
        int page;
        int items;
        int64_t firstId;
    };
    for (const Case& c : {Case{1, 6, 1}, Case{3, 2, 13}, Case{4, 0, 0}, Case{0, 0, 0}})
    {
        MsgQueryIntegralShopItemC2S query;
        query.set_pageindex(c.page);
        query.set_countperpage(6);
        std::vector<SimFrame> out;
        std::string note;
        ASSERT_TRUE(content.Answer(112, query.SerializeAsString(), out, note));
        const auto reply = Only<MsgQueryIntegralShopItemS2C>(out, 113);
        EXPECT_EQ(reply.totalpage(), 3);
        EXPECT_EQ(reply.pageindex(), c.page);
        ASSERT_EQ(reply.items_size(), c.items) << c.page;
        if (c.items > 0)
            EXPECT_EQ(reply.items(0).iditem(), c.firstId);
        EXPECT_EQ(note, "mall page " + std::to_string(c.page) + " of 3 asked");
    }
}

TEST(SimContent, ConsigneeAndExchangeRepliesCarryTheScriptedCode)
{
    const SimContent content = ContentOf("consignee 0\nexchange 2\n");
    MsgAddIntegralConsigneeRealC2S add;
    add.mutable_consigneddinfo()->set_name("n");
    std::vector<SimFrame> out;
    std::string note;
    ASSERT_TRUE(content.Answer(114, add.SerializeAsString(), out, note));
    const auto reply = Only<MsgAddIntegralConsigneeRealS2C>(out, 115);
    EXPECT_EQ(reply.rtcode(), 0);
    EXPECT_EQ(reply.consigneddinfo().name(), "n");
    out.clear();
    ASSERT_TRUE(content.Answer(122, std::string(), out, note));
    EXPECT_EQ(Only<MsgExchangeIntegralItemS2C>(out, 123).rtcode(), 2);
    out.clear();
    EXPECT_FALSE(content.Answer(13, std::string(), out, note));
}

TEST(SimContent, RefusesMalformedContentLines)
{
    for (const char* line : {"notice 1 2 t", "notice x 2 t c", "notice 1 2 t c old", "points", "points x",
                             "pointchange 1 2", "mall -1", "mall 100001", "consignee", "exchange x", "newnotice -1"})
    {
        AppServer server{SimSettings()};
        std::string error;
        EXPECT_FALSE(ApplyScript(std::string(line) + "\n", server, error)) << line;
    }
}
} // namespace AppServerSim
