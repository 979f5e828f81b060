/*
 * Turns settings text into an address and a port, touching no file and no shared state. The debug
 * file's lines and the asset's text are cut up differently but meet in one helper, which checks
 * the port before it writes the endpoint. The outcome is the returned value; the error text is set
 * only with a refusal.
 */
#include "game/AppLogic/AppServerSettings.h"

namespace AppLogic
{
namespace
{
std::string_view TrimSettingsText(std::string_view text)
{
    constexpr std::string_view kSpace = " \t\r\n";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    // Both ends are inclusive, hence the 1: in " 80 " first is 1 and last is 2, so two characters
    // stay.
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// Both forms end here: the endpoint changes only when both parts are good.
AppServerSettingsRead FillEndpoint(std::string_view ip, std::string_view portText, AppServerEndpoint& endpoint,
                                   std::string& error)
{
    int port = 0;
    if (!ParseAppServerPort(portText, port))
    {
        error = "the port is not a number from 1 to 65535";
        return AppServerSettingsRead::Refused;
    }
    endpoint.ip = std::string(TrimSettingsText(ip));
    endpoint.port = port;
    return AppServerSettingsRead::Read;
}
} // namespace

bool ParseAppServerPort(std::string_view text, int& port)
{
    text = TrimSettingsText(text);
    // Five digits at most, so the value never overflows before the range check.
    if (text.empty() || text.size() > 5)
        return false;
    int value = 0;
    for (const char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        // "8080" grows as 8, 80, 808, 8080. Leading zeros count as digits: "00080" gives 80,
        // "000080" is refused above.
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535)
        return false;
    port = value;
    return true;
}

std::vector<std::string> SplitSettingsLines(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty())
    {
        // Without a newline, end is npos and substr takes all that is left.
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        if (end == std::string_view::npos)
            break;
        // A final newline adds no empty line: "a\n" gives one line, "a\n\nb" gives three.
        text.remove_prefix(end + 1);
    }
    return lines;
}

AppServerSettingsRead ReadAppServerLines(const std::vector<std::string>& lines, AppServerEndpoint& endpoint,
                                         std::string& error)
{
    if (lines.size() < 2)
        return AppServerSettingsRead::Absent;
    return FillEndpoint(lines[0], lines[1], endpoint, error);
}

AppServerSettingsRead ReadAppServerAsset(std::string_view text, AppServerEndpoint& endpoint, std::string& error)
{
    const std::string_view separator = kAppServerSeparator;
    const size_t first = text.find(separator);
    if (first == std::string_view::npos)
    {
        error = "the text has no address and port separated by \"|\"";
        return AppServerSettingsRead::Refused;
    }
    // For "host|80|x" this holds "80|x", and the next step leaves "80".
    std::string_view rest = text.substr(first + separator.size());
    // A third part is ignored, whatever it holds.
    rest = rest.substr(0, rest.find(separator));
    return FillEndpoint(text.substr(0, first), rest, endpoint, error);
}
} // namespace AppLogic
