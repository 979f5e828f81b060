/*
 * Feeds damaged or extreme records to the receive path and checks what is delivered and what is
 * logged. Counts larger than the received bytes, the 1024-byte area or a list's own cap must give
 * only the elements that fit. Texts without a terminator must end at their field width. Oversized
 * records must be dropped, while short and empty ones are still delivered, with zeros in place of
 * the absent bytes. Log lines are counted per record id, so the tests also pin how often a fault
 * is reported.
 */
#include "LogicCpp/Network/StructMsg/Tests/StructMsgFixture.h"

#include <algorithm>

namespace LogicCpp
{

namespace
{
using RecordFaultTest = StructMsgTest;

// The received ids and the length of their fixed layout (heads and one entry where there are
// entries).
const std::pair<short, size_t> kReceivedRecords[] = {
    {1123, 12}, {1015, 7},  {1004, 21},  {1128, 192}, {1006, 288}, {1014, 213}, {1053, 28}, {1009, 24},  {1008, 77},
    {1108, 81}, {1040, 72}, {1102, 204}, {1117, 184}, {1017, 8},   {2037, 28},  {2045, 8},  {1106, 104}, {2053, 84},
    {1032, 25}, {1019, 52}, {2059, 44},  {2051, 17},  {1107, 14},  {1112, 52},  {2056, 8},
};

// Counts matches by moving one character past each hit, so overlapping matches count too.
size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The elements of a repeated field, each decoded.
std::vector<WireFields> Elements(const WireFields& fields, int number)
{
    // A failed decode is reported but its slot stays in the list, so positions still match the
    // encoded elements. EXPECT is used because ASSERT cannot appear in a function that returns a
    // value.
    std::vector<WireFields> elements;
    for (const std::string& bytes : WireBytesList(fields, number))
    {
        elements.emplace_back();
        EXPECT_TRUE(DecodeWire(bytes, elements.back()));
    }
    return elements;
}

// A missing field marks the test as failed and the caller carries on with the returned value.
uint64_t NumberOf(const WireFields& fields, int number)
{
    uint64_t value = 0;
    EXPECT_TRUE(WireNumber(fields, number, value)) << "field " << number;
    return value;
}
} // namespace

TEST_F(RecordFaultTest, CountsAreBoundedByTheReceivedBytesAndTheArea)
{
    struct Case
    {
        const char* what;
        short id;
        RecordBuilder record;
        int listField;
        int countField; // 0: the count is not a field
        size_t delivered;
        bool logged;
    };
    // The expected numbers come from head and element sizes. For 1040 the area holds (1024 - 8) /
    // 64 = 15 whole entries, for 1128 (1024 - 8) / 184 = 5, and for 1102 (1024 - 20) / 184 = 5. A
    // list starts with a count byte and each string has a length byte; the third argument of
    // Strings claims more strings than are written. Record 1117 differs: one creature too many
    // empties the list and logs nothing.
    const Case cases[] = {
        {"entries past the received bytes", 1040, RecordBuilder(8 + 2 * 64 + 10).Put(6, 2, 3), 4, 3, 2, true},
        {"entries past the area", 1040, RecordBuilder(1024).Put(6, 2, 20), 4, 3, 15, true},
        {"count 0", 1040, RecordBuilder(8 + 64).Put(6, 2, 0), 4, 3, 0, false},
        {"messages past the received bytes", 1128, RecordBuilder(8 + 184 + 100).Put(6, 2, 2), 3, 2, 1, true},
        {"messages past the area", 1128, RecordBuilder(1024).Put(6, 2, 6), 3, 2, 5, true},
        {"message count 0", 1128, RecordBuilder(8 + 184).Put(6, 2, 0), 3, 2, 0, false},
        {"items past the received bytes", 1102, RecordBuilder(20 + 184 + 183).Put(4, 1, 1).Put(16, 2, 2), 9, 7, 1,
         true},
        {"items past the area", 1102, RecordBuilder(1024).Put(4, 1, 14).Put(16, 2, 9), 9, 7, 5, true},
        {"item count 0", 1102, RecordBuilder(204).Put(4, 1, 3).Put(16, 2, 0), 9, 7, 0, false},
        {"creatures past the received bytes", 1117, RecordBuilder(16 + 168).Put(14, 2, 2), 8, 7, 0, false},
        {"creatures past the area", 1117, RecordBuilder(1024).Put(14, 2, 7), 8, 7, 0, false},
        {"creature count 0", 1117, RecordBuilder(16 + 168).Put(14, 2, 0), 8, 7, 0, false},
        {"strings past the received bytes", 1015, RecordBuilder(6).Strings(6, {"ab", "cd"}, 5), 5, 0, 2, true},
        {"string cut by the received bytes", 1004, RecordBuilder(20).Strings(20, {"ab", "cdef"}).Resize(20 + 1 + 3 + 3),
         6, 0, 1, true},
        // Three full strings end at 212 + 1 + 3 * 256 = 981; a fourth of 40 bytes would end at
        // 1022, inside the received bytes but past the list's 212 + 809.
        {"strings past the list capacity", 1014,
         RecordBuilder(1024).Strings(
             212, {std::string(255, 's'), std::string(255, 's'), std::string(255, 's'), std::string(40, 't')}),
         83, 0, 3, true},
        {"strings past the area", 1008,
         RecordBuilder(1024).Strings(76, std::vector<std::string>(4, std::string(255, 's'))).Resize(1024), 31, 0, 3,
         true},
    };
    for (const Case& c : cases)
    {
        // The log keeps growing through the test and ids repeat between cases, so only the
        // difference tells what this case added.
        const size_t logBefore = CountOf(ErrorLog(), "Id:" + std::to_string(c.id));
        WireFields fields = ReceiveOne(c.id, c.record.Record());
        EXPECT_EQ(WireBytesList(fields, c.listField).size(), c.delivered) << c.what;
        // The count field normally matches the delivered elements, so 3 announced entries with
        // room for 2 are reported as 2. Record 1117 is the exception and keeps the number from
        // bytes 14 and 15.
        if (c.countField != 0)
            EXPECT_EQ(NumberOf(fields, c.countField),
                      c.id == 1117 ? RecordValue(c.record.Record(), 14, 2) : c.delivered)
                << c.what;
        const size_t logged = CountOf(ErrorLog(), "Id:" + std::to_string(c.id)) - logBefore;
        EXPECT_EQ(logged, c.logged ? 1u : 0u) << c.what;
    }
}

TEST_F(RecordFaultTest, SecondHalfCountsAreBoundedAndTheCountStaysAsReceived)
{
    struct Case
    {
        const char* what;
        short id;
        RecordBuilder record;
        int listField;
        size_t delivered;
        bool logged;
    };
    const std::string full(255, 's');
    // Record 1017 is limited to 35 attributes even though all 40 are present in the bytes. The
    // others stop at whole elements: 2037 gives (1024 - 28) / 8 = 124 and 2038 gives (1024 - 4) /
    // 100 = 10. The counts 0xFFFFFFFF and 0x80000000 would turn negative or overflow in careless
    // signed arithmetic. For 2036, 127 wide elements fit exactly and must not be logged, while 255
    // must be.
    const Case cases[] = {
        {"player attributes past the cap", 1017, RecordBuilder(8 + 40 * 8).Put(4, 4, 40), 3, 35, true},
        {"player attributes past the received bytes", 1017, RecordBuilder(8 + 2 * 8).Put(4, 4, 3), 3, 2, true},
        {"player attribute count at its top", 1017, RecordBuilder(1024).Put(4, 4, 0xFFFFFFFFu), 3, 35, true},
        {"creature attributes past the area", 2037, RecordBuilder(1024).Put(24, 4, 200), 4, 124, true},
        {"item attributes past the received bytes", 2045, RecordBuilder(16).Put(4, 4, 2), 3, 1, true},
        {"contributions past the area", 2056, RecordBuilder(1024).Put(4, 4, 0x80000000u), 3, 127, true},
        {"school members past the area", 2038, RecordBuilder(1024).Put(1, 1, 255), 2, 10, true},
        {"school members past the received bytes", 2038, RecordBuilder(204).Put(1, 1, 3), 2, 2, true},
        {"data elements past the received bytes", 2036, RecordBuilder(12).Put(2, 1, 20), 3, 8, true},
        {"64-bit data elements past the area", 2036, RecordBuilder(1024).Put(2, 1, 255), 9, 127, true},
        {"64-bit data elements inside the area", 2036, RecordBuilder(1024).Put(2, 1, 127), 9, 127, false},
        {"action strings past the received bytes", 1032, RecordBuilder(24).Strings(24, {"ab", "cd"}, 3), 10, 2, true},
        {"family strings past the area", 2051,
         RecordBuilder(1024).Strings(16, std::vector<std::string>(4, full)).Resize(1024), 5, 3, true},
        {"legion strings past the received bytes", 1107,
         RecordBuilder(13).Strings(13, {"ab", "cdef"}).Resize(13 + 1 + 3 + 3), 6, 1, true},
    };
    for (const Case& c : cases)
    {
        // The comma ends the id, so a longer id with the same leading digits is not counted.
        const size_t logBefore = CountOf(ErrorLog(), "Id:" + std::to_string(c.id) + ",");
        WireFields fields = ReceiveOne(c.id, c.record.Record());
        // The elements of 2036 are plain numbers, so they are counted by field number; the other
        // lists hold strings or nested messages and are read as bytes.
        const size_t listed = c.id == 2036 ? fields.count(c.listField) : WireBytesList(fields, c.listField).size();
        EXPECT_EQ(listed, c.delivered) << c.what;
        const size_t logged = CountOf(ErrorLog(), "Id:" + std::to_string(c.id) + ",") - logBefore;
        EXPECT_EQ(logged, c.logged ? 1u : 0u) << c.what;
    }
    // The attribute counts reach the behaviours as received, to compare with the list.
    EXPECT_EQ(NumberOf(ReceiveOne(1017, RecordBuilder(16).Put(4, 4, 40).Record()), 2), 40u);
}

TEST_F(RecordFaultTest, TextsWithoutTerminatorEndAtTheirField)
{
    struct Case
    {
        short id;
        std::vector<RecordFieldValue> puts; // over a record of 'A' bytes
        size_t size;
        int element; // 0: a field of the message itself
        int field;
        size_t index; // which entry of a repeated text
        size_t width;
    };
    // The puts give the records that hold lists a usable count of 1, since the filler would read
    // as 0x4141. For 1102 they also set action 0, one that carries items.
    const Case cases[] = {
        {1006, {}, 288, 0, 77, 0, 16},
        {1006, {}, 288, 0, 77, 1, 16},
        {1053, {}, 28, 0, 5, 0, 19},
        {1128, {{6, 2, 1}}, 8 + 184, 3, 3, 0, 16},
        {1128, {{6, 2, 1}}, 8 + 184, 3, 5, 0, 152},
        {1040, {{6, 2, 1}}, 8 + 64, 4, 16, 0, 16},
        {1102, {{4, 1, 0}, {16, 2, 1}}, 20 + 184, 9, 26, 0, 16},
        {1102, {{4, 1, 0}, {16, 2, 1}}, 20 + 184, 9, 27, 0, 32},
        {1102, {{4, 1, 0}, {16, 2, 1}}, 20 + 184, 9, 29, 0, 16},
        {1102, {{4, 1, 0}, {16, 2, 1}}, 20 + 184, 9, 30, 0, 48},
        {1117, {{14, 2, 1}}, 16 + 168, 8, 45, 0, 18},
    };
    for (const Case& c : cases)
    {
        // The filler goes in first and the puts after it, or the count and action would be
        // overwritten. With the same letter on both sides of a text, reading past its width makes
        // the result too long.
        RecordBuilder record(0);
        record.Bytes(0, std::string(c.size, 'A'));
        for (const RecordFieldValue& put : c.puts)
            record.Put(put);
        WireFields fields = ReceiveOne(c.id, record.Record());
        if (c.element != 0)
        {
            std::vector<WireFields> elements = Elements(fields, c.element);
            ASSERT_EQ(elements.size(), 1u) << c.id;
            // Swapping in the nested message lets the same lookup below serve both plain and
            // nested texts.
            fields = elements[0];
        }
        const std::vector<std::string> texts = WireBytesList(fields, c.field);
        ASSERT_GT(texts.size(), c.index) << c.id << " field " << c.field;
        EXPECT_EQ(texts[c.index], std::string(c.width, 'A')) << c.id << " field " << c.field;
    }
}

TEST_F(RecordFaultTest, OversizedRecordIsRefusedWithoutProcess)
{
    // Record 1012 is not in the shared table, so it is added by hand.
    std::vector<short> ids = {1012};
    for (const auto& [id, size] : kReceivedRecords)
        ids.push_back(id);
    // One byte more than the 1024-byte area is the smallest size that must be refused. Nothing may
    // be delivered or sent, and each id gets one log line.
    const std::vector<unsigned char> huge(1025, 0x5A);
    for (short id : ids)
    {
        EXPECT_TRUE(Receive(id, huge).empty()) << id;
        EXPECT_TRUE(DrainSend(m_Game).empty()) << id;
        EXPECT_EQ(CountOf(ErrorLog(), "Unreadable record dropped, Id:" + std::to_string(id) + ","), 1u) << id;
    }
}

TEST_F(RecordFaultTest, ShortRecordAfterLongOneShowsNothingOfIt)
{
    for (const auto& [id, size] : kReceivedRecords)
    {
        // Filling the record with 0xFF first leaves recognisable values behind, so anything kept
        // from it would change the result of the short record that follows.
        std::vector<unsigned char> full(size, 0xFF);
        const std::vector<BridgeRecordCopy> first = Receive(id, full);
        ASSERT_EQ(first.size(), 1u) << id;
        // Four bytes are less than the fixed length of every id in the table, the smallest being
        // 7.
        const std::vector<unsigned char> shortRecord(4, 0x01);
        const std::vector<BridgeRecordCopy> fromShort = Receive(id, shortRecord);
        std::vector<unsigned char> padded = shortRecord;
        padded.resize(size, 0);
        const std::vector<BridgeRecordCopy> fromPadded = Receive(id, padded);
        ASSERT_EQ(fromShort.size(), 1u) << id;
        ASSERT_EQ(fromPadded.size(), 1u) << id;
        EXPECT_EQ(fromShort[0].payload, fromPadded[0].payload) << id;
        EXPECT_NE(fromShort[0].payload, first[0].payload) << id;
        // The same short record is received a second time, and the log must still hold just one
        // line for this id.
        Receive(id, shortRecord);
        EXPECT_EQ(CountOf(ErrorLog(), "Short record read with zeros, Id:" + std::to_string(id) + ","), 1u) << id;
    }
}

TEST_F(RecordFaultTest, EmptyRecordsAndMissingMessages)
{
    for (const auto& [id, size] : kReceivedRecords)
    {
        // A null message delivers nothing, whereas a record of zero bytes still delivers one
        // message.
        HandleNetMsg(m_Game, id, nullptr, 0, 0);
        EXPECT_TRUE(DrainBridge().empty()) << id;
        EXPECT_EQ(Receive(id, {}).size(), 1u) << id;
    }
}

} // namespace LogicCpp
