// The portal's sign-in token answer on the application-server connection (message 152). The
// portal pages that use the token join with the portal screen; until then the answer is
// logged without the token.
#pragma once

#include <cstdint>
#include <memory>

namespace NetMsg
{
inline namespace Behaviours
{
class MsgQueryAuthTokenS2C;
}
} // namespace NetMsg

namespace AppLogic::MainScene::Info
{
class MsgAutoLoginUrlHandler
{
public:
    MsgAutoLoginUrlHandler() = delete;
    static void RegisterHandler();
    static void HandlevQueryAuthTokenMsg(std::shared_ptr<NetMsg::MsgQueryAuthTokenS2C> msg);
    static constexpr int16_t kMessageId = 152;
};
} // namespace AppLogic::MainScene::Info
