#pragma once
// The official companion-creature list (1040): an 8-byte head and whole 64-byte entries, at
// most 15 in a record. The behaviours never send one; the request sends the object's own
// 72-byte record, as construction cleared it.
#include "LogicCpp/Network/MsgHandlerTemplate.h"
#include "LogicCpp/Network/StructMsgBase.h"

class CppMsgOfficialTvr;

namespace LogicCpp
{

class CMsgOfficialTvr : public StructMsgBase, public MsgHandlerTemplate<CppMsgOfficialTvr>
{
public:
    static constexpr short kId = 1040;
    static constexpr int kHeadSize = 8;
    static constexpr int kEntrySize = 64;
    static constexpr short kSize = kHeadSize + kEntrySize;

    CMsgOfficialTvr();
    ~CMsgOfficialTvr() override;

    static void RegisterCSharpMsg();
    // Entries past the received record are not read; usAmount then gives those delivered, as
    // the behaviours index the list by it.
    static void Process(CMsgOfficialTvr* record);
    void Process(CppMsgOfficialTvr* message) override;
};

class CMsgOfficialTvrHandler : public MsgHandlerTemplate<CMsgOfficialTvr>
{
public:
    void Process(CMsgOfficialTvr* record) override { CMsgOfficialTvr::Process(record); }
};

} // namespace LogicCpp
