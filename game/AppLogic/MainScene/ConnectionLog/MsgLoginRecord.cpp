/*
 * Sends login record queries and passes the replies to the record store. RegisterHandler must run
 * first: it joins the reply handler to a connection and sets the store, and both queries and
 * replies depend on that state until UnregisterHandler clears it.
 */
#include "game/AppLogic/MainScene/ConnectionLog/MsgLoginRecord.h"

#include "GameMessages.h"
#include "game/AppLogic/AppConnectionHandlers.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/MainScene/ConnectionLog/LoginRecordData.h"
#include "game/Global/LogModule.h"
#include "game/Global/Singleton.h"
#include "game/Network/NetWorkLogic.h"

namespace AppLogic::MainScene::ConnectionLog
{
namespace
{
JoinedHandler<NetMsg::MsgQueryLoginRecordS2C, &MsgLoginRecord::HandleStructMsg> s_RecordReply("MsgLoginRecord",
                                                                                              MsgLoginRecord::kReplyId);
// Not owned; null between UnregisterHandler and the next registration.
LoginRecordData* s_RecordStore = nullptr;
} // namespace

void MsgLoginRecord::RegisterHandler(Network::NetWorkLogic* connection, LoginRecordData* store)
{
    if (store == nullptr)
        if (AppManager* app = Singleton<AppManager>::InstanceIfExists())
            store = app->LoginRecords();
    s_RecordReply.Join(connection);
    s_RecordStore = store;
}

void MsgLoginRecord::UnregisterHandler(Network::NetWorkLogic* connection)
{
    // A connection that is no longer the joined one cannot remove its successor's handler; null
    // removes whichever is joined.
    if (connection != nullptr && connection != s_RecordReply.Connection())
        return;
    s_RecordReply.Leave();
    s_RecordStore = nullptr;
}

void MsgLoginRecord::SendQuery(const std::string& passportName, int type, int logChannel, uint32_t lastLogTime)
{
    // Asks on the connection where the reply handler listens.
    Network::NetWorkLogic* connection = s_RecordReply.Connection();
    if (connection == nullptr)
    {
        LogModule::Warn("login records: no connection to ask on");
        return;
    }
    NetMsg::MsgQueryLoginRecordC2S query;
    query.passportName = passportName;
    query.subType = static_cast<NetMsg::RecordType>(type);
    query.logChannel = logChannel;
    query.lastLogTime = lastLogTime;
    connection->SendPacket(&query, kRequestId);
}

void MsgLoginRecord::HandleStructMsg(std::shared_ptr<NetMsg::MsgQueryLoginRecordS2C> reply)
{
    // Replies of another kind than incremental are ignored.
    if (!reply || static_cast<int>(reply->subType) != kIncremental || s_RecordStore == nullptr)
        return;
    s_RecordStore->SetData(*reply);
}
} // namespace AppLogic::MainScene::ConnectionLog
