// A message box the application server asks for (message 109): an ok box or a two-button box
// that replaces the waiting dialog, or, for a kind it does not know, a short tip beside it. The
// server's text is shown as plain text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace NetMsg
{
inline namespace Behaviours
{
class MsgDialogBox;
}
} // namespace NetMsg

namespace AppLogic
{
class MsgDialogBoxHandler
{
public:
    MsgDialogBoxHandler() = delete;
    static void RegisterHandler();
    static void HandleStructMsg(std::shared_ptr<NetMsg::MsgDialogBox> msg);
    static constexpr int16_t kMessageId = 109;
    static constexpr float kTipSeconds = 2.0f;
};
} // namespace AppLogic
