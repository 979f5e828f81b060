#pragma once
// The attributes of a family (2053), 84 bytes, to the behaviours; each name is one element
// of its repeated field.
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/StructMsgBase.h"

namespace LogicCpp
{

class CMsgFamilyAttrInfo : public StructMsgBase
{
public:
    static constexpr short kId = 2053;
    static constexpr int kSize = 84;

    CMsgFamilyAttrInfo();
    ~CMsgFamilyAttrInfo() override;

    static void Process(CMsgFamilyAttrInfo* record);
};

class CMsgFamilyAttrInfoHandler : public MsgHandlerTemplate<CMsgFamilyAttrInfo>
{
public:
    void Process(CMsgFamilyAttrInfo* record) override { CMsgFamilyAttrInfo::Process(record); }
};

} // namespace LogicCpp
