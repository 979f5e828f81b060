// The script's push lines, the kept demo session and the serial learned from a hand login.
#include "LogicCpp/Network/WireSettings.h"
#include "Login.pb.h"
#include "MsgSecurity.pb.h"
#include "tools/appserver-sim/AppServerSim.h"
#include "tools/appserver-sim/SimScript.h"
#include "tools/appserver-sim/Tests/SimTestClient.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

namespace AppServerSim
{
namespace
{
using Testing::SimTestClient;
using PushIds = std::vector<uint16_t>;

constexpr const char* kPushPhone = "13800000000";

// The settings lines of the script (as the command reads them) over the test's own.
SimSettings PushSettings(const std::string& sn, const std::string& script = std::string())
{
    SimSettings settings;
    memcpy(settings.defaultSeed, LogicCpp::kDefaultCipherSeed, sizeof(settings.defaultSeed));
    settings.deviceSn = sn;
    settings.fixedPrivateKey = 0x0F1E2D3C4B5A6978ull;
    std::string error;
    EXPECT_TRUE(ReadScriptSettings(script, settings, error)) << error;
    return settings;
}

// A server from a script, and a client of the device serial sn on one connection.
struct PushConnection
{
    AppServer server;
    SimTestClient client;
    std::vector<SimFrame> last;

    PushConnection(const std::string& script, const std::string& serverSn, const std::string& clientSn)
        : server(PushSettings(serverSn, script)), client(clientSn)
    {
        std::string error;
        EXPECT_TRUE(ApplyScript(script, server, error)) << error;
        server.OnConnect();
    }
    PushIds Send(const std::string& bytes)
    {
        server.FeedFromClient(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        last = client.Take(server.TakeToClient());
        PushIds ids;
        for (const SimFrame& frame : last)
            ids.push_back(frame.id);
        return ids;
    }
    PushIds KeyExchange(const std::string& phone = std::string())
    {
        return Send(client.KeyExchange(0x5555, 1700000200, phone));
    }
    PushIds HandLogin(const std::string& sn)
    {
        MsgHandLoginC2S request;
        request.set_phoneno(kPushPhone);
        request.set_vericode("123456");
        request.mutable_deviceinfo()->set_sn(sn);
        return Send(client.Frame(4, request.SerializeAsString()));
    }
    std::string GrantedSession() const
    {
        for (const SimFrame& frame : last)
            if (frame.id == 9)
            {
                MsgLoginResultS2C result;
                result.ParseFromString(frame.payload);
                return result.session();
            }
        return std::string();
    }
};
} // namespace

TEST(SimPushes, FramesFollowEachAnswerToTheirRequestInScriptOrder)
{
    PushConnection c("phone 13800000000 123456\n"
                     "push 4 106 1 swordsman01 1765999000 - 2 archer07 1765999500 p\n"
                     "push 4 150\n"
                     "push 4 109 1 Your passport  is locked\n",
                     "DEV", "DEV");
    c.KeyExchange();
    EXPECT_EQ(c.HandLogin("DEV"), (PushIds{9, 106, 150, 109}));
    MsgSecureNotifyS2C notices;
    ASSERT_TRUE(notices.ParseFromString(c.last[1].payload));
    ASSERT_EQ(notices.info_size(), 2);
    EXPECT_EQ(notices.info(0).passport(), "swordsman01");
    EXPECT_EQ(notices.info(0).param(), "");
    EXPECT_EQ(notices.info(1).timestamp(), 1765999500u);
    EXPECT_EQ(notices.info(1).param(), "p");
    EXPECT_TRUE(c.last[2].payload.empty()) << "the device question carries nothing";
    MsgDialogBox box;
    ASSERT_TRUE(box.ParseFromString(c.last[3].payload));
    EXPECT_EQ(box.content(), "Your passport is locked");
    EXPECT_EQ(box.dltype(), MsgDialogBox_DialogType_DIALOG_OK);
    // Every answer of the id, not only the first.
    c.KeyExchange();
    EXPECT_EQ(c.HandLogin("DEV"), (PushIds{9, 106, 150, 109}));
}

// A demo's notices are dated relative to the day it runs.
TEST(SimPushes, NoticeTimesMayCountBackFromNow)
{
    const long long before = static_cast<long long>(std::time(nullptr));
    PushConnection c("phone 13800000000 123456\npush 4 106 1 a now - 2 b now-90000 - 3 c 12 -\n", "DEV", "DEV");
    const long long after = static_cast<long long>(std::time(nullptr));
    c.KeyExchange();
    ASSERT_EQ(c.HandLogin("DEV"), (PushIds{9, 106}));
    MsgSecureNotifyS2C notices;
    ASSERT_TRUE(notices.ParseFromString(c.last[1].payload));
    ASSERT_EQ(notices.info_size(), 3);
    EXPECT_GE(static_cast<long long>(notices.info(0).timestamp()), before);
    EXPECT_LE(static_cast<long long>(notices.info(0).timestamp()), after);
    EXPECT_GE(static_cast<long long>(notices.info(1).timestamp()), before - 90000);
    EXPECT_LE(static_cast<long long>(notices.info(1).timestamp()), after - 90000);
    EXPECT_EQ(notices.info(2).timestamp(), 12u);
}

// The servers of one demo's runs, given one moment, send the same notices: a client that
// stores them sees the same events again, not new ones seconds apart.
TEST(SimPushes, ServersGivenOneMomentSendTheSameNotices)
{
    const std::string script = "now 1766000000\nphone 13800000000 123456\npush 4 106 1 a now - 2 b now-90000 -\n";
    std::vector<std::string> payloads;
    for (int run = 0; run < 2; ++run)
    {
        PushConnection c(script, "DEV", "DEV");
        c.KeyExchange();
        ASSERT_EQ(c.HandLogin("DEV"), (PushIds{9, 106}));
        MsgSecureNotifyS2C notices;
        ASSERT_TRUE(notices.ParseFromString(c.last[1].payload));
        ASSERT_EQ(notices.info_size(), 2);
        EXPECT_EQ(notices.info(0).timestamp(), 1766000000u);
        EXPECT_EQ(notices.info(1).timestamp(), 1766000000u - 90000u);
        payloads.push_back(c.last[1].payload);
    }
    EXPECT_EQ(payloads[0], payloads[1]);
    SimSettings settings;
    std::string error;
    for (const char* bad : {"now 0\n", "now x\n", "now 1 2\n", "now 4294967296\n"})
        EXPECT_FALSE(ReadScriptSettings(bad, settings, error)) << bad;
}

TEST(SimPushes, ABoxOfKindZeroCarriesThatKind)
{
    PushConnection c("phone 13800000000 123456\npush 4 109 0 tip text\n", "DEV", "DEV");
    c.KeyExchange();
    ASSERT_EQ(c.HandLogin("DEV"), (PushIds{9, 109}));
    // Kind 0 is none of the schema's: the raw field says so.
    EXPECT_NE(c.last[1].payload.find(std::string("\x10\x00", 2)), std::string::npos);
}

TEST(SimPushes, MalformedPushLinesAreRefused)
{
    for (const char* line : {"push", "push 4", "push 4 107", "push x 106 1 a 1 b", "push 4 106 1 a 1",
                             "push 4 106 x a 1 b", "push 4 106 1 a -1 b", "push 4 106 1 a now-x b",
                             "push 4 106 1 a now+5 b", "push 4 106 1 a nowish b", "push 4 109", "push 4 109 7 text",
                             "push 4 150 extra", "keepsession", "keepsession 13900000000", "learnsn now"})
    {
        AppServer server(PushSettings("DEV"));
        std::string error;
        EXPECT_FALSE(ApplyScript(std::string("phone 13800000000 1\n") + line + "\n", server, error)) << line;
        EXPECT_NE(error.find("line 2"), std::string::npos) << line;
    }
}

TEST(SimPushes, AKeptSessionIsGrantedAgainSoAStoredLoginOutlivesARestart)
{
    const char* script = "phone 13800000000 123456 S-demo\nkeepsession 13800000000\n";
    PushConnection first(script, "DEV", "DEV");
    first.KeyExchange();
    first.HandLogin("DEV");
    EXPECT_EQ(first.GrantedSession(), "S-demo");
    // A fresh server of the same script takes the stored login at once.
    PushConnection second(script, "DEV", "DEV");
    second.client.session = "S-demo";
    second.KeyExchange(kPushPhone);
    MsgAutoLoginC2S request;
    request.set_phoneno(kPushPhone);
    EXPECT_EQ(second.Send(second.client.Frame(6, request.SerializeAsString())), PushIds{9});
    EXPECT_EQ(second.GrantedSession(), "S-demo");
    EXPECT_EQ(second.server.SignatureFailures(), 0);
    // Without keepsession each hand login grants a new one.
    PushConnection plain("phone 13800000000 123456 S-demo\n", "DEV", "DEV");
    plain.KeyExchange();
    plain.HandLogin("DEV");
    EXPECT_NE(plain.GrantedSession(), "S-demo");
}

TEST(SimPushes, ALearningServerTakesTheFirstHandLoginsSerialAndChecksFromThenOn)
{
    PushConnection c("learnsn\nphone 13800000000 123456\n", "", "PHONE-7");
    c.KeyExchange();
    EXPECT_EQ(c.server.SignatureFailures(), 0) << "no serial known yet";
    c.HandLogin("PHONE-7");
    EXPECT_FALSE(c.GrantedSession().empty());
    // Now frames must carry the learned serial.
    c.client.session = c.GrantedSession();
    MsgLogoutC2S logout;
    logout.set_phoneno(kPushPhone);
    EXPECT_EQ(c.Send(c.client.Frame(10, logout.SerializeAsString())), PushIds{11});
    EXPECT_EQ(c.server.SignatureFailures(), 0);
    // A server with a scripted serial never learns one.
    PushConnection strict("learnsn\nphone 13800000000 123456\n", "DEV", "PHONE-7");
    strict.KeyExchange();
    EXPECT_EQ(strict.server.SignatureFailures(), 1);
}
} // namespace AppServerSim
