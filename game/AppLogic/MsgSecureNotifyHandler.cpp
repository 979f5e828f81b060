/*
 * Passes each pushed batch of security notices to the application manager's store and then
 * refreshes what depends on it. The order counts: entries go in unsorted, one sort follows, and
 * only then do the unread mark and the jump action run.
 */
#include "game/AppLogic/MsgSecureNotifyHandler.h"

#include "GameMessages.h"
#include "game/AppLogic/AppConnectionHandlers.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/MainScene/AppFrame.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeData.h"
#include "game/Global/LogModule.h"
#include "game/Global/Singleton.h"

namespace AppLogic
{
void MsgSecureNotifyHandler::RegisterHandler()
{
    JoinAppConnection<NetMsg::MsgSecureNotifyS2C, &MsgSecureNotifyHandler::HandleStructMsg>("MsgSecureNotifyHandler",
                                                                                            kMessageId);
}

void MsgSecureNotifyHandler::HandleStructMsg(std::shared_ptr<NetMsg::MsgSecureNotifyS2C> msg)
{
    if (msg == nullptr)
        return;
    AppManager* app = Singleton<AppManager>::InstanceIfExists();
    // The manager and its store can each be missing, so one null test covers both cases.
    MainScene::SafetyNotice::SafetyNoticeData* notices = app != nullptr ? app->Notices() : nullptr;
    if (notices == nullptr)
    {
        // The batch ends here with its count in the log; nothing keeps it for a later store.
        LogModule::Warn("security notices: {0} arrived before the notice store", msg->info.size());
        return;
    }
    LogModule::LogDebug("security notices: {0} arrived", msg->info.size());
    // One sort for the whole batch, however many notices it holds.
    for (const std::shared_ptr<NetMsg::SecureNotifyInfo>& info : msg->info)
        if (info != nullptr)
            notices->AddData(*info, false);
    notices->SortData();
    // The top bars' unread mark follows the sorted store.
    MainScene::FlashNoticeState();
    notices->FlushJumpAction();
}
} // namespace AppLogic
