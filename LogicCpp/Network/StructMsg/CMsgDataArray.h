#pragma once
// A short array of numbers (2036), both ways: action, count and a data area whose element
// width the record does not say, so every width's reading goes to the behaviours.
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/StructMsgBase.h"

class CppMsgDataArray;

namespace LogicCpp
{

class CMsgDataArray : public StructMsgBase, public MsgHandlerTemplate<CppMsgDataArray>
{
public:
    static constexpr short kId = 2036;
    static constexpr int kHeadSize = 4;
    static constexpr int kSize = 12;

    CMsgDataArray();
    ~CMsgDataArray() override;

    // A new instance, owned by the bridge receiver, handles the bridge requests.
    static void RegisterCSharpMsg();
    static void Process(CMsgDataArray* record);
    void Process(CppMsgDataArray* message) override;
};

class CMsgDataArrayHandler : public MsgHandlerTemplate<CMsgDataArray>
{
public:
    void Process(CMsgDataArray* record) override { CMsgDataArray::Process(record); }
};

} // namespace LogicCpp
