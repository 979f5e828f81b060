#pragma once
// The query (1041), request only: target, data, action, query type and a counted-string list.
#include "LogicCpp/Network/CNetStringPacker.h"
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/StructMsgBase.h"

class CppMsgQueryInfo;

namespace LogicCpp
{

class CMsgQueryInfo : public StructMsgBase, public MsgHandlerTemplate<CppMsgQueryInfo>
{
public:
    static constexpr short kId = 1041;
    static constexpr unsigned kStringsOffset = 12;
    static constexpr unsigned kStringsCapacity = 1009;

    CMsgQueryInfo();
    ~CMsgQueryInfo() override;

    static void RegisterCSharpMsg();
    // Sends 15 + the list's size bytes (the last three zero padding).
    void Process(CppMsgQueryInfo* message) override;

private:
    CNetStringPacker m_Strings;
};

} // namespace LogicCpp
