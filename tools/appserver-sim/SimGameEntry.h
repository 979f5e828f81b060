#pragma once
// The simulated server's game entries: who may enter which game server, answering the entry
// request (32) with the entry permission (33). Script lines:
//   game <name> <host> <port1> <port2> <key> <account> <code> [<token>]
//       the server <name>: code 0 grants the entry (address, the two ports, the login key and
//       the account id the game server then expects); any other code refuses with it (13
//       rebind, 17, 20 security lock, 16 "PC online" with the text of gameonline). With a
//       token the entry first asks for the secret token (11) and refuses another token with
//       the wrong-token code 10.
//   gameonline <text>       the detail a "PC online" refusal carries ("_" for a space)
// A request for a name without an entry is refused with 14. --game-server HOST:PORT replaces
// the host and the first port of every entry (the second port stays as written).
#include <cstdint>
#include <string>
#include <vector>

namespace AppServerSim
{

struct SimFrame;

struct SimGameEntry
{
    std::string name;
    std::string host;
    int32_t port1 = 0;
    int32_t port2 = 0;
    uint32_t key = 0;
    uint32_t account = 0;
    int32_t code = 0;
    bool needsToken = false;
    uint32_t token = 0;
};

class SimGameEntries
{
public:
    static constexpr int kNeedTokenCode = 11;
    static constexpr int kWrongTokenCode = 10;
    static constexpr int kUnknownServerCode = 14;
    static constexpr uint16_t kEntryReq = 32;
    static constexpr uint16_t kEntryAns = 33;

    // The permission for an entry request; false for another id.
    bool Answer(uint16_t id, const std::string& payload, std::vector<SimFrame>& out, std::string& note) const;

    bool ApplyLine(const std::vector<std::string>& words);
    static bool IsGameLine(const std::string& word) { return word == "game" || word == "gameonline"; }
    // "HOST:PORT"; false when it is not one (the entries stay as they were).
    bool SetGameServer(const std::string& address);

    const std::vector<SimGameEntry>& Entries() const { return m_Entries; }
    void Clear() { m_Entries.clear(); }

private:
    std::vector<SimGameEntry> m_Entries;
    std::string m_OnlineText = "PC";
    std::string m_OverrideHost;
    int32_t m_OverridePort = 0;
};

} // namespace AppServerSim
