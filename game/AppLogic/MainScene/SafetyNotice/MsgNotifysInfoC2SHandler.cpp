/*
 * Reads the id of the first general notice in the store, the newest once SortData has run, and
 * sends it over the application connection as lastExitNotifyId.
 */
#include "game/AppLogic/MainScene/SafetyNotice/MsgNotifysInfoC2SHandler.h"

#include "GameMessages.h"
#include "game/AppLogic/AppConnectionHandlers.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeData.h"
#include "game/Global/Singleton.h"
#include "game/Network/NetWorkLogic.h"

namespace AppLogic::MainScene::SafetyNotice
{
void MsgNotifysInfoC2SHandler::SendQueryMsg()
{
    AppManager* app = Singleton<AppManager>::InstanceIfExists();
    Network::NetWorkLogic* connection = AppConnection();
    if (app == nullptr || app->Notices() == nullptr || connection == nullptr)
        return;
    // GetNewNoticesID demands this argument, but its value is not used here; with no general
    // notice held, the query carries id 0.
    int index = 0;
    NetMsg::MsgNotifysInfoC2S query;
    // Widened with its sign: the store keeps the low 32 bits of the server's id.
    query.lastExitNotifyId = static_cast<int64_t>(app->Notices()->GetNewNoticesID(index));
    connection->SendPacket(&query, kMessageId);
}
} // namespace AppLogic::MainScene::SafetyNotice
