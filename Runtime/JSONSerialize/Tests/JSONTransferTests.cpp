// The JSON transfer functions over native values: the written form of each type and the
// reading rules for members of every kind.
#include "Runtime/JSONSerialize/JSONRead.h"
#include "Runtime/JSONSerialize/JSONWrite.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/AllowNameConversions.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/BitField.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Writes value as one member of a fresh writer's root object and returns the whole text, so the
// result of WriteMember(0.5f) is {"f":0.5}. The value is taken by copy, which gives Transfer a
// named variable even when the caller passes a literal.
template<class T>
std::string WriteMember(T value, const char* name = "f", TransferMetaFlags flags = 0, bool pretty = false)
{
    JSONWrite writer(0, nullptr);
    writer.Transfer(value, name, flags);
    std::string text;
    writer.OutputToString(text, pretty);
    return text;
}

// The field after reading member "f" of json into a field holding initial.
template<class T>
T ReadMember(const std::string& json, T initial, TransferMetaFlags flags = 0, bool* found = nullptr)
{
    // The copy is declared before the reader, so the characters the reader was given outlive it.
    std::string buffer = json;
    JSONRead reader(buffer.c_str(), 0, kMemDefault, true);
    // A fatal ASSERT can't stand in a function that returns a value, so a parse error is reported
    // here and the read still runs.
    EXPECT_FALSE(reader.HasParseError()) << json;
    T value = initial;
    // A member the reader can't use leaves value at initial. Callers therefore pick an initial
    // that differs from the expected result wherever the two outcomes must be told apart.
    reader.Transfer(value, "f", flags);
    // This has to be asked straight after the Transfer it is about, because the answer belongs to
    // the last property read.
    if (found != nullptr)
        *found = reader.DidReadLastProperty();
    return value;
}

TEST(JSONWrite, FloatIsWrittenAsItsExactDoubleAndReadsBackTheSameFloat)
{
    // The float is widened to double before it is written. 0.1f is not 0.1, so the digits show the
    // double nearest to what the float really holds, and narrowing that double on the way back
    // gives the same float.
    const std::string text = WriteMember(0.1f);
    EXPECT_EQ(text, "{\"f\":0.10000000149011612}");
    EXPECT_EQ(ReadMember(text, 0.0f), 0.1f);
    EXPECT_EQ(WriteMember(0.5f), "{\"f\":0.5}");
    // A whole number keeps a ".0", which marks it as floating point in the text.
    EXPECT_EQ(WriteMember(1.0f), "{\"f\":1.0}");
}

TEST(JSONWrite, NegativeZeroIsZeroAndNonFiniteValuesAreNull)
{
    // The sign of a negative zero is lost in the text, so it does not survive a round trip.
    EXPECT_EQ(WriteMember(-0.0), "{\"f\":0.0}");
    // JSON has no literal for NaN or infinity, so both become null. The value is lost: a field
    // that was infinite reads back as 0.
    EXPECT_EQ(WriteMember(std::numeric_limits<float>::quiet_NaN()), "{\"f\":null}");
    EXPECT_EQ(WriteMember(-std::numeric_limits<double>::infinity()), "{\"f\":null}");
    // Reading null back into a float gives 0.
    EXPECT_EQ(ReadMember("{\"f\":null}", 5.0f), 0.0f);
}

TEST(JSONWrite, VersionedTypesLeadWithTheirVersionAsText)
{
    // The version is the first member and is quoted, although it is a number. The members follow
    // in the order the type transfers them.
    Rectf rect(1, 2, 3, 4);
    EXPECT_EQ(WriteMember(rect),
              "{\"f\":{\"serializedVersion\":\"2\",\"x\":1.0,\"y\":2.0,\"width\":3.0,\"height\":4.0}}");
    BitField mask;
    mask.m_Bits = 5;
    EXPECT_EQ(WriteMember(mask), "{\"f\":{\"serializedVersion\":\"2\",\"m_Bits\":5}}");
    // A type without a version gets no serializedVersion member, so its text starts with its first
    // field.
    ColorRGBA32 color(1, 2, 3, 255);
    EXPECT_EQ(WriteMember(color), "{\"f\":{\"r\":1,\"g\":2,\"b\":3,\"a\":255}}");
}

TEST(JSONWrite, SixtyFourBitHexFormIsTheBytesInMemoryOrder)
{
    // Under the hex flag each byte gives two digits, lowest address first. On a little-endian
    // machine the value 1 is the byte 01 followed by seven zero bytes, hence sixteen digits that
    // start with 01.
    EXPECT_EQ(WriteMember(int64_t(1), "f", kJSONHex64), "{\"f\":\"0100000000000000\"}");
    // Without the flag a 64-bit value is a plain decimal number, here the largest unsigned one
    // with its digits intact.
    EXPECT_EQ(WriteMember(uint64_t(18446744073709551615ull)), "{\"f\":18446744073709551615}");
    EXPECT_EQ(ReadMember("{\"f\":\"0100000000000000\"}", int64_t(0), kJSONHex64), 1);
    // FF is the first byte in memory and so the lowest one, which makes the value 255. Upper-case
    // digits are accepted.
    EXPECT_EQ(ReadMember("{\"f\":\"FF00000000000000\"}", uint64_t(0), kJSONHex64), 255u);
    // Too short, not hexadecimal, or not a string: the field keeps its value.
    EXPECT_EQ(ReadMember("{\"f\":\"01\"}", int64_t(9), kJSONHex64), 9);
    // The length is right and just the last digit is bad, yet nothing of the text is stored: the
    // value is taken whole or not at all.
    EXPECT_EQ(ReadMember("{\"f\":\"010000000000000g\"}", int64_t(9), kJSONHex64), 9);
    EXPECT_EQ(ReadMember("{\"f\":1}", int64_t(9), kJSONHex64), 9);
    // Without the flag the same field type reads an ordinary JSON number, sign included.
    EXPECT_EQ(ReadMember("{\"f\":-5}", int64_t(9)), -5);
}

TEST(JSONWrite, PrettyFormIndentsByFourSpaces)
{
    // One writer takes four members of different shape, so the expected text also fixes the commas
    // between siblings and the extra four spaces for each level of nesting. The empty list stays
    // on one line as [].
    JSONWrite writer(0, nullptr);
    int a = 1;
    Vector3f v(1, 2, 3);
    std::vector<int> list{4, 5};
    std::vector<int> empty;
    writer.Transfer(a, "a");
    writer.Transfer(v, "v");
    writer.Transfer(list, "l");
    writer.Transfer(empty, "e");
    std::string text;
    writer.OutputToString(text, true);
    EXPECT_EQ(text, "{\n"
                    "    \"a\": 1,\n"
                    "    \"v\": {\n"
                    "        \"x\": 1.0,\n"
                    "        \"y\": 2.0,\n"
                    "        \"z\": 3.0\n"
                    "    },\n"
                    "    \"l\": [\n"
                    "        4,\n"
                    "        5\n"
                    "    ],\n"
                    "    \"e\": []\n"
                    "}");
}

// The compact and indented texts of one member.
template<class T>
std::pair<std::string, std::string> BothForms(T value, TransferMetaFlags flags = 0)
{
    // Each form comes from its own writer, so the second text can't be affected by the first
    // having been taken.
    return {WriteMember(value, "f", flags, false), WriteMember(value, "f", flags, true)};
}

// The indented text is made from the compact one: each value must keep its characters.
TEST(JSONWrite, PrettyFormKeepsEachValueAsTheCompactFormWritesIt)
{
    // The values are picked for characters that a pass over the text could disturb: exponents,
    // signs, long digit runs, and a string with quotes, backslashes, control characters and bytes
    // above 127.
    const std::pair<std::string, std::string> cases[] = {
        BothForms(0.1f),
        BothForms(1e21),
        BothForms(1.5e-7),
        BothForms(-2.5),
        BothForms(123456789.123456789),
        BothForms(std::numeric_limits<double>::denorm_min()),
        BothForms(std::numeric_limits<double>::max()),
        BothForms(-7),
        BothForms(std::numeric_limits<int64_t>::min()),
        BothForms(std::numeric_limits<uint64_t>::max()),
        BothForms(int64_t(1), kJSONHex64),
        BothForms(std::string("q\"\\\n\x01\x7f\xC3\xA9/")),
        BothForms(true),
        BothForms(std::numeric_limits<float>::infinity()),
    };
    for (const auto& [compact, pretty] : cases)
    {
        // With a start position of 0, rfind can match at the beginning and nowhere else, which
        // makes this a prefix test. It guards the fixed offsets used next.
        ASSERT_EQ(compact.rfind("{\"f\":", 0), 0u) << compact;
        // Five characters open the object and one closes it. For {"f":true}, which has ten, this
        // takes four characters from position 5 and leaves true.
        const std::string value = compact.substr(5, compact.size() - 6);
        EXPECT_EQ(pretty, "{\n    \"f\": " + value + "\n}") << compact;
    }
}

TEST(JSONWrite, OutputCanBeTakenMoreThanOnceAndWritingGoesOn)
{
    JSONWrite writer(0, nullptr);
    std::string text;
    // A writer without members already has an object as its root, so both forms give {}. The same
    // string is passed each time and holds just the latest text, since output replaces what was
    // there.
    writer.OutputToString(text, false);
    EXPECT_EQ(text, "{}");
    writer.OutputToString(text, true);
    EXPECT_EQ(text, "{}");
    int a = 1;
    writer.Transfer(a, "a");
    writer.OutputToString(text, false);
    EXPECT_EQ(text, "{\"a\":1}");
    // Taking the text neither closes nor consumes the writer: a second call gives the same text,
    // and members added later join the same object.
    writer.OutputToString(text, false);
    EXPECT_EQ(text, "{\"a\":1}");
    std::vector<Vector3f> list(1, Vector3f(1, 2, 3));
    writer.Transfer(list, "l");
    writer.OutputToString(text, false);
    EXPECT_EQ(text, "{\"a\":1,\"l\":[{\"x\":1.0,\"y\":2.0,\"z\":3.0}]}");
}

TEST(JSONWrite, ValueInsideAScalarIsDroppedWithALog)
{
    // The log capture has to exist before the transfers that are expected to log.
    CapturedLog log;
    JSONWrite writer(0, nullptr);
    writer.TransferValue("f", nullptr, 0,
                         [&]
                         {
                             // This turns the node of "f" into a string. The two transfers that
                             // follow would need an object to put their members in, so they are
                             // dropped and the string stays as it is.
                             writer.TransferStringToCurrentNode("x");
                             int a = 1;
                             Vector3f v(1, 2, 3);
                             writer.Transfer(a, "a");
                             writer.Transfer(v, "v");
                         });
    int after = 2;
    // After the callback the writer is back at the root, so "g" becomes a sibling of "f" and the
    // earlier mistake does not spoil later members.
    writer.Transfer(after, "g");
    std::string text;
    writer.OutputToString(text, false);
    EXPECT_EQ(text, "{\"f\":\"x\",\"g\":2}");
    EXPECT_TRUE(log.Contains("Unexpected node type."));
}

TEST(JSONWrite, StringsStopAtTheirFirstZeroAndAreEscaped)
{
    // The explicit length 3 puts the zero inside the string; without it the constructor itself
    // would stop there and the case would show nothing.
    EXPECT_EQ(WriteMember(std::string("a\0b", 3)), "{\"f\":\"a\"}");
    // Quote, backslash and newline are escaped, while the two bytes of a UTF-8 character pass
    // through unchanged.
    EXPECT_EQ(WriteMember(std::string("q\"\\\n\xC3\xA9")), "{\"f\":\"q\\\"\\\\\\n\xC3\xA9\"}");
    // The escape decodes to a zero character, so the value that arrives ends before it and "b" is
    // lost.
    EXPECT_EQ(ReadMember<std::string>("{\"f\":\"a\\u0000b\"}", "keep"), "a");
}

TEST(JSONWrite, IgnoredFieldsAreNeitherWrittenNorRead)
{
    EXPECT_EQ(WriteMember(3, "f", kJSONIgnoreField), "{}");
    // Starts as true, so that false afterwards can just have come from the read.
    bool found = true;
    // The member is present in the text; the flag alone keeps the field at 3.
    EXPECT_EQ(ReadMember("{\"f\":1}", 3, kJSONIgnoreField, &found), 3);
    EXPECT_FALSE(found);
}

// The member is raw JSON placed after "f":, so a text value carries its own quotes.
struct IntCase
{
    const char* member;
    int expected;
};

TEST(JSONRead, IntFromEachKindOfMember)
{
    // Text is read as leading decimal digits, so " -7x" gives -7 and "abc" gives 0. Numbers that
    // don't fit an int behave as if limited to the unsigned 32-bit range and then reinterpreted:
    // 1e20 becomes 4294967295, which is -1 as an int, and -3.9 is limited to 0. Other kinds of
    // member give 0.
    const IntCase cases[] = {
        {"\"42\"", 42}, {"\" -7x\"", -7}, {"3.9", 3},         {"-3.9", 0}, {"2147483648", INT_MIN},
        {"true", 0},    {"null", 0},      {"[1]", 0},         {"{}", 0},   {"-2147483648", INT_MIN},
        {"1e20", -1},   {"\"abc\"", 0},   {"4294967295", -1},
    };
    // No case expects 77, so a field the reader failed to store would show up.
    for (const IntCase& c : cases)
        EXPECT_EQ(ReadMember(std::string("{\"f\":") + c.member + "}", 77), c.expected) << c.member;
    bool found = true;
    // A missing member differs from null: null stores 0, a missing one leaves the field alone.
    EXPECT_EQ(ReadMember("{\"g\":1}", 77, 0, &found), 77);
    EXPECT_FALSE(found);
}

TEST(JSONRead, NarrowIntegersKeepTheLowBits)
{
    // 200 does not fit a signed char, and its low eight bits stand for 200 - 256 = -56.
    EXPECT_EQ(ReadMember<signed char>("{\"f\":200}", 0), -56);
    EXPECT_EQ(ReadMember<unsigned char>("{\"f\":-1}", 9), 0);
    // 65537 is 65536 + 1, and sixteen bits keep the 1.
    EXPECT_EQ(ReadMember<unsigned short>("{\"f\":65537}", 0), 1);
    // For an unsigned field the value is limited before it is stored: below zero gives 0, and 1e12
    // gives the largest 32-bit value.
    EXPECT_EQ(ReadMember<unsigned>("{\"f\":-3}", 9u), 0u);
    EXPECT_EQ(ReadMember<unsigned>("{\"f\":1e12}", 9u), 4294967295u);
}

TEST(JSONRead, BoolFromEachKindOfMember)
{
    // Text counts as true when it spells "true" in whatever case; "yes" does not. A number is true
    // unless it is zero, and null, objects and arrays give false.
    const std::pair<const char*, bool> cases[] = {
        {"\"TRUE\"", true}, {"\"yes\"", false}, {"2", true},   {"0.0", false},
        {"null", false},    {"true", true},     {"{}", false}, {"[1]", false},
    };
    // The field starts at the opposite of the expected value, so one left untouched fails.
    for (const auto& [member, expected] : cases)
        EXPECT_EQ(ReadMember(std::string("{\"f\":") + member + "}", !expected), expected) << member;
}

TEST(JSONRead, StringFromEachKindOfMember)
{
    // Whole numbers beyond 32 bits keep their digits, while a fraction is printed with six
    // decimals. Null and arrays store an empty string over "keep".
    const std::pair<const char*, const char*> cases[] = {
        {"5", "5"},
        {"-5", "-5"},
        {"3000000000", "3000000000"},
        {"-3000000000", "-3000000000"},
        {"2.5", "2.500000"},
        {"false", "false"},
        {"true", "true"},
        {"null", ""},
        {"[1]", ""},
        {"\"x\"", "x"},
    };
    for (const auto& [member, expected] : cases)
        EXPECT_EQ(ReadMember<std::string>(std::string("{\"f\":") + member + "}", "keep"), expected) << member;
}

TEST(JSONRead, FloatingPointFromTextIsTheFloatOfTheText)
{
    // Text goes through float even when the field is a double, so the result is 0.1f widened and
    // not 0.1. A JSON number, as in the next check, keeps its full double precision.
    EXPECT_EQ(ReadMember("{\"f\":\"0.1\"}", 0.0), double(0.1f));
    EXPECT_EQ(ReadMember("{\"f\":0.1}", 0.0), 0.1);
    EXPECT_EQ(ReadMember("{\"f\":\"-2.5e3\"}", 0.0f), -2.5f);
    EXPECT_EQ(ReadMember("{\"f\":true}", 3.0), 0.0);
}

TEST(JSONRead, ContainerFromNullEmptiesFromOtherKindsStaysAndLogs)
{
    CapturedLog log;
    // Null is a valid way to say empty and logs nothing. This check has to come before the
    // wrong-kind read, because the capture keeps what was logged earlier.
    EXPECT_TRUE(ReadMember("{\"f\":null}", std::vector<int>{1, 2}).empty());
    EXPECT_FALSE(log.Contains("Unexpected node type."));
    // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(ReadMember("{\"f\":5}", std::vector<int>{1, 2}), (std::vector<int>{1, 2}));
    EXPECT_TRUE(log.Contains("Unexpected node type."));
    // Resized to the array: new elements start at zero, elements of another kind give 0.
    EXPECT_EQ(ReadMember("{\"f\":[7,\"8\",null]}", std::vector<int>{1}), (std::vector<int>{7, 8, 0}));
    dynamic_array<int> grown(kMemTempAlloc);
    // The same rule holds for the engine's own array type: the object in the middle gives 0 and
    // the elements after it are still read.
    grown = ReadMember("{\"f\":[1,{},3]}", grown);
    ASSERT_EQ(grown.size(), 3u);
    EXPECT_EQ(grown[1], 0);
}

TEST(JSONRead, LayerMaskOfTheFirstVersionFillsTheUpperBits)
{
    // Without a usable version, or with version 1, 32 (0x20) gains the upper sixteen bits and
    // becomes 0xFFFF0020, while 31 stays as it is. Version 2 is accepted as text or as a number
    // and leaves the bits untouched.
    const std::pair<const char*, unsigned> cases[] = {
        {"{\"m_Bits\":32}", 0xFFFF0020u},
        {"{\"serializedVersion\":\"2\",\"m_Bits\":32}", 32u},
        {"{\"serializedVersion\":2,\"m_Bits\":32}", 32u},
        {"{\"serializedVersion\":\"1\",\"m_Bits\":32}", 0xFFFF0020u},
        // Neither an integer nor decimal text: the first version.
        {"{\"serializedVersion\":\"two\",\"m_Bits\":32}", 0xFFFF0020u},
        {"{\"serializedVersion\":[2],\"m_Bits\":32}", 0xFFFF0020u},
        {"{\"m_Bits\":31}", 31u},
    };
    for (const auto& [member, expected] : cases)
    {
        BitField mask;
        mask.m_Bits = 0;
        EXPECT_EQ(ReadMember(std::string("{\"f\":") + member + "}", mask).m_Bits, expected) << member;
    }
}

TEST(JSONRead, DuplicateKeysGiveTheFirst)
{
    EXPECT_EQ(ReadMember("{\"f\":1,\"f\":2}", 0), 1);
}

TEST(JSONRead, CompoundValueFromAnArrayTakesElementsInOrderAndEachArrayStartsAtItsFirst)
{
    // The second array has one element more than the vector has members. The 7 is left unread, and
    // "b" starts at its own first element instead of carrying on from where "a" stopped.
    std::string text = "{\"a\":[1,2,3],\"b\":[4,5,6,7]}";
    JSONRead reader(text.c_str(), 0, kMemDefault, true);
    Vector3f a, b;
    reader.Transfer(a, "a");
    reader.Transfer(b, "b");
    EXPECT_EQ(a, Vector3f(1, 2, 3));
    EXPECT_EQ(b, Vector3f(4, 5, 6));
    // Elements past the end find nothing.
    std::string shortText = "{\"a\":[9]}";
    JSONRead shortReader(shortText.c_str(), 0, kMemDefault, true);
    Vector3f c(1, 1, 1);
    // x takes the 9. y and z ask for elements the array doesn't have and keep their 1, just as
    // missing members would.
    shortReader.Transfer(c, "a");
    EXPECT_EQ(c, Vector3f(9, 1, 1));
}

// The name given to the macro, not the C++ name, is the one under which conversions for this type
// are registered.
struct Renamed
{
    DECLARE_SERIALIZE_NO_PPTR(JSONRenamed)
    int m_New = 0;
};
template<class TransferFunction>
void Renamed::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_New);
}

// The conversion table is global, so it is set up and removed around each test; otherwise a
// registered name would reach tests that run later.
class JSONNameConversion : public ::testing::Test
{
protected:
    void SetUp() override { InitializeGlobalNameConversion(); }
    void TearDown() override { CleanupGlobalNameConversion(); }
};

TEST_F(JSONNameConversion, OldNamesAreTriedInsideTheirTypeButNotAtTheTop)
{
    RegisterAllowNameConversion("JSONRenamed", "m_Old", "m_New");
    EXPECT_EQ(ReadMember("{\"f\":{\"m_Old\":5}}", Renamed()).m_New, 5);
    // The current name wins even though the old one stands first in the text.
    EXPECT_EQ(ReadMember("{\"f\":{\"m_Old\":5,\"m_New\":6}}", Renamed()).m_New, 6);

    // At the root there is no enclosing type whose conversions could apply, so the old name is not
    // tried and the value stays.
    std::string text = "{\"m_Old\":5}";
    JSONRead reader(text.c_str(), 0, kMemDefault, true);
    int value = 1;
    reader.Transfer(value, "m_New");
    EXPECT_EQ(value, 1);

    // The reader's own table comes first.
    AllowNameConversions own(true);
    RegisterAllowNameConversion(own, "JSONRenamed", "m_Mine", "m_New");
    std::string mine = "{\"f\":{\"m_Mine\":8,\"m_Old\":5}}";
    JSONRead ownReader(mine.c_str(), 0, kMemDefault, false);
    // The table must be set before the transfer that needs it. Both old names are in the text and
    // both are registered, one in each table; the result 8 shows which table was asked first.
    ownReader.SetNameConversions(&own);
    Renamed renamed;
    ownReader.Transfer(renamed, "f");
    EXPECT_EQ(renamed.m_New, 8);
}

TEST(JSONRead, CurveReadsItsKeysAndKeepsUnmentionedMembers)
{
    AnimationCurveTpl<float> curve;
    JSONWrite writer(0, nullptr);
    std::vector<KeyframeTpl<float>> keys(1);
    keys[0].time = 1;
    keys[0].value = 2;
    keys[0].inSlope = 0;
    keys[0].outSlope = 0;
    curve.Assign(keys.data(), keys.data() + keys.size());
    writer.Transfer(curve, "f");
    std::string text;
    writer.OutputToString(text, false);
    // Just the start of the text is fixed: the version, then the first key's leading members. What
    // follows may change without touching this test.
    EXPECT_EQ(text.rfind("{\"f\":{\"serializedVersion\":\"2\",\"m_Curve\":[{\"time\":1.0,\"value\":2.0,", 0), 0u)
        << text;
    AnimationCurveTpl<float> read = ReadMember(text, AnimationCurveTpl<float>());
    ASSERT_EQ(read.GetKeyCount(), 1);
    EXPECT_EQ(read.GetKey(0).value, 2.0f);
}

TEST(JSONRead, MalformedTextLeavesANullRootThatFindsNothing)
{
    // An unclosed object, no text, blanks, a second value after the root, a trailing comma and a
    // misspelled literal.
    const char* texts[] = {"{", "", "   ", "{} x", "[1,]", "{\"a\":tru}"};
    for (const char* text : texts)
    {
        std::string buffer = text;
        JSONRead reader(buffer.c_str(), 0, kMemDefault, true);
        EXPECT_TRUE(reader.HasParseError()) << text;
        EXPECT_TRUE(reader.GetRoot().IsNull());
        int value = 4;
        // The last text does have a member "a", but after a parse error nothing of it can be
        // reached, so the field keeps its 4.
        reader.Transfer(value, "a");
        EXPECT_EQ(value, 4);
        EXPECT_FALSE(reader.DidReadLastProperty());
    }
}

TEST(JSONRead, DeepNestingIsReadAndFreedWithoutRecursion)
{
    // With a stack frame for each level, 100000 nested arrays could exhaust the stack, both while
    // parsing and while the values are freed.
    std::string deep = "{\"f\":" + std::string(100000, '[') + std::string(100000, ']') + ",\"g\":3}";
    JSONRead reader(deep.c_str(), 0, kMemDefault, false);
    ASSERT_FALSE(reader.HasParseError());
    Vector3f v(1, 1, 1);
    reader.Transfer(v, "f");
    EXPECT_EQ(v, Vector3f(0, 1, 1)); // x from the nested array, which is no number
    int g = 0;
    // Reading goes on after the deep member, so the parser found its true end.
    reader.Transfer(g, "g");
    EXPECT_EQ(g, 3);
    // Unclosed: the partly built values are dropped as quietly.
    std::string open = "{\"f\":" + std::string(100000, '[') + std::string(99999, ']');
    // The text is one bracket short and has no closing brace, so the parser meets the end with
    // values still half built.
    JSONRead refused(open.c_str(), 0, kMemDefault, true);
    EXPECT_TRUE(refused.HasParseError());
}
} // namespace
