#include "tools/appserver-sim/SimScript.h"

#include "tools/appserver-sim/AppServerSim.h"
#include "tools/appserver-sim/SimPushes.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <functional>
#include <sstream>
#include <vector>

namespace AppServerSim
{

bool ParseScriptNumber(const std::string& text, long long low, long long high, long long& value)
{
    if (text.empty())
        return false;
    size_t used = 0;
    try
    {
        value = std::stoll(text, &used, 10);
    }
    catch (...)
    {
        return false;
    }
    return used == text.size() && value >= low && value <= high;
}

// Decimal, or hexadecimal after "0x"; the whole text, no sign.
bool ParseScriptU64(const std::string& text, uint64_t& value)
{
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    if (digits.empty() || digits.size() > (hex ? 16u : 20u))
        return false;
    for (char c : digits)
    {
        if (!(hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c))))
            return false;
    }
    try
    {
        value = std::stoull(digits, nullptr, hex ? 16 : 10);
    }
    catch (...)
    {
        return false;
    }
    return true;
}

bool ParseScriptHex(const std::string& text, std::string& bytes)
{
    bytes.clear();
    if (text == "-")
        return true;
    if (text.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < text.size(); i += 2)
    {
        int value = 0;
        for (size_t j = i; j < i + 2; ++j)
        {
            const char c = text[j];
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return false;
            value = value * 16 + digit;
        }
        bytes.push_back(static_cast<char>(value));
    }
    return true;
}

bool ForEachScriptLine(const std::string& text, std::string& error,
                       const std::function<bool(const std::vector<std::string>&)>& visit)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> parts;
        for (std::string word; words >> word;)
            parts.push_back(word);
        if (parts.empty())
            continue;
        if (!visit(parts))
        {
            error = "script line " + std::to_string(number) + " is malformed";
            return false;
        }
    }
    return true;
}

bool ReadSetting(const std::vector<std::string>& words, SimSettings& settings)
{
    if (words.empty())
        return false;
    const std::string& name = words[0];
    long long value = 0;
    if (name == "sn" && words.size() == 2)
    {
        settings.deviceSn = words[1];
        return true;
    }
    if (name == "time" && words.size() == 2 && ParseScriptNumber(words[1], 0, INT64_MAX, value))
    {
        settings.serverTime = value;
        return true;
    }
    if (name == "now" && words.size() == 2 && ParseScriptNumber(words[1], 1, UINT32_MAX, value))
    {
        settings.scriptNow = value;
        return true;
    }
    if (name == "privkey" && words.size() == 2)
        return ParseScriptU64(words[1], settings.fixedPrivateKey);
    if (name == "maxframe" && words.size() == 2 && ParseScriptNumber(words[1], 20, 65535, value))
    {
        settings.maxFrameLength = static_cast<int>(value);
        return true;
    }
    long long pause = 0;
    if (name == "split" && words.size() == 3 && ParseScriptNumber(words[1], 0, 1 << 20, value) &&
        ParseScriptNumber(words[2], 0, 60000, pause))
    {
        settings.splitBytes = static_cast<size_t>(value);
        settings.splitPauseMs = static_cast<int>(pause);
        return true;
    }
    return false;
}

bool ReadScriptSettings(const std::string& text, SimSettings& settings, std::string& error)
{
    return ForEachScriptLine(text, error,
                             [&](const std::vector<std::string>& parts)
                             {
                                 if (parts[0] == "phone" || parts[0] == "reply" || parts[0] == "keyerr" ||
                                     SimAccounts::IsModelLine(parts[0]) || IsPushLine(parts[0]) ||
                                     SimContent::IsContentLine(parts[0]) || SimLocks::IsLockLine(parts[0]) ||
                                     SimAuthTokens::IsAuthTokenLine(parts[0]) || SimQrLogin::IsQrLine(parts[0]) ||
                                     SimGameEntries::IsGameLine(parts[0]))
                                     return true; // the server's lines, read by ApplyScript
                                 return ReadSetting(parts, settings);
                             });
}

bool ApplyScript(const std::string& text, AppServer& server, std::string& error)
{
    return ForEachScriptLine(
        text, error,
        [&](const std::vector<std::string>& parts)
        {
            long long value = 0;
            if (parts[0] == "phone")
            {
                if (parts.size() < 3 || parts.size() > 4)
                    return false;
                server.AddPhone(
                    PhoneRecord{parts[1], parts[2], parts.size() == 4 ? parts[3] : std::string(), std::string()});
            }
            else if (parts[0] == "reply")
            {
                long long replyId = 0;
                std::string payload;
                if (parts.size() != 4 || !ParseScriptNumber(parts[1], 0, 0xFFFF, value) ||
                    !ParseScriptNumber(parts[2], 0, 0xFFFF, replyId) || !ParseScriptHex(parts[3], payload))
                    return false;
                SimFrame frame;
                frame.id = static_cast<uint16_t>(replyId);
                frame.payload = payload;
                server.ScriptReply(static_cast<uint16_t>(value), {frame});
            }
            else if (SimAccounts::IsModelLine(parts[0]))
                return server.Accounts().ApplyLine(parts);
            else if (IsPushLine(parts[0]))
                return ApplyPushLine(parts, server);
            else if (SimContent::IsContentLine(parts[0]))
                return server.Content().ApplyLine(parts);
            else if (SimLocks::IsLockLine(parts[0]))
                return server.Locks().ApplyLine(parts);
            else if (SimAuthTokens::IsAuthTokenLine(parts[0]))
                return server.AuthTokens().ApplyLine(parts);
            else if (SimQrLogin::IsQrLine(parts[0]))
                return server.QrLogin().ApplyLine(parts);
            else if (SimGameEntries::IsGameLine(parts[0]))
                return server.GameEntries().ApplyLine(parts);
            else if (parts[0] == "keyerr")
            {
                if (parts.size() != 2 || !ParseScriptNumber(parts[1], INT32_MIN, INT32_MAX, value))
                    return false;
                server.SetKeyExchangeErrcode(static_cast<int>(value));
            }
            return true;
        });
}

} // namespace AppServerSim
