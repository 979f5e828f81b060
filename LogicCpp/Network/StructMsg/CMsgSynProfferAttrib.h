#pragma once
// A legion member's contribution attributes (2056): user, count and 8-byte entries, to the
// behaviours.
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/StructMsgBase.h"

namespace LogicCpp
{

class CMsgSynProfferAttrib : public StructMsgBase
{
public:
    static constexpr short kId = 2056;
    static constexpr int kHeadSize = 8;
    static constexpr int kEntrySize = 8;

    CMsgSynProfferAttrib();
    ~CMsgSynProfferAttrib() override;

    static void Process(CMsgSynProfferAttrib* record);
};

class CMsgSynProfferAttribHandler : public MsgHandlerTemplate<CMsgSynProfferAttrib>
{
public:
    void Process(CMsgSynProfferAttrib* record) override { CMsgSynProfferAttrib::Process(record); }
};

} // namespace LogicCpp
