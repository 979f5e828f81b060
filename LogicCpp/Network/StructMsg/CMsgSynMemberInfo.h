#pragma once
// A legion member (1112), 52 bytes, both ways; a request carries only the name.
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/StructMsgBase.h"

class CppMsgSynMemberInfo;

namespace LogicCpp
{

class CMsgSynMemberInfo : public StructMsgBase, public MsgHandlerTemplate<CppMsgSynMemberInfo>
{
public:
    static constexpr short kId = 1112;
    static constexpr int kSize = 52;

    CMsgSynMemberInfo();
    ~CMsgSynMemberInfo() override;

    // A new instance, owned by the bridge receiver, handles the bridge requests.
    static void RegisterCSharpMsg();
    static void Process(CMsgSynMemberInfo* record);
    void Process(CppMsgSynMemberInfo* message) override;
};

class CMsgSynMemberInfoHandler : public MsgHandlerTemplate<CMsgSynMemberInfo>
{
public:
    void Process(CMsgSynMemberInfo* record) override { CMsgSynMemberInfo::Process(record); }
};

} // namespace LogicCpp
