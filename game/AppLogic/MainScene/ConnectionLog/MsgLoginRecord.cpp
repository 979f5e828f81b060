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
using RecordReplyDelegate = Network::HandleMsgDelegate<NetMsg::MsgQueryLoginRecordS2C>;
Network::NetWorkLogic* s_RecordConnection = nullptr;
LoginRecordData* s_RecordStore = nullptr;
} // namespace

void MsgLoginRecord::RegisterHandler(Network::NetWorkLogic* connection, LoginRecordData* store)
{
    AppManager* app = Singleton<AppManager>::InstanceIfExists();
    if (connection == nullptr && app != nullptr)
        connection = app->AppNetwork();
    if (store == nullptr && app != nullptr)
        store = app->LoginRecords();
    if (connection != s_RecordConnection)
    {
        UnregisterHandler();
        if (connection != nullptr)
        {
            s_RecordConnection = connection;
            s_RecordConnection->GetMsgHandlerMgr().RegisterDelegate<NetMsg::MsgQueryLoginRecordS2C>(
                kReplyId, RecordReplyDelegate::Bind<&MsgLoginRecord::HandleStructMsg>());
            NoteHandlerJoined("MsgLoginRecord", kReplyId);
        }
    }
    s_RecordStore = store;
}

void MsgLoginRecord::UnregisterHandler(Network::NetWorkLogic* connection)
{
    if (connection != nullptr && connection != s_RecordConnection)
        return;
    if (s_RecordConnection != nullptr)
        s_RecordConnection->GetMsgHandlerMgr().RemoveDelegate<NetMsg::MsgQueryLoginRecordS2C>(
            kReplyId, RecordReplyDelegate::Bind<&MsgLoginRecord::HandleStructMsg>());
    s_RecordConnection = nullptr;
    s_RecordStore = nullptr;
}

void MsgLoginRecord::SendQuery(const std::string& passportName, int type, int logChannel, uint32_t lastLogTime)
{
    if (s_RecordConnection == nullptr)
    {
        LogModule::Warn("login records: no connection to ask on");
        return;
    }
    NetMsg::MsgQueryLoginRecordC2S query;
    query.passportName = passportName;
    query.subType = static_cast<NetMsg::RecordType>(type);
    query.logChannel = logChannel;
    query.lastLogTime = lastLogTime;
    s_RecordConnection->SendPacket(&query, kRequestId);
}

void MsgLoginRecord::HandleStructMsg(std::shared_ptr<NetMsg::MsgQueryLoginRecordS2C> reply)
{
    if (!reply || static_cast<int>(reply->subType) != kIncremental || s_RecordStore == nullptr)
        return;
    s_RecordStore->SetData(*reply);
}
} // namespace AppLogic::MainScene::ConnectionLog
