// legacy_net_peer --server PORT
// legacy_net_peer --connect HOST:PORT
// One network manager with no rendering, stepped once a millisecond until SIGTERM or Ctrl-C. A
// server prints "legacy_net_peer: listening on 127.0.0.1:NNNN" once it is up. Every engine event
// is printed as "event NAME [VALUE]" and every log entry of the layer as its text (the layer's
// informational level is on). On the stop signal a client disconnects with notice; both end
// with status 0.
#include "Platform/Transport/SystemAddress.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace
{
volatile std::sig_atomic_t s_Stop = 0;
void OnStop(int)
{
    s_Stop = 1;
}

bool PrintLogEntry(LogType, const char* format, va_list args)
{
    std::vprintf(format, args);
    std::printf("\n");
    std::fflush(stdout);
    return true;
}

void PrintEvent(NetworkManager&, const char* name, int value, bool hasValue)
{
    if (hasValue)
        std::printf("event %s %d\n", name, value);
    else
        std::printf("event %s\n", name);
    std::fflush(stdout);
}

bool ParsePort(const char* text, int& port)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 65535)
        return false;
    port = static_cast<int>(value);
    return true;
}

int Usage(const char* error)
{
    std::fprintf(stderr, "legacy_net_peer: %s\nusage: legacy_net_peer --server PORT | --connect HOST:PORT\n", error);
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return Usage("expected one option and its value");
    const std::string option = argv[1];
    int port = 0;
    std::string host;
    if (option == "--server")
    {
        if (!ParsePort(argv[2], port))
            return Usage("bad port");
    }
    else if (option == "--connect")
    {
        const char* colon = std::strrchr(argv[2], ':');
        if (colon == nullptr || !ParsePort(colon + 1, port) || port == 0)
            return Usage("expected HOST:PORT");
        host.assign(argv[2], static_cast<size_t>(colon - argv[2]));
    }
    else
        return Usage("unknown option");

    std::signal(SIGTERM, OnStop);
    std::signal(SIGINT, OnStop);
    SetLogEntryHandler(&PrintLogEntry);
    InitializeObjectModel(nullptr);
    auto* manager =
        static_cast<NetworkManager*>(Object::Produce(NetworkManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    manager->Reset();
    manager->SetDebugLevel(1);
    SetManagerPtrInContext(ManagerContext::kNetworkManager, manager);
    NetworkManager::SetEventListener(&PrintEvent);

    const bool server = option == "--server";
    const int result = server ? manager->InitializeServer(32, port, false) : manager->Connect(host, port, 0, "");
    if (result != 0)
    {
        std::printf("legacy_net_peer: start failed with %d\n", result);
        return 1;
    }
    if (server)
    {
        std::printf("legacy_net_peer: listening on 127.0.0.1:%d\n", manager->GetPort());
        std::fflush(stdout);
    }
    while (s_Stop == 0)
    {
        manager->NetworkUpdate();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    manager->Disconnect(200, true);
    NetworkManager::SetEventListener(nullptr);
    std::printf("legacy_net_peer: stopped\n");
    std::fflush(stdout);
    return 0;
}
