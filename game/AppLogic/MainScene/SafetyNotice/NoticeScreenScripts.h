// The notice screens' script classes: the list, its row and the information dialog.
#pragma once

struct MonoImage;

namespace AppLogic::MainScene::SafetyNotice
{
void RegisterNoticeScreenClasses(MonoImage* image);
}
