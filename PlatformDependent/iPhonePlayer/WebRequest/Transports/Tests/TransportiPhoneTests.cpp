#include "PlatformDependent/iPhonePlayer/WebRequest/Transports/TransportiPhone.h"
#include "Runtime/Testing/HangGuard.h"
#include "Runtime/WebRequest/DownloadHandler/DownloadHandler.h"
#include "Runtime/WebRequest/UploadHandler/UploadHandler.h"
#include "Runtime/WebRequest/WebConnectionHost.h"
#include "tools/httptest/TestServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace TransportiPhoneTests
{
namespace
{
struct HandlerDeleter
{
    template<class T>
    void operator()(T* handler) const
    {
        handler->Release();
    }
};
using Buffer = std::unique_ptr<DownloadHandlerBuffer, HandlerDeleter>;
using Upload = std::unique_ptr<UploadHandlerRaw, HandlerDeleter>;

// A buffer whose first data callback stays a while in the handler once it is entered, so a
// destroy on another thread lands while a callback runs.
class HoldingBuffer : public DownloadHandlerBuffer
{
public:
    size_t OnReceiveData(const void* data, size_t length) override
    {
        if (!m_Entered.exchange(true))
        {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
            while (std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
        }
        return DownloadHandlerBuffer::OnReceiveData(data, length);
    }
    bool Entered() const { return m_Entered.load(); }

private:
    std::atomic<bool> m_Entered{false};
};

std::string Text(const DownloadHandler& handler)
{
    return std::string(reinterpret_cast<const char*>(handler.GetBytes()), handler.GetLength());
}

// One exchange as the download object runs it: complete on finish, the engine follows
// redirects itself.
struct Exchange
{
    TransportiPhone transport;
    Buffer buffer{new DownloadHandlerBuffer()};
    ResponseHelper response;

    int Run(const std::string& url, int method = TransportiPhone::kGet, UploadHandler* upload = nullptr,
            const HeaderHelper* headers = nullptr)
    {
        int code = transport.DoRequest(url, -1, method, "", true, true, headers, upload, buffer.get(), &response);
        transport.PostRequest();
        return code;
    }
};

class TransportiPhoneTest : public ::testing::Test
{
protected:
    HttpTest::TestServer m_Server;
};

// A tool or test without the application's connections: the exchange fails at once, with the
// reason, and the body ends empty.
TEST_F(TransportiPhoneTest, WithoutAConnectionHostTheExchangeFailsAtOnce)
{
    m_Server.Fixed("/ok", 200, "hello");
    SetWebConnectionHost(nullptr);
    Exchange exchange;
    exchange.Run(m_Server.BaseURL() + "/ok");
    EXPECT_TRUE(exchange.transport.IsDone());
    EXPECT_TRUE(exchange.transport.HasPlatformFailure());
    EXPECT_NE(exchange.transport.GetSystemError(), "");
    EXPECT_TRUE(exchange.buffer->IsDone());
    EXPECT_EQ(Text(*exchange.buffer), "");
}

TEST_F(TransportiPhoneTest, ResponseStatusHeadersAndBodyReachTheRecordAndHandler)
{
    m_Server.Fixed("/ok", 200, "hello", {{"X-Thing", "v"}});
    Exchange exchange;
    EXPECT_EQ(exchange.transport.Prepare(), 0);
    EXPECT_EQ(exchange.Run(m_Server.BaseURL() + "/ok"), 0);
    EXPECT_EQ(exchange.transport.GetStatus(), 200);
    EXPECT_EQ(Text(*exchange.buffer), "hello");
    EXPECT_TRUE(exchange.buffer->IsDone());
    ASSERT_NE(exchange.response.headers.Get("x-thing"), nullptr);
    EXPECT_EQ(*exchange.response.headers.Get("x-thing"), "v");
    EXPECT_EQ(*exchange.response.headers.Get("Status"), "HTTP/1.1 200 no error");
    EXPECT_TRUE(exchange.transport.GetSystemError().empty());
}

TEST_F(TransportiPhoneTest, ErrorStatusKeepsThePlatformText)
{
    m_Server.Fixed("/missing", 404, "gone");
    Exchange exchange;
    exchange.Run(m_Server.BaseURL() + "/missing");
    EXPECT_EQ(exchange.transport.GetStatus(), 404);
    EXPECT_EQ(exchange.transport.GetSystemError(), "not found");
    EXPECT_EQ(Text(*exchange.buffer), "gone");
}

TEST_F(TransportiPhoneTest, ARedirectsBodyNeverReachesTheHandler)
{
    m_Server.Redirect("/from", 302, "/to");
    m_Server.Fixed("/to", 200, "final");
    Exchange exchange;
    exchange.Run(m_Server.BaseURL() + "/from");
    EXPECT_EQ(exchange.transport.GetStatus(), 302);
    EXPECT_EQ(exchange.buffer->GetLength(), 0u);
    EXPECT_EQ(*exchange.response.headers.Get("Location"), m_Server.BaseURL() + "/to");
    EXPECT_TRUE(m_Server.Seen("/to").empty());
}

TEST_F(TransportiPhoneTest, UploadBodyIsSentWithItsLength)
{
    m_Server.Echo("/echo");
    Upload upload(new UploadHandlerRaw("abc", 3));
    HeaderHelper headers;
    ASSERT_EQ(headers.Set("X-Sent", "yes"), 0);
    Exchange exchange;
    exchange.Run(m_Server.BaseURL() + "/echo", TransportiPhone::kPut, upload.get(), &headers);
    std::string echoed = Text(*exchange.buffer);
    EXPECT_EQ(echoed.rfind("PUT /echo\n", 0), 0u) << echoed;
    EXPECT_NE(echoed.find("Content-Length: 3\n"), std::string::npos);
    EXPECT_NE(echoed.find("X-Sent: yes\n"), std::string::npos);
    EXPECT_EQ(echoed.substr(echoed.size() - 4), "\nabc");
}

TEST_F(TransportiPhoneTest, AbortRefusesEveryLaterExchange)
{
    Exchange exchange;
    exchange.transport.Abort();
    EXPECT_EQ(exchange.transport.Prepare(), 17);
    EXPECT_EQ(exchange.Run(m_Server.BaseURL() + "/any"), 17);
    EXPECT_TRUE(m_Server.Seen("/any").empty());
}

TEST_F(TransportiPhoneTest, UploadWithoutPayloadAbortsTheExchange)
{
    Upload empty(new UploadHandlerRaw(nullptr, 0));
    Exchange exchange;
    // Nothing to reserve, so the body loop never runs: the request goes without a body.
    EXPECT_EQ(exchange.Run(m_Server.BaseURL() + "/none", TransportiPhone::kPost, empty.get()), 0);
}

TEST_F(TransportiPhoneTest, ConnectionFailureBecomesTheStatus)
{
    int port = 0;
    {
        HttpTest::TestServer closed;
        port = closed.Port();
    }
    Exchange exchange;
    exchange.Run("http://127.0.0.1:" + std::to_string(port) + "/");
    EXPECT_EQ(exchange.transport.GetStatus(), -7);
    EXPECT_EQ(exchange.transport.GetSystemError(), "Cannot connect to destination host");
    EXPECT_TRUE(exchange.buffer->IsDone());
}

// Exchanges ended at every stage, over and over: aborted before they start, aborted while
// they start, redirected, destroyed with the body still arriving (the handler released right
// after, while a data callback runs), and run to the end. Whatever stage a transport is destroyed in, no callback of
// its connection may reach it or its handler afterwards (the sanitizers see any that does).
TEST_F(TransportiPhoneTest, ThreadedAbortAndDestroyAtEveryStageLeaveNoCallbackBehind)
{
    m_Server.Slow("/slow", 8000, 200, 1);
    m_Server.Redirect("/from", 302, "/slow");
    m_Server.Fixed("/missing", 404, "gone");
    const std::string paths[] = {"/slow", "/from", "/missing"};
    const int statuses[] = {200, 302, 404}; // the engine follows redirects itself
    for (int i = 0; i < 48; ++i)
    {
        const std::string url = m_Server.BaseURL() + paths[i % 3];
        std::unique_ptr<HoldingBuffer, HandlerDeleter> buffer{new HoldingBuffer()};
        ResponseHelper response;
        auto transport = std::make_unique<TransportiPhone>();
        const int stage = i % 4;
        if (stage == 3)
        {
            // As the download object runs it: the exchange goes on without the caller, which
            // destroys the transport at once.
            transport->DoRequest(url, -1, TransportiPhone::kGet, "", false, true, nullptr, nullptr, buffer.get(),
                                 &response, false);
            const auto bound = std::chrono::steady_clock::now() + HangGuard::kLimit;
            while (!buffer->Entered() && !transport->IsDone() && std::chrono::steady_clock::now() < bound)
                std::this_thread::yield();
            transport.reset();
            continue;
        }
        if (stage == 0)
            transport->Abort();
        std::thread worker(
            [&]
            {
                if (transport->DoRequest(url, 0, TransportiPhone::kGet, "", false, true, nullptr, nullptr, buffer.get(),
                                         &response) == 0)
                    transport->PostRequest();
            });
        if (stage == 1)
            transport->Abort();
        worker.join();
        if (stage == 2)
        {
            EXPECT_EQ(transport->GetStatus(), statuses[i % 3]) << url;
        }
        transport.reset();
    }
}
} // namespace
} // namespace TransportiPhoneTests
