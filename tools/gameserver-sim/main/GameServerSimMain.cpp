// The simulated game server as a command:
//   gameserver-sim --port N --script FILE
// It listens on 127.0.0.1 only, serves one client connection at a time and prints one line per
// notable event. Port 0 picks a free port; the chosen one is printed first, then the patch
// rules ("gamenetbufadjust") a client needs for the script's variant layouts, if any.
#include "LogicCpp/Network/WireSettings.h"
#include "tools/StopSignals.h"
#include "tools/gameserver-sim/GameServerSim.h"
#include "tools/gameserver-sim/GameSimScript.h"
#include "tools/gameserver-sim/GameTcpFace.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
int GameSimUsage()
{
    fprintf(stderr, "usage: gameserver-sim --port N --script FILE\n");
    return 2;
}
} // namespace

namespace
{
// Ticks while a client is logged in, on the plan's schedule from each login.
void RunTicks(GameServerSim::GameTcpFace& face, const GameServerSim::SimTickPlan& plan, const std::atomic<bool>& ending)
{
    if (plan.every <= 0.0)
        return;
    GameServerSim::SimTicker ticker(plan);
    const auto start = std::chrono::steady_clock::now();
    bool wasIn = false;
    uint32_t tick = 1;
    while (!ending)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        face.WithServer(
            [&](GameServerSim::GameServer& server)
            {
                const bool in = server.LoggedIn();
                if (in && !wasIn)
                    ticker.Restart(now);
                wasIn = in;
                if (in && ticker.Due(now))
                    server.PushTick(tick++);
            });
    }
}
} // namespace

int main(int argc, char** argv)
{
    const sigset_t stop = StopSignals::Block();
    long port = -1;
    std::string scriptPath;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc)
        {
            char* end = nullptr;
            port = strtol(argv[++i], &end, 10);
            if (end == nullptr || *end != '\0' || port < 0 || port > 65535)
                return GameSimUsage();
        }
        else if (arg == "--script" && i + 1 < argc)
            scriptPath = argv[++i];
        else
            return GameSimUsage();
    }
    if (port < 0 || scriptPath.empty())
        return GameSimUsage();

    std::ifstream file(scriptPath, std::ios::binary);
    if (!file)
    {
        fprintf(stderr, "gameserver-sim: cannot read %s\n", scriptPath.c_str());
        return 1;
    }
    const std::string script((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    GameServerSim::GameSimSettings settings;
    memcpy(settings.defaultSeed, LogicCpp::kDefaultCipherSeed, sizeof(settings.defaultSeed));
    std::string error;
    if (!GameServerSim::ReadGameScript(script, settings, error))
    {
        fprintf(stderr, "gameserver-sim: %s\n", error.c_str());
        return 1;
    }
    GameServerSim::GameTcpFace face(settings);
    face.SetLineSink(
        [](const std::string& line)
        {
            printf("%s\n", line.c_str());
            fflush(stdout);
        });
    if (!face.Start(static_cast<int>(port), error))
    {
        fprintf(stderr, "gameserver-sim: %s\n", error.c_str());
        return 1;
    }
    printf("listening on 127.0.0.1:%d\n", face.Port());
    const std::string rules = face.VariantRuleText();
    if (!rules.empty())
        printf("gamenetbufadjust:\n%s", rules.c_str());
    fflush(stdout);
    // The face serves on its own thread until the process is ended; the periodic ticks have
    // one of their own.
    std::atomic<bool> ending{false};
    std::thread ticks([&] { RunTicks(face, settings.ticks, ending); });
    StopSignals::Wait(stop);
    ending = true;
    ticks.join();
    return 0;
}
