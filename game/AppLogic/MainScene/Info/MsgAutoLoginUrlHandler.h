// The portal's sign-in token on the application-server connection: the query for a passport's
// token (151), its answer (152) and the report of a token the player obtained by logging in to
// the passport (153). An answer goes to the portal while the portal exists and is dropped
// otherwise. Tokens are credentials: they never reach the log.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class IExtensible;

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
    static void SendQueryAuthTokenMsg(const std::string& passport);
    static void SendSetTokenMsg(const std::string& passport, const std::string& token);
    // The text of a failed answer's code: strings 10319, 10320 and 10321 for 1, 2 and 6, else the
    // unknown-code text followed by the code.
    static std::string TransQueryAuthTokenError(int rtCode);

    // Where answers go: the portal sets it while it exists and clears it when it goes.
    using Receiver = std::function<void(const NetMsg::MsgQueryAuthTokenS2C&)>;
    static void SetReceiver(Receiver receiver);
    static bool HasReceiver();
    // Tests see what would be sent instead of a connection.
    static void SetSendHookForTests(std::function<void(int16_t id, const IExtensible& message)> hook);

    static constexpr int16_t kMessageId = 152;
    static constexpr int16_t kQueryId = 151;
    static constexpr int16_t kSetTokenId = 153;
    static constexpr int kFailedOneText = 10319;
    static constexpr int kFailedTwoText = 10320;
    static constexpr int kFailedSixText = 10321;
};
} // namespace AppLogic::MainScene::Info
