// udp-impair --listen 127.0.0.1:0 --to 127.0.0.1:PORT --seed N [--drop P] [--dup P] [--reorder P]
//            [--delay MIN-MAX] [--truncate P] [--flip P]
// Relays UDP datagrams and spoils them by a seeded generator; runs until stopped. The first line
// on standard output is the listening address.
#include "tools/udp-impair/UdpImpair.h"

#include <csignal>
#include <cstdio>
#include <poll.h>

namespace
{
volatile std::sig_atomic_t s_Stop = 0;
void OnStop(int)
{
    s_Stop = 1;
}
} // namespace

int main(int argc, char** argv)
{
    PeerKit::SystemAddress listen, to;
    UdpImpair::Options options;
    std::string error;
    if (!UdpImpair::ParseArguments(argc, argv, listen, to, options, error))
    {
        std::fprintf(stderr, "udp-impair: %s\n", error.c_str());
        return 2;
    }
    UdpImpair::Relay relay;
    if (!relay.Start(listen, to, options))
    {
        std::fprintf(stderr, "udp-impair: cannot listen on %s\n", listen.ToString().c_str());
        return 1;
    }
    std::signal(SIGTERM, OnStop);
    std::signal(SIGINT, OnStop);
    std::printf("udp-impair: listening on %s\n", relay.ListenAddress().ToString().c_str());
    std::fflush(stdout);
    while (s_Stop == 0)
    {
        std::vector<pollfd> fds;
        for (int descriptor : relay.Descriptors())
            fds.push_back({descriptor, POLLIN, 0});
        // Short waits while delayed datagrams are pending are the relay's own clock.
        poll(fds.data(), fds.size(), options.delayMax > 0 ? 1 : 50);
        relay.Step(PeerKit::GetTime());
    }
    std::printf("udp-impair: forwarded %llu, dropped %llu\n", static_cast<unsigned long long>(relay.Forwarded()),
                static_cast<unsigned long long>(relay.Dropped()));
    return 0;
}
