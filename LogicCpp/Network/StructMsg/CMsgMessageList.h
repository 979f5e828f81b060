#pragma once
// A page of the message list (1128), received only: an 8-byte head and whole 184-byte
// entries, at most five in a record.
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/StructMsgBase.h"

namespace LogicCpp
{

class CMsgMessageList : public StructMsgBase
{
public:
    static constexpr short kId = 1128;
    static constexpr int kHeadSize = 8;
    static constexpr int kEntrySize = 184;

    CMsgMessageList();
    ~CMsgMessageList() override;

    // Entries past the received record are not read; usAmount then gives those delivered.
    static void Process(CMsgMessageList* record);
};

class CMsgMessageListHandler : public MsgHandlerTemplate<CMsgMessageList>
{
public:
    void Process(CMsgMessageList* record) override { CMsgMessageList::Process(record); }
};

} // namespace LogicCpp
