// The number-array message: talent additions and creature rebuild conditions.
#pragma once

#include "game/Network/StructMsg/StructMsgBase.h"

#include <cstdint>
#include <memory>

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgDataArray;
}
} // namespace CppMsg

namespace Network::StructMsg
{
class MsgDataArray : public StructMsgBase
{
public:
    static constexpr int16_t kId = 2036;
    static constexpr uint32_t kRebuildCondition = 73;
    static constexpr uint32_t kGodRebuildCondition = 82;
    static constexpr uint32_t kTalentAddAttr = 289;

    static void RegisterHandler();
    static void SendMsg() {}
    static void SendQueryTalentAddAttr();
    static void HandleStructMsg(std::shared_ptr<CppMsg::CppMsgDataArray> msg);
};
} // namespace Network::StructMsg
