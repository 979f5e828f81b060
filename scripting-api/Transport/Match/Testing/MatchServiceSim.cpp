#include "scripting-api/Transport/Match/Testing/MatchServiceSim.h"

#include "scripting-api/Transport/Types/NetworkAccessToken.h"

#include <cstdlib>

namespace MatchTesting
{
namespace
{
std::string QuotedJSON(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string FailureReply(const std::string& why)
{
    return "{\"success\":false,\"extendedInfo\":" + QuotedJSON(why) + "}";
}

int FormHexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string FormUrlDecode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '+')
            out += ' ';
        else if (text[i] == '%' && i + 2 < text.size() && FormHexValue(text[i + 1]) >= 0 && FormHexValue(text[i + 2]) >= 0)
        {
            out += static_cast<char>(FormHexValue(text[i + 1]) * 16 + FormHexValue(text[i + 2]));
            i += 2;
        }
        else
            out += text[i];
    }
    return out;
}

uint64_t FormNumber(const std::string& text)
{
    return std::strtoull(text.c_str(), nullptr, 10);
}
} // namespace

MatchServiceSim::MatchServiceSim(int port) : m_Server(false, port)
{
    for (const char* path : {"/match/create", "/match/join", "/match/destroy", "/match/drop", "/match/list"})
    {
        const std::string route = path;
        m_Server.Custom(route, [this, route](const HttpTest::SeenRequest& request) { return Handle(route, request); });
    }
}

void MatchServiceSim::SetRelay(const std::string& address, int port)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_RelayAddress = address;
    m_RelayPort = port;
}

void MatchServiceSim::Override(const std::string& path, int status, const std::string& body)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Overrides[path] = {status, body};
}

std::vector<SeenForm> MatchServiceSim::Forms() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Forms;
}

size_t MatchServiceSim::MatchCount() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Matches.size();
}

std::string MatchServiceSim::TokenOf(uint64_t networkId, uint16_t nodeId) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    const auto match = m_Matches.find(networkId);
    if (match == m_Matches.end())
        return {};
    const auto token = match->second.tokens.find(nodeId);
    return token == match->second.tokens.end() ? std::string() : token->second;
}

FormFields MatchServiceSim::DecodeForm(const std::string& body)
{
    FormFields fields;
    size_t start = 0;
    while (start <= body.size() && !body.empty())
    {
        const size_t end = std::min(body.find('&', start), body.size());
        const std::string pair = body.substr(start, end - start);
        const size_t equals = pair.find('=');
        fields.emplace_back(FormUrlDecode(pair.substr(0, equals)),
                            equals == std::string::npos ? std::string() : FormUrlDecode(pair.substr(equals + 1)));
        start = end + 1;
    }
    return fields;
}

std::string MatchServiceSim::Field(const FormFields& fields, const std::string& name)
{
    for (const auto& [key, value] : fields)
        if (key == name)
            return value;
    return {};
}

std::string MatchServiceSim::NewToken()
{
    std::vector<uint8_t> bytes(OrvaneEngine::Networking::Types::NetworkAccessToken::kTokenSize);
    for (uint8_t& b : bytes)
    {
        m_TokenSeed = m_TokenSeed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(m_TokenSeed >> 16);
    }
    bytes[0] |= 1; // never all zeros
    return OrvaneEngine::Networking::Types::Base64Encode(bytes.data(), bytes.size());
}

std::string MatchServiceSim::Placement(uint64_t networkId, uint16_t node, const std::string& token) const
{
    return "{\"success\":true,\"extendedInfo\":\"\",\"address\":" + QuotedJSON(m_RelayAddress) +
           ",\"port\":" + std::to_string(m_RelayPort) + ",\"networkId\":" + std::to_string(networkId) +
           ",\"accessTokenString\":" + QuotedJSON(token) + ",\"nodeId\":" + std::to_string(node) +
           ",\"usingRelay\":true}";
}

HttpTest::Reply MatchServiceSim::Handle(const std::string& path, const HttpTest::SeenRequest& request)
{
    const FormFields form = DecodeForm(request.body);
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Forms.push_back({path, form, HttpTest::TestServer::HeaderValue(request, "X-Orvane-Match-Client")});
    const auto overridden = m_Overrides.find(path);
    if (overridden != m_Overrides.end())
        return {overridden->second.first, overridden->second.second};

    const uint64_t networkId = FormNumber(Field(form, "networkId"));
    const auto match = m_Matches.find(networkId);
    if (path == "/match/create")
    {
        const uint32_t size = static_cast<uint32_t>(FormNumber(Field(form, "size")));
        if (size < 2)
            return {200, FailureReply("a match needs room for two")};
        const uint64_t id = m_NextNetwork++;
        Match& created = m_Matches[id];
        created.name = Field(form, "name");
        created.size = size;
        created.advertise = Field(form, "advertise") == "True";
        created.password = Field(form, "password");
        created.hostNode = created.nextNode++;
        created.tokens[created.hostNode] = NewToken();
        return {200, Placement(id, created.hostNode, created.tokens[created.hostNode])};
    }
    if (path == "/match/list")
    {
        const int pageSize = static_cast<int>(FormNumber(Field(form, "pageSize")));
        const int pageNum = static_cast<int>(FormNumber(Field(form, "pageNum")));
        const std::string filter = Field(form, "nameFilter");
        const bool withPasswords = Field(form, "includePasswordMatches") == "True";
        std::string list;
        int index = 0;
        for (const auto& [id, entry] : m_Matches)
        {
            if (!entry.advertise || entry.name.find(filter) == std::string::npos ||
                (!withPasswords && !entry.password.empty()))
                continue;
            const int at = index++;
            if (at < pageNum * pageSize || at >= (pageNum + 1) * pageSize)
                continue;
            if (!list.empty())
                list += ",";
            // Elo and attributes ride along: the client must leave them at its defaults.
            list += "{\"networkId\":" + std::to_string(id) + ",\"name\":" + QuotedJSON(entry.name) +
                    ",\"averageEloScore\":1500,\"maxSize\":" + std::to_string(entry.size) +
                    ",\"currentSize\":" + std::to_string(entry.tokens.size()) +
                    ",\"isPrivate\":" + (entry.password.empty() ? "false" : "true") +
                    ",\"hostNodeId\":" + std::to_string(entry.hostNode) + ",\"directConnectInfos\":[" +
                    "{\"nodeId\":" + std::to_string(entry.hostNode) +
                    ",\"publicAddress\":\"127.0.0.1:7777\",\"privateAddress\":\"127.0.0.1:7777\"}]}";
        }
        return {200, "{\"success\":true,\"extendedInfo\":\"\",\"matches\":[" + list + "]}"};
    }
    if (match == m_Matches.end())
        return {200, FailureReply("no match " + std::to_string(networkId))};
    Match& found = match->second;
    if (path == "/match/join")
    {
        if (found.password != Field(form, "password"))
            return {200, FailureReply("wrong password")};
        if (found.tokens.size() >= found.size)
            return {200, FailureReply("the match is full")};
        const uint16_t node = found.nextNode++;
        found.tokens[node] = NewToken();
        return {200, Placement(networkId, node, found.tokens[node])};
    }
    const std::string token = Field(form, "accessTokenString");
    const auto host = found.tokens.find(found.hostNode);
    const bool fromHost = host != found.tokens.end() && token == host->second;
    if (path == "/match/destroy")
    {
        if (!fromHost)
            return {200, FailureReply("only the host may destroy the match")};
        m_Matches.erase(match);
        return {200, "{\"success\":true,\"extendedInfo\":\"\"}"};
    }
    // drop: the host drops anyone, a node itself.
    const uint16_t node = static_cast<uint16_t>(FormNumber(Field(form, "nodeId")));
    const auto dropped = found.tokens.find(node);
    if (dropped == found.tokens.end())
        return {200, FailureReply("no node " + std::to_string(node))};
    if (!fromHost && token != dropped->second)
        return {200, FailureReply("the token may not drop that node")};
    found.tokens.erase(dropped);
    return {200, "{\"success\":true,\"extendedInfo\":\"\"}"};
}
} // namespace MatchTesting
