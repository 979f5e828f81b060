#pragma once
// A friend or enemy (1019), 52 bytes, to the behaviours.
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/StructMsgBase.h"

namespace LogicCpp
{

class CMsgFriend : public StructMsgBase
{
public:
    static constexpr short kId = 1019;
    static constexpr int kSize = 52;

    CMsgFriend();
    ~CMsgFriend() override;

    static void Process(CMsgFriend* record);
};

class CMsgFriendHandler : public MsgHandlerTemplate<CMsgFriend>
{
public:
    void Process(CMsgFriend* record) override { CMsgFriend::Process(record); }
};

} // namespace LogicCpp
