#pragma once
// The second action record (1032), both ways: 24 bytes of numbers, then on receipt a
// counted-string list; requests are 28 bytes with an empty list.
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/StructMsgBase.h"

class CppMsgAction2;

namespace LogicCpp
{

class CMsgAction2 : public StructMsgBase, public MsgHandlerTemplate<CppMsgAction2>
{
public:
    static constexpr short kId = 1032;
    static constexpr int kSize = 28;
    static constexpr int kStringsOffset = 24;
    static constexpr int kStringsCapacity = 997;

    CMsgAction2();
    ~CMsgAction2() override;

    // A new instance, owned by the bridge receiver, handles the bridge requests.
    static void RegisterCSharpMsg();
    static void Process(CMsgAction2* record);
    void Process(CppMsgAction2* message) override;
};

class CMsgAction2Handler : public MsgHandlerTemplate<CMsgAction2>
{
public:
    void Process(CMsgAction2* record) override { CMsgAction2::Process(record); }
};

} // namespace LogicCpp
