#pragma once
// The simulated server's portal tokens, from script lines:
//   authtoken <passport> <rtCode> [<token>]   a token query (151) for the passport gets a token
//                                             answer (152) with the code and the token (empty
//                                             without one); a passport without a line gets code 3
// A token report (153) is recorded, and logged by passport only, never by token.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace AppServerSim
{

struct SimFrame;

class SimAuthTokens
{
public:
    bool Answer(uint16_t id, const std::string& payload, std::vector<SimFrame>& out, std::string& note);
    bool ApplyLine(const std::vector<std::string>& words);
    static bool IsAuthTokenLine(const std::string& word) { return word == "authtoken"; }

    // The tokens reported with 153, by passport, the latest last.
    const std::map<std::string, std::string>& Reported() const { return m_Reported; }

    static constexpr uint16_t kQuery = 151;
    static constexpr uint16_t kAnswer = 152;
    static constexpr uint16_t kReport = 153;
    // The code of a passport the script names no token for: none yet, log in to it.
    static constexpr int32_t kNoTokenYet = 3;

private:
    struct Entry
    {
        int32_t rtCode = 0;
        std::string token;
    };
    std::map<std::string, Entry> m_Tokens;
    std::map<std::string, std::string> m_Reported;
};

} // namespace AppServerSim
