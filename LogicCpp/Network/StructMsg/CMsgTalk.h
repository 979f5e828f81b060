#pragma once
// A talk line (1004), both ways: colour, attributes, time, effect item, look and a
// counted-string list of the line's texts.
#include "LogicCpp/Network/CNetStringPacker.h"
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/StructMsgBase.h"

class CppMsgTalk;

namespace LogicCpp
{

class CMsgTalk : public StructMsgBase, public MsgHandlerTemplate<CppMsgTalk>
{
public:
    static constexpr short kId = 1004;
    static constexpr unsigned kStringsOffset = 20;
    static constexpr unsigned kStringsCapacity = 1001;

    CMsgTalk();
    ~CMsgTalk() override;

    static void RegisterCSharpMsg();
    static void Process(CMsgTalk* record);
    // Sends 23 + the list's size bytes (the last three zero padding).
    void Process(CppMsgTalk* message) override;

private:
    CNetStringPacker m_Strings;
};

class CMsgTalkHandler : public MsgHandlerTemplate<CMsgTalk>
{
public:
    void Process(CMsgTalk* record) override { CMsgTalk::Process(record); }
};

} // namespace LogicCpp
