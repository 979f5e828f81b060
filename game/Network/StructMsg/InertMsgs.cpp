/*
 * Registers handlers whose bodies are empty or only write a debug line, so an arriving message
 * leaves the game state unchanged. MsgFriendInfo and StructDemoMsg register managed records on the
 * game connection's own table, while MsgBattleLevAttrib goes through RegisterStructHandler with a
 * CppMsg record.
 */
#include "game/Network/StructMsg/InertMsgs.h"

#include "GameMessages.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/LogModule.h"

namespace Network::StructMsg
{
void MsgFriendInfo::RegisterHandler()
{
    Game().GameNetHandlers().RegisterDelegate<MsgStruct>(
        kId, HandleMsgDelegate<MsgStruct>::Bind<&MsgFriendInfo::HandleStructMsg>());
}

void MsgFriendInfo::HandleStructMsg(std::shared_ptr<MsgStruct>) {}

StructDemoMsg::MsgStruct::MsgStruct(const std::string& text) : m_Text(text), m_Number(112)
{
    // Slot i holds i, so the six values run 0, 1, 2, 3, 4, 5.
    for (size_t i = 0; i < m_Values.size(); ++i)
        m_Values[i] = static_cast<int32_t>(i);
}

void StructDemoMsg::RegisterHandler()
{
    Game().GameNetHandlers().RegisterDelegate<MsgStruct>(
        kId, HandleMsgDelegate<MsgStruct>::Bind<&StructDemoMsg::HandleStructMsg>());
}

void StructDemoMsg::HandleStructMsg(std::shared_ptr<MsgStruct>) {}

StructDemoMsg::MsgStruct StructDemoMsg::SendMsg()
{
    // Gives a record with the text "demo", the number 112 and the filled values.
    return MsgStruct("demo");
}

void MsgBattleLevAttrib::RegisterHandler()
{
    RegisterStructHandler<CppMsg::CppMsgBattleLevAttrib, &MsgBattleLevAttrib::HandleStructMsg>(kId);
}

void MsgBattleLevAttrib::HandleStructMsg(std::shared_ptr<CppMsg::CppMsgBattleLevAttrib> msg)
{
    LogModule::LogDebug(std::to_string(msg->btProf));
}
} // namespace Network::StructMsg

namespace Network
{
void MsgSyndicateInfo::HandleStructMsg(std::shared_ptr<MsgStruct>)
{
    LogModule::LogDebug("syndicate info received");
}
} // namespace Network
