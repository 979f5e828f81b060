// The world-post composer, as far as the chat's world panel needs it: opened and closed. The
// composer itself (lists, links, costs) is built on top of this later; until then the two calls
// are recorded so that the panel's tabs can be checked.
#pragma once
#include <string>
#include <vector>

namespace VqGUI::Social
{
class WndPigeonSend
{
public:
    static void OpenDialg();
    static void CloseDialg();
    static bool IsOpen();
    // "open" and "close", in call order.
    static const std::vector<std::string>& Calls();
    static void ResetForTests();
};
} // namespace VqGUI::Social
