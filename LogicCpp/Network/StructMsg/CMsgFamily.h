#pragma once
// Family records (2051), both ways: action, target, data, rank and a counted-string list at 16.
// Requests carry the fixed 16 bytes and the empty list.
#include "LogicCpp/Network/CNetStringPacker.h"
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/StructMsgBase.h"

class CppMsgFamily;

namespace LogicCpp
{

class CMsgFamily : public StructMsgBase, public MsgHandlerTemplate<CppMsgFamily>
{
public:
    static constexpr short kId = 2051;
    static constexpr int kStringsOffset = 16;
    static constexpr int kStringsCapacity = 1005;

    CMsgFamily();
    ~CMsgFamily() override;

    // A new instance, owned by the bridge receiver, handles the bridge requests.
    static void RegisterCSharpMsg();
    static void Process(CMsgFamily* record);
    void Process(CppMsgFamily* message) override;

private:
    CNetStringPacker m_Strings;
};

class CMsgFamilyHandler : public MsgHandlerTemplate<CMsgFamily>
{
public:
    void Process(CMsgFamily* record) override { CMsgFamily::Process(record); }
};

} // namespace LogicCpp
