#pragma once
// The attributes of the player's legion (1106), 104 bytes, to the behaviours.
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/StructMsgBase.h"

namespace LogicCpp
{

class CMsgSyndicateAttributeInfo : public StructMsgBase
{
public:
    static constexpr short kId = 1106;
    static constexpr int kSize = 104;

    CMsgSyndicateAttributeInfo();
    ~CMsgSyndicateAttributeInfo() override;

    static void Process(CMsgSyndicateAttributeInfo* record);
};

class CMsgSyndicateAttributeInfoHandler : public MsgHandlerTemplate<CMsgSyndicateAttributeInfo>
{
public:
    void Process(CMsgSyndicateAttributeInfo* record) override { CMsgSyndicateAttributeInfo::Process(record); }
};

} // namespace LogicCpp
