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

// Machines of their own on one switch: each member is a network namespace of its own with one
// address, joined by a veth pair to a bridge in the private namespace Run makes. A process
// started within a member sends from that member's address and reaches the others' only across
// the bridge, as separate machines on one network would.
class Bridge
{
public:
    Bridge() = default;
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;
    // The members' namespaces end with the last process left in them.
    ~Bridge();

    size_t MemberCount() const { return m_Namespaces.size(); }
    // Runs start() with this thread in the member's namespace, then back in the bridge's; what
    // start() forks stays in the member's. False when a namespace could not be entered.
    bool Within(size_t member, const std::function<bool()>& start) const;

private:
    friend Outcome RunBridged(const std::vector<std::string>&, const std::function<std::string(Bridge&)>&);
    std::string MakeSwitch();
    // A member with the address and prefix ("10.99.1.1/24") on its interface "m<index>".
    std::string AddMember(const std::string& address, bool& refused);

    std::vector<int> m_Namespaces; // each member's namespace, held open
};

// Runs the body in Run's private namespace with a bridge and one member per address. Where the
// system refuses a namespace of its own or a bridge, the outcome is skipped, saying why.
Outcome RunBridged(const std::vector<std::string>& addresses, const std::function<std::string(Bridge&)>& body);
} // namespace NetNamespace
