#include "game/VqGUI/Social/WndPigeonSend.h"

namespace VqGUI::Social
{
namespace
{
struct State
{
    bool open = false;
    std::vector<std::string> calls;
};
State& Composer()
{
    static State state;
    return state;
}
void Record(const char* call)
{
    // A record of the last calls only: the composer opens for as long as the session runs.
    constexpr size_t kKept = 64;
    auto& calls = Composer().calls;
    if (calls.size() >= kKept)
        calls.erase(calls.begin());
    calls.emplace_back(call);
}
} // namespace

void WndPigeonSend::OpenDialg()
{
    Composer().open = true;
    Record("open");
}

void WndPigeonSend::CloseDialg()
{
    Record("close");
    Composer().open = false;
}

bool WndPigeonSend::IsOpen()
{
    return Composer().open;
}

const std::vector<std::string>& WndPigeonSend::Calls()
{
    return Composer().calls;
}

void WndPigeonSend::ResetForTests()
{
    Composer() = State();
}
} // namespace VqGUI::Social
