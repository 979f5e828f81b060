#pragma once
// One entity of the game world (1014): 212 fixed bytes, several stretches read once for each
// kind of entity they can describe, then a counted-string list whose first string is the
// entity's name. To the behaviours only: the bridge half is never registered.
#include "LogicCpp/Network/CNetStringPacker.h"
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/StructMsgBase.h"

class CppMsgPlayer;

namespace LogicCpp
{

class CMsgPlayer : public StructMsgBase, public MsgHandlerTemplate<CppMsgPlayer>
{
public:
    static constexpr short kId = 1014;
    static constexpr int kRecordSize = 212;
    static constexpr unsigned kStringsCapacity = 809;

    CMsgPlayer();
    ~CMsgPlayer() override;

    static void Process(CMsgPlayer* record);
    // The behaviours cannot send a player record: does nothing.
    void Process(CppMsgPlayer* message) override;

private:
    CNetStringPacker m_Strings;
};

class CMsgPlayerHandler : public MsgHandlerTemplate<CMsgPlayer>
{
public:
    void Process(CMsgPlayer* record) override { CMsgPlayer::Process(record); }
};

} // namespace LogicCpp
