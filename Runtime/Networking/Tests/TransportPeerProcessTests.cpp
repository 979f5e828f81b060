// Two transport-peer processes on 127.0.0.1, one connecting to the other through the lossy
// relay command, each logging what its host sees.
#include "Runtime/Testing/HangGuard.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace TransportPeerProcessTests
{
#if defined(ORVANE_TRANSPORT_PEER_PATH) && defined(ORVANE_TRANSPORT_IMPAIR_PATH)
namespace
{
// A child process whose standard output the test reads.
struct ChildProcess
{
    pid_t pid = -1;
    int output = -1;
    std::string all;

    bool Start(const std::vector<std::string>& arguments)
    {
        int ends[2];
        if (pipe(ends) != 0)
            return false;
        pid = fork();
        if (pid < 0)
            return false;
        if (pid == 0)
        {
            dup2(ends[1], STDOUT_FILENO);
            close(ends[0]);
            close(ends[1]);
            std::vector<char*> argv;
            for (const std::string& a : arguments)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(ends[1]);
        output = ends[0];
        return true;
    }
    // Takes what has arrived, waiting at most `milliseconds`; false once the output has ended.
    bool Read(int milliseconds)
    {
        pollfd fd{output, POLLIN, 0};
        if (poll(&fd, 1, milliseconds) <= 0)
            return true;
        char buffer[4096];
        const ssize_t got = read(output, buffer, sizeof(buffer));
        if (got <= 0)
            return false;
        all.append(buffer, static_cast<size_t>(got));
        return true;
    }
    bool HasLine(const std::string& line) const
    {
        const std::string whole = "\n" + all;
        return whole.find("\n" + line + "\n") != std::string::npos;
    }
    // The port of the first whole line starting with prefix, 0 while there is none.
    uint16_t PortAfter(const std::string& prefix) const
    {
        const std::string whole = "\n" + all;
        const size_t at = whole.find("\n" + prefix);
        if (at == std::string::npos || whole.find('\n', at + 1) == std::string::npos)
            return 0;
        return static_cast<uint16_t>(std::atoi(whole.c_str() + at + 1 + prefix.size()));
    }
    int Wait()
    {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
        pid = -1;
        close(output);
        output = -1;
        return status;
    }
    ~ChildProcess()
    {
        if (pid > 0)
        {
            kill(pid, SIGKILL);
            Wait();
        }
    }
};

bool ExitedWithZero(int status)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
} // namespace

// The relay duplicates datagrams and delays each by a seeded 0 to 3 ms, which reorders them, but
// drops and holds back none: a disconnect is one datagram, sent once and the sender's last, so
// its loss (or a relay holding it back until a next datagram passes) would end the listener's
// connection by time-out instead. Loss is covered by the in-process impaired line.
TEST(ZarnetTwoProcesses, EchoThroughTheRelayCommandThenDisconnect)
{
    ChildProcess listener;
    ASSERT_TRUE(listener.Start({ORVANE_TRANSPORT_PEER_PATH, "--listen", "0", "--qos", "3,5,8", "--echo"}));
    ASSERT_TRUE(HangGuard::StepUntil([&] { return listener.PortAfter("transport-peer: host 0 on 127.0.0.1:") != 0; },
                                     [&] { ASSERT_TRUE(listener.Read(100)) << listener.all; }));
    const uint16_t listenPort = listener.PortAfter("transport-peer: host 0 on 127.0.0.1:");

    ChildProcess relay;
    ASSERT_TRUE(relay.Start({ORVANE_TRANSPORT_IMPAIR_PATH, "--listen", "127.0.0.1:0", "--to",
                             "127.0.0.1:" + std::to_string(listenPort), "--seed", "7", "--dup", "0.05", "--delay", "0-3"}));
    ASSERT_TRUE(HangGuard::StepUntil([&] { return relay.PortAfter("udp-impair: listening on 127.0.0.1:") != 0; },
                                     [&] { ASSERT_TRUE(relay.Read(100)); }));
    const uint16_t relayPort = relay.PortAfter("udp-impair: listening on 127.0.0.1:");

    ChildProcess sender;
    ASSERT_TRUE(sender.Start({ORVANE_TRANSPORT_PEER_PATH, "--connect", "127.0.0.1:" + std::to_string(relayPort),
                              "--qos", "3,5,8", "--send", "1000", "--size", "300", "--await"}));
    bool senderEnded = false;
    ASSERT_TRUE(HangGuard::StepUntil([&] { return senderEnded && listener.HasLine("transport-peer: disconnect 1 (0)"); },
                                     [&]
                                     {
                                         if (!senderEnded)
                                             senderEnded = !sender.Read(10);
                                         ASSERT_TRUE(listener.Read(10));
                                     }))
        << "listener:\n" << listener.all << "sender:\n" << sender.all;
    EXPECT_TRUE(ExitedWithZero(sender.Wait())) << sender.all;
    kill(listener.pid, SIGTERM);
    EXPECT_TRUE(ExitedWithZero(listener.Wait())) << listener.all;
    kill(relay.pid, SIGTERM);
    EXPECT_TRUE(ExitedWithZero(relay.Wait()));

    EXPECT_TRUE(listener.HasLine("transport-peer: connect 1")) << listener.all;
    EXPECT_TRUE(listener.HasLine("transport-peer: received 1000 on channel 1")) << listener.all;
    EXPECT_FALSE(listener.HasLine("transport-peer: received 1001 on channel 1")) << "each message once";
    EXPECT_TRUE(sender.HasLine("transport-peer: connect 1")) << sender.all;
    EXPECT_TRUE(sender.HasLine("transport-peer: received 1000 on channel 1")) << sender.all;
    EXPECT_TRUE(sender.HasLine("transport-peer: disconnect 1 (0)")) << sender.all;
}
#endif
} // namespace TransportPeerProcessTests
