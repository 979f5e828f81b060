// The event bus for the chat tests, apart from the UI host: the game's message handler and the
// engine's share a name, so no unit can include both.
#include "game/VqGUI/Chat/Tests/ChatEventBus.h"

#include "game/Global/MessageHelper.h"

namespace ChatTesting
{
void BroadcastSystemTip(const std::string& text)
{
    MessageHelper::Broadcast<std::string>(MessageName::NameMsgSystemTip, text);
}
} // namespace ChatTesting
