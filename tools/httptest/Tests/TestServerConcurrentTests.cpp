// The test server's first requests in a process of their own, several at once: under
// ThreadSanitizer the server must leave nothing that reads as a race however its workers meet
// the first requests of a process (the suites that start it may run in any order, in any shard).
#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Testing/HangGuard.h"
#include "tools/httptest/TestServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace TestServerConcurrentTests
{
namespace
{
constexpr int kAtOnce = 6;

// One request on a connection of its own, read until the server closes it; empty when the
// connection could not be made.
std::string Get(int port, const std::string& path)
{
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return "";
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    std::string answer;
    if (::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
    {
        const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        size_t sent = 0;
        while (sent < request.size())
        {
            const ssize_t wrote = ::send(descriptor, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0)
                break;
            sent += static_cast<size_t>(wrote);
        }
        char buffer[4096];
        for (ssize_t got = 0; (got = ::recv(descriptor, buffer, sizeof(buffer), 0)) > 0;)
            answer.append(buffer, static_cast<size_t>(got));
    }
    ::close(descriptor);
    return answer;
}
} // namespace

// Run only by the test below, in a copy of the program where no server has answered before: the
// first requests of the process reach the server together, each held in its handler until all
// have arrived, so several workers answer them at once.
TEST(DISABLED_TestServerConcurrentChild, AnswersItsFirstRequestsAtOnce)
{
    std::mutex mutex;
    std::condition_variable changed;
    int arrived = 0;
    HttpTest::TestServer server;
    ASSERT_NE(server.Port(), 0);
    server.Custom("/held",
                  [&](const HttpTest::SeenRequest&)
                  {
                      std::unique_lock<std::mutex> lock(mutex);
                      ++arrived;
                      changed.notify_all();
                      const bool together =
                          changed.wait_for(lock, HangGuard::kLimit, [&] { return arrived >= kAtOnce; });
                      HttpTest::Reply reply;
                      // Past the hang guard the six never met: a hang, said as one in the answer.
                      reply.body = together ? "together"
                                            : "hang: " + std::to_string(arrived) + " of " + std::to_string(kAtOnce) +
                                                  " requests arrived within the hang guard";
                      return reply;
                  });
    std::vector<std::string> answers(kAtOnce);
    std::vector<std::thread> clients;
    for (int i = 0; i < kAtOnce; ++i)
        clients.emplace_back([&answers, &server, i] { answers[static_cast<size_t>(i)] = Get(server.Port(), "/held"); });
    for (std::thread& client : clients)
        client.join();
    for (const std::string& answer : answers)
    {
        EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << answer;
        EXPECT_TRUE(answer.size() > 12 && answer.compare(answer.size() - 12, 12, "\r\n\r\ntogether") == 0) << answer;
    }
}

TEST(TestServerConcurrentTest, AFreshProcessAnswersItsFirstRequestsAtOnce)
{
    Testing::ChildProcess child;
    ASSERT_TRUE(child.Start({"/proc/self/exe", "--gtest_also_run_disabled_tests",
                             "--gtest_filter=DISABLED_TestServerConcurrentChild.AnswersItsFirstRequestsAtOnce"}));
    bool ended = false;
    ASSERT_TRUE(HangGuard::StepUntil([&] { return ended; }, [&] { ended = !child.Read(100); }));
    const int status = child.Wait();
    // A sanitizer's report ends the copy with a status of its own; its text is on the shared
    // standard error.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << child.all;
    // The copy ran the one test (a build that left it out would pass nothing).
    EXPECT_TRUE(child.HasLine("[  PASSED  ] 1 test.")) << child.all;
}
} // namespace TestServerConcurrentTests
