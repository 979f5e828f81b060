// The network animator's parameter block: one value per selected parameter by its type code,
// nothing for triggers, no count; a block cut short or holding a float that is not finite is
// refused whole, and the auto-send selection wraps at 32.
#include "Platform/ManagedRuntime/Corlib.h"
#include "scripting-api/networking/components/NetworkAnimator.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace NetworkAnimatorBlockTests
{
using Value = OrvaneEngine::Networking::NetworkAnimator::ParameterValue;
using OrvaneEngine::Networking::NetworkAnimator;
using OrvaneEngine::Networking::NetworkReader;
using OrvaneEngine::Networking::NetworkWriter;

// These codes must equal the ones WriteBlock and ReadBlock switch on, since a value's type field
// alone selects which of its fields goes into the block.
constexpr int32_t kFloat = 1;
constexpr int32_t kInt = 3;
constexpr int32_t kBool = 4;
constexpr int32_t kTrigger = 9;

Value Int(int32_t v)
{
    Value value;
    value.type = kInt;
    value.intValue = v;
    return value;
}
Value Float(float v)
{
    Value value;
    value.type = kFloat;
    value.floatValue = v;
    return value;
}
Value Bool(bool v)
{
    Value value;
    value.type = kBool;
    value.boolValue = v;
    return value;
}
// The 77 is a decoy: a trigger has no bytes in the block, so if this number turned up in the
// output the expected bytes would no longer match.
Value Trigger()
{
    Value value;
    value.type = kTrigger;
    value.intValue = 77;
    return value;
}

std::vector<uint8_t> BytesOf(const std::vector<Value>& values)
{
    NetworkWriter writer;
    NetworkAnimator::WriteBlock(writer, values);
    // An absent array counts as no bytes, which lets the empty row and the lone trigger compare
    // equal to an empty list.
    const auto array = writer.ToArray();
    return array ? *array : std::vector<uint8_t>();
}

// The receiver's layout: the same types with their values cleared.
std::vector<Value> LayoutOf(const std::vector<Value>& values)
{
    // The block carries no types, so ReadBlock must be given them in the sender's order. Clearing
    // the values makes sure that a later match comes from the bytes and not from the input.
    std::vector<Value> layout;
    for (const Value& value : values)
    {
        Value cleared;
        cleared.type = value.type;
        layout.push_back(cleared);
    }
    return layout;
}

NetworkReader ReaderOver(const std::vector<uint8_t>& bytes)
{
    // The reader gets its own copy of the bytes, so a caller may pass a temporary, as the
    // cut-short test does.
    return NetworkReader(std::make_shared<std::vector<uint8_t>>(bytes));
}

TEST(NetworkAnimatorBlock, EachTypeWritesItsValueTriggersNothingAndTheBlockReadsBack)
{
    struct Row
    {
        const char* name;
        std::vector<Value> values;
        std::vector<uint8_t> bytes;
    };
    // Expected bytes worked out by hand. Int 241 is one above 240, giving the lead byte 241 and
    // then 1. Int -1 is packed as the unsigned 0xFFFFFFFF, the marker 251 followed by four 255
    // bytes. 1.0f is 0x3F800000, lowest byte first. The mixed row is 4 + 1 + 0 + 1 = 6 bytes, the
    // trigger adding none.
    const std::vector<Row> rows = {
        {"empty", {}, {}},
        {"small int packed", {Int(5)}, {5}},
        {"int 241 takes two bytes", {Int(241)}, {241, 1}},
        {"negative int as its bits", {Int(-1)}, {251, 255, 255, 255, 255}},
        {"float as its 4 bytes", {Float(1.0f)}, {0x00, 0x00, 0x80, 0x3f}},
        {"bools", {Bool(true), Bool(false)}, {1, 0}},
        {"trigger alone", {Trigger()}, {}},
        {"mixed, trigger skipped", {Float(0.5f), Int(2), Trigger(), Bool(true)}, {0x00, 0x00, 0x00, 0x3f, 2, 1}},
    };
    for (const Row& row : rows)
    {
        const std::vector<uint8_t> bytes = BytesOf(row.values);
        EXPECT_EQ(bytes, row.bytes) << row.name;
        std::vector<Value> layout = LayoutOf(row.values);
        NetworkReader reader = ReaderOver(bytes);
        EXPECT_EQ(NetworkAnimator::ReadBlock(reader, layout), std::nullopt) << row.name;
        // Stops the test before the loop below indexes both lists with the same i.
        ASSERT_EQ(layout.size(), row.values.size());
        for (size_t i = 0; i < layout.size(); ++i)
        {
            // Only the field belonging to the type is compared. A trigger has nothing to compare:
            // its 77 was not sent, so the layout still holds the cleared value.
            if (row.values[i].type == kInt)
                EXPECT_EQ(layout[i].intValue, row.values[i].intValue) << row.name << " " << i;
            if (row.values[i].type == kFloat)
                EXPECT_EQ(layout[i].floatValue, row.values[i].floatValue) << row.name << " " << i;
            if (row.values[i].type == kBool)
                EXPECT_EQ(layout[i].boolValue, row.values[i].boolValue) << row.name << " " << i;
        }
    }
}

// Tries each possible cut, from no bytes up to one short of the whole, then the opposite case of
// one byte too many.
TEST(NetworkAnimatorBlock, ABlockCutShortRaisesAtItsEndAndLeavesEveryValueAsItWas)
{
    const std::vector<Value> sent = {Int(300), Float(2.5f), Bool(true), Int(7)};
    const std::vector<uint8_t> whole = BytesOf(sent);
    // Int 300 packs into 2 bytes, the float takes 4, the bool 1 and Int 7 one, 8 in total, so the
    // loop cuts at lengths 0 to 7.
    ASSERT_EQ(whole.size(), 2u + 4u + 1u + 1u);
    for (size_t length = 0; length < whole.size(); ++length)
    {
        std::vector<Value> layout = LayoutOf(sent);
        // Values that differ from both the cleared and the sent ones reveal a partial update. At
        // length 7 the first three values are all readable and only the last is missing, yet 11
        // and 3.0 must survive. ReadBlock therefore may not touch the layout until the whole block
        // has been read.
        layout[0].intValue = 11;
        layout[1].floatValue = 3.0f;
        NetworkReader reader = ReaderOver(std::vector<uint8_t>(whole.begin(), whole.begin() + long(length)));
        EXPECT_THROW(NetworkAnimator::ReadBlock(reader, layout), System::IndexOutOfRangeException) << length;
        EXPECT_EQ(layout[0].intValue, 11) << length;
        EXPECT_EQ(layout[1].floatValue, 3.0f) << length;
        EXPECT_FALSE(layout[2].boolValue) << length;
        EXPECT_EQ(layout[3].intValue, 0) << length;
    }
    // Trailing bytes are not the block's: they are left unread.
    std::vector<uint8_t> longer = whole;
    longer.push_back(9);
    std::vector<Value> layout = LayoutOf(sent);
    NetworkReader reader = ReaderOver(longer);
    EXPECT_EQ(NetworkAnimator::ReadBlock(reader, layout), std::nullopt);
    // The last value is right although a byte follows it: the layout, not the end of the data,
    // tells ReadBlock where to stop.
    EXPECT_EQ(layout[3].intValue, 7);
}

// Unlike a short block, which throws, a float that is not finite is reported through the return
// value, and the layout stays untouched.
TEST(NetworkAnimatorBlock, AFloatThatIsNotFiniteRefusesTheWholeBlockNamingItsPlace)
{
    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()})
    {
        const std::vector<Value> sent = {Int(4), Float(1.0f), Float(bad)};
        std::vector<Value> layout = LayoutOf(sent);
        NetworkReader reader = ReaderOver(BytesOf(sent));
        // The result is the position in the value list, not a byte offset: the bad float is entry
        // 2, though its bytes start at offset 5, after one byte for the int and four for the first
        // float.
        EXPECT_EQ(NetworkAnimator::ReadBlock(reader, layout), std::optional<size_t>(2)) << bad;
        EXPECT_EQ(layout[0].intValue, 0) << "nothing is taken from a refused block";
        EXPECT_EQ(layout[1].floatValue, 0.0f);
    }
}
} // namespace NetworkAnimatorBlockTests
