#pragma once
// Item packages (1102), both ways: a 20-byte head naming the package and the action; listing
// replies carry whole 184-byte item records after it, at most five in a record.
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/StructMsgBase.h"

class CppMsgPackage;

namespace LogicCpp
{

class CMsgPackage : public StructMsgBase, public MsgHandlerTemplate<CppMsgPackage>
{
public:
    static constexpr short kId = 1102;
    static constexpr int kHeadSize = 20;
    static constexpr int kItemSize = 184;
    // The head and room for one record.
    static constexpr short kSize = kHeadSize + kItemSize;

    CMsgPackage();
    ~CMsgPackage() override;

    static void RegisterCSharpMsg();
    // Listing actions (0, 1, 3, 14) carry records, action 2 an item id. Records past the
    // received record are not read; usItemAmount then gives those delivered.
    static void Process(CMsgPackage* record);
    void Process(CppMsgPackage* message) override;
};

class CMsgPackageHandler : public MsgHandlerTemplate<CMsgPackage>
{
public:
    void Process(CMsgPackage* record) override { CMsgPackage::Process(record); }
};

} // namespace LogicCpp
