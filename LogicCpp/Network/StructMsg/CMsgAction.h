#pragma once
// The general-purpose action (1010), 24 bytes of overlapping views, both ways. A received
// record first runs the verification exchange; only six action numbers reach the behaviours.
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/StructMsgBase.h"

class CppMsgMsgAction;

namespace LogicCpp
{

class CMsgAction : public StructMsgBase, public MsgHandlerTemplate<CppMsgMsgAction>
{
public:
    static constexpr short kId = 1010;
    static constexpr int kSize = 24;

    CMsgAction();
    ~CMsgAction() override;

    // A new instance, owned by the bridge receiver, handles the bridge requests.
    static void RegisterCSharpMsg();
    static void Process(CMsgAction* record);
    void Process(CppMsgMsgAction* message) override;
};

class CMsgActionHandler : public MsgHandlerTemplate<CMsgAction>
{
public:
    void Process(CMsgAction* record) override { CMsgAction::Process(record); }
};

} // namespace LogicCpp
