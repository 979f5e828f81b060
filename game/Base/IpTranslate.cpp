/*
 * Turns packed IPv4 numbers into text and looks up a region name for an address. GetIpRegion goes
 * from the cheapest step to the dearest: it hands back text that is no address literal, then tries
 * the in-memory answers, and only then sends a blocking request through AskRegion. AskRegion
 * reports each kind of failure as the empty text, which GetIpRegion replaces with the address.
 */
#include "game/Base/IpTranslate.h"

#include "Platform/ManagedRuntime/MonoException.h"
#include "Platform/URLLoading/BlockingRequest.h"
#include "game/GameContent/Config/CommonConfigString.h"
#include "game/Global/TextSplit.h"
#include "scripting-api/CompositeFormat.h"

#include <arpa/inet.h>
#include <map>

namespace Base
{
namespace
{
std::map<std::string, std::string>& Answers()
{
    static std::map<std::string, std::string> answers;
    return answers;
}

// Only a literal address may fill the service's address: anything else could change the
// request.
bool IsAddressLiteral(const std::string& text)
{
    // 16 bytes hold the larger of the two binary forms, IPv6; the converted bytes are not used,
    // only whether parsing succeeded.
    unsigned char buffer[16];
    return inet_pton(AF_INET, text.c_str(), buffer) == 1 || inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

std::string TrimRegion(const std::string& text)
{
    const char* space = " \t\r\n\v\f";
    const size_t begin = text.find_first_not_of(space);
    // Text of nothing but white space becomes empty, which GetIpRegion then treats as no answer.
    if (begin == std::string::npos)
        return std::string();
    return text.substr(begin, text.find_last_not_of(space) - begin + 1);
}

std::string AskRegion(const std::string& address)
{
    const std::string urlTemplate = GameContent::Config::GetCommonConfigString(IpTranslate::kUrlTemplateKey);
    if (urlTemplate.empty())
        return std::string();
    URLLoading::BlockingRequest request;
    try
    {
        // The template comes from configuration, so a formatting exception is caught and counts as
        // no answer instead of reaching the caller.
        const OrvaneEngine::FormatArgument argument(address);
        request.url = OrvaneEngine::FormatComposite(urlTemplate, &argument, 1);
    }
    catch (const MonoException&)
    {
        return std::string();
    }
    request.method = "GET";
    request.contentType = "text/plain";
    const URLLoading::BlockingResponse response = URLLoading::PerformBlockingRequest(request);
    if (!response.ok)
        return std::string();
    const std::vector<std::string> lines = SplitText(response.body, '\n');
    // The region is read from the second line of the reply; trimming also removes the carriage
    // return that splitting at '\n' leaves behind.
    return lines.size() >= 2 ? TrimRegion(lines[1]) : std::string();
}
} // namespace

std::string IpTranslate::TranUintToIp(uint32_t address)
{
    std::string text;
    for (int i = 0; i < 4; ++i)
    {
        if (i != 0)
            text += '.';
        // Shifts by 0, 8, 16 and 24 bits in turn, and the mask keeps one byte, so each number is 0
        // to 255.
        text += std::to_string((address >> (8 * i)) & 0xFFu);
    }
    return text;
}

std::string IpTranslate::GetIpRegion(const std::string& address)
{
    if (!IsAddressLiteral(address))
        return address;
    const auto known = Answers().find(address);
    if (known != Answers().end())
        return known->second;
    const std::string region = AskRegion(address);
    const std::string answer = region.empty() ? address : region;
    // A failed lookup is stored too, with the address as its answer, so an unreachable service
    // blocks the caller once per address and not on each call.
    Answers().emplace(address, answer);
    return answer;
}

void IpTranslate::ResetForTests()
{
    Answers().clear();
}
} // namespace Base
