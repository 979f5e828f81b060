#pragma once
// School members (2038): a 4-byte head with action and count, then 100-byte entries (at
// most 10 in a record), to the behaviours.
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/StructMsgBase.h"

namespace LogicCpp
{

class CMsgSchoolMember : public StructMsgBase
{
public:
    static constexpr short kId = 2038;
    static constexpr int kHeadSize = 4;
    static constexpr int kEntrySize = 100;

    CMsgSchoolMember();
    ~CMsgSchoolMember() override;

    static void Process(CMsgSchoolMember* record);
};

class CMsgSchoolMemberHandler : public MsgHandlerTemplate<CMsgSchoolMember>
{
public:
    void Process(CMsgSchoolMember* record) override { CMsgSchoolMember::Process(record); }
};

} // namespace LogicCpp
