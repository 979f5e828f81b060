/*
 * Checks how the socket layer turns system call results into answers and log entries. Conditions
 * that are normal on a non-blocking link, such as a full send queue or nothing to read, must stay
 * silent, while real failures are logged. The send and receive tests use a local datagram
 * socketpair in place of a network: UdpSocket adopts one end and the test holds the other.
 */
#include "Runtime/Network/Socket.h"
#include "Runtime/Network/UdpSocket.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

namespace SocketTests
{
namespace
{
struct ErrorCase
{
    const char* name;
    int result;
    int errnoValue;
    const char* what;
    // The errno that counts as normal for this call. With EWOULDBLOCK expected, a -1 carrying
    // EWOULDBLOCK is no error, but one carrying EBADF still is.
    int expected;
    bool error;
    const char* logged; // null: nothing logged
};

TEST(SocketCheckError, AnswersAndLogsByResultErrnoAndText)
{
    const ErrorCase cases[] = {
        {"success clears errno", 3, EBADF, "x", 0, false, nullptr},
        {"zero is success", 0, EBADF, "x", 0, false, nullptr},
        {"expected errno is no error", -1, EWOULDBLOCK, "would block", EWOULDBLOCK, false, nullptr},
        {"no text: error without log", -1, EBADF, nullptr, 0, true, nullptr},
        {"text: logged", -1, EBADF, "Cannot send", EWOULDBLOCK, true,
         "Socket: Cannot send, error: Bad file descriptor(9)"},
    };
    for (const ErrorCase& c : cases)
    {
        CapturedLog log;
        // Set after the CapturedLog is built and directly before the call, so that building the
        // log cannot overwrite the errno CheckError reads.
        errno = c.errnoValue;
        EXPECT_EQ(Socket::CheckError(c.result, c.what, c.expected), c.error) << c.name;
        if (c.logged == nullptr)
            EXPECT_EQ(log.Entries(), 0u) << c.name;
        else
            EXPECT_TRUE(log.Contains(c.logged)) << c.name << ": " << log.Text();
        if (c.result >= 0)
        {
            EXPECT_EQ(errno, 0) << c.name;
        }
    }
}

// MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE, which by
// default ends the process. It is on from construction.
TEST(SocketSigpipe, IgnoringAddsNoSignalToEverySend)
{
    UdpSocket socket;
    EXPECT_NE(socket.GetFlags() & MSG_NOSIGNAL, 0);
    EXPECT_TRUE(socket.SetIgnoreSIGPIPE(false));
    EXPECT_EQ(socket.GetFlags() & MSG_NOSIGNAL, 0);
}

// A datagram pair whose reader never reads: the writer's queue fills and further sends would
// block, which is an everyday condition of a busy link and must not reach the log.
TEST(UdpSocketSend, FullQueueAnswersFalseWithoutLog)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM, 0, pair), 0);
    const int small = 4096;
    setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
    UdpSocket writer(pair[0]);
    ASSERT_TRUE(writer.IsOpen());
    const char datagram[512] = {};
    CapturedLog log;
    int sent = 0;
    // The queue holds a bounded number of datagrams; the bound here only guards a hang.
    while (sent < 1000000 && writer.Send(datagram, sizeof(datagram), nullptr, 0))
        ++sent;
    EXPECT_GT(sent, 0);
    EXPECT_LT(sent, 1000000);
    EXPECT_FALSE(writer.Send(datagram, sizeof(datagram), nullptr, 0));
    EXPECT_EQ(log.Entries(), 0u) << log.Text();
    close(pair[1]);
}

TEST(UdpSocketSend, RealFailureIsLogged)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM, 0, pair), 0);
    UdpSocket writer(pair[0]);
    close(pair[1]); // the peer is gone: the send fails for good
    CapturedLog log;
    const char datagram[8] = {};
    EXPECT_FALSE(writer.Send(datagram, sizeof(datagram), nullptr, 0));
    // Only the fixed prefix is compared, since the errno for a vanished peer depends on the
    // platform.
    EXPECT_TRUE(log.Contains("Socket: Cannot send, error: ")) << log.Text();
}

// The pair is created in blocking mode, so UdpSocket has to see to it that Recv returns at once
// instead of waiting.
TEST(UdpSocketRecv, NothingWaitingIsZeroWithoutLog)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM, 0, pair), 0);
    UdpSocket reader(pair[0]);
    CapturedLog log;
    char buffer[16];
    EXPECT_EQ(reader.Recv(buffer, sizeof(buffer), nullptr, nullptr), 0);
    EXPECT_EQ(log.Entries(), 0u) << log.Text();
    // A real datagram shows that the earlier 0 meant nothing was waiting, not that the socket was
    // dead.
    ASSERT_EQ(write(pair[1], "hello", 5), 5);
    EXPECT_EQ(reader.Recv(buffer, sizeof(buffer), nullptr, nullptr), 5);
    close(pair[1]);
}

TEST(UdpSocketAdopt, MinusOneIsNotOpen)
{
    UdpSocket none(-1);
    EXPECT_FALSE(none.IsOpen());
}
} // namespace
} // namespace SocketTests
