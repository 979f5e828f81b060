#include "game/AppLogic/Novel/NovelData.h"

#include "game/Global/LogModule.h"

namespace AppLogic::Novel
{
void NovelData::Clear()
{
    LogModule::LogDebug("NovelData: cleared");
}
} // namespace AppLogic::Novel
