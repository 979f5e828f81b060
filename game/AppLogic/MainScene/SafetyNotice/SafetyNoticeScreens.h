// What the notice screens share: the store they show.
#pragma once

#include "game/AppLogic/ScreenParts.h"

namespace AppLogic::MainScene::SafetyNotice
{
class SafetyNoticeData;

// The application manager's store, or null.
SafetyNoticeData* NoticeStore();
} // namespace AppLogic::MainScene::SafetyNotice
