// Another player's record, sent when the hero asks to look at that player.
#pragma once

#include "game/Network/StructMsg/StructMsgBase.h"

#include <cstdint>
#include <memory>

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgPlayer;
}
} // namespace CppMsg

namespace Network::StructMsg
{
class MsgPlayer : public StructMsgBase
{
public:
    static constexpr int16_t kId = 1014;
    // The record type of a looked-at player; the others are not for this program.
    static constexpr uint32_t kViewedPlayer = 1;
    static void RegisterHandler();
    static void HandleStructMsg(std::shared_ptr<CppMsg::CppMsgPlayer> msg);
};
} // namespace Network::StructMsg
