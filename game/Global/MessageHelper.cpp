#include "game/Global/MessageHelper.h"

#include "game/Global/GameLog.h"
#include "game/Global/TypeName.h"

#include <string>

namespace
{
std::string IdText(MessageName id)
{
    return std::to_string(static_cast<int32_t>(id));
}
} // namespace

bool MessageHelper::PreListenerAdding(MessageName id, const std::type_info& type)
{
    auto& slot = Table()[id];
    if (slot && slot->Type() != type)
    {
        GameLog(GameLogLevel::Warning, "event " + IdText(id) + ": a listener of type " + TypeDisplayName(type) +
                                           " cannot join the listeners of type " + TypeDisplayName(slot->Type()));
        return false;
    }
    return true;
}

bool MessageHelper::PreListenerRemoving(MessageName id, const std::type_info& type)
{
    const auto found = Table().find(id);
    if (found == Table().end())
    {
        GameLog(GameLogLevel::Warning, "event " + IdText(id) + ": no listener to remove, the event is unknown");
        return false;
    }
    if (!found->second)
    {
        GameLog(GameLogLevel::Warning, "event " + IdText(id) + ": no listener to remove, the event has none left");
        return false;
    }
    if (found->second->Type() != type)
    {
        GameLog(GameLogLevel::Warning, "event " + IdText(id) + ": cannot remove a listener of type " +
                                           TypeDisplayName(type) + " from the listeners of type " +
                                           TypeDisplayName(found->second->Type()));
        return false;
    }
    return true;
}

void MessageHelper::PostListenerRemoving(MessageName id)
{
    const auto found = Table().find(id);
    if (found != Table().end() && !found->second)
    {
        BeforeChange(id);
        Table().erase(found);
    }
}

void MessageHelper::LogNoListeners(MessageName id)
{
    GameLog(GameLogLevel::Info, "event " + IdText(id) + " has no listeners");
}

void MessageHelper::WarnBroadcastMismatch(MessageName id, const EntryBase& entry, const std::type_info& type)
{
    GameLog(GameLogLevel::Warning, "event " + IdText(id) + ": a broadcast for " + TypeDisplayName(type) +
                                       " does not match the listeners of type " + TypeDisplayName(entry.Type()));
}

bool MessageHelper::HasEntry(MessageName id)
{
    return Table().count(id) != 0;
}

bool MessageHelper::HasListeners(MessageName id)
{
    const auto found = Table().find(id);
    return found != Table().end() && found->second;
}

void MessageHelper::ResetForTests()
{
    BeforeAnyChange();
    Table().clear();
}
