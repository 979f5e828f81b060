#pragma once
// Names (1015), both ways: a 4-byte data slot, the kind of name and a counted-string list.
#include "LogicCpp/Network/CNetStringPacker.h"
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/StructMsgBase.h"

class CppMsgName;

namespace LogicCpp
{

class CMsgName : public StructMsgBase, public MsgHandlerTemplate<CppMsgName>
{
public:
    static constexpr short kId = 1015;
    static constexpr unsigned kStringsOffset = 6;
    static constexpr unsigned kStringsCapacity = 1017;
    // The request for another player's battle levels names the player in idTarget alone.
    static constexpr unsigned kBattleLevelsType = 121;
    // The warehouse password check: its text is wiped once sent.
    static constexpr unsigned kDepotPasswordType = 31;

    CMsgName();
    ~CMsgName() override;

    static void RegisterCSharpMsg();
    static void Process(CMsgName* record);
    // Sends 7 + the list's size bytes (the last a zero padding byte).
    void Process(CppMsgName* message) override;

private:
    CNetStringPacker m_Strings;
};

class CMsgNameHandler : public MsgHandlerTemplate<CMsgName>
{
public:
    void Process(CMsgName* record) override { CMsgName::Process(record); }
};

} // namespace LogicCpp
