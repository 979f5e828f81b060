#include "Runtime/Network/Testing/NetNamespace.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace NetNamespace
{
namespace
{
// Runs `ip` with the arguments split at spaces; the arguments are the test's own fixed texts.
bool RunIp(const std::string& arguments)
{
    std::vector<std::string> words;
    size_t at = 0;
    while (at < arguments.size())
    {
        const size_t end = arguments.find(' ', at);
        const size_t stop = end == std::string::npos ? arguments.size() : end;
        if (stop > at)
            words.push_back(arguments.substr(at, stop - at));
        at = stop + 1;
    }
    std::vector<char*> argv;
    std::string program = "ip";
    argv.push_back(program.data());
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0)
            dup2(devNull, STDOUT_FILENO);
        execvp("ip", argv.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool WriteFile(const char* path, const char* text)
{
    FILE* file = std::fopen(path, "w");
    if (file == nullptr)
        return false;
    const bool written = std::fputs(text, file) >= 0;
    return std::fclose(file) == 0 && written;
}

void Report(int descriptor, char kind, const std::string& text)
{
    const std::string message = kind + text;
    size_t at = 0;
    while (at < message.size())
    {
        const ssize_t written = write(descriptor, message.data() + at, message.size() - at);
        if (written <= 0)
            break;
        at += static_cast<size_t>(written);
    }
}
} // namespace

Outcome Run(const std::vector<std::string>& setup, const std::function<std::string()>& body)
{
    Outcome outcome;
    int channel[2];
    if (pipe(channel) != 0)
    {
        outcome.failure = std::string("pipe: ") + std::strerror(errno);
        return outcome;
    }
    const pid_t child = fork();
    if (child < 0)
    {
        close(channel[0]);
        close(channel[1]);
        outcome.failure = std::string("fork: ") + std::strerror(errno);
        return outcome;
    }
    if (child == 0)
    {
        close(channel[0]);
        if (unshare(CLONE_NEWNET) != 0)
        {
            Report(channel[1], 'S', std::string("no private network namespace: unshare: ") + std::strerror(errno));
            _exit(0);
        }
        if (!RunIp("link set lo up"))
        {
            Report(channel[1], 'F', "ip link set lo up failed (is iproute2 installed?)");
            _exit(0);
        }
        if (!WriteFile("/proc/sys/net/ipv4/ping_group_range", "0 2147483647"))
        {
            Report(channel[1], 'F', "cannot open ICMP sockets to every group in the namespace");
            _exit(0);
        }
        for (const std::string& command : setup)
            if (!RunIp(command))
            {
                Report(channel[1], 'F', "ip " + command + " failed");
                _exit(0);
            }
        const std::string failure = body();
        Report(channel[1], failure.empty() ? 'P' : 'F', failure);
        _exit(0);
    }
    close(channel[1]);
    std::string message;
    char buffer[512];
    for (;;)
    {
        const ssize_t got = read(channel[0], buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        message.append(buffer, static_cast<size_t>(got));
    }
    close(channel[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    if (message.empty())
        outcome.failure = "the namespace's child ended without a report (status " + std::to_string(status) + ")";
    else if (message[0] == 'S')
    {
        outcome.skipped = true;
        outcome.reason = message.substr(1);
    }
    else if (message[0] == 'F')
        outcome.failure = message.substr(1);
    return outcome;
}
} // namespace NetNamespace
