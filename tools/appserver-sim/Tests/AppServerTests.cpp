// The server core as a strict peer: what a client must sign with at each point of a connection,
// and what it is told when its stored login is not one the server holds.
#include "ErrorMsg.pb.h"
#include "LogicCpp/Network/WireSettings.h"
#include "Login.pb.h"
#include "MsgPassport.pb.h"
#include "tools/appserver-sim/AppServerSim.h"
#include "tools/appserver-sim/Tests/SimTestClient.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace AppServerSim
{

namespace
{
using Testing::SimTestClient;

constexpr const char* kSn = "DEV-S";
constexpr const char* kPhoneA = "13800138000";
constexpr const char* kPhoneB = "13900139000";

struct Connection
{
    AppServer server;
    SimTestClient client{kSn};

    Connection() : server(Settings())
    {
        server.AddPhone({kPhoneA, "1111", "", ""});
        server.AddPhone({kPhoneB, "2222", "S-B", kSn});
        server.OnConnect();
    }
    static SimSettings Settings()
    {
        SimSettings settings;
        memcpy(settings.defaultSeed, LogicCpp::kDefaultCipherSeed, sizeof(settings.defaultSeed));
        settings.deviceSn = kSn;
        settings.fixedPrivateKey = 0x0F1E2D3C4B5A6978ull;
        return settings;
    }
    // Sends the bytes and returns the ids of the frames the server answered with.
    std::vector<uint16_t> Send(const std::string& bytes)
    {
        server.FeedFromClient(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        last = client.Take(server.TakeToClient());
        std::vector<uint16_t> ids;
        for (const SimFrame& frame : last)
            ids.push_back(frame.id);
        return ids;
    }
    std::vector<SimFrame> last; // the frames of the last answer
    std::vector<uint16_t> KeyExchange(const std::string& phone = std::string())
    {
        return Send(client.KeyExchange(0x5555, 1700000200, phone));
    }
    std::vector<uint16_t> HandLogin(const std::string& phone, const std::string& code)
    {
        MsgHandLoginC2S request;
        request.set_phoneno(phone);
        request.set_vericode(code);
        request.mutable_deviceinfo()->set_sn(kSn);
        return Send(client.Frame(4, request.SerializeAsString()));
    }
    std::vector<uint16_t> CodeRequest()
    {
        MsgReqHandLoginVeriCodeC2S request;
        request.set_phoneno(kPhoneA);
        return Send(client.Frame(3, request.SerializeAsString()));
    }
};

using Ids = std::vector<uint16_t>;
} // namespace

TEST(AppServerStrict, FramesAreCheckedAgainstTheConnectionsOneSession)
{
    struct Case
    {
        const char* name;
        // Brings the connection to the point of the probe; the probe is a code request.
        std::function<void(Connection&)> arrange;
        bool answered;
    };
    const std::vector<Case> cases = {
        {"no session before a login", [](Connection& c) { c.KeyExchange(); }, true},
        {"before the key exchange", [](Connection&) {}, false},
        {"the granted session after a hand login",
         [](Connection& c)
         {
             c.KeyExchange();
             c.HandLogin(kPhoneA, "1111");
         },
         true},
        {"no session after a hand login",
         [](Connection& c)
         {
             c.KeyExchange();
             c.HandLogin(kPhoneA, "1111");
             c.client.session.clear();
         },
         false},
        {"another phone's session after a hand login",
         [](Connection& c)
         {
             c.KeyExchange();
             c.HandLogin(kPhoneA, "1111");
             c.client.session = "S-B";
         },
         false},
        {"another phone's session before a login",
         [](Connection& c)
         {
             c.KeyExchange();
             c.client.session = "S-B";
         },
         false},
        {"a stored session the key exchange named",
         [](Connection& c)
         {
             c.client.session = "S-B";
             c.KeyExchange(kPhoneB);
         },
         true},
        {"no session after a logout",
         [](Connection& c)
         {
             c.client.session = "S-B";
             c.KeyExchange(kPhoneB);
             MsgLogoutC2S logout;
             logout.set_phoneno(kPhoneB);
             c.Send(c.client.Frame(10, logout.SerializeAsString()));
             c.client.session = "S-B"; // a client that forgot the logout
         },
         false},
    };
    for (const Case& c : cases)
    {
        Connection connection;
        c.arrange(connection);
        const int failures = connection.server.SignatureFailures() + connection.server.OrderErrors();
        EXPECT_EQ(connection.CodeRequest(), c.answered ? Ids{12} : Ids{}) << c.name;
        EXPECT_EQ(connection.server.SignatureFailures() + connection.server.OrderErrors(),
                  failures + (c.answered ? 0 : 1))
            << c.name;
    }
}

TEST(AppServerStrict, OnlyTheKeyExchangeOpensAConnection)
{
    Connection c;
    EXPECT_TRUE(c.CodeRequest().empty());
    EXPECT_EQ(c.server.OrderErrors(), 1);
    EXPECT_EQ(c.server.Log().back(), "frame id 3 before the key exchange; refused");
    // A key exchange without a stored login must be signed with no session.
    c.client.session = "S-B";
    EXPECT_TRUE(c.KeyExchange().empty());
    EXPECT_EQ(c.server.SignatureFailures(), 1);
    c.client.session.clear();
    // Nor is one signed without a client time stamp, which the client never sends.
    EXPECT_TRUE(c.Send(c.client.KeyExchange(0x5555, 0)).empty());
    EXPECT_EQ(c.server.SignatureFailures(), 2);
    EXPECT_EQ(c.server.Log().back(), "key exchange signed with client time stamp 0; refused");
    EXPECT_EQ(c.KeyExchange(), Ids{2});
    EXPECT_EQ(c.CodeRequest(), Ids{12});
    // A new connection starts over.
    c.server.OnConnect();
    c.client = SimTestClient(kSn);
    EXPECT_TRUE(c.CodeRequest().empty());
    EXPECT_EQ(c.server.OrderErrors(), 2);
}

TEST(AppServerStrict, AStoredLoginTheServerDoesNotHoldIsRefusedOutLoud)
{
    struct Case
    {
        const char* name;
        const char* phone;
        const char* clientSession;
    };
    const Case cases[] = {
        {"a phone without a session", kPhoneA, "S-gone"},
        {"a phone whose session is another", kPhoneB, "S-old"},
        {"an unknown phone", "13700137000", "S-x"},
    };
    for (const Case& c : cases)
    {
        Connection connection;
        connection.client.session = c.clientSession;
        // The exchange still keys the connection, and the stored login ends as an expired one.
        EXPECT_EQ(connection.KeyExchange(c.phone), (Ids{2, 9})) << c.name;
        EXPECT_TRUE(connection.client.session.empty()) << c.name;
        EXPECT_EQ(connection.server.SignatureFailures(), 1) << c.name;
        MsgLoginResultS2C result;
        ASSERT_TRUE(result.ParseFromString(connection.last.at(1).payload)) << c.name;
        EXPECT_EQ(result.returnvalue().errcode(), 5) << c.name;
        EXPECT_EQ(result.returnvalue().desc(), "session expired") << c.name;
        // From then on the connection holds no session, as the client does.
        EXPECT_EQ(connection.CodeRequest(), Ids{12}) << c.name;
    }
}

} // namespace AppServerSim

namespace AppServerSim
{

// The account model answers the signed-in phone's requests, and the log keeps ids only: a
// verification code in a payload never reaches it.
TEST(AppServerAccounts, TheSignedInPhoneGetsItsPassportsAndTheLogKeepsIdsOnly)
{
    Connection c;
    c.server.Accounts().AddPassport(kPhoneA, {"acct", 0, true, true, false});
    c.server.Accounts().AddPassport(kPhoneB, {"other", 0, true, false, false});
    c.KeyExchange();
    EXPECT_EQ(c.Send(c.client.Frame(13, std::string())), (Ids{14}));
    MsgReqPassportS2C before;
    ASSERT_TRUE(before.ParseFromString(c.last.at(0).payload));
    EXPECT_EQ(before.passports_size(), 0); // nobody signed in yet
    c.HandLogin(kPhoneA, "1111");
    EXPECT_EQ(c.Send(c.client.Frame(13, std::string())), (Ids{14}));
    MsgReqPassportS2C reply;
    ASSERT_TRUE(reply.ParseFromString(c.last.at(0).payload));
    ASSERT_EQ(reply.passports_size(), 1);
    EXPECT_EQ(reply.passports(0).passportname(), "acct");
    EXPECT_EQ(reply.passports(0).seckey(), 1);
    EXPECT_EQ(reply.currpassport(), "acct");
    bool sawLogin = false;
    for (const std::string& line : c.server.Log())
    {
        EXPECT_EQ(line.find("1111"), std::string::npos) << line;
        sawLogin = sawLogin || line == "received id 4";
    }
    EXPECT_TRUE(sawLogin);
}

} // namespace AppServerSim
