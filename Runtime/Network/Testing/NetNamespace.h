#pragma once
// Runs a test body in a private network namespace, so that tests may broadcast, ping and add
// addresses without touching the machine's own network. The body runs in a forked child with
// the loopback interface up, ICMP datagram sockets open to every group and the interfaces the
// test asks for; what it reports comes back to the calling test.
#include <functional>
#include <string>
#include <vector>

namespace NetNamespace
{
struct Outcome
{
    // Set when the system refused a private namespace; the test skips with the reason.
    bool skipped = false;
    std::string reason;
    // What the body reported; empty when it found nothing wrong.
    std::string failure;
};

// setup: arguments of `ip`, one command each ("link add v1 type veth peer name v1p").
// The body answers an empty text when all held, else what went wrong.
Outcome Run(const std::vector<std::string>& setup, const std::function<std::string()>& body);
} // namespace NetNamespace
