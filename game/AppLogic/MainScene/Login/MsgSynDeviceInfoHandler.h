// The application server's question for the device (message 150): the client answers with
// the same message carrying its device model and operating system.
#pragma once

#include <cstdint>
#include <memory>

namespace NetMsg
{
inline namespace Behaviours
{
class MsgSynDeviceInfo;
}
} // namespace NetMsg

namespace AppLogic::MainScene::Login
{
class MsgSynDeviceInfoHandler
{
public:
    MsgSynDeviceInfoHandler() = delete;

    static void RegisterHandler();
    static void HandleNetMsg(std::shared_ptr<NetMsg::MsgSynDeviceInfo> msg);

    static constexpr int16_t kMessageId = 150;
};
} // namespace AppLogic::MainScene::Login
