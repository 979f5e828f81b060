#pragma once
// A match-making service of our own for tests: 127.0.0.1 only, an ephemeral port, matches kept
// in memory. It answers the client's five requests with the client's JSON keys: create and join
// hand out nodes with 64-byte tokens, destroy and drop check the host's or the node's token,
// list pages and filters by name. Forms are recorded in the order their fields came.
#include "tools/httptest/TestServer.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace MatchTesting
{
using FormFields = std::vector<std::pair<std::string, std::string>>;

struct SeenForm
{
    std::string path;
    FormFields fields;
    std::string clientHeader;
};

class MatchServiceSim
{
public:
    // port 0 takes an ephemeral port; Port() is 0 when a given one cannot be bound.
    explicit MatchServiceSim(int port = 0);

    int Port() const { return m_Server.Port(); }

    std::string BaseURL() const { return m_Server.BaseURL(); }
    // The relay address and port that create and join hand out.
    void SetRelay(const std::string& address, int port);
    // Answers the path with this body from now on instead of the service's logic.
    void Override(const std::string& path, int status, const std::string& body);

    std::vector<SeenForm> Forms() const;
    size_t MatchCount() const;
    // The token a node of a match holds (Base64), empty when there is no such node.
    std::string TokenOf(uint64_t networkId, uint16_t nodeId) const;

    // Decodes an urlencoded form, keeping the fields' order.
    static FormFields DecodeForm(const std::string& body);
    static std::string Field(const FormFields& fields, const std::string& name);

private:
    struct Match
    {
        std::string name;
        uint32_t size = 0;
        bool advertise = false;
        std::string password;
        uint16_t hostNode = 1;
        uint16_t nextNode = 1;
        std::map<uint16_t, std::string> tokens;
    };

    HttpTest::Reply Handle(const std::string& path, const HttpTest::SeenRequest& request);
    std::string Placement(uint64_t networkId, uint16_t node, const std::string& token) const;
    std::string NewToken();

    mutable std::mutex m_Lock;
    std::map<uint64_t, Match> m_Matches;
    std::map<std::string, std::pair<int, std::string>> m_Overrides;
    std::vector<SeenForm> m_Forms;
    std::string m_RelayAddress = "127.0.0.1";
    int m_RelayPort = 9000;
    uint64_t m_NextNetwork = 1000;
    uint32_t m_TokenSeed = 1;
    // Last: its routes' thread goes before the state it reads.
    HttpTest::TestServer m_Server;
};
} // namespace MatchTesting
