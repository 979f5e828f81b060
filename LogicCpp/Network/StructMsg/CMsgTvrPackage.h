#pragma once
// Companion-creature packages (1117), both ways: a 16-byte head (two 32-bit fields at odd
// offsets), then whole 168-byte creature records.
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/StructMsgBase.h"

class CppMsgTvrPackage;

namespace LogicCpp
{

class CMsgTvrPackage : public StructMsgBase, public MsgHandlerTemplate<CppMsgTvrPackage>
{
public:
    static constexpr short kId = 1117;
    static constexpr int kHeadSize = 16;
    static constexpr int kCreatureSize = 168;
    static constexpr short kSize = 184;

    CMsgTvrPackage();
    ~CMsgTvrPackage() override;

    static void RegisterCSharpMsg();
    // The records come all or none: only when every counted record lies in the received bytes.
    static void Process(CMsgTvrPackage* record);
    void Process(CppMsgTvrPackage* message) override;
};

class CMsgTvrPackageHandler : public MsgHandlerTemplate<CMsgTvrPackage>
{
public:
    void Process(CMsgTvrPackage* record) override { CMsgTvrPackage::Process(record); }
};

} // namespace LogicCpp
