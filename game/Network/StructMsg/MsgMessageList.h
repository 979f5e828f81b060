// Pages of the pigeon messages (paid world-wide messages) the server keeps for the world channel.
#pragma once

#include "game/Network/StructMsg/StructMsgBase.h"

#include <cstdint>
#include <memory>

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgMessageList;
}
} // namespace CppMsg

namespace Network::StructMsg
{
class MsgMessageList : public StructMsgBase
{
public:
    static constexpr int16_t kId = 1128;
    static void RegisterHandler();
    // A page from index 0 replaces the queued pigeons; later pages append. An entry whose text
    // has no sender id is skipped with a debug line.
    static void HandleStructMsg(std::shared_ptr<CppMsg::CppMsgMessageList> msg);
};
} // namespace Network::StructMsg
