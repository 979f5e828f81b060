// legacy-net-sim facilitator --listen 127.0.0.1:PORT
// legacy-net-sim tester --listen 127.0.0.1:PORT [--nat-type N]
// legacy-net-sim proxy --listen 127.0.0.1:PORT [--password PW] [--no-relay-port]
// legacy-net-sim master --listen 127.0.0.1:PORT [--redirect MASTER,FACILITATOR --after N] [--text TEXT]
// One simulated service of the legacy multiplayer layer on 127.0.0.1. Its first line is
// "legacy-net-sim KIND: listening on 127.0.0.1:NNNN"; then one line per thing it does. It ends
// with status 0 on SIGTERM or Ctrl-C.
#include "tools/legacy-net-sim/LegacyNetSim.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace
{
// The handler only sets this flag, since little else may be done portably inside a signal handler.
// Being volatile, it is read afresh on each pass of the loop in main.
volatile std::sig_atomic_t s_Stop = 0;
void OnStop(int)
{
    s_Stop = 1;
}

void PrintLine(const std::string& line)
{
    std::printf("legacy-net-sim: %s\n", line.c_str());
    // Output to a pipe is fully buffered, so without the flush a reader waiting for a line would
    // get it late.
    std::fflush(stdout);
}

int Usage(const char* error)
{
    std::fprintf(
        stderr,
        "legacy-net-sim: %s\nusage: legacy-net-sim master|facilitator|tester|proxy --listen 127.0.0.1:PORT "
        "[--nat-type N] [--password PW] [--no-relay-port] [--redirect MASTER,FACILITATOR --after N] [--text TEXT]\n",
        error);
    return 2;
}

// True only when the whole text is a decimal number in [0, max]. An empty text fails because end
// stays at its start, "12x" because end stops at the x, and a number too big for long because
// strtol clamps it to LONG_MAX. The value is written even on failure, so callers must not go on
// with it.
bool ParseNumber(const char* text, long max, long& value)
{
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= 0 && value <= max;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return Usage("expected a kind and --listen");
    const std::string kind = argv[1];
    // -1 means that no --listen was seen; 0 cannot, as it is a valid request for any free port.
    long port = -1;
    long natType = 0;
    long after = 0;
    std::string text;
    std::string redirect;
    std::string password;
    bool relayPort = true;
    for (int i = 2; i < argc; i += 2)
    {
        const std::string name = argv[i];
        if (name == "--no-relay-port")
        {
            relayPort = false;
            // This option has no value, so the step of two must be shortened: from i = 4 it goes
            // back to 3, and the loop moves on to 5.
            --i;
            continue;
        }
        if (i + 1 >= argc)
            return Usage("an option misses its value");
        if (name == "--listen")
        {
            // Only this machine: the services are for tests.
            const char* text = argv[i + 1];
            if (std::strncmp(text, "127.0.0.1:", 10) != 0 || !ParseNumber(text + 10, 65535, port))
                return Usage("--listen takes 127.0.0.1:PORT");
        }
        else if (name == "--password")
            password = argv[i + 1];
        else if (name == "--text")
            text = argv[i + 1];
        else if (name == "--redirect")
            redirect = argv[i + 1];
        else if (name == "--after")
        {
            if (!ParseNumber(argv[i + 1], 1000000, after))
                return Usage("--after takes a count");
        }
        else if (name == "--nat-type")
        {
            if (!ParseNumber(argv[i + 1], 255, natType))
                return Usage("--nat-type takes 0 to 255");
        }
        else
            return Usage("unknown option");
    }
    if (port < 0)
        return Usage("expected --listen");
    std::unique_ptr<LegacyNetSim::Service> service;
    if (kind == "facilitator")
        service = std::make_unique<LegacyNetSim::Facilitator>();
    else if (kind == "tester")
        service = std::make_unique<LegacyNetSim::Tester>(static_cast<uint8_t>(natType));
    else if (kind == "proxy")
        service = std::make_unique<LegacyNetSim::Proxy>(password, relayPort);
    else if (kind == "master")
    {
        auto master = std::make_unique<LegacyNetSim::Master>();
        master->SetText(text);
        if (!redirect.empty())
        {
            const size_t comma = redirect.find(',');
            PeerKit::SystemAddress to, facilitator;
            // The first comma splits the pair, and both halves must parse before the master is
            // given either.
            if (comma == std::string::npos || !to.FromString(redirect.substr(0, comma).c_str()) ||
                !facilitator.FromString(redirect.substr(comma + 1).c_str()))
                return Usage("--redirect takes MASTER,FACILITATOR as ADDRESS:PORT");
            master->SetRedirect(to, facilitator, static_cast<int>(after));
        }
        service = std::move(master);
    }
    else
        return Usage("unknown kind");

    // Installed before the listening line is printed, so a caller that stops the process as soon
    // as it reads that line still gets status 0.
    std::signal(SIGTERM, OnStop);
    std::signal(SIGINT, OnStop);
    // StartProxy is not part of Service, so it needs the derived type. For the other kinds the
    // cast gives null and Start is used.
    auto* proxy = dynamic_cast<LegacyNetSim::Proxy*>(service.get());
    const uint16_t bound =
        proxy != nullptr ? proxy->StartProxy(static_cast<uint16_t>(port)) : service->Start(static_cast<uint16_t>(port));
    if (bound == 0)
    {
        std::fprintf(stderr, "legacy-net-sim: cannot listen on 127.0.0.1:%ld\n", port);
        return 1;
    }
    // Prints the bound port, which differs from the requested one when that was 0. The journal is
    // set only afterwards, which keeps this the first line.
    std::printf("legacy-net-sim %s: listening on 127.0.0.1:%u\n", kind.c_str(), bound);
    std::fflush(stdout);
    LegacyNetSim::SetJournal(&PrintLine);
    while (s_Stop == 0)
    {
        service->Step();
        // The pause keeps an idle service from using a whole core. The flag is tested between
        // steps, so a Step under way finishes before the loop ends.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    LegacyNetSim::SetJournal(nullptr);
    return 0;
}
