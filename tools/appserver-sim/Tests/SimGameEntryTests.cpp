// The game entries of the simulated application server: who is let in, with what, and what
// the script and the command line may not say.
#include "MsgLoginGame.pb.h"
#include "tools/appserver-sim/AppServerSim.h"
#include "tools/appserver-sim/SimGameEntry.h"

#include <gtest/gtest.h>

namespace AppServerSim
{
namespace
{
MsgHarlLoginGameRequestS2C Ask(const SimGameEntries& entries, const std::string& server, uint32_t token = 0)
{
    MsgHarlLoginGameRequestC2S request;
    request.set_passportname("hero1234");
    request.set_servername(server);
    request.set_sectoken(token);
    std::vector<SimFrame> out;
    std::string note;
    EXPECT_TRUE(entries.Answer(SimGameEntries::kEntryReq, request.SerializeAsString(), out, note));
    EXPECT_EQ(out.size(), 1u);
    // The token stays out of the server's log.
    if (token != 0)
        EXPECT_EQ(note.find(std::to_string(token)), std::string::npos) << note;
    MsgHarlLoginGameRequestS2C reply;
    if (!out.empty())
    {
        EXPECT_EQ(out[0].id, SimGameEntries::kEntryAns);
        EXPECT_TRUE(reply.ParseFromString(out[0].payload));
    }
    return reply;
}

TEST(SimGameEntryTest, AGrantedEntryCarriesTheAddressPortsKeyAndAccount)
{
    SimGameEntries entries;
    ASSERT_TRUE(entries.ApplyLine({"game", "North", "10.0.0.9", "4100", "4200", "0xC0FFEE11", "4001", "0"}));
    const MsgHarlLoginGameRequestS2C reply = Ask(entries, "North");
    EXPECT_EQ(reply.returnvalue().errcode(), 0);
    EXPECT_EQ(reply.serverip(), "10.0.0.9");
    EXPECT_EQ(reply.serverport(), 4100);
    EXPECT_EQ(reply.serverport2(), 4200);
    EXPECT_EQ(reply.connectdata(), 0xC0FFEE11u);
    EXPECT_EQ(reply.accountid(), 4001u);

    // The command line's game server replaces the host and the first port only.
    ASSERT_TRUE(entries.SetGameServer("127.0.0.1:5555"));
    const MsgHarlLoginGameRequestS2C moved = Ask(entries, "North");
    EXPECT_EQ(moved.serverip(), "127.0.0.1");
    EXPECT_EQ(moved.serverport(), 5555);
    EXPECT_EQ(moved.serverport2(), 4200);
}

TEST(SimGameEntryTest, RefusalsTokensAndUnknownServersAnswerWithTheirCodes)
{
    SimGameEntries entries;
    ASSERT_TRUE(entries.ApplyLine({"game", "Locked", "h", "1", "0", "1", "2", "20"}));
    ASSERT_TRUE(entries.ApplyLine({"game", "Pc", "h", "1", "0", "1", "2", "16"}));
    ASSERT_TRUE(entries.ApplyLine({"gameonline", "PC_client"}));
    ASSERT_TRUE(entries.ApplyLine({"game", "Token", "h", "1", "0", "1", "2", "0", "424242"}));
    EXPECT_EQ(Ask(entries, "Locked").returnvalue().errcode(), 20);
    EXPECT_TRUE(Ask(entries, "Locked").serverip().empty());
    EXPECT_EQ(Ask(entries, "Pc").returnvalue().errcode(), 16);
    EXPECT_EQ(Ask(entries, "Pc").onlineinfo(), "PC client");
    EXPECT_EQ(Ask(entries, "Token").returnvalue().errcode(), SimGameEntries::kNeedTokenCode);
    EXPECT_EQ(Ask(entries, "Token", 111).returnvalue().errcode(), SimGameEntries::kWrongTokenCode);
    const MsgHarlLoginGameRequestS2C granted = Ask(entries, "Token", 424242);
    EXPECT_EQ(granted.returnvalue().errcode(), 0);
    EXPECT_EQ(granted.serverip(), "h");
    EXPECT_EQ(Ask(entries, "Elsewhere").returnvalue().errcode(), SimGameEntries::kUnknownServerCode);

    std::vector<SimFrame> out;
    std::string note;
    EXPECT_FALSE(entries.Answer(13, std::string(), out, note));
}

TEST(SimGameEntryTest, MalformedLinesAndAddressesAreRefused)
{
    const std::vector<std::vector<std::string>> lines = {
        {"game", "N", "h", "1", "2", "3", "4"},
        {"game", "N", "h", "65536", "2", "3", "4", "0"},
        {"game", "N", "h", "1", "-1", "3", "4", "0"},
        {"game", "N", "h", "1", "2", "0x100000000", "4", "0"},
        {"game", "N", "h", "1", "2", "3", "x", "0"},
        {"game", "N", "h", "1", "2", "3", "4", "0", "token"},
        {"gameonline"},
    };
    SimGameEntries entries;
    for (const std::vector<std::string>& line : lines)
        EXPECT_FALSE(entries.ApplyLine(line)) << line.size();
    EXPECT_TRUE(entries.Entries().empty());
    for (const char* address : {"127.0.0.1", ":80", "h:0", "h:65536", "h:x"})
        EXPECT_FALSE(entries.SetGameServer(address)) << address;
}
} // namespace
} // namespace AppServerSim
