// The login-record messages on the application-server connection: the query (107) and its
// reply (108), of which only incremental replies (type 3) reach the store.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Network
{
class NetWorkLogic;
}

namespace NetMsg
{
inline namespace Behaviours
{
class MsgQueryLoginRecordS2C;
}
} // namespace NetMsg

namespace AppLogic::MainScene::ConnectionLog
{
class LoginRecordData;

class MsgLoginRecord
{
public:
    // Joins the connection's table (the application manager's when none is given); replies go
    // to store (the application manager's when none is given), queries go on the connection.
    static void RegisterHandler(Network::NetWorkLogic* connection = nullptr, LoginRecordData* store = nullptr);
    static void UnregisterHandler(Network::NetWorkLogic* connection = nullptr);
    static void SendQuery(const std::string& passportName, int type, int logChannel, uint32_t lastLogTime);
    static void HandleStructMsg(std::shared_ptr<NetMsg::MsgQueryLoginRecordS2C> reply);

    static constexpr int16_t kRequestId = 107;
    static constexpr int16_t kReplyId = 108;
    static constexpr int kIncremental = 3;
};
} // namespace AppLogic::MainScene::ConnectionLog
