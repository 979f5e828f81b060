// The safety check's messages on the application-server connection: the request (50) and
// its reply (51), whose refusals are dropped.
#pragma once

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
class MsgPassportExamS2C;
}
} // namespace NetMsg

namespace AppLogic::MainScene::AppSafetyCheck
{
class MsgPassportExam
{
public:
    // Joins the connection's handler table (the application manager's when none is given);
    // queries are sent on the same connection.
    static void RegisterHandler(Network::NetWorkLogic* connection = nullptr);
    // Leaves the table; with a connection, only when it is the one registered with (a
    // connection about to go calls it).
    static void UnregisterHandler(Network::NetWorkLogic* connection = nullptr);
    static void SendQuery(const std::string& passport);
    static void HandleStructMsg(std::shared_ptr<NetMsg::MsgPassportExamS2C> reply);

    static constexpr int16_t kRequestId = 50;
    static constexpr int16_t kReplyId = 51;
};
} // namespace AppLogic::MainScene::AppSafetyCheck
