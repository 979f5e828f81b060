#pragma once
// The signed-in character's own record (1006), 288 bytes, to the behaviours.
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/StructMsgBase.h"

namespace LogicCpp
{

class CMsgUserInfo : public StructMsgBase
{
public:
    static constexpr short kId = 1006;
    static constexpr int kRecordSize = 288;

    CMsgUserInfo();
    ~CMsgUserInfo() override;

    // Converts the received record and queues the bridge message under 1006.
    static void Process(CMsgUserInfo* record);
};

class CMsgUserInfoHandler : public MsgHandlerTemplate<CMsgUserInfo>
{
public:
    void Process(CMsgUserInfo* record) override { CMsgUserInfo::Process(record); }
};

} // namespace LogicCpp
