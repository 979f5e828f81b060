#include "Platform/Application/ApplicationSignals.h"

#include "Platform/Application/Application.h"
#include "Platform/Application/RunLoop.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace
{
int s_SignalPipe[2] = {-1, -1};
const int kHandledSignals[] = {SIGINT, SIGTERM, SIGTSTP, SIGCONT};

void WriteSignalToPipe(int signalNumber)
{
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] ssize_t written = ::write(s_SignalPipe[1], &byte, 1);
    errno = savedErrno;
}

void ReadSignals(int fd)
{
    unsigned char bytes[32];
    for (;;)
    {
        const ssize_t count = ::read(fd, bytes, sizeof(bytes));
        if (count <= 0)
            return;
        for (ssize_t i = 0; i < count; ++i)
            HandleApplicationSignal(bytes[i]);
    }
}
} // namespace

void HandleApplicationSignal(int signalNumber)
{
    Application& application = Application::Shared();
    switch (signalNumber)
    {
    case SIGINT:
    case SIGTERM:
        application.Dispatch(ApplicationEvent::kTerminate);
        return;
    case SIGTSTP:
        if (application.GetState() != Application::State::kActive &&
            application.GetState() != Application::State::kInactive)
            return;
        application.Dispatch(ApplicationEvent::kResignActive);
        application.Dispatch(ApplicationEvent::kEnterBackground);
        // Everything the events wrote is out before the process stops.
        std::fflush(stdout);
        std::fflush(stderr);
        if (s_SignalPipe[0] >= 0)
            ::raise(SIGSTOP);
        return;
    case SIGCONT:
        if (application.GetState() != Application::State::kBackground)
            return;
        application.Dispatch(ApplicationEvent::kEnterForeground);
        application.Dispatch(ApplicationEvent::kBecomeActive);
        return;
    default:
        return;
    }
}

void InstallApplicationSignals(RunLoop& loop)
{
    if (s_SignalPipe[0] >= 0)
        return;
    if (::pipe2(s_SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        s_SignalPipe[0] = s_SignalPipe[1] = -1;
        return;
    }
    struct sigaction action = {};
    action.sa_handler = WriteSignalToPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : kHandledSignals)
        ::sigaction(signalNumber, &action, nullptr);
    loop.AddReadSource(s_SignalPipe[0], ReadSignals);
}

void RemoveApplicationSignals(RunLoop& loop)
{
    if (s_SignalPipe[0] < 0)
        return;
    for (int signalNumber : kHandledSignals)
        ::signal(signalNumber, SIG_DFL);
    loop.RemoveReadSource(s_SignalPipe[0]);
    ::close(s_SignalPipe[0]);
    ::close(s_SignalPipe[1]);
    s_SignalPipe[0] = s_SignalPipe[1] = -1;
}
