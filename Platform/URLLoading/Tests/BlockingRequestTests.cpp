#include "Platform/URLLoading/BlockingRequest.h"
#include "tools/httptest/TestServer.h"

#include <gtest/gtest.h>

namespace
{
TEST(BlockingRequest, AnswersStatusAndBodyOverTheTransport)
{
    HttpTest::TestServer server;
    server.Fixed("/ok", 200, "hello");
    server.Fixed("/missing", 404, "gone");
    server.Redirect("/moved", 302, "/ok");
    server.Echo("/echo");

    URLLoading::BlockingRequest get;
    get.url = server.BaseURL() + "/ok";
    URLLoading::BlockingResponse ok = URLLoading::PerformBlockingRequest(get);
    EXPECT_TRUE(ok.ok) << ok.error;
    EXPECT_EQ(ok.statusCode, 200);
    EXPECT_EQ(ok.body, "hello");

    get.url = server.BaseURL() + "/missing";
    URLLoading::BlockingResponse missing = URLLoading::PerformBlockingRequest(get);
    EXPECT_TRUE(missing.ok);
    EXPECT_EQ(missing.statusCode, 404);

    get.url = server.BaseURL() + "/moved";
    EXPECT_EQ(URLLoading::PerformBlockingRequest(get).body, "hello");

    URLLoading::BlockingRequest post;
    post.method = "POST";
    post.url = server.BaseURL() + "/echo";
    post.contentType = "application/json";
    post.body = "{}";
    URLLoading::BlockingResponse echoed = URLLoading::PerformBlockingRequest(post);
    EXPECT_NE(echoed.body.find("Content-Type: application/json\n"), std::string::npos) << echoed.body;
    EXPECT_EQ(echoed.body.substr(echoed.body.size() - 3), "\n{}");
}

TEST(BlockingRequest, FailuresAndTimeoutsCarryNoBody)
{
    HttpTest::TestServer server;
    server.Slow("/slow", 100000, 100, 50);
    URLLoading::BlockingRequest slow;
    slow.url = server.BaseURL() + "/slow";
    slow.timeoutSeconds = 0.2;
    URLLoading::BlockingResponse late = URLLoading::PerformBlockingRequest(slow);
    EXPECT_FALSE(late.ok);
    EXPECT_EQ(late.error, "Request timeout");
    EXPECT_TRUE(late.body.empty());

    int port = 0;
    {
        HttpTest::TestServer closed;
        port = closed.Port();
    }
    URLLoading::BlockingRequest refused;
    refused.url = "http://127.0.0.1:" + std::to_string(port) + "/";
    URLLoading::BlockingResponse none = URLLoading::PerformBlockingRequest(refused);
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.error, "Cannot connect to destination host");
}

TEST(BlockingRequest, ABodyPastTheLimitFailsAndA404IsADoneExchange)
{
    HttpTest::TestServer server;
    server.Fixed("/big", 200, std::string(5000, 'b'));
    server.Fixed("/missing", 404, "gone");
    URLLoading::BlockingRequest get;
    get.url = server.BaseURL() + "/big";
    get.maxBodyBytes = 4999;
    URLLoading::BlockingResponse big = URLLoading::PerformBlockingRequest(get);
    EXPECT_FALSE(big.ok);
    EXPECT_EQ(big.error, "Unable to write data");
    EXPECT_TRUE(big.body.empty());
    get.maxBodyBytes = 5000;
    EXPECT_EQ(URLLoading::PerformBlockingRequest(get).body.size(), 5000u);

    // Done, not failed: the caller reads the status.
    get.url = server.BaseURL() + "/missing";
    URLLoading::BlockingResponse missing = URLLoading::PerformBlockingRequest(get);
    EXPECT_TRUE(missing.ok);
    EXPECT_TRUE(missing.error.empty());
    EXPECT_EQ(missing.statusCode, 404);
    EXPECT_EQ(missing.body, "gone");
}
} // namespace
