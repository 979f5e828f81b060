// A message box the application server asks for (message 109). The box joins with the
// security screens; until then the request is logged.
#pragma once

#include <cstdint>
#include <memory>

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
};
} // namespace AppLogic
