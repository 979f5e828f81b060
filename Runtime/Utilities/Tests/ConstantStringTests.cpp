/*
 * Checks strings that either point into one static buffer of common strings or share a
 * reference-counted block. Text found in the common table needs no block, so its count reads 0;
 * other text gets a block that copies share and that goes away with its last holder. The tests
 * follow that count through copying, assignment, cleanup and threads. The last two cover
 * OrvaneStr, its conversions to and from std::string and formatting through a bounded buffer.
 */
#include "Runtime/Utilities/CommonString.h"
#include "Runtime/Utilities/ConstantString.h"
#include "Runtime/Utilities/OrvaneStr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace Orvane::CommonString;

TEST(CommonString, BufferLayoutIsFixed)
{
    // Offsets are stored in serialised type trees: they must never move.
    struct Case
    {
        const char* name;
        size_t offset;
    };
    const Case cases[] = {{"AABB", 0},
                          {"AnimationClip", 5},
                          {"float", 161},
                          {"m_Name", 427},
                          {"Transform", 884},
                          {"vector", 981},
                          {"m_ScriptingClassIdentifier", 1015}};
    for (const Case& c : cases)
        EXPECT_STREQ(gStringBuffer + c.offset, c.name);
    // The last named string starts at 1015 and has 26 characters, so its terminator is at 1041.
    // One more zero at 1042 is the empty string, which puts the end at 1043.
    EXPECT_EQ(BufferEnd - BufferBegin, 1043);
    EXPECT_EQ(gLiteralEmpty, BufferEnd - 1);
    EXPECT_EQ(*gLiteralEmpty, 0);
    EXPECT_EQ(gLiteralEmpty[-1], 0);
    EXPECT_STREQ(gLiteral_PPtr_Material, "PPtr<Material>");
    EXPECT_STREQ(gLiteral_unsigned_int, "unsigned int");
    EXPECT_STREQ(gLiteral_Vector4f, "Vector4f");
}

TEST(CommonString, HashIsTheElfHashOverSignedBytes)
{
    EXPECT_EQ(CommonStringHash(""), 0u);
    EXPECT_EQ(CommonStringHash("a"), 0x61u);
    // One step shifts the hash left by four bits and adds the byte: 0x61 becomes 0x610, plus 0x62
    // gives 0x672.
    EXPECT_EQ(CommonStringHash("ab"), 0x672u);
    // A byte above 127 counts as negative.
    EXPECT_EQ(CommonStringHash("\xE9"), 0xFFFFFFE9u ^ 0xF0000000u ^ 0xF0u);
}

TEST(CommonString, FindCommonString)
{
    const CommonStringTable& table = GetCommonStringTable();
    EXPECT_EQ(table.FindCommonString(nullptr), nullptr);
    EXPECT_EQ(table.FindCommonString("float"), gLiteral_float);
    std::string copy = "m_Name";
    EXPECT_EQ(table.FindCommonString(copy.c_str()), gStringBuffer + 427);
    EXPECT_EQ(table.FindCommonString("floats"), nullptr);
    // Neither a longer text, a prefix nor another letter case may match.
    EXPECT_EQ(table.FindCommonString("Floa"), nullptr);
    EXPECT_EQ(table.FindCommonString(""), gLiteralEmpty);
    // A pointer inside the buffer is answered as it is, even in the middle of a string.
    EXPECT_EQ(table.FindCommonString(gStringBuffer + 2), gStringBuffer + 2);

    // Every string of the buffer finds itself from a copy.
    size_t count = 0;
    // Stepping by length plus one visits the strings in turn, and the empty one at the end is
    // counted among the 100. A text stored twice would fail here, since a lookup can return just
    // one of the two addresses.
    for (const char* p = BufferBegin; p < BufferEnd; p += strlen(p) + 1, ++count)
    {
        std::string s = p;
        EXPECT_EQ(table.FindCommonString(s.c_str()), p) << s;
    }
    EXPECT_EQ(count, 100u);
}

TEST(ConstantString, CommonStringsAreNotAllocated)
{
    ConstantString s("Transform", kMemDefault);
    EXPECT_FALSE(s.owns_string());
    EXPECT_EQ(s.c_str(), gStringBuffer + 884);
    ConstantString copy(s);
    EXPECT_EQ(copy.c_str(), s.c_str());
    // Zero means that there is no block to count, not that the string has been released.
    EXPECT_EQ(copy.GetRefCountForTests(), 0u);
    s.cleanup();
    copy.cleanup();
    EXPECT_STREQ(copy.c_str(), "");
}

TEST(ConstantString, SharedBlockIsFreedOnceUnderTheFirstLabel)
{
    // Created with new so that the first holder can be destroyed while its copies are still in
    // use.
    ConstantString* original = new ConstantString("not a common string", kMemGeometry);
    ASSERT_TRUE(original->owns_string());
    const char* characters = original->c_str();

    ConstantString a(*original), b, c;
    b = a;
    c.assign(b);
    EXPECT_EQ(original->GetRefCountForTests(), 4u);
    EXPECT_EQ(c.c_str(), characters);

    // Reassigning with another label shares; the block keeps the first label.
    ConstantString d;
    d.assign(c);
    // The label belongs to the block and not to the holder, so whoever lets go last can free it
    // under the label it was allocated with.
    EXPECT_EQ(d.GetBlockLabelForTests(), kMemGeometry);
    d.cleanup();

    delete original;
    a.cleanup();
    b.cleanup();
    // The count went from 4 to 3, 2 and 1 as the original, a and b let go. The text must outlive
    // the string that created it.
    EXPECT_EQ(c.GetRefCountForTests(), 1u);
    EXPECT_STREQ(c.c_str(), "not a common string");
    c.cleanup();
    c.cleanup(); // releasing an empty string again frees nothing
    EXPECT_FALSE(c.owns_string());
}

TEST(ConstantString, AssignFromItsOwnCharacters)
{
    ConstantString s("only copy of this text", kMemDefault);
    // The source lies in the block being replaced, so the new text has to be secured before the
    // old block is released.
    s.assign(s.c_str(), kMemDefault);
    EXPECT_STREQ(s.c_str(), "only copy of this text");
    s.assign(s);
    // Assigning a string to itself must neither leave an extra reference nor drop the last one.
    EXPECT_EQ(s.GetRefCountForTests(), 1u);
    ConstantString& alias = s; // moving onto itself must keep the value
    s = std::move(alias);
    EXPECT_STREQ(s.c_str(), "only copy of this text");
}

TEST(ConstantString, EmptyNullAndComparison)
{
    ConstantString none;
    EXPECT_TRUE(none.empty());
    EXPECT_STREQ(none.c_str(), "");
    ConstantString fromNull(nullptr, kMemDefault);
    EXPECT_EQ(fromNull.c_str(), gLiteralEmpty);
    ConstantString e("x y z", kMemDefault);
    e.create_empty();
    EXPECT_EQ(e.c_str(), gLiteralEmpty);
    EXPECT_FALSE(e.owns_string());

    ConstantString a("same text", kMemDefault), b("same text", kMemString);
    // Two separate blocks hold the same text, so equality has to compare characters and not
    // addresses.
    EXPECT_NE(a.c_str(), b.c_str());
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == "same text");
    EXPECT_TRUE(a != "other");
    EXPECT_EQ(a.size(), 9u);
}

TEST(ConstantStringThreaded, CopiesMadeAndDroppedOnManyThreads)
{
    ConstantString shared("shared across threads", kMemDefault);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&shared]
            {
                // Every pass takes two references and drops both when the locals go out of scope.
                // Over four threads that is 160000 increments and as many decrements; one lost
                // update would leave the final count off 1 or free the block too early.
                for (int i = 0; i < 20000; ++i)
                {
                    ConstantString copy(shared);
                    ConstantString again;
                    again = copy;
                }
            });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(shared.GetRefCountForTests(), 1u);
}

TEST(OrvaneStr, ConvertsToAndFromStdString)
{
    std::string text = "path/to/file";
    OrvaneStr s(text);
    EXPECT_TRUE(s == text);
    EXPECT_TRUE(text == s);
    s += "/more";
    EXPECT_EQ(s.ToStdString(), "path/to/file/more");
    s = std::string("other");
    EXPECT_TRUE(s == "other");
    EXPECT_TRUE(OrvaneStr("a") < OrvaneStr("b"));
}

TEST(OrvaneStr, FormatStringCutsAtTheBuffer)
{
    EXPECT_TRUE(FormatString<OrvaneStr>("%d-%s", 42, "x") == "42-x");
    std::string longArgument(20000, 'q');
    OrvaneStr cut = FormatString<OrvaneStr>("%s", longArgument.c_str());
    // The result is cut to 10239 characters, one short of 10240, which leaves room for the
    // terminator.
    EXPECT_EQ(cut.size(), 10239u);
}
} // namespace
