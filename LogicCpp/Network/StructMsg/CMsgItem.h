#pragma once
// An item action (1009), 24 bytes, both ways. The words at 4 and 12 are read in several ways
// at once; a request writes the first 16 bytes only, so the last 8 stay zero.
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/StructMsgBase.h"

class CppMsgItem;

namespace LogicCpp
{

class CMsgItem : public StructMsgBase, public MsgHandlerTemplate<CppMsgItem>
{
public:
    static constexpr short kId = 1009;
    static constexpr short kSize = 24;

    CMsgItem();
    ~CMsgItem() override;

    static void RegisterCSharpMsg();
    static void Process(CMsgItem* record);
    void Process(CppMsgItem* message) override;
};

class CMsgItemHandler : public MsgHandlerTemplate<CMsgItem>
{
public:
    void Process(CMsgItem* record) override { CMsgItem::Process(record); }
};

} // namespace LogicCpp
