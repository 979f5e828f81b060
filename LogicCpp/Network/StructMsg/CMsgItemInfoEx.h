/*
 * CMsgItemInfoExHandler passes each received record to the static Process; with no handler base
 * for a protobuf message, the record class has no way back to the server.
 */
#pragma once
// Extended item information (1108), received only: 80 fixed bytes and a counted-string list.
#include "LogicCpp/Network/CNetStringPacker.h"
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/StructMsgBase.h"

namespace LogicCpp
{

class CMsgItemInfoEx : public StructMsgBase
{
public:
    static constexpr short kId = 1108;
    static constexpr int kRecordSize = 80;
    // The list area runs from byte 80 to just before byte 1021.
    static constexpr unsigned kStringsCapacity = 941;

    CMsgItemInfoEx();
    ~CMsgItemInfoEx() override;

    static void Process(CMsgItemInfoEx* record);

private:
    CNetStringPacker m_Strings;
};

class CMsgItemInfoExHandler : public MsgHandlerTemplate<CMsgItemInfoEx>
{
public:
    void Process(CMsgItemInfoEx* record) override { CMsgItemInfoEx::Process(record); }
};

} // namespace LogicCpp
