// updateserver-sim --port N --root DIR [--script FILE]: serves a published update tree on
// 127.0.0.1 until SIGINT or SIGTERM (status 0), with the script's faults.
#include "tools/StopSignals.h"
#include "tools/updateserver-sim/UpdateServerSim.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    const sigset_t stop = StopSignals::Block();
    int port = 0;
    std::string root, script;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        if (std::strcmp(argv[i], "--port") == 0)
            port = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--root") == 0)
            root = argv[i + 1];
        else if (std::strcmp(argv[i], "--script") == 0)
            script = argv[i + 1];
    }
    if (root.empty() || port < 0 || port > 65535)
    {
        std::fprintf(stderr, "usage: updateserver-sim --port N --root DIR [--script FILE]\n");
        return 1;
    }
    UpdateServerSim::Server server(root, port);
    if (server.Port() == 0)
    {
        std::fprintf(stderr, "updateserver-sim: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    if (!script.empty())
    {
        std::ifstream file(script);
        std::ostringstream text;
        text << file.rdbuf();
        std::string error;
        if (!file || !server.LoadScript(text.str(), error))
        {
            std::fprintf(stderr, "updateserver-sim: bad script %s %s\n", script.c_str(), error.c_str());
            return 1;
        }
    }
    std::printf("updateserver-sim: %s serving %s\n", server.BaseURL().c_str(), root.c_str());
    std::fflush(stdout);
    StopSignals::Wait(stop);
    return 0;
}
