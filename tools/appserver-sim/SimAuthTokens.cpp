#include "tools/appserver-sim/SimAuthTokens.h"

#include "MsgIntegral.pb.h"
#include "tools/appserver-sim/AppServerSim.h"
#include "tools/appserver-sim/SimScript.h"

namespace AppServerSim
{

namespace
{
void Varint(std::string& out, uint64_t value)
{
    while (value >= 0x80)
    {
        out.push_back(static_cast<char>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

void Text(std::string& out, int field, const std::string& text)
{
    Varint(out, static_cast<uint64_t>(field) << 3 | 2);
    Varint(out, text.size());
    out += text;
}

// Written by hand: a script may give a code the schema's enumeration does not list, which the
// generated setter would refuse, and the client must be shown such codes too.
std::string TokenAnswer(const std::string& passport, int32_t code, const std::string& token)
{
    std::string out;
    Text(out, 1, passport);
    Varint(out, 2 << 3);
    Varint(out, static_cast<uint64_t>(static_cast<int64_t>(code)));
    Text(out, 3, token);
    return out;
}
} // namespace

bool SimAuthTokens::ApplyLine(const std::vector<std::string>& words)
{
    long long code = 0;
    if (words.size() < 3 || words.size() > 4 || words[0] != "authtoken" ||
        !ParseScriptNumber(words[2], INT32_MIN, INT32_MAX, code))
        return false;
    m_Tokens[words[1]] = Entry{static_cast<int32_t>(code), words.size() == 4 ? words[3] : std::string()};
    return true;
}

bool SimAuthTokens::Answer(uint16_t id, const std::string& payload, std::vector<SimFrame>& out, std::string& note)
{
    if (id == kQuery)
    {
        MsgQueryAuthTokenC2S request;
        request.ParsePartialFromString(payload);
        const auto it = m_Tokens.find(request.passport());
        const int32_t code = it != m_Tokens.end() ? it->second.rtCode : kNoTokenYet;
        note = "token query for " + request.passport() + ": code " + std::to_string(code);
        SimFrame frame;
        frame.id = kAnswer;
        frame.payload = TokenAnswer(request.passport(), code, it != m_Tokens.end() ? it->second.token : std::string());
        out.push_back(frame);
        return true;
    }
    if (id == kReport)
    {
        MsgSetAuthTokenC2S report;
        report.ParsePartialFromString(payload);
        m_Reported[report.passport()] = report.token();
        note = "token report for " + report.passport();
        return true;
    }
    return false;
}

} // namespace AppServerSim
