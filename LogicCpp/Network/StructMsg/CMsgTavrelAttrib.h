#pragma once
// The changed attributes of one companion creature (2037): owner, creature, count at 24
// and (type, value) pairs from 28, to the behaviours.
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/StructMsgBase.h"

namespace LogicCpp
{

class CMsgTavrelAttrib : public StructMsgBase
{
public:
    static constexpr short kId = 2037;
    static constexpr int kHeadSize = 28;
    static constexpr int kEntrySize = 8;

    CMsgTavrelAttrib();
    ~CMsgTavrelAttrib() override;

    static void Process(CMsgTavrelAttrib* record);
};

class CMsgTavrelAttribHandler : public MsgHandlerTemplate<CMsgTavrelAttrib>
{
public:
    void Process(CMsgTavrelAttrib* record) override { CMsgTavrelAttrib::Process(record); }
};

} // namespace LogicCpp
