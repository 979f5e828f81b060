/*
 * Drives the login session against a simulated account site over TLS and compares what the session
 * holds with what the site sent and received. Most tests start an operation on its worker, poll
 * its running flag until it drops, and only then read the results; a few call the request builders
 * and reply handlers directly. Addresses, texts, timeouts, the certificate file and the clock are
 * process-wide settings, so the fixture sets them before each test and undoes them afterwards. The
 * last tests check the exchange helper itself: reply size, redirects and which addresses it
 * accepts.
 */
#include "Runtime/Testing/HangGuard.h"
#include "game/AppLogic/AppManager.h"
#include "game/Base/PassportOlvic/AccountSiteProtocol.h"
#include "game/Base/PassportOlvic/AcountOlvicReqHelper.h"
#include "game/Base/PassportOlvic/PDesc.h"
#include "game/Base/PassportOlvic/PassPortOlvicLogin.h"
#include "game/GameContent/Config/CommonConfigString.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/Singleton.h"

#include "Platform/URLLoading/URLConnection.h"
#include "tools/accountsite-sim/AccountSiteSim.h"
#include "tools/httptest/TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace Base::PassportOlvic;
using AccountSiteSim::Fault;

namespace
{
// A fixed clock makes requests and their signatures repeatable. The value is 0x6553F100, which
// appears in the expected requests as 00 F1 53 65, low byte first.
constexpr uint32_t kStamp = 1700000000;

// Builds the string byte by byte, so zero bytes stay in it; a plain literal turned into a string
// would end at the first one.
std::string Bytes(std::initializer_list<int> bytes)
{
    std::string out;
    for (int b : bytes)
        out += static_cast<char>(b);
    return out;
}

// Gives each test a site of its own with two accounts, and a login object without a session,
// because TearDown releases the singleton.
class PassportLoginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        site = std::make_unique<AccountSiteSim::AccountSite>();
        site->AddAccount({"player", "secret", false});
        // The third field locks the account: the right password still ends in the locked text.
        site->AddAccount({"frozen", "secret", true});
        GameContent::Config::SetCommonConfigStringForTests(kSiteUrlDebugKey, site->Url());
        // Points at a port where nobody listens, so a request sent to the release address by
        // mistake fails instead of reaching the site.
        GameContent::Config::SetCommonConfigStringForTests(kSiteUrlReleaseKey, "https://127.0.0.1:1/none");
        // These texts differ from what the site sends, so a test can tell a configured message
        // from one taken out of a reply.
        GameContent::Config::StrDefConfig::SetStr(kStrWrongCheckCode, "wrong check code text");
        GameContent::Config::StrDefConfig::SetStr(kStrWrongPassword, "wrong password text");
        GameContent::Config::StrDefConfig::SetStr(kStrCheckCodeFailed, "refresh failed text");
        URLLoading::SetCertificateAuthorityFile(site->CertificateFile());
        AcountOlvicReqHelper::SetTimeoutsForTests(5, 10.0);
        PassPortOlvicLogin::SetTimeStampForTests(kStamp);
    }
    void TearDown() override
    {
        // The login object goes first, while the site and the settings its worker uses still
        // exist; the site itself goes last.
        Singleton<PassPortOlvicLogin>::Release();
        Singleton<AppLogic::AppManager>::Release();
        URLLoading::SetCertificateAuthorityFile("");
        AcountOlvicReqHelper::SetTimeoutsForTests(0, 0);
        PassPortOlvicLogin::SetTimeStampForTests(std::nullopt);
        GameContent::Config::ResetCommonConfigStringsForTests();
        GameContent::Config::StrDefConfig::ResetForTests();
        site.reset();
    }

    static PassPortOlvicLogin& Login() { return *Singleton<PassPortOlvicLogin>::Get(); }

    // Polls the flag as the dialogs do, one frame at a time.
    template<class Flag>
    static void WaitWhile(Flag running)
    {
        // Results may be read only after this returns: the getter loads the flag with acquire,
        // which pairs with the worker's release and makes its writes visible here.
        HangGuard::StepUntil([&] { return !running(); },
                             [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
        // Reads the flag again, so a wait that ended without the flag dropping is reported. In a
        // helper the assertion leaves only the helper, and the calling test goes on.
        ASSERT_FALSE(running());
    }
    void Init()
    {
        Login().StartInitLoginThread();
        // Start itself has to raise the flag. If the worker did it, the first poll could see it
        // still down and read the results of the operation before.
        EXPECT_TRUE(Login().IsLoginInitThreadRunning());
        WaitWhile([] { return Login().IsLoginInitThreadRunning(); });
    }
    void SignIn(const std::string& account, const std::string& password, const std::string& code,
                ValidityType validity = ValidityType::Normal)
    {
        Login().StartPassportLoginThread(account, password, code, validity);
        WaitWhile([] { return Login().IsPassportLoginThreadRunning(); });
    }
    void Refresh()
    {
        Login().StartGetCheckCodeThread();
        WaitWhile([] { return Login().IsGetCheckCodeThreadRunning(); });
    }
    void ExpectExceptionEnd() const
    {
        EXPECT_TRUE(Login().IsException());
        // Searching backwards from position 0 can match only at the start, so this holds just when
        // the message begins with the prefix. The size check then demands an error text behind it.
        EXPECT_EQ(Login().ResultMsg().rfind(kExceptionPrefix, 0), 0u) << Login().ResultMsg();
        EXPECT_GT(Login().ResultMsg().size(), std::string(kExceptionPrefix).size());
    }

    std::unique_ptr<AccountSiteSim::AccountSite> site;
};
} // namespace

TEST_F(PassportLoginTest, InitialisationOpensASessionWithTheFirstImage)
{
    Init();
    EXPECT_TRUE(Login().LoginInitResult());
    EXPECT_FALSE(Login().IsException());
    EXPECT_EQ(Login().ResultMsg(), "");
    ASSERT_TRUE(Login().checkCodeImageBytes());
    EXPECT_EQ(*Login().checkCodeImageBytes(), site->LastImage());
    EXPECT_EQ(std::string(Login().checkCodeImageBytes()->begin(), Login().checkCodeImageBytes()->begin() + 4),
              "\x89PNG");
    EXPECT_EQ(Login().SessionKey(), site->LastSessionKey());
    ASSERT_TRUE(Login().SessionId());
    EXPECT_EQ(Login().SessionId()->size(), 8u);

    // The request as typed in: 13001, the time stamp, eight zero bytes, 1616, 1, the signature.
    ASSERT_EQ(site->Requests().size(), 1u);
    // Numbers go low byte first: 13001 is 0x32C9, sent as C9 32, and 1616 is 0x0650, sent as 50
    // 06. The length is 2 + 4 + 8 + 2 + 1 + 32 = 49. The eight zeros stand where later requests
    // carry the session id.
    const std::string golden = Bytes({0xC9, 0x32, 0x00, 0xF1, 0x53, 0x65, 0, 0, 0, 0, 0, 0, 0, 0, 0x50, 0x06, 0x01}) +
                               "61f7f25bbcc5e4b336a8206918eadb4b";
    EXPECT_EQ(golden.size(), 49u);
    EXPECT_EQ(site->Requests()[0], golden);
}

TEST_F(PassportLoginTest, InitialisationWithoutAnImageStillSucceeds)
{
    site->SetSendImage(false);
    Init();
    EXPECT_TRUE(Login().LoginInitResult());
    // The image is optional in the reply, so its absence leaves nullopt and does not turn the
    // initialisation into a failure.
    EXPECT_FALSE(Login().checkCodeImageBytes());
}

TEST_F(PassportLoginTest, RequestsOfLoginAndRefreshMatchTypedInBytes)
{
    PassPortOlvicLogin& login = Login();
    login.SetSessionForTests("S1000001", "k0000001");
    const std::vector<uint8_t> request = login.BuildLoginRequest(kStamp, kCmdPassportLogin, "AB", "CD", "");
    // Each text follows a two-byte count, low byte first: AB goes out as 02 00 and its two
    // letters, and the empty check code as 00 00 alone. The session id and the 32 signature digits
    // have fixed lengths and carry no count.
    const std::string golden = Bytes({0xCA, 0x32, 0x00, 0xF1, 0x53, 0x65}) + "S1000001" +
                               Bytes({0x50, 0x06, 0x01, 0x50, 0x06, 0x02, 0x00}) + "AB" + Bytes({0x02, 0x00}) + "CD" +
                               Bytes({0x00, 0x00}) + "7619792ea34ae572c9cea3836737495f" + Bytes({0x00, 0x00});
    EXPECT_EQ(std::string(request.begin(), request.end()), golden);

    const std::vector<uint8_t> refresh = login.BuildCheckCodeRequest(kStamp);
    EXPECT_EQ(std::string(refresh.begin(), refresh.end()), Bytes({0xCB, 0x32, 0x00, 0xF1, 0x53, 0x65}) + "S1000001" +
                                                               Bytes({0x50, 0x06, 0x01}) +
                                                               "caff4987a693ef648764a6556fc607b7");
}

TEST_F(PassportLoginTest, LoginSendsTheCommandOfItsValidityType)
{
    struct Case
    {
        ValidityType validity;
        uint16_t command;
        const char* message;
    };
    for (const Case& c : {Case{ValidityType::Normal, kCmdPassportLogin, "Welcome, player"},
                          Case{ValidityType::Validity, kCmdPassportLoginValidity, "Welcome, player (validity)"}})
    {
        // Each round opens a new session, since the login before has already replaced the id and
        // used up its check code's turn.
        Init();
        ASSERT_TRUE(Login().LoginInitResult());
        const auto sessionBefore = Login().SessionId();
        // Blanks and tabs around the account and the code have to be trimmed before sending; the
        // site knows the account as "player" only.
        SignIn("  player\t", "secret", " " + site->CheckCode() + " ", c.validity);
        EXPECT_TRUE(Login().PassportLoginResult());
        EXPECT_FALSE(Login().IsException());
        EXPECT_EQ(Login().ResultMsg(), c.message);
        // The password is wiped once the login is over; the test without a session expects the
        // same after a failure.
        EXPECT_FALSE(Login().HoldsPassword());
        EXPECT_NE(Login().SessionId(), sessionBefore);
        const std::string sent = site->Requests().back();
        // The command is the first two bytes of the request, low byte first, and is the part that
        // tells the site which validity type was asked for.
        EXPECT_EQ(static_cast<uint8_t>(sent[0]) | (static_cast<uint8_t>(sent[1]) << 8), c.command);
        EXPECT_EQ(sent.substr(sent.size() - 2), Bytes({0, 0}));
    }
}

TEST_F(PassportLoginTest, RefusedLoginsGiveTheirMessages)
{
    struct Case
    {
        const char* account;
        const char* password;
        bool rightCode;
        std::string message;
        bool newImage;
    };
    const Case cases[] = {
        {"player", "secret", false, "wrong check code text", true},
        {"player", "guess", true, "wrong password text", true},
        {"nobody", "secret", true, "wrong password text", true},
        {"frozen", "secret", true, kAccountLockedText, false},
    };
    for (const Case& c : cases)
    {
        Init();
        // A copy, because the site's last image changes when the refused login brings a new one.
        const std::vector<uint8_t> firstImage = site->LastImage();
        SignIn(c.account, c.password, c.rightCode ? site->CheckCode() : "0000");
        EXPECT_FALSE(Login().PassportLoginResult()) << c.account;
        EXPECT_FALSE(Login().IsException()) << c.account;
        EXPECT_EQ(Login().ResultMsg(), c.message) << c.account;
        // The initialisation had stored an image, so for the locked account this also checks that
        // the login drops the old one. Otherwise a picture whose session is gone would stay on
        // show.
        ASSERT_EQ(Login().checkCodeImageBytes().has_value(), c.newImage) << c.account;
        if (c.newImage)
        {
            EXPECT_EQ(*Login().checkCodeImageBytes(), site->LastImage());
            EXPECT_NE(*Login().checkCodeImageBytes(), firstImage);
        }
    }
}

TEST_F(PassportLoginTest, CheckCodeRefreshReplacesImageAndSession)
{
    Init();
    const auto session = Login().SessionId();
    // Copied before the refresh, which replaces the stored image.
    const std::vector<uint8_t> first = *Login().checkCodeImageBytes();
    Refresh();
    EXPECT_TRUE(Login().GetCheckCodeResult());
    EXPECT_FALSE(Login().IsException());
    ASSERT_TRUE(Login().checkCodeImageBytes());
    EXPECT_EQ(*Login().checkCodeImageBytes(), site->LastImage());
    EXPECT_NE(*Login().checkCodeImageBytes(), first);
    EXPECT_NE(Login().SessionId(), session);
    // The new session carries the login.
    SignIn("player", "secret", site->CheckCode());
    EXPECT_TRUE(Login().PassportLoginResult());

    site->SetFault(Fault::WrongStatus);
    Refresh();
    EXPECT_FALSE(Login().GetCheckCodeResult());
    EXPECT_FALSE(Login().IsException());
    EXPECT_EQ(Login().ResultMsg(), "refresh failed text");
    // A refresh shows its configured text even when the site sends one of its own. Initialisation
    // and login pass the site's error text on instead.
    site->SetFault(Fault::ErrorText, 0, 0, "busy");
    Refresh();
    EXPECT_FALSE(Login().GetCheckCodeResult());
    EXPECT_EQ(Login().ResultMsg(), "refresh failed text");
}

TEST_F(PassportLoginTest, OperationsBeforeAnyInitialisationFail)
{
    // Without a session id no request can be built, so the login ends in the exception path before
    // anything is sent; the empty request list at the end confirms it.
    SignIn("player", "secret", "1234");
    EXPECT_FALSE(Login().PassportLoginResult());
    ExpectExceptionEnd();
    EXPECT_FALSE(Login().HoldsPassword());

    // A refresh that ends in an exception keeps the earlier message, unlike the other two
    // operations, so the text of the failed login has to survive it.
    const std::string before = Login().ResultMsg();
    Refresh();
    EXPECT_FALSE(Login().GetCheckCodeResult());
    EXPECT_TRUE(Login().IsException());
    EXPECT_EQ(Login().ResultMsg(), before);
    EXPECT_TRUE(site->Requests().empty());
}

TEST_F(PassportLoginTest, ErrorRepliesAndUnknownCodesGiveTheirTexts)
{
    site->SetFault(Fault::ErrorText, 0, 0, "site closed for maintenance");
    Init();
    EXPECT_FALSE(Login().LoginInitResult());
    EXPECT_FALSE(Login().IsException());
    EXPECT_EQ(Login().ResultMsg(), "site closed for maintenance");

    // A reply code or status the client does not know is an ordinary failure, not an exception:
    // its number is put into a fixed sentence.
    site->SetFault(Fault::UnknownCode);
    Init();
    EXPECT_FALSE(Login().LoginInitResult());
    EXPECT_EQ(Login().ResultMsg(), "The account site answered 15555.");

    site->SetFault(Fault::WrongStatus);
    Init();
    EXPECT_FALSE(Login().LoginInitResult());
    EXPECT_EQ(Login().ResultMsg(), "The account site answered 20999.");

    // A fault spoils one reply only, so this plain initialisation opens the session that the login
    // below needs.
    Init();
    site->SetFault(Fault::ErrorText, 0, 0, "too many attempts");
    SignIn("player", "secret", site->CheckCode());
    EXPECT_FALSE(Login().PassportLoginResult());
    EXPECT_EQ(Login().ResultMsg(), "too many attempts");
}

TEST_F(PassportLoginTest, ATwoByteReplyFailsQuietly)
{
    // Two bytes hold the reply code and nothing else. That counts as a plain failure with an empty
    // message, while three bytes already end in the exception path, as the next test shows.
    site->SetFault(Fault::Cut, 2);
    Init();
    EXPECT_FALSE(Login().LoginInitResult());
    EXPECT_FALSE(Login().IsException());
    EXPECT_EQ(Login().ResultMsg(), "");
}

TEST_F(PassportLoginTest, EveryFaultOfTheInitialisationReplyEndsInTheExceptionPath)
{
    // Shorter than the fixture's 10.0, so the slow reply runs into the time limit instead of
    // arriving late but whole.
    AcountOlvicReqHelper::SetTimeoutsForTests(5, 1.0);
    struct Case
    {
        const char* name;
        Fault fault;
        // For a cut, how many bytes of the reply are kept: 7 leaves one of the two status bytes,
        // 50 ends right after the key, and 51 leaves one byte of the image length.
        size_t cut;
    };
    // The 14001 reply: code 0-2, unused 2-6, status 6-8, session 8-16, key count 16-18, key
    // 18-50, image length 50-52, image.
    const Case cases[] = {
        {"in the unused field", Fault::Cut, 3},
        {"in the status", Fault::Cut, 7},
        {"in the session id", Fault::Cut, 12},
        {"in the key count", Fault::Cut, 17},
        {"in the key", Fault::Cut, 30},
        {"before the image length", Fault::Cut, 50},
        {"in the image length", Fault::Cut, 51},
        {"in the image", Fault::Cut, 60},
        {"counted text too long", Fault::CountedTooLong, 0},
        {"undeclared length", Fault::Undeclared, 0},
        {"body short of its length", Fault::ShortBody, 40},
        {"slow reply", Fault::Slow, 0},
        {"HTTP 500", Fault::ServerError, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        site->SetFault(c.fault, c.cut, 3000);
        Init();
        EXPECT_FALSE(Login().LoginInitResult());
        ExpectExceptionEnd();
    }
}

TEST_F(PassportLoginTest, FaultsOfLoginAndRefreshRepliesNeverSucceed)
{
    // 14002: the message's count at 16, the message; 14003: the image length at 16. A lost
    // reply leaves the site on a session the client never saw, so each case opens a new one.
    for (size_t cut : {10u, 17u, 25u})
    {
        Init();
        const std::optional<std::string> opened = Login().SessionId();
        ASSERT_TRUE(opened.has_value());
        // The cuts end two bytes into the new session id (10), between the two bytes of the
        // message's count (17) and seven bytes into the message (25).
        site->SetFault(Fault::Cut, cut);
        SignIn("player", "secret", site->CheckCode());
        EXPECT_FALSE(Login().PassportLoginResult()) << cut;
        ExpectExceptionEnd();
        // The reply's new session id counts only with the whole reply.
        EXPECT_EQ(Login().SessionId(), opened) << cut;
    }
    for (size_t cut : {10u, 17u, 30u})
    {
        Init();
        // Here 17 splits the image length and 30 ends twelve bytes into the image. The message is
        // not checked, because a failed refresh leaves it alone.
        site->SetFault(Fault::Cut, cut);
        Refresh();
        EXPECT_FALSE(Login().GetCheckCodeResult()) << cut;
        EXPECT_TRUE(Login().IsException()) << cut;
    }
}

TEST_F(PassportLoginTest, TheSiteCertificateIsVerified)
{
    // Without the site's own certificate file the TLS handshake fails, so the request never
    // reaches the site.
    URLLoading::SetCertificateAuthorityFile("");
    Init();
    EXPECT_FALSE(Login().LoginInitResult());
    ExpectExceptionEnd();
    EXPECT_TRUE(site->Requests().empty());
}

TEST_F(PassportLoginTest, TheReleaseAddressServesReleaseBuilds)
{
    EXPECT_EQ(Login().ServerUrl(), site->Url());
    // The address is chosen at each call, so the switch takes effect at once. TearDown releases
    // the manager, and the next test starts in debug again.
    Singleton<AppLogic::AppManager>::Get()->SetIsDebug(false);
    EXPECT_EQ(Login().ServerUrl(), "https://127.0.0.1:1/none");
}

TEST_F(PassportLoginTest, CraftedRepliesReadAsTheirLayoutsSay)
{
    PassPortOlvicLogin& login = Login();
    login.SetSessionForTests("S1000001", "k0000001");
    // 1200 is 0x04B0, so both bytes of the length count; a reader that took only the low one would
    // stop after 176 bytes.
    const std::vector<uint8_t> image(1200, 0x5A);
    WireWriter wrongCode;
    wrongCode.U16(kReplyPassportLogin).U32(0).U16(kStatusWrongCheckCode).Raw(std::string("S1000002"));
    // The site's message is encrypted with the session key, so the key set above has to match. For
    // this status the configured text is shown and "try again" is not.
    wrongCode.Counted(PDesc::Encrypt("try again", "k0000001")).U16(1200).Raw(image);
    EXPECT_FALSE(login.HandleLoginReply(wrongCode.Bytes()));
    EXPECT_EQ(login.ResultMsg(), "wrong check code text");
    EXPECT_EQ(login.checkCodeImageBytes(), image);
    // A refused login still moves the session on: the next attempt has to send the new id.
    EXPECT_EQ(login.SessionId(), "S1000002");

    // Ten bytes of 12001: the text is the last eight.
    WireWriter error;
    // An error text is plain UTF-8 with no count and runs to the end of the reply: two letters and
    // two characters of three bytes each make the eight.
    error.U16(kReplyError).Raw(std::string("ab\xE7\xBB\xB4\xE6\x8A\xA4"));
    EXPECT_FALSE(login.HandleInitReply(error.Bytes()));
    EXPECT_EQ(login.ResultMsg(), "ab\xE7\xBB\xB4\xE6\x8A\xA4");

    // An initialisation reply that ends inside its image changes nothing of the session.
    WireWriter cut;
    cut.U16(kReplyLoginInit).U32(0).U16(kStatusInitOk).Raw(std::string("S1000003"));
    // The length promises 50 image bytes and 49 follow. Everything before it is valid, so this
    // fails only if the handler reads the whole reply before it stores the id and the key.
    cut.Counted(PDesc::Encrypt("k0000009", kSiteDesKey)).U16(50).Raw(std::string(49, 'i'));
    EXPECT_THROW(login.HandleInitReply(cut.Bytes()), std::out_of_range);
    EXPECT_EQ(login.SessionId(), "S1000002");
    EXPECT_EQ(login.SessionKey(), "k0000001");
}

TEST(AcountOlvicReqHelper, ExchangesOutsideTheRulesThrow)
{
    HttpTest::TestServer server;
    server.Fixed("/small", 200, "\x01\x02\x03");
    // One byte over the limit has to be refused, while a reply of exactly the limit passes below.
    server.Fixed("/huge", 200, std::string(static_cast<size_t>(kMaxReplyBytes) + 1, 'h'));
    server.Fixed("/limit", 200, std::string(static_cast<size_t>(kMaxReplyBytes), 'l'));
    // The target would answer properly, so the exception expected for this address shows that
    // redirects are not followed.
    server.Redirect("/moved", 302, "/small");
    EXPECT_EQ(AcountOlvicReqHelper::Request(server.BaseURL() + "/small", {1}), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(AcountOlvicReqHelper::Request(server.BaseURL() + "/limit", {1}).size(),
              static_cast<size_t>(kMaxReplyBytes));
    EXPECT_EQ(server.Seen("/small").at(0).method, kHttpMethod);
    EXPECT_EQ(HttpTest::TestServer::HeaderValue(server.Seen("/small").at(0), "Content-Type"), kContentType);
    for (const std::string& url :
         {server.BaseURL() + "/huge", server.BaseURL() + "/moved", std::string("ftp://x/y"), std::string("")})
        EXPECT_THROW(AcountOlvicReqHelper::Request(url, {1}), std::runtime_error) << url;
}

TEST_F(PassportLoginTest, TheSiteIsReachedOverHttpsOnlyExceptOnThisMachine)
{
    struct Case
    {
        const char* url;
        // Whether the address itself is turned down. The allowed ones fail as well, but with a
        // connection error, so the test goes by the text and not by the exception.
        bool refused;
    };
    // Allowed ones go to port 1 of this machine, where nobody listens: they fail there, not on
    // their scheme. The look-alikes name 127.0.0.2, so even a wrongly allowed one stays here.
    const Case cases[] = {
        {"http://example.com/site?token=1", true},
        {"http://127.0.0.1.example.com/site", true},
        {"ftp://127.0.0.1/site", true},
        {"http://127.0.0.1:1@127.0.0.2:1/site?token=1", true}, // the host is after the user name
        {"http://127.0.0.1@127.0.0.2:1/site", true},
        {"http://127.0.0.1:1:1@127.0.0.2:1/site", true},
        {"http://127.0.0.1./site", true}, // a name, not the address
        {"http://127.0.0.2:1/site?u=http://127.0.0.1:1/", true},
        {"http://localhost:1/site", true},
        {"not a url at all", true},
        {"http://127.0.0.1:1/site", false},
        {"HTTP://127.0.0.1:1/site", false}, // the scheme's case does not matter
        {"http://[::1]:1/site", false},     // this machine's IPv6 address
        {"https://127.0.0.1:1/site", false},
        {"HTTPS://user:pw@127.0.0.1:1/site", false}, // any host and user name over TLS
        {"https://[::1]:1/site", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        // Stays empty if nothing is thrown, which then counts as not refused.
        std::string error;
        try
        {
            AcountOlvicReqHelper::Request(c.url, {1, 2});
        }
        catch (const std::exception& failure)
        {
            error = failure.what();
        }
        EXPECT_EQ(error.find("not an https address") != std::string::npos, c.refused) << error;
        // An address may carry a token in its query, so the error text must not repeat it.
        EXPECT_EQ(error.find("token=1"), std::string::npos);
    }
}
