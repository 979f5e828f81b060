#pragma once
// Server information (1123), 12 bytes, both ways: the action, the server's system time and
// its time zone.
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/StructMsgBase.h"

class CppMsgServerInfo;

namespace LogicCpp
{

class CMsgServerInfo : public StructMsgBase, public MsgHandlerTemplate<CppMsgServerInfo>
{
public:
    static constexpr short kId = 1123;
    static constexpr short kSize = 12;

    CMsgServerInfo();
    ~CMsgServerInfo() override;

    static void RegisterCSharpMsg();
    static void Process(CMsgServerInfo* record);
    void Process(CppMsgServerInfo* message) override;
};

class CMsgServerInfoHandler : public MsgHandlerTemplate<CMsgServerInfo>
{
public:
    void Process(CMsgServerInfo* record) override { CMsgServerInfo::Process(record); }
};

} // namespace LogicCpp
