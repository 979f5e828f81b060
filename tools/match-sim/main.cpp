// match-sim --port N [--relay ADDR:PORT] [--script FILE]: the simulated match-making service on
// http://127.0.0.1:N until stopped (N = 0 takes a free port). Created and joined matches are
// placed on the relay given. A script file fixes replies: each line "PATH STATUS BODY" answers
// PATH with that status and body instead of the service's logic; blank lines and lines starting
// with '#' are skipped.
#include "scripting-api/Transport/Match/Testing/MatchServiceSim.h"
#include "tools/StopSignals.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
int Usage()
{
    std::fprintf(stderr, "usage: match-sim --port N [--relay ADDR:PORT] [--script FILE]\n");
    return 1;
}

// A whole decimal number within [low, high], else false.
bool ParseNumber(const std::string& text, long low, long high, int& out)
{
    if (text.empty() || text.size() > 6)
        return false;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || value < low || value > high)
        return false;
    out = static_cast<int>(value);
    return true;
}

// Each line's override, or false naming the first bad line.
bool LoadScript(const char* file, MatchTesting::MatchServiceSim& service)
{
    std::ifstream in(file);
    if (!in)
    {
        std::fprintf(stderr, "match-sim: cannot read %s\n", file);
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string path, status;
        fields >> path >> status;
        std::string body;
        std::getline(fields >> std::ws, body);
        int code = 0;
        if (path.empty() || path[0] != '/' || !ParseNumber(status, 100, 599, code))
        {
            std::fprintf(stderr, "match-sim: %s:%d: expected \"PATH STATUS BODY\"\n", file, number);
            return false;
        }
        service.Override(path, code, body);
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    int port = -1;
    std::string relayAddress;
    int relayPort = 0;
    const char* script = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        const std::string flag = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const std::string value = argv[++i];
        if (flag == "--port")
        {
            if (!ParseNumber(value, 0, 65535, port))
                return Usage();
        }
        else if (flag == "--relay")
        {
            const size_t colon = value.rfind(':');
            if (colon == std::string::npos || colon == 0 ||
                !ParseNumber(value.substr(colon + 1), 1, 65535, relayPort))
                return Usage();
            relayAddress = value.substr(0, colon);
        }
        else if (flag == "--script")
            script = argv[i];
        else
            return Usage();
    }
    if (port < 0)
        return Usage();
    const sigset_t stop = StopSignals::Block();
    MatchTesting::MatchServiceSim service(port);
    if (service.Port() <= 0)
    {
        std::fprintf(stderr, "match-sim: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    if (!relayAddress.empty())
        service.SetRelay(relayAddress, relayPort);
    if (script != nullptr && !LoadScript(script, service))
        return 1;
    std::printf("match-sim: listening on %s\n", service.BaseURL().c_str());
    std::fflush(stdout);
    StopSignals::Wait(stop);
    return 0;
}
