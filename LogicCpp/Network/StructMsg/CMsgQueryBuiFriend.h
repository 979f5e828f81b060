#pragma once
// The partner query (2059), 12 bytes, request only; the answer comes as a partner record.
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/StructMsgBase.h"

class CppMsgQueryBuiFriend;

namespace LogicCpp
{

class CMsgQueryBuiFriend : public StructMsgBase, public MsgHandlerTemplate<CppMsgQueryBuiFriend>
{
public:
    static constexpr short kId = 2059;
    static constexpr int kSize = 12;

    CMsgQueryBuiFriend();
    ~CMsgQueryBuiFriend() override;

    // A new instance, owned by the bridge receiver, handles the bridge requests.
    static void RegisterCSharpMsg();
    void Process(CppMsgQueryBuiFriend* message) override;
};

} // namespace LogicCpp
