/*
 * Forks a child that runs a TestServer and sends its port back through a pipe, so the parent
 * returns with a server that is already listening.
 */
#include "tools/httptest/ServerChild.h"

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace HttpTest
{
pid_t StartServerChild(const std::function<void(TestServer&)>& routes, int& port)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0)
    {
        close(fds[0]);
        TestServer server;
        routes(server);
        const int serverPort = server.Port();
        if (write(fds[1], &serverPort, sizeof(serverPort)) != sizeof(serverPort))
            _exit(1);
        close(fds[1]);
        // Ends with the parent: a read of the closed pipe would not tell, so poll the parent.
        while (getppid() != 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        _exit(0);
    }
    // With the parent's copy closed, a child that dies before writing ends the read below instead
    // of blocking it forever.
    close(fds[1]);
    const bool read = ::read(fds[0], &port, sizeof(port)) == sizeof(port);
    close(fds[0]);
    return read ? child : -1;
}

void StopChild(pid_t child)
{
    // StartServerChild's -1 must stop here, since kill(-1) signals all the processes the caller
    // may signal.
    if (child <= 0)
        return;
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
}
} // namespace HttpTest
