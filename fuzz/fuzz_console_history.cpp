// The console's history file lives in the persistent data path, where anything may have edited
// or broken it, and its lines are whatever a tester typed. Whatever the file holds, reading it
// gives at most five lines; whatever lines follow, each runs its command against a recorder
// (nothing is sent), the history keeps at most five distinct lines and the output at most 50;
// and a history of plain words reads back from its own file unchanged.
//
// Input: the file's bytes, a zero byte, then typed lines separated by line feeds.
#include "game/VqGUI/CommonDlg/DebugTools.h"

#include <cstdlib>
#include <deque>
#include <set>
#include <string>
#include <vector>

namespace ConsoleHistoryFuzz
{
// Counts what would have been sent, so the commands run to their end.
struct CountingRequests : ConsoleRequests
{
    void SendTalk(uint16_t, const std::string&, const std::string&, const std::string&) override { ++sent; }
    void ReopenBrood() override { ++sent; }
    void QueryChaterPlayerInfo(uint32_t) override { ++sent; }
    void QueryEquipment(uint32_t, uint32_t) override { ++sent; }
    void QueryMyFamilyInfo() override { ++sent; }
    void SendQueryTalentAddAttr() override { ++sent; }
    void QueryFamilyInfoName(uint32_t, uint32_t) override { ++sent; }
    void QueryChaterDetaiInfo(const std::string&) override { ++sent; }
    void QueryAssetsFreeze() override { ++sent; }
    void QueryNotices() override { ++sent; }
    int sent = 0;
};

bool PlainWords(const std::string& line)
{
    if (line.empty() || line.front() == ' ' || line.back() == ' ')
        return false;
    for (const char c : line)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' '))
            return false;
    return line.find("  ") == std::string::npos;
}
} // namespace ConsoleHistoryFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ConsoleHistoryFuzz;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string file = input.substr(0, split);
    std::vector<std::string> history = ConsoleLines::ReadHistory(file);
    if (history.size() > WndConsole::kHistoryLimit)
        abort();

    std::deque<std::string> output;
    CountingRequests requests;
    std::string lines = split == std::string::npos ? std::string() : input.substr(split + 1);
    size_t start = 0;
    while (start <= lines.size())
    {
        const size_t end = lines.find('\n', start);
        const std::string line = lines.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (const std::optional<std::string> word = ConsoleLines::CommandWord(line))
        {
            ConsoleLines::RunCommand(*word, line, "hero", 42, requests);
            ConsoleLines::Remember(history, output, line);
            if (history.empty() || history.back() != line)
                abort();
        }
        if (history.size() > WndConsole::kHistoryLimit || output.size() > WndConsole::kOutputLimit)
            abort();
        if (std::set<std::string>(history.begin(), history.end()).size() != history.size())
            abort();
        if (end == std::string::npos)
            break;
        start = end + 1;
    }

    bool plain = true;
    for (const std::string& line : history)
        plain = plain && PlainWords(line);
    if (plain && ConsoleLines::ReadHistory(ConsoleLines::WriteHistory(history)) != history)
        abort();
    return 0;
}
