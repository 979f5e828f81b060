// The portal's sign-in pieces: the token messages (what 151 and 153 carry, where an answer goes
// and when it is dropped, the failure texts) and the token cookie, which only an https address
// of an allowed host receives, with nothing of the token in the log.
#include "GameMessages.h"
#include "game/AppLogic/MainScene/Info/InfoTokenCookie.h"
#include "game/AppLogic/MainScene/Info/MsgAutoLoginUrlHandler.h"
#include "game/AppLogic/MainScene/Info/PassportLoginSeam.h"
#include "game/GameContent/Config/CommonConfigString.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/GameLog.h"
#include "game/Global/GameScripts.h"
#include "game/VqGUI/CommonDlg/Tests/CommonDlgFixture.h"
#include "game/VqGUI/WebView/WebViewComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CommonDlgTesting
{
namespace
{
using AppLogic::MainScene::Info::MsgAutoLoginUrlHandler;
using GameContent::Config::StrDefConfig;
using VqGUI::WebView::WebViewComponent;

class InfoSignInTest : public CommonDlgTest
{
protected:
    void SetUp() override
    {
        CommonDlgTest::SetUp();
        WebViewComponent::Register(GameScriptImage());
        SetGameLogSink([this](GameLogLevel level, const std::string& text)
                       { lines.push_back((level == GameLogLevel::Warning ? "W " : "- ") + text); });
        MsgAutoLoginUrlHandler::SetSendHookForTests(
            [this](int16_t id, const IExtensible& message)
            {
                sent.push_back({id, &message});
                Capture(id, message);
            });
        GameContent::Config::SetCommonConfigStringForTests(AppLogic::MainScene::Info::kCookieAllowedHostsKey,
                                                           "127.0.0.1, portal.example");
        StrDefConfig::SetStr(10319, "one");
        StrDefConfig::SetStr(10320, "two");
        StrDefConfig::SetStr(10321, "six");
        StrDefConfig::SetStr(10013, "Unknown error, code ");
    }
    void TearDown() override
    {
        MsgAutoLoginUrlHandler::SetSendHookForTests(nullptr);
        MsgAutoLoginUrlHandler::SetReceiver(nullptr);
        AppLogic::MainScene::Info::SetPassportLoginOpener(nullptr);
        GameContent::Config::ResetCommonConfigStringsForTests();
        StrDefConfig::ResetForTests();
        SetGameLogSink(nullptr);
        CommonDlgTest::TearDown();
    }
    void Capture(int16_t id, const IExtensible& message)
    {
        if (id == MsgAutoLoginUrlHandler::kQueryId)
            fields.push_back(static_cast<const NetMsg::MsgQueryAuthTokenC2S&>(message).passport.value_or("(none)"));
        else if (id == MsgAutoLoginUrlHandler::kSetTokenId)
        {
            const auto& report = static_cast<const NetMsg::MsgSetAuthTokenC2S&>(message);
            fields.push_back(report.passport.value_or("(none)") + "|" + report.token.value_or("(none)"));
        }
    }
    WebViewComponent& View()
    {
        const std::string name = "Page" + std::to_string(++views);
        Build(name + ": size=10x10\n");
        Attach(Object(name), mono_orvane_class_for_cpp_type(typeid(WebViewComponent)));
        return Get<WebViewComponent>(name);
    }
    bool Logged(const std::string& part) const
    {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
    int views = 0;
    std::vector<std::string> lines;
    std::vector<std::pair<int16_t, const IExtensible*>> sent;
    std::vector<std::string> fields;
};

TEST_F(InfoSignInTest, QueriesAndReportsCarryThePassportAndToken)
{
    MsgAutoLoginUrlHandler::SendQueryAuthTokenMsg("hero01");
    MsgAutoLoginUrlHandler::SendSetTokenMsg("hero01", "tok-123");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].first, 151);
    EXPECT_EQ(sent[1].first, 153);
    EXPECT_EQ(fields, (std::vector<std::string>{"hero01", "hero01|tok-123"}));
}

TEST_F(InfoSignInTest, AnAnswerReachesThePortalOnlyWhileItExistsAndItsTokenIsNotLogged)
{
    auto answer = std::make_shared<NetMsg::MsgQueryAuthTokenS2C>();
    answer->passport = "hero01";
    answer->token = "secret-token-9";
    answer->rtCode = NetMsg::MsgQueryAuthTokenS2C_ReturnCode::TOKEN_SUCCESS;
    MsgAutoLoginUrlHandler::HandlevQueryAuthTokenMsg(answer);
    EXPECT_FALSE(MsgAutoLoginUrlHandler::HasReceiver());

    std::vector<std::string> got;
    MsgAutoLoginUrlHandler::SetReceiver([&](const NetMsg::MsgQueryAuthTokenS2C& msg)
                                        { got.push_back(msg.passport.value_or("") + "|" + msg.token.value_or("")); });
    MsgAutoLoginUrlHandler::HandlevQueryAuthTokenMsg(answer);
    MsgAutoLoginUrlHandler::HandlevQueryAuthTokenMsg(nullptr);
    EXPECT_EQ(got, (std::vector<std::string>{"hero01|secret-token-9"}));
    MsgAutoLoginUrlHandler::SetReceiver(nullptr);
    MsgAutoLoginUrlHandler::HandlevQueryAuthTokenMsg(answer);
    EXPECT_EQ(got.size(), 1u) << "dropped once the portal is gone";
    EXPECT_FALSE(Logged("secret-token-9"));
}

TEST_F(InfoSignInTest, FailureCodesHaveTheirTexts)
{
    const std::vector<std::pair<int, std::string>> cases = {{1, "one"},
                                                            {2, "two"},
                                                            {6, "six"},
                                                            {7, "Unknown error, code 7"},
                                                            {0, "Unknown error, code 0"},
                                                            {-5, "Unknown error, code -5"}};
    for (const auto& [code, text] : cases)
        EXPECT_EQ(MsgAutoLoginUrlHandler::TransQueryAuthTokenError(code), text) << code;
}

TEST_F(InfoSignInTest, TheTokenCookieGoesOnlyToHttpsAddressesOfAllowedHosts)
{
    struct Case
    {
        const char* url;
        bool set;
        const char* warnedHost;
    };
    const std::vector<Case> cases = {
        {"https://127.0.0.1:4443/portal/", true, nullptr},
        {"https://PORTAL.example/", true, nullptr},
        {"http://127.0.0.1:4443/portal/", false, "127.0.0.1"},
        {"https://elsewhere.example/", false, "elsewhere.example"},
        {"https://user:hunter2@127.0.0.1/", false, "127.0.0.1"},
        {"", false, ""},
    };
    for (const Case& c : cases)
    {
        lines.clear();
        WebViewComponent& view = View();
        EXPECT_EQ(AppLogic::MainScene::Info::SetTokenCookie(view, c.url, "auth", "secret-token-9"), c.set) << c.url;
        EXPECT_EQ(view.StandIn()->CookieCount(), c.set ? 1u : 0u) << c.url;
        if (c.set)
            EXPECT_EQ(view.StandIn()->CookieHeaderFor(c.url), "auth=secret-token-9");
        else
        {
            EXPECT_EQ(lines.size(), 1u) << c.url;
            EXPECT_TRUE(Logged(std::string("host \"") + c.warnedHost + "\"")) << c.url;
        }
        EXPECT_FALSE(Logged("secret-token-9")) << c.url;
        EXPECT_FALSE(Logged("hunter2")) << c.url;
    }
}

TEST_F(InfoSignInTest, ThePassportLoginOpensThroughItsOpenerAndAnswersOnce)
{
    std::vector<std::string> results;
    auto done = [&](int result, const std::string& token) { results.push_back(std::to_string(result) + ":" + token); };
    EXPECT_FALSE(AppLogic::MainScene::Info::OpenPassportLogin(nullptr, nullptr, done)) << "no dialog joined yet";
    EXPECT_TRUE(results.empty());
    AppLogic::MainScene::Info::PassportLoginResult pending;
    AppLogic::MainScene::Info::SetPassportLoginOpener(
        [&](OrvaneEngine::MonoBehaviour*, const AppLogic::MainScene::Info::PassportPtr&,
            AppLogic::MainScene::Info::PassportLoginResult callback) { pending = std::move(callback); });
    EXPECT_TRUE(AppLogic::MainScene::Info::OpenPassportLogin(nullptr, nullptr, done));
    ASSERT_TRUE(pending);
    pending(1, "new-token");
    EXPECT_EQ(results, (std::vector<std::string>{"1:new-token"}));
}
} // namespace
} // namespace CommonDlgTesting
