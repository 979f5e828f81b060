#pragma once
// The player's changed attributes (1017): id, count and (type, value) pairs, at most 35,
// to the behaviours.
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/StructMsgBase.h"

namespace LogicCpp
{

class CMsgUserAttrib : public StructMsgBase
{
public:
    static constexpr short kId = 1017;
    static constexpr int kHeadSize = 8;
    static constexpr int kEntrySize = 8;
    static constexpr int kMaxEntries = 35;

    CMsgUserAttrib();
    ~CMsgUserAttrib() override;

    static void Process(CMsgUserAttrib* record);
};

class CMsgUserAttribHandler : public MsgHandlerTemplate<CMsgUserAttrib>
{
public:
    void Process(CMsgUserAttrib* record) override { CMsgUserAttrib::Process(record); }
};

} // namespace LogicCpp
