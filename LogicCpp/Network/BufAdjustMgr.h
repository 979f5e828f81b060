#pragma once
// Rewrites game-server struct-message payloads in place when a server's record layout differs
// from the compiled one. The behaviours push the rules as text ("gamenetbufadjust"): sections
// "[id]" of "key=value" lines, each section one insert, delete, copy or loop over counted
// entries, for receiving (before the handlers parse) or sending (before framing). Every
// operation applies whole or not at all, and none reads or writes outside the caller's buffer.
#include "LogicCpp/Network/StOperInfo.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace LogicCpp
{

using StOperList = std::vector<std::unique_ptr<IStOperInfo>>;

class BufAdjustMgr
{
public:
    enum NetMsgDirect
    {
        Receive = 0,
        Send = 1,
    };

    // Replaces all rules with those of the text.
    void ParseInfo(const std::string& text);
    // Applies the rules of the id for the direction to the first length bytes of a buffer of
    // capacity bytes; length becomes the patched length.
    void AdjustBuf(short id, NetMsgDirect direction, unsigned char* buffer, short capacity, short& length);

    const std::string& GetRules() const { return m_Text; }
    const StOperList* GetRuleList(short id, NetMsgDirect direction) const;

    // Strict number reading: "0x" + hex digits or decimal digits only; anything else is 0.
    static unsigned int SaftyAtoi(const std::string& text) { return LogicCpp::SaftyAtoi(text); }

    // Bytes the rules of one message may move or write, per byte of the buffer's capacity. A
    // loop moves the record's tail once per entry, so the work grows with the square of a
    // forged count; this bound still lets a list patch of a 1024-byte record area with entries
    // of 4 bytes or more apply whole. Operations past it are refused with a log line.
    static constexpr int kWorkPerCapacityByte = 256;

private:
    using RuleMap = std::map<short, StOperList>;
    using KeyMap = std::map<std::string, std::string>;

    void GenInfo(short id, const KeyMap& keys);

    // Working state of one AdjustBuf call.
    bool OperInsert(const StInsertInfo& oper, long long shift);
    bool OperDel(const StDelInfo& oper, long long shift);
    bool OperCopy(const StCopyInfo& oper, long long shift);
    // An insert, delete or copy; false for any other record.
    bool Apply(const IStOperInfo& oper, long long shift);
    // Takes an operation's bytes from the message's budget; false (logged once per message)
    // when they are more than what is left.
    bool Spend(long long bytes);
    int GetValue(const StGetValueInfo& info) const;
    void OperFor(const STForInfo& loop);

    RuleMap m_RecvRules;
    RuleMap m_SendRules;
    std::string m_Text;
    unsigned char* m_Buf = nullptr;
    int m_Capacity = 0;
    int m_Length = 0;
    short m_Id = 0;
    long long m_Budget = 0;
    bool m_BudgetSpent = false;
};

} // namespace LogicCpp
