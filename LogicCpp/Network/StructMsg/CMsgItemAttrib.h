#pragma once
// The changed attributes of one item (2045): item, count and (type, value) pairs, to the
// behaviours.
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/StructMsgBase.h"

namespace LogicCpp
{

class CMsgItemAttrib : public StructMsgBase
{
public:
    static constexpr short kId = 2045;
    static constexpr int kHeadSize = 8;
    static constexpr int kEntrySize = 8;

    CMsgItemAttrib();
    ~CMsgItemAttrib() override;

    static void Process(CMsgItemAttrib* record);
};

class CMsgItemAttribHandler : public MsgHandlerTemplate<CMsgItemAttrib>
{
public:
    void Process(CMsgItemAttrib* record) override { CMsgItemAttrib::Process(record); }
};

} // namespace LogicCpp
