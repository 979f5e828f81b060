/*
 * Runs a test body in a forked child with a private network namespace and brings its verdict back
 * over a pipe as one letter and a text. RunChild does the isolating, the setup and the translation
 * into an Outcome. Run uses it directly, while RunBridged first builds a bridge in the child and
 * links one further namespace to it for each address. The interfaces are created inside the
 * child's namespace, so the parent's own network stays as it was.
 */
#include "Runtime/Network/Testing/NetNamespace.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace NetNamespace
{
namespace
{
// Runs `ip` with the arguments split at spaces; the arguments are the test's own fixed texts.
// With a namespace given, `ip` runs in that one.
bool RunIp(const std::string& arguments, int intoNamespace = -1)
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
    // The entries point into the strings of words, so words must not change from here on. "link
    // set lo up" becomes ip, link, set, lo, up and the closing null that execvp needs.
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
        // Only standard output is silenced; what ip writes to standard error still shows beside
        // the failed test.
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0)
            dup2(devNull, STDOUT_FILENO);
        // Done in the forked child, so the caller's own namespace does not change. The exit codes
        // 126 and 127 are non-zero and reach the caller as false, just like a failing ip command.
        if (intoNamespace >= 0 && setns(intoNamespace, CLONE_NEWNET) != 0)
            _exit(126);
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
    // The text is buffered, so a refusal by the kernel may show only when fclose flushes it. The
    // close stands first so that it also happens after a failed fputs.
    return std::fclose(file) == 0 && written;
}

void Report(int descriptor, char kind, const std::string& text)
{
    const std::string message = kind + text;
    size_t at = 0;
    while (at < message.size())
    {
        // A pipe may take only part of the message, so the loop continues from the first byte not
        // yet written.
        const ssize_t written = write(descriptor, message.data() + at, message.size() - at);
        if (written <= 0)
            break;
        at += static_cast<size_t>(written);
    }
}

// The body's report: 'P' passed, 'F' failed, 'S' skipped; then the text.
using Reporting = std::function<std::string()>;

Outcome RunChild(const std::vector<std::string>& setup, const Reporting& body)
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
        // A refused namespace depends on the machine's privileges rather than on the tested code,
        // so it is reported as a skip, while later setup errors are failures.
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
        const std::string report = body();
        Report(channel[1], report.empty() ? 'F' : report[0], report.empty() ? "no report" : report.substr(1));
        // _exit leaves without running the exit handlers and static destructors that the child
        // inherited from the test process.
        _exit(0);
    }
    // The read below sees the end of the pipe only when no write end is open, so the parent has to
    // give up its own copy first.
    close(channel[1]);
    std::string message;
    char buffer[512];
    for (;;)
    {
        // The pipe is drained before the child is waited for: a report larger than the pipe's
        // buffer would block the child, and waiting first would then never end.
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
    // No text at all means that the child died before reporting, for instance in a crash inside
    // the body. The number is the raw wait status, so an exit code of 1 appears as 256. A 'P'
    // leaves the outcome as it was constructed.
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
} // namespace

Outcome Run(const std::vector<std::string>& setup, const std::function<std::string()>& body)
{
    return RunChild(setup,
                    [&]
                    {
                        const std::string failure = body();
                        // An empty text from the body becomes "P", and "no reply" becomes "Fno
                        // reply".
                        return (failure.empty() ? "P" : "F") + failure;
                    });
}

// With the holders gone, these handles are what keeps the member namespaces alive, so closing them
// lets the kernel remove the namespaces.
Bridge::~Bridge()
{
    for (const int each : m_Namespaces)
        close(each);
}

std::string Bridge::MakeSwitch()
{
    if (!RunIp("link add br0 type bridge") || !RunIp("link set br0 up"))
        return "ip link add br0 type bridge failed (no bridge in this kernel?)";
    return "";
}

// The holder process unshares, answers 'R' or 'S' on the ready pipe and then blocks on the release
// pipe. While it blocks, its process ID names the new namespace for /proc and for ip. Once the
// namespace is open and linked, closing the release pipe ends the holder, and the descriptor kept
// in m_Namespaces takes over.
std::string Bridge::AddMember(const std::string& address, bool& refused)
{
    refused = false;
    const std::string index = std::to_string(m_Namespaces.size());
    // A holder makes the namespace and keeps it while it is linked; an open handle keeps it after.
    int ready[2];
    int release[2];
    if (pipe2(ready, O_CLOEXEC) != 0)
        return std::string("pipe: ") + std::strerror(errno);
    if (pipe2(release, O_CLOEXEC) != 0)
    {
        close(ready[0]);
        close(ready[1]);
        return std::string("pipe: ") + std::strerror(errno);
    }
    const pid_t holder = fork();
    if (holder == 0)
    {
        close(ready[0]);
        // The holder must drop its copy of this write end; otherwise its read below would never
        // see the end of the pipe and the waitpid further down would hang.
        close(release[1]);
        // Ends the holder too if its parent dies before releasing it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const char answer = unshare(CLONE_NEWNET) == 0 ? 'R' : 'S';
        if (write(ready[1], &answer, 1) != 1)
            _exit(1);
        char ignored = 0;
        // No byte is ever sent: the read returns 0 when the other side closes the pipe, and that
        // is the signal to leave.
        while (read(release[0], &ignored, 1) < 0 && errno == EINTR)
        {
        }
        _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    char answer = 0;
    ssize_t got = -1;
    // A holder that dies early closes the last write end, so this read returns 0 instead of
    // blocking and is reported as a missing answer.
    if (holder > 0)
        while ((got = read(ready[0], &answer, 1)) < 0 && errno == EINTR)
        {
        }
    close(ready[0]);
    std::string failure;
    if (holder < 0)
        failure = std::string("fork: ") + std::strerror(errno);
    else if (got != 1)
        failure = "the namespace holder ended without an answer";
    else if (answer == 'S')
    {
        refused = true;
        failure = "no network namespace for bridge member " + index;
    }
    int member = -1;
    if (failure.empty())
    {
        member = open(("/proc/" + std::to_string(holder) + "/ns/net").c_str(), O_RDONLY | O_CLOEXEC);
        if (member < 0)
            failure = "cannot open bridge member " + index + "'s namespace: " + std::strerror(errno);
    }
    if (failure.empty())
    {
        const std::string own = "s" + index;
        const std::string theirs = "m" + index;
        // The first member gets the pair s0 and m0: s0 stays here as a port of br0, and m0 moves
        // into the member's namespace. After one command fails, the others are skipped and the
        // first failure is kept.
        for (const std::string& command : {"link add " + own + " type veth peer name " + theirs,
                                           "link set " + theirs + " netns " + std::to_string(holder),
                                           "link set " + own + " master br0", "link set " + own + " up"})
            if (failure.empty() && !RunIp(command))
                failure = "ip " + command + " failed";
        // These run inside the member, and only after the move, because an interface loses its
        // addresses when it changes namespace.
        for (const std::string& command :
             {std::string("link set lo up"), "addr add " + address + " dev " + theirs, "link set " + theirs + " up"})
            if (failure.empty() && !RunIp(command, member))
                failure = "ip " + command + " failed in bridge member " + index;
    }
    // Reached on success and failure alike, and before the wait, since the holder leaves only when
    // this end is closed.
    close(release[1]);
    if (holder > 0)
        while (waitpid(holder, nullptr, 0) < 0 && errno == EINTR)
        {
        }
    if (!failure.empty())
    {
        if (member >= 0)
            close(member);
        return failure;
    }
    // Added only on success, so a member's position here equals the index in its interface names
    // and the number that Within takes.
    m_Namespaces.push_back(member);
    return "";
}

// Switches just the calling thread into the member, runs start and switches back. A socket stays
// in the namespace where it was created, so those opened by start keep using the member's address
// afterwards. False covers an unknown member, a failed switch and a start that itself answers
// false.
bool Bridge::Within(size_t member, const std::function<bool()>& start) const
{
    if (member >= m_Namespaces.size())
        return false;
    const int home = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (home < 0)
        return false;
    bool started = false;
    if (setns(m_Namespaces[member], CLONE_NEWNET) == 0)
    {
        started = start();
        // Staying in a member would put every later peer behind its address.
        if (setns(home, CLONE_NEWNET) != 0)
            _exit(125);
    }
    close(home);
    return started;
}

Outcome RunBridged(const std::vector<std::string>& addresses, const std::function<std::string(Bridge&)>& body)
{
    return RunChild({},
                    [&]
                    {
                        // The object lives inside this function, so its namespace handles are
                        // closed before the report is sent.
                        Bridge bridge;
                        const std::string noSwitch = bridge.MakeSwitch();
                        if (!noSwitch.empty())
                            return "S" + noSwitch;
                        for (const std::string& address : addresses)
                        {
                            bool refused = false;
                            const std::string failure = bridge.AddMember(address, refused);
                            // A kernel without bridges or a refused namespace skips the test; a
                            // failing ip command or pipe fails it.
                            if (!failure.empty())
                                return (refused ? "S" : "F") + failure;
                        }
                        const std::string failure = body(bridge);
                        return (failure.empty() ? "P" : "F") + failure;
                    });
}
} // namespace NetNamespace
