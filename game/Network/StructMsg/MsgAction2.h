// The second action message: the best battle record, the asset freeze, the pigeon token count
// and soul feeding.
#pragma once

#include "game/Network/StructMsg/StructMsgBase.h"

#include <cstdint>
#include <memory>

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgAction2;
}
} // namespace CppMsg

namespace Network::StructMsg
{
class MsgAction2 : public StructMsgBase
{
public:
    static constexpr int16_t kId = 1032;
    static constexpr uint16_t kAssetsFreeze = 172;
    static constexpr uint16_t kFeedSoul = 196;
    static constexpr uint16_t kPigeonTokenTimes = 198;
    static constexpr uint16_t kBestBattle = 280;
    // Pigeons a hero may pay with tokens before the server counts any.
    static constexpr int32_t kPigeonTokenAllowance = 5;

    static void RegisterHandler();
    static void QueryBestBattle();
    static void QueryAssetsFreeze();
    static void FeedSoulByEmoney(uint16_t a, uint32_t b);
    static void HandleStructMsg(std::shared_ptr<CppMsg::CppMsgAction2> msg);
};
} // namespace Network::StructMsg
