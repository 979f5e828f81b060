/*
 * Checks that script text, given as a pointer and a length, converts to the same property
 * identifier as a lookup by C string, and reads the allocator's per-thread request count to see
 * which inputs make the conversion allocate. The name table is rebuilt before each test, so
 * identifiers start again from an empty state.
 */
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/ScriptingStringToProperty.h"
#include "Runtime/Shaders/FastPropertyName.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class ScriptingStringToPropertyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cleanup comes first because an earlier test may have filled the table; the expectation
        // that "_First" gets identifier 0 depends on it.
        Prismel::CommonPropertyNames::StaticCleanup();
        Prismel::CommonPropertyNames::StaticInitialize();
    }

    // The identifier of text through the script path, with the allocations the call made.
    int Convert(const std::string& text, uint64_t& allocations)
    {
        const uint64_t before = MemoryManager::GetThreadAllocationRequestCount();
        const int id = ScriptingStringToProperty(text.data(), text.size());
        allocations = MemoryManager::GetThreadAllocationRequestCount() - before;
        return id;
    }
};
} // namespace

TEST_F(ScriptingStringToPropertyTest, ShortAsciiNamesConvertOnTheStackAndOthersThroughACopy)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool allocates;
    } cases[] = {
        {"255 ASCII characters", std::string(255, 'p'), false},
        {"256 ASCII characters", std::string(256, 'q'), true},
        {"a short name with a non-ASCII character", "_Farbe\xC3\xBC", true},
        {"the empty name", "", false},
    };
    for (const Case& c : cases)
    {
        // Interned first, so that only the conversion itself could allocate.
        const int direct = Prismel::GetFastPropertyIndexByName(c.text.c_str());
        uint64_t allocations = 0;
        EXPECT_EQ(Convert(c.text, allocations), direct) << c.what;
        // Only zero or non-zero counts, so the number of requests an allocating conversion makes
        // may change freely.
        EXPECT_EQ(allocations != 0, c.allocates) << c.what;
    }
}

TEST_F(ScriptingStringToPropertyTest, TheTextEndsWhereTheScriptStringEnds)
{
    const std::string buffer = "_MainTex_ST";
    // Length 8 cuts "_MainTex_ST" after "_MainTex". No null stands there, so a conversion that
    // read on to the terminator would look up the longer name.
    EXPECT_EQ(ScriptingStringToProperty(buffer.data(), 8), Prismel::GetFastPropertyIndexByName("_MainTex"));
    const std::string longBuffer = std::string(300, 'n') + "tail";
    // 300 characters are past the 255 that fit on the stack, so this checks the cut on the copying
    // path.
    EXPECT_EQ(ScriptingStringToProperty(longBuffer.data(), 300),
              Prismel::GetFastPropertyIndexByName(std::string(300, 'n').c_str()));
}

TEST_F(ScriptingStringToPropertyTest, ANullStringIsMinusOneAndInternsNothing)
{
    EXPECT_EQ(ScriptingStringToProperty(nullptr, 0), -1);
    EXPECT_EQ(ScriptingStringToProperty(nullptr, 12), -1);
    // A new name receiving 0 shows that neither null call took an entry.
    EXPECT_EQ(Prismel::GetFastPropertyIndexByName("_First"), 0);

    Prismel::CommonPropertyNames::StaticCleanup();
    EXPECT_EQ(ScriptingStringToProperty("_Color", 6), -1); // no table: nothing to answer with
    Prismel::CommonPropertyNames::StaticInitialize();
}
