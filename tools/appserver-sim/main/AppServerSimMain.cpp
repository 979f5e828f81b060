// The simulated application server as a command:
//   appserver-sim --port N [--script FILE] [--private-key V] [--max-frame N] [--split BYTES MS]
//                 [--game-server HOST:PORT] [--now SECONDS]
// It listens on 127.0.0.1 only, serves one client connection at a time and prints one line per
// notable event. Port 0 picks a free port; the chosen one is printed first. The knobs set the
// inputs a transcript depends on besides the default cipher seed; they win over the script's.
#include "LogicCpp/Network/WireSettings.h"
#include "tools/StopSignals.h"
#include "tools/appserver-sim/AppServerSim.h"
#include "tools/appserver-sim/SimScript.h"
#include "tools/appserver-sim/TcpFace.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
int Usage()
{
    fprintf(stderr, "usage: appserver-sim --port N [--script FILE] [--private-key V] [--max-frame N] [--split BYTES MS]"
                    " [--game-server HOST:PORT] [--now SECONDS]\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    const sigset_t stop = StopSignals::Block();
    long port = -1;
    std::string scriptPath;
    std::string gameServer;
    // The knobs as script directives, applied after the script's own.
    std::vector<std::vector<std::string>> knobs;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc)
        {
            char* end = nullptr;
            port = strtol(argv[++i], &end, 10);
            if (end == nullptr || *end != '\0' || port < 0 || port > 65535)
                return Usage();
        }
        else if (arg == "--script" && i + 1 < argc)
            scriptPath = argv[++i];
        else if (arg == "--game-server" && i + 1 < argc)
            gameServer = argv[++i];
        else if (arg == "--private-key" && i + 1 < argc)
            knobs.push_back({"privkey", argv[++i]});
        else if (arg == "--now" && i + 1 < argc)
            knobs.push_back({"now", argv[++i]});
        else if (arg == "--max-frame" && i + 1 < argc)
            knobs.push_back({"maxframe", argv[++i]});
        else if (arg == "--split" && i + 2 < argc)
        {
            knobs.push_back({"split", argv[i + 1], argv[i + 2]});
            i += 2;
        }
        else
            return Usage();
    }
    if (port < 0)
        return Usage();

    std::string script;
    if (!scriptPath.empty())
    {
        std::ifstream file(scriptPath, std::ios::binary);
        if (!file)
        {
            fprintf(stderr, "appserver-sim: cannot read %s\n", scriptPath.c_str());
            return 1;
        }
        script.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    AppServerSim::SimSettings settings;
    memcpy(settings.defaultSeed, LogicCpp::kDefaultCipherSeed, sizeof(settings.defaultSeed));
    std::string error;
    if (!AppServerSim::ReadScriptSettings(script, settings, error))
    {
        fprintf(stderr, "appserver-sim: %s\n", error.c_str());
        return 1;
    }
    for (const std::vector<std::string>& knob : knobs)
    {
        if (!AppServerSim::ReadSetting(knob, settings))
            return Usage();
    }
    AppServerSim::TcpFace face(settings);
    bool applied = false;
    face.WithServer(
        [&](AppServerSim::AppServer& server)
        {
            applied = AppServerSim::ApplyScript(script, server, error);
            if (applied && !gameServer.empty() && !server.GameEntries().SetGameServer(gameServer))
            {
                applied = false;
                error = "--game-server wants HOST:PORT, not " + gameServer;
            }
        });
    if (!applied)
    {
        fprintf(stderr, "appserver-sim: %s\n", error.c_str());
        return 1;
    }
    face.SetLineSink(
        [](const std::string& line)
        {
            printf("%s\n", line.c_str());
            fflush(stdout);
        });
    if (!face.Start(static_cast<int>(port), error))
    {
        fprintf(stderr, "appserver-sim: %s\n", error.c_str());
        return 1;
    }
    printf("listening on 127.0.0.1:%d\n", face.Port());
    fflush(stdout);
    // The face serves on its own thread until the process is ended.
    StopSignals::Wait(stop);
    return 0;
}
