// The application server's notice messages: the count of new notices (52), which asks for
// them at once, and the notice list (54), whose notices join the store with the notice
// screens.
#pragma once

#include <cstdint>
#include <memory>

namespace NetMsg
{
inline namespace Behaviours
{
class MsgNewNotifyS2C;
class MsgNotifysInfoS2C;
} // namespace Behaviours
} // namespace NetMsg

namespace AppLogic::MainScene::SafetyNotice
{
class MsgNewNotifyS2CHandler
{
public:
    MsgNewNotifyS2CHandler() = delete;
    static void RegisterHandler();
    static void HandleStructMsg(std::shared_ptr<NetMsg::MsgNewNotifyS2C> msg);
    static constexpr int16_t kMessageId = 52;
};

class MsgNotifysInfoS2CHandler
{
public:
    MsgNotifysInfoS2CHandler() = delete;
    static void RegisterHandler();
    static void HandleStructMsg(std::shared_ptr<NetMsg::MsgNotifysInfoS2C> msg);
    static constexpr int16_t kMessageId = 54;
};
} // namespace AppLogic::MainScene::SafetyNotice
