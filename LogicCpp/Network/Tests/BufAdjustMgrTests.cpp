#include "LogicCpp/Network/BufAdjustMgr.h"

#include "LogicCpp/Base/BaseFunc.h"
#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Tests/LogicTestFixture.h"

#include <string>
#include <vector>

namespace LogicCpp
{

namespace
{
using Bytes = std::vector<unsigned char>;

const char* const kWorkedExample = "[1009]\n"
                                   "type=0      // insert 2 bytes at 8\n"
                                   "beginindex=8\n"
                                   "len=2\n"
                                   "value=0x0102\n"
                                   "[1009]\n"
                                   "direct=1\n"
                                   "type=1\n"
                                   "beginindex=8\n"
                                   "len=2\n"
                                   "[2036]\n"
                                   "type=3\n"
                                   "beginindex=1\n"
                                   "step=6\n"
                                   "loopcountbeginindex=0\n"
                                   "loopcountlen=1\n"
                                   "subtype=1\n"
                                   "subbeginindex=4\n"
                                   "sublen=2\n";

// Applies the rules to payload inside a buffer of the given capacity; returns the result.
Bytes Adjust(BufAdjustMgr& mgr, short id, BufAdjustMgr::NetMsgDirect direction, Bytes payload, int capacity = 1024)
{
    Bytes buffer(static_cast<size_t>(capacity), 0xEE);
    std::copy(payload.begin(), payload.end(), buffer.begin());
    short length = static_cast<short>(payload.size());
    mgr.AdjustBuf(id, direction, buffer.data(), static_cast<short>(capacity), length);
    return Bytes(buffer.begin(), buffer.begin() + length);
}

Bytes Count(int n)
{
    Bytes out;
    for (int i = 0; i < n; ++i)
        out.push_back(static_cast<unsigned char>(i));
    return out;
}

using BufAdjustTest = LogicTest;
} // namespace

TEST_F(BufAdjustTest, WorkedExample)
{
    BufAdjustMgr mgr;
    mgr.ParseInfo(kWorkedExample);
    EXPECT_EQ(Adjust(mgr, 1009, BufAdjustMgr::Receive, Count(12)), (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 2, 1, 8, 9, 10, 11}));
    EXPECT_EQ(Adjust(mgr, 1009, BufAdjustMgr::Send, Adjust(mgr, 1009, BufAdjustMgr::Receive, Count(12))), Count(12));
    const Bytes entries = {2,    0xa0, 0xa1, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7,
                           0xb0, 0xb1, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7};
    EXPECT_EQ(Adjust(mgr, 2036, BufAdjustMgr::Receive, entries),
              (Bytes{2, 0xa0, 0xa1, 0xa2, 0xa3, 0xa6, 0xa7, 0xb0, 0xb1, 0xb2, 0xb3, 0xb6, 0xb7}));
    // Rules only in the other direction, or none at all: unchanged.
    EXPECT_EQ(Adjust(mgr, 2036, BufAdjustMgr::Send, entries), entries);
    EXPECT_EQ(Adjust(mgr, 1004, BufAdjustMgr::Receive, Count(5)), Count(5));
    // A new text replaces every rule.
    mgr.ParseInfo("");
    EXPECT_EQ(Adjust(mgr, 1009, BufAdjustMgr::Receive, Count(12)), Count(12));
}

TEST_F(BufAdjustTest, SendRulesApplyWithoutReceiveRules)
{
    BufAdjustMgr mgr;
    mgr.ParseInfo("[1010]\ndirect=1\ntype=1\nbeginindex=0\nlen=1\n");
    EXPECT_EQ(mgr.GetRuleList(1010, BufAdjustMgr::Receive), nullptr);
    EXPECT_EQ(Adjust(mgr, 1010, BufAdjustMgr::Send, Count(3)), (Bytes{1, 2}));
}

TEST_F(BufAdjustTest, NumberReading)
{
    struct Case
    {
        const char* text;
        unsigned int value;
    };
    const Case cases[] = {{"0x1F", 31}, {"0xff", 255},
                          {"010", 10},  {"0X1F", 0},
                          {"-3", 0},    {"12a", 0},
                          {"", 0},      {"0x", 0},
                          {"0xG1", 0},  {"7", 7},
                          {"+1", 0},    {"0x0102", 258},
                          {"1 2", 0},   {"4294967295", 4294967295u}};
    for (const Case& c : cases)
        EXPECT_EQ(BufAdjustMgr::SaftyAtoi(c.text), c.value) << c.text;

    // Narrowed to 16 signed bits: 32768 and 0x8000 read as negative and are refused.
    BufAdjustMgr mgr;
    mgr.ParseInfo("[1000]\ntype=1\nbeginindex=32768\nlen=1\n[1000]\ntype=1\nbeginindex=0x8000\nlen=1\n"
                  "[1000]\ntype=1\nbeginindex=65536\nlen=1\n");
    const StOperList* rules = mgr.GetRuleList(1000, BufAdjustMgr::Receive);
    ASSERT_NE(rules, nullptr);
    ASSERT_EQ(rules->size(), 3u);
    for (const auto& rule : *rules)
        ASSERT_EQ(rule->type, kStOperDelete);
    EXPECT_EQ(static_cast<const StDelInfo&>(*(*rules)[0]).beginIndex, -32768);
    EXPECT_EQ(static_cast<const StDelInfo&>(*(*rules)[1]).beginIndex, -32768);
    EXPECT_EQ(static_cast<const StDelInfo&>(*(*rules)[2]).beginIndex, 0); // wraps to 0: deletes the first byte
    EXPECT_EQ(Adjust(mgr, 1000, BufAdjustMgr::Receive, Count(3)), (Bytes{1, 2}));
}

TEST_F(BufAdjustTest, TextFormatRules)
{
    struct Case
    {
        const char* text;
        short id;
        BufAdjustMgr::NetMsgDirect direction;
        Bytes expected; // of the payload 0 1 2 3 4 5, capacity 1024
    };
    const Case cases[] = {
        // spaces and carriage returns dropped anywhere
        {"[ 1 0 0 0 ]\r\n type = 1 \r\n beginindex = 2\r\nlen=1", 1000, BufAdjustMgr::Receive, {0, 1, 3, 4, 5}},
        // keys are case-sensitive: "Len" is not "len", so nothing is deleted
        {"[1000]\ntype=1\nbeginindex=2\nLen=1\n", 1000, BufAdjustMgr::Receive, {0, 1, 2, 3, 4, 5}},
        // "direct=01" selects the receive rules
        {"[1000]\ndirect=01\ntype=1\nbeginindex=0\nlen=1\n", 1000, BufAdjustMgr::Receive, {1, 2, 3, 4, 5}},
        // the first of a repeated key counts
        {"[1000]\ntype=1\nbeginindex=4\nbeginindex=0\nlen=1\n", 1000, BufAdjustMgr::Receive, {0, 1, 2, 3, 5}},
        // pairs before the first header join the first section
        {"type=1\nlen=2\n[1000]\nbeginindex=1\n", 1000, BufAdjustMgr::Receive, {0, 3, 4, 5}},
        // a section without type adds nothing; an unknown kind adds nothing
        {"[1000]\nbeginindex=1\nlen=2\n[1000]\ntype=9\nlen=1\n", 1000, BufAdjustMgr::Receive, {0, 1, 2, 3, 4, 5}},
        // a comment ends the line's content; tab is kept as part of the key
        {"[1000]\ntype=1//x\nbeginindex=3 // three\n\tlen=1\nlen=2\n", 1000, BufAdjustMgr::Receive, {0, 1, 2, 5}},
        // an unclosed header closes the section before it and ends everything after it
        {"[1000]\ntype=1\nlen=1\n[1001\ntype=1\nbeginindex=2", 1000, BufAdjustMgr::Receive, {1, 2, 3, 4, 5}},
        // insert with a value of more bytes than its length, copy
        {"[1000]\ntype=0\nbeginindex=6\nlen=3\nvalue=0x0A0B0C0D\n[1000]\ntype=2\nfrombeginindex=0\ntobeginindex=1\nlen="
         "2",
         1000,
         BufAdjustMgr::Receive,
         {0, 0, 1, 3, 4, 5, 0x0D, 0x0C, 0x0B}},
    };
    for (const Case& c : cases)
    {
        BufAdjustMgr mgr;
        mgr.ParseInfo(c.text);
        EXPECT_EQ(Adjust(mgr, c.id, c.direction, Count(6)), c.expected) << c.text;
    }
}

TEST_F(BufAdjustTest, BoundRefusals)
{
    struct Case
    {
        const char* rule;
        int payload;
        int capacity;
        int expectedLength; // -1: unchanged
    };
    const Case cases[] = {
        {"type=0\nbeginindex=0\nlen=3", 8, 10, -1},                      // insert over the capacity by one
        {"type=0\nbeginindex=0\nlen=2", 8, 10, 10},                      // ends exactly at the capacity
        {"type=0\nbeginindex=9\nlen=2", 2, 10, -1},                      // begin + len past the capacity
        {"type=0\nbeginindex=10\nlen=0", 2, 10, 2},                      // empty insert at the capacity
        {"type=0\nbeginindex=5\nlen=8", 2, 16, 10},                      // past the end, padded with zeros
        {"type=1\nbeginindex=6\nlen=3", 8, 10, -1},                      // delete past the length
        {"type=1\nbeginindex=6\nlen=2", 8, 10, 6},                       // delete up to the length
        {"type=2\nfrombeginindex=0\ntobeginindex=8\nlen=2", 8, 10, -1},  // to-end equals capacity
        {"type=2\nfrombeginindex=8\ntobeginindex=0\nlen=2", 10, 10, 10}, // from-end equals capacity
        {"type=2\nfrombeginindex=7\ntobeginindex=0\nlen=2", 8, 10, -1},  // from-end past the length
        {"type=1\nbeginindex=0xFFFF\nlen=1", 8, 10, -1},                 // negative position
        {"type=1\nbeginindex=0\nlen=40000", 8, 10, -1},                  // negative length
        {"type=0\nbeginindex=0\nlen=0x8001", 8, 10, -1},
    };
    for (const Case& c : cases)
    {
        BufAdjustMgr mgr;
        mgr.ParseInfo(std::string("[1500]\n") + c.rule);
        const Bytes out = Adjust(mgr, 1500, BufAdjustMgr::Receive, Count(c.payload), c.capacity);
        if (c.expectedLength < 0)
            EXPECT_EQ(out, Count(c.payload)) << c.rule;
        else
            EXPECT_EQ(static_cast<int>(out.size()), c.expectedLength) << c.rule;
    }
    // The padded insert: value bytes first, zeros after them, old bytes moved on.
    BufAdjustMgr mgr;
    mgr.ParseInfo("[1]\ntype=0\nbeginindex=1\nlen=6\nvalue=0x04030201\n");
    EXPECT_EQ(Adjust(mgr, 1, BufAdjustMgr::Receive, Bytes{9, 8}), (Bytes{9, 1, 2, 3, 4, 0, 0, 8}));
    // A refused operation does not stop the following ones.
    mgr.ParseInfo("[1]\ntype=1\nbeginindex=9\nlen=1\n[1]\ntype=1\nbeginindex=0\nlen=1\n");
    EXPECT_EQ(Adjust(mgr, 1, BufAdjustMgr::Receive, Bytes{9, 8}), (Bytes{8}));
}

TEST_F(BufAdjustTest, Loops)
{
    const char* const loop = "[2000]\ntype=3\nbeginindex=1\nstep=2\nloopcountbeginindex=0\nloopcountlen=1\n"
                             "subtype=0\nsubbeginindex=0\nsublen=1\nsubvalue=0xAA\n";
    BufAdjustMgr mgr;
    mgr.ParseInfo(loop);
    // Each round sees the buffer as the earlier rounds left it: the step is the patched size.
    EXPECT_EQ(Adjust(mgr, 2000, BufAdjustMgr::Receive, Bytes{2, 1, 2}), (Bytes{2, 0xAA, 1, 0xAA, 2}));
    EXPECT_EQ(Adjust(mgr, 2000, BufAdjustMgr::Receive, Bytes{0, 1, 2}), (Bytes{0, 1, 2}));
    // A count of 200 on a small payload: the rounds past the capacity are refused, no overrun.
    // (The third round inserts past the end: the gap reads as zero, never as old buffer bytes.)
    EXPECT_EQ(Adjust(mgr, 2000, BufAdjustMgr::Receive, Bytes{200, 1}, 6), (Bytes{200, 0xAA, 1, 0xAA, 0}));
    // Count position past the length, or a loop without inner operation: nothing.
    mgr.ParseInfo("[2000]\ntype=3\nbeginindex=1\nstep=2\nloopcountbeginindex=5\nloopcountlen=1\nsubtype=1\nsublen=1");
    EXPECT_EQ(Adjust(mgr, 2000, BufAdjustMgr::Receive, Bytes{2, 1, 2}), (Bytes{2, 1, 2}));
    mgr.ParseInfo("[2000]\ntype=3\nbeginindex=1\nstep=2\nloopcountbeginindex=0\nloopcountlen=1\nsubtype=7\nsublen=1");
    EXPECT_EQ(Adjust(mgr, 2000, BufAdjustMgr::Receive, Bytes{2, 1, 2}), (Bytes{2, 1, 2}));
    // A forged four-byte count of two billion ends within the buffer's bounds.
    mgr.ParseInfo("[2000]\ntype=3\nbeginindex=4\nstep=0\nloopcountbeginindex=0\nloopcountlen=4\n"
                  "subtype=2\nsubfrombeginindex=0\nsubtobeginindex=1\nsublen=1");
    EXPECT_EQ(Adjust(mgr, 2000, BufAdjustMgr::Receive, Bytes{0, 0, 0, 0x7F, 5, 6}, 64).size(), 6u);
}

TEST_F(BufAdjustTest, WorkPerMessageIsBoundedByTheBufferSize)
{
    Singleton<LogModule>::Instance()->SetLogFilePath(Folder());
    const std::string errorLog = Folder() + "/CppError_" + GetSysTimeStr("%Y%m%d") + ".log";
    constexpr int kCapacity = 32767;
    constexpr long long kBudget = static_cast<long long>(BufAdjustMgr::kWorkPerCapacityByte) * kCapacity;

    // A forged count with a rule of step 0: every round inserts one byte before the whole
    // payload. Unbounded, the rounds go on until the buffer is full, moving about 0.5 GB.
    BufAdjustMgr mgr;
    mgr.ParseInfo("[2000]\ntype=3\nbeginindex=4\nstep=0\nloopcountbeginindex=0\nloopcountlen=4\n"
                  "subtype=0\nsubbeginindex=0\nsublen=1\nsubvalue=0xAA");
    Bytes forged(1024, 0);
    forged[0] = forged[1] = forged[2] = 0xFF;
    forged[3] = 0x7F;
    const Bytes out = Adjust(mgr, 2000, BufAdjustMgr::Receive, forged, kCapacity);
    ASSERT_GT(out.size(), forged.size());
    EXPECT_LT(out.size(), static_cast<size_t>(kCapacity / 4));
    // Round i moves the payload after position 4 and writes one byte: the rounds done fit the
    // budget, one more would not.
    auto roundCost = [](long long i) { return (1024 + i - 4) + 1 + 1; };
    const long long rounds = static_cast<long long>(out.size() - forged.size());
    long long work = 0;
    for (long long i = 0; i < rounds; ++i)
        work += roundCost(i);
    EXPECT_LE(work, kBudget);
    EXPECT_GT(work + roundCost(rounds), kBudget);
    EXPECT_NE(ReadFile(errorLog).find("AdjustBuf work limit reached, Id:2000"), std::string::npos);
    // Each message has a budget of its own.
    EXPECT_EQ(Adjust(mgr, 2000, BufAdjustMgr::Receive, forged, kCapacity).size(), out.size());

    // A list patch of a full record area applies whole: 128 entries of 8 bytes, 2 bytes
    // inserted into each.
    mgr.ParseInfo("[2001]\ntype=3\nbeginindex=1\nstep=10\nloopcountbeginindex=0\nloopcountlen=1\n"
                  "subtype=0\nsubbeginindex=4\nsublen=2\nsubvalue=0xBBAA");
    Bytes list{128}, patched{128};
    for (int entry = 0; entry < 128; ++entry)
    {
        for (int k = 0; k < 8; ++k)
        {
            if (k == 4)
                patched.insert(patched.end(), {0xAA, 0xBB});
            list.push_back(static_cast<unsigned char>(entry + k));
            patched.push_back(static_cast<unsigned char>(entry + k));
        }
    }
    const std::string logBefore = ReadFile(errorLog);
    EXPECT_EQ(Adjust(mgr, 2001, BufAdjustMgr::Receive, list, 2048), patched);
    EXPECT_EQ(ReadFile(errorLog), logBefore);
}

TEST_F(BufAdjustTest, OverlongLinesAreSkipped)
{
    BufAdjustMgr mgr;
    const std::string longKey(300, 'k');
    mgr.ParseInfo("[1000]\ntype=1\n" + longKey + "=1\nbeginindex=0\nlen=1\n");
    EXPECT_EQ(Adjust(mgr, 1000, BufAdjustMgr::Receive, Count(3)), (Bytes{1, 2}));
    // A value cut at the line area would read as another number; the line is dropped instead.
    mgr.ParseInfo("[1000]\ntype=1\nlen=1\nbeginindex=" + std::string(260, '0') + "2\n");
    EXPECT_EQ(Adjust(mgr, 1000, BufAdjustMgr::Receive, Count(3)), (Bytes{1, 2}));
}

} // namespace LogicCpp

namespace LogicCpp
{

TEST_F(BufAdjustTest, EachKindHasItsOwnRecord)
{
    BufAdjustMgr mgr;
    mgr.ParseInfo("[7]\ntype=0\nbeginindex=1\nlen=2\nvalue=0x0304\n"
                  "[7]\ntype=1\nbeginindex=5\nlen=6\n"
                  "[7]\ntype=2\nfrombeginindex=7\ntobeginindex=8\nlen=9\n"
                  "[7]\ntype=3\nbeginindex=10\nstep=11\nloopcountbeginindex=12\nloopcountlen=2\n"
                  "subtype=2\nsubfrombeginindex=13\nsubtobeginindex=14\nsublen=15\n"
                  "[7]\ntype=3\nsubtype=5\n");
    const StOperList* rules = mgr.GetRuleList(7, BufAdjustMgr::Receive);
    ASSERT_NE(rules, nullptr);
    ASSERT_EQ(rules->size(), 5u);
    ASSERT_EQ((*rules)[0]->type, kStOperInsert);
    const auto& insert = static_cast<const StInsertInfo&>(*(*rules)[0]);
    EXPECT_EQ(insert.beginIndex, 1);
    EXPECT_EQ(insert.len, 2);
    EXPECT_EQ(insert.value, 0x0304);
    ASSERT_EQ((*rules)[1]->type, kStOperDelete);
    EXPECT_EQ(static_cast<const StDelInfo&>(*(*rules)[1]).len, 6);
    ASSERT_EQ((*rules)[2]->type, kStOperCopy);
    const auto& copy = static_cast<const StCopyInfo&>(*(*rules)[2]);
    EXPECT_EQ(copy.fromIndex, 7);
    EXPECT_EQ(copy.toIndex, 8);
    EXPECT_EQ(copy.len, 9);
    ASSERT_EQ((*rules)[3]->type, kStOperLoop);
    const auto& loop = static_cast<const STForInfo&>(*(*rules)[3]);
    EXPECT_EQ(loop.beginIndex, 10);
    EXPECT_EQ(loop.step, 11);
    EXPECT_EQ(loop.count.type, kStOperGetValue);
    EXPECT_EQ(loop.count.beginIndex, 12);
    EXPECT_EQ(loop.count.len, 2);
    ASSERT_NE(loop.inner, nullptr);
    ASSERT_EQ(loop.inner->type, kStOperCopy);
    const auto& inner = static_cast<const StCopyInfo&>(*loop.inner);
    EXPECT_EQ(inner.fromIndex, 13);
    EXPECT_EQ(inner.toIndex, 14);
    EXPECT_EQ(inner.len, 15);
    // An unknown inner kind leaves the loop without one.
    EXPECT_EQ(static_cast<const STForInfo&>(*(*rules)[4]).inner, nullptr);
}

} // namespace LogicCpp
