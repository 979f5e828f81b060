#include "game/Network/StructMsg/MsgDataArray.h"

#include "GameMessages.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/LogModule.h"

#include <algorithm>

namespace Network::StructMsg
{
namespace
{
// The amount counts the numbers; pairs past the list's end are not there to read.
void ApplyTalentAddAttr(const CppMsg::CppMsgDataArray& msg)
{
    const size_t pairs = std::min<size_t>(msg.ucAmout / 2, msg.dwLong.size() / 2);
    if (pairs < msg.ucAmout / 2)
        LogModule::LogDebug("talent additions cut: " + std::to_string(msg.ucAmout) + " counted, " +
                            std::to_string(msg.dwLong.size()) + " received");
    for (size_t i = 0; i < pairs; ++i)
    {
        const auto index = static_cast<uint32_t>(msg.dwLong[2 * i]);
        const auto value = static_cast<uint32_t>(msg.dwLong[2 * i + 1]);
        if (!Hero().SetTalenAddattr(index, value))
            LogModule::LogDebug("talent addition index out of range: " + std::to_string(index));
    }
    RaisePlayerWindow(4);
}

void ApplyRebuildCondition(const CppMsg::CppMsgDataArray& msg, bool god)
{
    const std::vector<int64_t> conditions(msg.nLong.begin(), msg.nLong.end());
    Game().GetPetMgr().SetRebuildCondition(conditions, god);
    RaiseMergeNotice(1, 0);
}
} // namespace

void MsgDataArray::RegisterHandler()
{
    RegisterStructHandler<CppMsg::CppMsgDataArray, &MsgDataArray::HandleStructMsg>(kId);
}

void MsgDataArray::SendQueryTalentAddAttr()
{
    CppMsg::CppMsgDataArray msg;
    msg.ucAction = kTalentAddAttr;
    msg.ucAmout = 1;
    SendStructMsg(msg, kId);
}

void MsgDataArray::HandleStructMsg(std::shared_ptr<CppMsg::CppMsgDataArray> msg)
{
    if (!msg)
        return;
    switch (msg->ucAction)
    {
    case kTalentAddAttr:
        ApplyTalentAddAttr(*msg);
        break;
    case kRebuildCondition:
        ApplyRebuildCondition(*msg, false);
        break;
    case kGodRebuildCondition:
        ApplyRebuildCondition(*msg, true);
        break;
    default:
        break;
    }
}
} // namespace Network::StructMsg
