#pragma once
// A partner (2059), 44 bytes, to the behaviours; the answer to a partner query.
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/StructMsgBase.h"

namespace LogicCpp
{

class CMsgPartner : public StructMsgBase
{
public:
    static constexpr short kId = 2059;
    static constexpr int kSize = 44;

    CMsgPartner();
    ~CMsgPartner() override;

    static void Process(CMsgPartner* record);
};

class CMsgPartnerHandler : public MsgHandlerTemplate<CMsgPartner>
{
public:
    void Process(CMsgPartner* record) override { CMsgPartner::Process(record); }
};

} // namespace LogicCpp
