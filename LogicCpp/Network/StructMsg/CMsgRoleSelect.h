#pragma once
// The role-selection request (1066): the account and the authorising account, 8 bytes.
// Request only.
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/StructMsgBase.h"

class CppMsgRoleSelect;

namespace LogicCpp
{

class CMsgRoleSelect : public StructMsgBase, public MsgHandlerTemplate<CppMsgRoleSelect>
{
public:
    static constexpr short kId = 1066;
    static constexpr short kSize = 8;

    CMsgRoleSelect();
    ~CMsgRoleSelect() override;

    static void RegisterCSharpMsg();
    void Process(CppMsgRoleSelect* message) override;
};

} // namespace LogicCpp
