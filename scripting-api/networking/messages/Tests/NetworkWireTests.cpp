// The writer's encodings byte for byte and the reader's way back: packed integers at every row
// boundary, text, fixed-width and float values, math values, byte arrays and frames.
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Color.h"
#include "scripting-api/Matrix4x4.h"
#include "scripting-api/Plane.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/Ray.h"
#include "scripting-api/Rect.h"
#include "scripting-api/networking/NetworkingRegistration.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/objects/NetworkHash128.h"
#include "scripting-api/networking/objects/NetworkInstanceId.h"
#include "scripting-api/networking/objects/NetworkSceneId.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>

namespace NetworkWireTests
{
namespace
{
using OrvaneEngine::Color;
using OrvaneEngine::Color32;
using OrvaneEngine::Matrix4x4;
using OrvaneEngine::Plane;
using OrvaneEngine::Quaternion;
using OrvaneEngine::Ray;
using OrvaneEngine::Rect;
using OrvaneEngine::Vector2;
using OrvaneEngine::Vector3;
using OrvaneEngine::Vector4;
using OrvaneEngine::Networking::ByteArray;
using OrvaneEngine::Networking::LogFilter;
using OrvaneEngine::Networking::MakeByteArray;
using OrvaneEngine::Networking::NetworkHash128;
using OrvaneEngine::Networking::NetworkInstanceId;
using OrvaneEngine::Networking::NetworkReader;
using OrvaneEngine::Networking::NetworkSceneId;
using OrvaneEngine::Networking::NetworkWriter;
using Bytes = std::vector<uint8_t>;

// ToArray stops at the writer's position, so the comparisons see the bytes written and not the
// spare capacity behind them.
Bytes Written(const NetworkWriter& writer)
{
    return *writer.ToArray();
}

// Copies literal bytes into a shared array, so a reader can be tested on input that no writer
// produced.
ByteArray Array(const Bytes& bytes)
{
    return std::make_shared<Bytes>(bytes);
}

// The packed form from its table, written apart from the library's: a value's rows up to
// 67,823, then a marker of 247 plus the least count (at least 3) of its little-endian bytes.
Bytes ReferencePacked(uint64_t v)
{
    if (v <= 240)
        return {static_cast<uint8_t>(v)};
    // The marker, 241 to 248, carries the upper part of the offset from 240. For 2287 the offset
    // is 2047, so 2047 / 256 + 241 = 248 and the second byte is 255.
    if (v <= 2287)
        return {static_cast<uint8_t>((v - 240) / 256 + 241), static_cast<uint8_t>((v - 240) % 256)};
    // These two offset bytes go high byte first, unlike the longer rows below: 67823 - 2288 =
    // 65535 gives 0xFF, 0xFF.
    if (v <= 67823)
        return {249, static_cast<uint8_t>((v - 2288) / 256), static_cast<uint8_t>((v - 2288) % 256)};
    int count = 3;
    // Testing count < 8 first keeps the shift at 56 bits or less, as shifting a 64-bit value by 64
    // is undefined. 67824 is 0x0108F0 and stops at 3 bytes, with marker 250.
    while (count < 8 && (v >> (8 * count)) != 0)
        ++count;
    Bytes out = {static_cast<uint8_t>(247 + count)};
    for (int i = 0; i < count; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return out;
}

class NetworkWire : public ::testing::Test
{
protected:
    // One test below silences the log by raising the shared level, and without the reset that
    // would leak into tests that count log lines.
    void TearDown() override { ResetNetworkingForTests(); }
};

TEST_F(NetworkWire, PackedIntegersByTheTable)
{
    struct Row
    {
        uint64_t value;
        Bytes bytes;
    };
    // The rows sit on both sides of each change of form, for example 2287 in two bytes and 2288 in
    // three, where an off-by-one in a limit would show.
    const Row rows32[] = {
        {240, {0xF0}},
        {241, {0xF1, 0x01}},
        {2287, {0xF8, 0xFF}},
        {2288, {0xF9, 0x00, 0x00}},
        {67823, {0xF9, 0xFF, 0xFF}},
        {67824, {0xFA, 0xF0, 0x08, 0x01}},
        {16777215, {0xFA, 0xFF, 0xFF, 0xFF}},
        {16777216, {0xFB, 0x00, 0x00, 0x00, 0x01}},
        {4294967295u, {0xFB, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Row& row : rows32)
    {
        SCOPED_TRACE(row.value);
        NetworkWriter writer;
        writer.WritePackedUInt32(static_cast<uint32_t>(row.value));
        EXPECT_EQ(Written(writer), row.bytes);
        // Reads the literal bytes and not the writer's output, so a mistake made the same way in
        // both directions cannot cancel out.
        NetworkReader reader(Array(row.bytes));
        EXPECT_EQ(reader.ReadPackedUInt32(), row.value);
        EXPECT_EQ(reader.Remaining(), 0u);
        // The 64-bit form agrees up to 2^32 - 1.
        NetworkWriter wide;
        wide.WritePackedUInt64(row.value);
        EXPECT_EQ(Written(wide), row.bytes);
    }
    // The marker is 247 plus the byte count: 2^32 needs five bytes, so 252, and the largest value
    // needs eight, so 255.
    const Row rows64[] = {
        {4294967296ull, {0xFC, 0x00, 0x00, 0x00, 0x00, 0x01}},
        {~0ull, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Row& row : rows64)
    {
        SCOPED_TRACE(row.value);
        NetworkWriter writer;
        writer.WritePackedUInt64(row.value);
        EXPECT_EQ(Written(writer), row.bytes);
        NetworkReader reader(Array(row.bytes));
        EXPECT_EQ(reader.ReadPackedUInt64(), row.value);
        EXPECT_EQ(reader.Remaining(), 0u);
    }
    // The 32-bit reader takes four bytes after any marker from 251: a 64-bit 2^32 reads as 0,
    // its last byte left.
    NetworkReader narrow(Array(rows64[0].bytes));
    EXPECT_EQ(narrow.ReadPackedUInt32(), 0u);
    EXPECT_EQ(narrow.Remaining(), 1u);
}

TEST_F(NetworkWire, PackedIntegersAgreeWithTheReferenceAtEveryBoundary)
{
    // The list pairs the last value of one form with the first value of the next, from 0 up to the
    // largest 64-bit number.
    const uint64_t boundaries[] = {0,          240,
                                   241,        2287,
                                   2288,       67823,
                                   67824,      16777215,
                                   16777216,   4294967295ull,
                                   1ull << 32, (1ull << 40) - 1,
                                   1ull << 40, (1ull << 48) - 1,
                                   1ull << 48, (1ull << 56) - 1,
                                   1ull << 56, ~0ull};
    // A fixed seed with plain modulo draws gives the same values on every run and standard
    // library, so a failure can be repeated. 18 boundaries with 50 rounds of two give 1,800
    // values.
    std::mt19937_64 random(213);
    std::vector<uint64_t> values;
    for (uint64_t boundary : boundaries)
    {
        for (int i = 0; i < 50; ++i)
        {
            // Near the boundary on either side, then anywhere up to twice it.
            const uint64_t spread = std::max<uint64_t>(boundary / 8, 16);
            // The offset is capped at the boundary itself, so the subtraction cannot wrap below 0.
            // For 240 the spread is 30, and the values run from 211 to 269.
            values.push_back(boundary - std::min<uint64_t>(boundary, random() % spread));
            // Capped by the room left above, so the largest boundary stays at the maximum instead
            // of wrapping round to small values.
            values.push_back(boundary + std::min<uint64_t>(~0ull - boundary, random() % spread));
        }
    }
    for (uint64_t v : values)
    {
        NetworkWriter writer;
        writer.WritePackedUInt64(v);
        // ASSERT ends the test at the first mismatch, since one broken row would otherwise fail
        // for many of the values.
        ASSERT_EQ(Written(writer), ReferencePacked(v)) << v;
        NetworkReader reader(writer.ToArray());
        ASSERT_EQ(reader.ReadPackedUInt64(), v);
        // The 32-bit writer is compared just for values it can hold; the cast below would cut
        // larger ones.
        if (v <= 0xffffffffull)
        {
            NetworkWriter narrow;
            narrow.WritePackedUInt32(static_cast<uint32_t>(v));
            ASSERT_EQ(Written(narrow), ReferencePacked(v)) << v;
            NetworkReader back(narrow.ToArray());
            ASSERT_EQ(back.ReadPackedUInt32(), v);
        }
    }
}

TEST_F(NetworkWire, TextIsACountAndUTF8)
{
    NetworkWriter writer;
    writer.Write("abc");
    // The count is two bytes, low byte first, and has no terminator after the text.
    EXPECT_EQ(Written(writer), (Bytes{0x03, 0x00, 0x61, 0x62, 0x63}));
    // The cast selects the const char* overload for null. Null and empty text both go out as a
    // count of 0, so the reader cannot tell them apart and returns "".
    for (const char* empty : {static_cast<const char*>(nullptr), ""})
    {
        NetworkWriter none;
        none.Write(empty);
        EXPECT_EQ(Written(none), (Bytes{0x00, 0x00}));
        NetworkReader reader(none.ToArray());
        EXPECT_EQ(reader.ReadString(), "");
    }
    // A malformed byte goes out as U+FFFD, and the count is of what goes out.
    NetworkWriter malformed;
    // The explicit length passes the malformed byte in as part of the text. It grows from one byte
    // to three, so a count taken from the input, 2, would be wrong where 4 is right.
    malformed.Write(std::string_view("a\xff", 2));
    EXPECT_EQ(Written(malformed), (Bytes{0x04, 0x00, 0x61, 0xEF, 0xBF, 0xBD}));
    // Well-formed text of any plane goes out as it stands.
    NetworkWriter wide;
    // One two-byte and one four-byte character: the count is 6, in bytes and not in characters.
    wide.Write("\xc5\x81\xf0\x9f\x98\x80");
    EXPECT_EQ(Written(wide), (Bytes{0x06, 0x00, 0xC5, 0x81, 0xF0, 0x9F, 0x98, 0x80}));
    NetworkReader wideBack(wide.ToArray());
    EXPECT_EQ(wideBack.ReadString(), "\xc5\x81\xf0\x9f\x98\x80");
    // A received malformed byte reads as U+FFFD, and the text after it stands.
    NetworkReader received(Array({0x02, 0x00, 0xC3, 0x28}));
    // 0xC3 announces a continuation byte, but 0x28 is an ordinary "(". Just the first byte is
    // replaced, so the result is four bytes long from a count of 2.
    EXPECT_EQ(received.ReadString(), "\xef\xbf\xbd(");
}

TEST_F(NetworkWire, TextOfTheLongestLengthPassesAndLongerIsRefusedFirst)
{
    NetworkWriter writer;
    writer.Write(std::string(32767, 'x'));
    // 32,767 bytes of text plus the two-byte count.
    EXPECT_EQ(writer.AsArraySegment().count, 32769u);
    NetworkReader reader(writer.ToArray());
    EXPECT_EQ(reader.ReadString(), std::string(32767, 'x'));

    NetworkWriter refused;
    // One byte ahead of the refused text makes the later check telling: the count must still be 1,
    // so neither the text nor its length prefix went out.
    refused.Write(static_cast<uint8_t>(1));
    EXPECT_THROW(refused.Write(std::string(32768, 'x')), System::IndexOutOfRangeException);
    // Two-byte characters count as their bytes: 16,384 of them are 32,768 bytes.
    std::string twoByte;
    // The number of characters is well inside the limit, so this fails only if the check is made
    // on the encoded bytes.
    for (int i = 0; i < 16384; ++i)
        twoByte += "\xc3\xa9";
    EXPECT_THROW(refused.Write(twoByte), System::IndexOutOfRangeException);
    EXPECT_EQ(refused.AsArraySegment().count, 1u) << "nothing was written";

    // A count of 32,768 or more is refused on reading, before its bytes are asked for.
    for (uint16_t count : {uint16_t{32768}, uint16_t{65535}})
    {
        Bytes bytes = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)};
        // The array really holds as many bytes as the count claims, so the error can come from the
        // limit alone and not from running out of input.
        bytes.resize(2 + count, 'x');
        NetworkReader hostile(Array(bytes));
        EXPECT_THROW(hostile.ReadString(), System::IndexOutOfRangeException) << count;
    }
    // A count past the bytes there are raises; the count itself was consumed.
    NetworkReader short_(Array({0x05, 0x00, 0x61}));
    // The count asks for 5 bytes and one is left. The position stays just after the count, at 2,
    // with the remaining byte unread.
    EXPECT_THROW(short_.ReadString(), System::IndexOutOfRangeException);
    EXPECT_EQ(short_.get_Position(), 2u);
}

TEST_F(NetworkWire, CharactersBytesAndBooleans)
{
    NetworkWriter writer;
    // A character travels as its low byte, so U+0141 goes out as 0x41 and comes back as "A".
    // Characters above U+00FF do not survive the trip.
    writer.Write(u'\u0141');
    writer.Write(static_cast<int8_t>(-2));
    writer.Write(true);
    writer.Write(false);
    EXPECT_EQ(Written(writer), (Bytes{0x41, 0xFE, 0x01, 0x00}));
    NetworkReader reader(writer.ToArray());
    EXPECT_EQ(reader.ReadChar(), u'A');
    EXPECT_EQ(reader.ReadSByte(), -2);
    EXPECT_TRUE(reader.ReadBoolean());
    EXPECT_FALSE(reader.ReadBoolean());
    // A byte of 2 reads as false because the test is for equality with 1, not for non-zero. 0xFF
    // widens without a sign to U+00FF.
    NetworkReader two(Array({0x02, 0xFF}));
    EXPECT_FALSE(two.ReadBoolean()) << "only the byte 1 is true";
    EXPECT_EQ(two.ReadChar(), u'\xff');
}

TEST_F(NetworkWire, FixedWidthValuesAreLittleEndian)
{
    NetworkWriter writer;
    // The static type of the argument picks the overload and with it the width on the wire, so the
    // casts matter: the same number as int16_t takes 2 bytes and as int64_t 8.
    writer.Write(static_cast<int16_t>(-2));
    writer.Write(static_cast<uint16_t>(0x0102));
    writer.Write(static_cast<int32_t>(-3));
    writer.Write(static_cast<uint32_t>(0x01020304));
    writer.Write(static_cast<int64_t>(-4));
    writer.Write(static_cast<uint64_t>(0x0102030405060708ull));
    // 2 + 2 + 4 + 4 + 8 + 8 = 28 bytes, with no packing even for small values.
    EXPECT_EQ(Written(writer),
              (Bytes{0xFE, 0xFF, 0x02, 0x01, 0xFD, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 0xFC, 0xFF,
                     0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}));
    NetworkReader reader(writer.ToArray());
    EXPECT_EQ(reader.ReadInt16(), -2);
    EXPECT_EQ(reader.ReadUInt16(), 0x0102);
    EXPECT_EQ(reader.ReadInt32(), -3);
    EXPECT_EQ(reader.ReadUInt32(), 0x01020304u);
    EXPECT_EQ(reader.ReadInt64(), -4);
    EXPECT_EQ(reader.ReadUInt64(), 0x0102030405060708ull);
}

TEST_F(NetworkWire, AShortMultiByteReadConsumesWhatThereIs)
{
    // Multi-byte reads go byte by byte, so a failure leaves the position at the end of the input,
    // unlike ReadBytes, which checks first and stays put. A caller cannot retry from the same
    // place.
    NetworkReader reader(Array({0x01, 0x02}));
    EXPECT_THROW(reader.ReadUInt32(), System::IndexOutOfRangeException);
    EXPECT_EQ(reader.get_Position(), 2u);
    // The marker 0xFB calls for four bytes and one follows, so the marker and that byte are
    // consumed before the error.
    NetworkReader packed(Array({0xFB, 0x01}));
    EXPECT_THROW(packed.ReadPackedUInt32(), System::IndexOutOfRangeException);
    EXPECT_EQ(packed.get_Position(), 2u);
    // A hash takes 16 bytes, so the last one is missing.
    NetworkReader hash(Array(Bytes(15, 1)));
    EXPECT_THROW(hash.ReadNetworkHash128(), System::IndexOutOfRangeException);
    EXPECT_EQ(hash.get_Position(), 15u);
}

TEST_F(NetworkWire, FloatsAndDoublesKeepTheirBits)
{
    // The list has quiet and signalling NaNs with payload bits, negative zero, the smallest
    // denormal and infinity, the values a conversion through another type or an arithmetic step
    // could change.
    const uint32_t floats[] = {0x7fc12345u, 0xffa00001u, 0x80000000u, 0x00000001u, 0x3f800000u, 0x7f800000u};
    const uint64_t doubles[] = {0x7ff8000000000123ull, 0xfff0000000000001ull, 0x8000000000000000ull,
                                0x3ff0000000000000ull};
    NetworkWriter writer;
    for (uint32_t bits : floats)
        writer.Write(std::bit_cast<float>(bits));
    for (uint64_t bits : doubles)
        writer.Write(std::bit_cast<double>(bits));
    const Bytes bytes = Written(writer);
    ASSERT_EQ(bytes.size(), 6u * 4 + 4u * 8);
    EXPECT_EQ((Bytes(bytes.begin(), bytes.begin() + 4)), (Bytes{0x45, 0x23, 0xC1, 0x7F}));
    NetworkReader reader(writer.ToArray());
    for (uint32_t bits : floats)
        EXPECT_EQ(std::bit_cast<uint32_t>(reader.ReadSingle()), bits);
    for (uint64_t bits : doubles)
        EXPECT_EQ(std::bit_cast<uint64_t>(reader.ReadDouble()), bits);
}

TEST_F(NetworkWire, MathValuesInFieldOrder)
{
    Matrix4x4 matrix;
    // Each element is 10 * row + column, so its value tells where it came from: row 2, column 3
    // holds 23.
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
            matrix.set_Item(r, c, static_cast<float>(10 * r + c));
    }
    NetworkWriter writer;
    writer.Write(matrix);
    NetworkReader floats(writer.ToArray());
    // The elements go out row by row. A column-by-column order would start 0, 10, 20, 30.
    const float expected[] = {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33};
    for (float value : expected)
        EXPECT_EQ(floats.ReadSingle(), value);
    NetworkReader back(writer.ToArray());
    const Matrix4x4 read = back.ReadMatrix4x4();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(read.get_Item(i), matrix.get_Item(i));

    // The stream carries no type marks, so the reads below must follow the order of these writes
    // exactly.
    NetworkWriter values;
    values.Write(Vector2(1, 2));
    values.Write(Vector3(3, 4, 5));
    values.Write(Vector4(6, 7, 8, 9));
    values.Write(Color(0.1f, 0.2f, 0.3f, 0.4f));
    values.Write(Color32(1, 2, 3, 4));
    values.Write(Quaternion(0.5f, 0.25f, 0.125f, 1));
    values.Write(Rect(1, 2, 30, 40));
    NetworkHash128 hash;
    // Different values at the two ends would reveal a hash written in reverse order.
    hash.byte0 = 0xab;
    hash.byte15 = 0xcd;
    values.Write(hash);
    values.Write(NetworkInstanceId(300));
    values.Write(NetworkSceneId(7));
    // Ids are packed, so 300 takes two bytes and 7 takes one; the other terms are fixed sizes. The
    // sum is 107.
    EXPECT_EQ(values.AsArraySegment().count, 8u + 12 + 16 + 16 + 4 + 16 + 16 + 16 + 2 + 1);
    const Bytes bytes = Written(values);
    EXPECT_EQ((Bytes(bytes.begin() + 52, bytes.begin() + 56)), (Bytes{1, 2, 3, 4})) << "Color32 as its four bytes";
    // The fields before the hash take 88 bytes, so its first byte is at 88 and its last at 88 + 15
    // = 103.
    EXPECT_EQ(bytes[88], 0xab);
    EXPECT_EQ(bytes[103], 0xcd);
    NetworkReader reader(values.ToArray());
    EXPECT_EQ(reader.ReadVector2(), Vector2(1, 2));
    EXPECT_EQ(reader.ReadVector3(), Vector3(3, 4, 5));
    EXPECT_EQ(reader.ReadVector4(), Vector4(6, 7, 8, 9));
    EXPECT_EQ(reader.ReadColor(), Color(0.1f, 0.2f, 0.3f, 0.4f));
    const Color32 c32 = reader.ReadColor32();
    EXPECT_EQ((Bytes{c32.r, c32.g, c32.b, c32.a}), (Bytes{1, 2, 3, 4}));
    const Quaternion q = reader.ReadQuaternion();
    EXPECT_EQ((std::vector<float>{q.x, q.y, q.z, q.w}), (std::vector<float>{0.5f, 0.25f, 0.125f, 1}));
    const Rect rect = reader.ReadRect();
    EXPECT_EQ((std::vector<float>{rect.get_x(), rect.get_y(), rect.get_width(), rect.get_height()}),
              (std::vector<float>{1, 2, 30, 40}));
    EXPECT_EQ(reader.ReadNetworkHash128(), hash);
    EXPECT_EQ(reader.ReadNetworkId(), NetworkInstanceId(300));
    EXPECT_EQ(reader.ReadSceneId(), NetworkSceneId(7));
    EXPECT_EQ(reader.Remaining(), 0u);
}

TEST_F(NetworkWire, PlanesAndRaysAreNormalisedOnReading)
{
    NetworkWriter writer;
    // The plane and the ray are written by hand from their parts, because raw vectors can carry a
    // normal or direction that is not of unit length.
    writer.Write(Vector3(0, 3, 4));
    writer.Write(7.0f);
    writer.Write(Vector3(1, 2, 3));
    writer.Write(Vector3(0, 0, 5));
    NetworkReader reader(writer.ToArray());
    const Plane plane = reader.ReadPlane();
    // (0, 3, 4) has length 5, giving 0.6 and 0.8. The distance is taken as sent: it stays 7 and is
    // not divided by 5 as well.
    EXPECT_FLOAT_EQ(plane.get_normal().y, 0.6f);
    EXPECT_FLOAT_EQ(plane.get_normal().z, 0.8f);
    EXPECT_EQ(plane.get_distance(), 7.0f);
    const Ray ray = reader.ReadRay();
    EXPECT_EQ(ray.get_origin(), Vector3(1, 2, 3));
    // The direction (0, 0, 5) becomes a unit vector, while the origin above is unchanged.
    EXPECT_EQ(ray.get_direction(), Vector3(0, 0, 1));

    NetworkWriter back;
    back.Write(plane);
    back.Write(ray);
    // A plane is four floats and a ray six.
    EXPECT_EQ(back.AsArraySegment().count, 16u + 24u);
}

TEST_F(NetworkWire, ByteArraysUpToTheLongestPassAndLongerAreRefusedWithOneLine)
{
    // 65,535 is the largest size two bytes can hold. The mark in the last element shows after the
    // trip that the tail arrived too.
    const ByteArray longest = MakeByteArray(65535);
    (*longest)[65534] = 0x5a;
    NetworkWriter writer;
    writer.WriteBytesAndSize(longest, 65535);
    EXPECT_EQ(writer.AsArraySegment().count, 65537u);
    EXPECT_FALSE(writer.IsUnsendable());
    NetworkReader reader(writer.ToArray());
    const ByteArray read = reader.ReadBytesAndSize();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->size(), 65535u);
    EXPECT_EQ((*read)[65534], 0x5a);

    // One byte more would wrap to a size of 0 in the 16-bit field, and a reader would then take
    // the data as whatever comes next.
    const ByteArray tooLong = MakeByteArray(65536);
    struct Form
    {
        const char* name;
        void (*write)(NetworkWriter&, const ByteArray&);
    };
    // The size check has to hold for each of these entry points, with or without an explicit count
    // or offset.
    const Form forms[] = {
        {"WriteBytesAndSize", [](NetworkWriter& w, const ByteArray& a) { w.WriteBytesAndSize(a, 65536); }},
        {"WriteBytesFull", [](NetworkWriter& w, const ByteArray& a) { w.WriteBytesFull(a); }},
        {"Write count", [](NetworkWriter& w, const ByteArray& a) { w.Write(a, 65536); }},
        {"Write offset", [](NetworkWriter& w, const ByteArray& a) { w.Write(a, 0, 65536); }},
    };
    for (const Form& form : forms)
    {
        SCOPED_TRACE(form.name);
        // A fresh capture for each form, so the count of lines below belongs to this form alone.
        CapturedLog log;
        NetworkWriter refused;
        refused.Write(static_cast<uint8_t>(9));
        // An over-long array does not raise. The writer logs, writes nothing and marks itself, so
        // the caller learns of the refusal from IsUnsendable.
        form.write(refused, tooLong);
        EXPECT_EQ(refused.AsArraySegment().count, 1u) << "nothing written, not even the size";
        EXPECT_TRUE(refused.IsUnsendable());
        EXPECT_EQ(log.Count("65536"), 1u) << log.Text();
        // The mark belongs to one message, so a reused writer is not blocked by an earlier
        // refusal.
        refused.StartMessage(50);
        EXPECT_FALSE(refused.IsUnsendable()) << "a new message starts unmarked";
    }
    // Silenced lines still mark.
    LogFilter::set_currentLogLevel(6);
    CapturedLog quiet;
    NetworkWriter silenced;
    silenced.WriteBytesFull(tooLong);
    // The mark must not depend on the log level, or a program with a quiet log would send a
    // message with a field missing.
    EXPECT_TRUE(silenced.IsUnsendable());
    EXPECT_EQ(quiet.Count("65536"), 0u);
}

TEST_F(NetworkWire, NullAndEmptyByteArrays)
{
    NetworkWriter writer;
    // A null array overrides the given count: the size written is 0, not 5.
    writer.WriteBytesAndSize(nullptr, 5);
    writer.WriteBytesAndSize(MakeByteArray(3), 0);
    writer.WriteBytesFull(nullptr);
    writer.WriteBytesFull(MakeByteArray(0));
    // Null, a count of 0 and an empty array give the same two zero bytes, four times over, so the
    // difference is lost on the wire.
    EXPECT_EQ(Written(writer), Bytes(8, 0));
    NetworkReader reader(writer.ToArray());
    EXPECT_EQ(reader.ReadBytesAndSize(), nullptr) << "a size of 0 reads as no array";
    const ByteArray none = reader.ReadBytes(0);
    ASSERT_NE(none, nullptr) << "ReadBytes of 0 gives an empty array";
    EXPECT_TRUE(none->empty());
    // A negative count is refused before it could turn into a huge unsigned size.
    EXPECT_THROW(reader.ReadBytes(-1), System::IndexOutOfRangeException);
    EXPECT_THROW(reader.ReadBytes(7), System::IndexOutOfRangeException) << "more than the 6 bytes left";
    // Just the first size field was consumed; the empty read and the two refused ones left the
    // position alone.
    EXPECT_EQ(reader.get_Position(), 2u);
    // A source shorter than its count raises, unlike an over-long array, which marks the writer.
    // The check comes before the size is written, so no stray size field is left.
    EXPECT_THROW(writer.WriteBytesAndSize(MakeByteArray(2), 3), System::IndexOutOfRangeException);
    EXPECT_EQ(writer.AsArraySegment().count, 8u) << "a source shorter than its count writes nothing";
}

TEST_F(NetworkWire, FramesCarryTheBodyLengthAndTheId)
{
    NetworkWriter writer;
    writer.StartMessage(35);
    writer.FinishMessage();
    // The header is the body length and then the id, two bytes each with the low byte first: an
    // empty body gives 0, and 35 is 0x23.
    EXPECT_EQ(Written(writer), (Bytes{0x00, 0x00, 0x23, 0x00}));

    // Starting a message goes back to the beginning of the array, so the earlier frame is
    // overwritten and the output holds this one alone. The id is signed and -2 travels as 0xFE,
    // 0xFF.
    writer.StartMessage(-2);
    writer.Write(static_cast<uint32_t>(7));
    writer.FinishMessage();
    // The length of 4 covers the body and leaves out the four header bytes.
    EXPECT_EQ(Written(writer), (Bytes{0x04, 0x00, 0xFE, 0xFF, 0x07, 0x00, 0x00, 0x00}));
    EXPECT_FALSE(writer.IsUnsendable());

    // A body longer than the length field holds is refused, never sent with a cut length.
    CapturedLog log;
    // Each write of 35,000 bytes is within the limit for one array, so the excess shows up when
    // FinishMessage measures the whole body. 70,000 cut to 16 bits would be 4,464, and a receiver
    // would take the rest for further frames.
    const ByteArray half = MakeByteArray(35000);
    writer.StartMessage(60);
    writer.Write(half, 35000);
    writer.Write(half, 35000);
    writer.FinishMessage();
    EXPECT_TRUE(writer.IsUnsendable());
    EXPECT_EQ(log.Count("70000"), 1u) << log.Text();
    // The previous frame left a 4 in this byte, so the zero also shows that its old length does
    // not remain.
    EXPECT_EQ((*writer.AsArray())[0], 0x00);
    EXPECT_EQ((*writer.AsArray())[1], 0x00) << "no truncated length is stored";
}
} // namespace
} // namespace NetworkWireTests
