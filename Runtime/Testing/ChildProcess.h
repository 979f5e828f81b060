#pragma once
// A child process whose standard output a test reads: the two-process tests start their peers
// and relays with it and wait on what they print, never on the clock.
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Testing
{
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
            // A copy of the test program runs the one test it is given, whichever shard this is.
            unsetenv("GTEST_TOTAL_SHARDS");
            unsetenv("GTEST_SHARD_INDEX");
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
    // The first whole line starting with prefix, or empty while there is none.
    std::string LineStarting(const std::string& prefix) const
    {
        for (size_t at = all.find(prefix); at != std::string::npos; at = all.find(prefix, at + 1))
            if (at == 0 || all[at - 1] == '\n')
            {
                const size_t end = all.find('\n', at);
                if (end != std::string::npos)
                    return all.substr(at, end - at);
            }
        return "";
    }
    bool HasLine(const std::string& line) const
    {
        const std::string whole = "\n" + all;
        return whole.find("\n" + line + "\n") != std::string::npos;
    }
    // The output stays open until the child has ended, so its last lines cannot meet a closed pipe.
    int Wait()
    {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
        pid = -1;
        if (output >= 0)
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

// The port after the last colon of a line that starts with prefix; 0 for any other line.
inline uint16_t PortAfter(const std::string& line, const std::string& prefix)
{
    const size_t colon = line.rfind(':');
    if (line.compare(0, prefix.size(), prefix) != 0 || colon == std::string::npos)
        return 0;
    return static_cast<uint16_t>(std::atoi(line.c_str() + colon + 1));
}
} // namespace Testing
