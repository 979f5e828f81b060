/*
 * Keeps scripted game entries and answers a login request for a named server with a grant or a
 * refusal code. ApplyLine fills the list, SetGameServer stores one address to use in place of the
 * entries' own, and Answer combines the two. The override is applied only when a reply is built,
 * so it covers entries added before or after it, and Entries still shows the scripted host and
 * port.
 */
#include "tools/appserver-sim/SimGameEntry.h"

#include "MsgLoginGame.pb.h"
#include "tools/appserver-sim/AppServerSim.h"
#include "tools/appserver-sim/SimScript.h"

#include <algorithm>

namespace AppServerSim
{

namespace
{
bool EntryNumber(const std::string& word, long long low, long long high, long long& value)
{
    return ParseScriptNumber(word, low, high, value);
}
} // namespace

// Needs at least one word, and reads any first word other than gameonline as an entry, so the
// caller has to filter with IsGameLine. An entry is added only after every field has passed, so a
// malformed line changes nothing. A second entry of the same name is kept, but Answer finds the
// first.
bool SimGameEntries::ApplyLine(const std::vector<std::string>& words)
{
    if (words[0] == "gameonline")
    {
        if (words.size() != 2)
            return false;
        m_OnlineText = words[1] == "-" ? std::string() : words[1];
        std::replace(m_OnlineText.begin(), m_OnlineText.end(), '_', ' ');
        return true;
    }
    if (words.size() != 8 && words.size() != 9)
        return false;
    SimGameEntry entry;
    entry.name = words[1];
    entry.host = words[2];
    long long port1 = 0, port2 = 0, code = 0;
    uint64_t key = 0, account = 0, token = 0;
    if (!EntryNumber(words[3], 0, 65535, port1) || !EntryNumber(words[4], 0, 65535, port2) ||
        !ParseScriptU64(words[5], key) || key > 0xFFFFFFFFull || !ParseScriptU64(words[6], account) ||
        account > 0xFFFFFFFFull || !EntryNumber(words[7], INT32_MIN, INT32_MAX, code))
        return false;
    if (words.size() == 9)
    {
        if (!ParseScriptU64(words[8], token) || token > 0xFFFFFFFFull)
            return false;
        entry.needsToken = true;
        entry.token = static_cast<uint32_t>(token);
    }
    entry.port1 = static_cast<int32_t>(port1);
    entry.port2 = static_cast<int32_t>(port2);
    entry.key = static_cast<uint32_t>(key);
    entry.account = static_cast<uint32_t>(account);
    entry.code = static_cast<int32_t>(code);
    m_Entries.push_back(entry);
    return true;
}

bool SimGameEntries::SetGameServer(const std::string& address)
{
    // Splitting at the last colon lets the host contain colons: a:b:9000 gives a:b and 9000. Port
    // 0 is refused, as it marks the absence of an override.
    const size_t colon = address.rfind(':');
    long long port = 0;
    if (colon == std::string::npos || colon == 0 || !ParseScriptNumber(address.substr(colon + 1), 1, 65535, port))
        return false;
    m_OverrideHost = address.substr(0, colon);
    m_OverridePort = static_cast<int32_t>(port);
    return true;
}

bool SimGameEntries::Answer(uint16_t id, const std::string& payload, std::vector<SimFrame>& out,
                            std::string& note) const
{
    if (id != kEntryReq)
        return false;
    MsgHarlLoginGameRequestC2S request;
    request.ParsePartialFromString(payload);
    MsgHarlLoginGameRequestS2C reply;
    const auto found = std::find_if(m_Entries.begin(), m_Entries.end(),
                                    [&](const SimGameEntry& entry) { return entry.name == request.servername(); });
    int32_t code = kUnknownServerCode;
    if (found != m_Entries.end())
    {
        code = found->code;
        // The token check outranks the scripted code. With code 0 and token 5, a request with
        // token 0 gets 11, one with 7 gets 10 and one with 5 is granted.
        if (found->needsToken && request.sectoken() == 0)
            code = kNeedTokenCode;
        else if (found->needsToken && request.sectoken() != found->token)
            code = kWrongTokenCode;
    }
    reply.mutable_returnvalue()->set_errcode(code);
    // Code 0 can only come from an entry, as an unknown name gives 14, so found can be
    // dereferenced here.
    if (code == 0)
    {
        reply.set_serverip(m_OverrideHost.empty() ? found->host : m_OverrideHost);
        reply.set_serverport(m_OverridePort != 0 ? m_OverridePort : found->port1);
        reply.set_serverport2(found->port2);
        reply.set_connectdata(found->key);
        reply.set_accountid(found->account);
    }
    else if (found != m_Entries.end())
    {
        // Goes with every refusal of a known server, whatever the code.
        reply.set_onlineinfo(m_OnlineText);
    }
    SimFrame frame;
    frame.id = kEntryAns;
    reply.SerializeToString(&frame.payload);
    out.push_back(frame);
    // The token itself stays out of the log.
    note = "game entry " + request.servername() + " for " + request.passportname() + ": code " + std::to_string(code);
    return true;
}

} // namespace AppServerSim
