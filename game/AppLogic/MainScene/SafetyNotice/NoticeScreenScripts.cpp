/*
 * Passes one managed image to the Register function of each notice screen class, so another screen
 * of this group needs its own call here.
 */
#include "game/AppLogic/MainScene/SafetyNotice/NoticeScreenScripts.h"

#include "game/AppLogic/MainScene/SafetyNotice/NoticeInfoDlg.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeDlg.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeItem.h"

namespace AppLogic::MainScene::SafetyNotice
{
void RegisterNoticeScreenClasses(MonoImage* image)
{
    SafetyNoticeDlg::Register(image);
    SafetyNoticeItem::Register(image);
    NoticeInfoDlg::Register(image);
}
} // namespace AppLogic::MainScene::SafetyNotice
