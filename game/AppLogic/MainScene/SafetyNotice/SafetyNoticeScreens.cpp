/*
 * Looks up the notice store through the application manager; without a manager the result is null,
 * which callers must handle.
 */
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeScreens.h"

#include "game/AppLogic/AppManager.h"
#include "game/Global/Singleton.h"

namespace AppLogic::MainScene::SafetyNotice
{
SafetyNoticeData* NoticeStore()
{
    AppManager* app = Singleton<AppManager>::InstanceIfExists();
    return app != nullptr ? app->Notices() : nullptr;
}
} // namespace AppLogic::MainScene::SafetyNotice
