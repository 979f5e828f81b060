// The security notices the application server pushes (message 106). They join the notice
// store with the notice screens; until then their arrival is logged.
#pragma once

#include <cstdint>
#include <memory>

namespace NetMsg
{
inline namespace Behaviours
{
class MsgSecureNotifyS2C;
}
} // namespace NetMsg

namespace AppLogic
{
class MsgSecureNotifyHandler
{
public:
    MsgSecureNotifyHandler() = delete;
    static void RegisterHandler();
    static void HandleStructMsg(std::shared_ptr<NetMsg::MsgSecureNotifyS2C> msg);
    static constexpr int16_t kMessageId = 106;
};
} // namespace AppLogic
