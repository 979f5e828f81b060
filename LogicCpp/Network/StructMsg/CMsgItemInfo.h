/*
 * CMsgItemInfoHandler leads received records to the static Process, while a CMsgItemInfo object is
 * itself the handler for messages from the behaviours.
 */
#pragma once
// Item information (1008), received: 76 fixed bytes and a counted-string list. The
// behaviours' own 1008 sends nothing.
#include "LogicCpp/Network/CNetStringPacker.h"
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/StructMsgBase.h"

// Used here only by pointer and as a template argument, so the generated protobuf header is needed
// in the .cpp alone.
class CppMsgItemInfo;

namespace LogicCpp
{

class CMsgItemInfo : public StructMsgBase, public MsgHandlerTemplate<CppMsgItemInfo>
{
public:
    static constexpr short kId = 1008;
    static constexpr int kRecordSize = 76;
    // Counted from byte 76, so the list area ends before byte 1021.
    static constexpr unsigned kStringsCapacity = 945;

    CMsgItemInfo();
    ~CMsgItemInfo() override;

    static void RegisterCSharpMsg();
    static void Process(CMsgItemInfo* record);
    void Process(CppMsgItemInfo* message) override;

private:
    CNetStringPacker m_Strings;
};

class CMsgItemInfoHandler : public MsgHandlerTemplate<CMsgItemInfo>
{
public:
    void Process(CMsgItemInfo* record) override { CMsgItemInfo::Process(record); }
};

} // namespace LogicCpp
