#pragma once
// Legion records (1107), both ways: action, target, user, index and a counted-string list at
// 13. Requests are 16 bytes: the list stays empty.
#include "LogicCpp/Network/CNetStringPacker.h"
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/StructMsgBase.h"

class CppMsgSyndicate;

namespace LogicCpp
{

class CMsgSyndicate : public StructMsgBase, public MsgHandlerTemplate<CppMsgSyndicate>
{
public:
    static constexpr short kId = 1107;
    static constexpr int kStringsOffset = 13;
    static constexpr int kStringsCapacity = 1009;

    CMsgSyndicate();
    ~CMsgSyndicate() override;

    // A new instance, owned by the bridge receiver, handles the bridge requests.
    static void RegisterCSharpMsg();
    static void Process(CMsgSyndicate* record);
    void Process(CppMsgSyndicate* message) override;

private:
    CNetStringPacker m_Strings;
};

class CMsgSyndicateHandler : public MsgHandlerTemplate<CMsgSyndicate>
{
public:
    void Process(CMsgSyndicate* record) override { CMsgSyndicate::Process(record); }
};

} // namespace LogicCpp
