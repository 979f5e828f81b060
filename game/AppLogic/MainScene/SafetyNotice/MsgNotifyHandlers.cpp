/*
 * Connects two server messages to the notice store. A new-notice message only triggers a query,
 * and an arriving notice list is merged into the store held by AppManager. Neither handler runs
 * until its RegisterHandler has joined it to the application connection.
 */
#include "game/AppLogic/MainScene/SafetyNotice/MsgNotifyHandlers.h"

#include "GameMessages.h"
#include "game/AppLogic/AppConnectionHandlers.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/MainScene/SafetyNotice/MsgNotifysInfoC2SHandler.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeData.h"
#include "game/Global/LogModule.h"
#include "game/Global/Singleton.h"

namespace AppLogic::MainScene::SafetyNotice
{
void MsgNewNotifyS2CHandler::RegisterHandler()
{
    JoinAppConnection<NetMsg::MsgNewNotifyS2C, &MsgNewNotifyS2CHandler::HandleStructMsg>("MsgNewNotifyS2CHandler",
                                                                                         kMessageId);
}

void MsgNewNotifyS2CHandler::HandleStructMsg(std::shared_ptr<NetMsg::MsgNewNotifyS2C>)
{
    // The message's content is not read; its arrival alone sends the query.
    MsgNotifysInfoC2SHandler::SendQueryMsg();
}

void MsgNotifysInfoS2CHandler::RegisterHandler()
{
    JoinAppConnection<NetMsg::MsgNotifysInfoS2C, &MsgNotifysInfoS2CHandler::HandleStructMsg>("MsgNotifysInfoS2CHandler",
                                                                                             kMessageId);
}

void MsgNotifysInfoS2CHandler::HandleStructMsg(std::shared_ptr<NetMsg::MsgNotifysInfoS2C> msg)
{
    AppManager* app = Singleton<AppManager>::InstanceIfExists();
    // Without a message, an AppManager or its notice store, the list is dropped and nothing is
    // kept for later.
    if (msg == nullptr || app == nullptr || app->Notices() == nullptr)
        return;
    LogModule::LogDebug("notices: {0} arrived", msg->listNotifysInfo.size());
    SafetyNoticeData& notices = *app->Notices();
    // Sorted once, after all of them: each sort rewrites the rows and refreshes the screens.
    for (const std::shared_ptr<NetMsg::NotifyInfo>& info : msg->listNotifysInfo)
        if (info != nullptr)
            notices.AddData(*info, false);
    // Needed after the loop, since AddData was passed false; it also runs when the list was empty.
    notices.SortData();
}
} // namespace AppLogic::MainScene::SafetyNotice
