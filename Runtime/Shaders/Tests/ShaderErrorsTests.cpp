/*
 * Checks the ordered collection of shader errors and warnings, and then the stack of parser
 * states. The error tests add entries, turn the collection into lines of text and compare the
 * whole list, so order, severity and duplicates are covered at once. The stack is reached through
 * free functions and is shared state, so its test creates it first, checks that it is empty and
 * leaves it empty at the end.
 */
#include "Runtime/Shaders/ParserStateStack.h"
#include "Runtime/Shaders/ShaderErrors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> Listed(const ShaderErrors& errors)
{
    std::vector<std::string> out;
    for (const ShaderErrors::ShaderError& e : errors.GetErrors())
        out.push_back(std::to_string(e.line) + (e.warning ? " warning " : " error ") + e.message);
    return out;
}
} // namespace

TEST(ShaderErrorsTest, ErrorsComeFirstByLineAndEqualEntriesAreKeptOnce)
{
    ShaderErrors errors;
    errors.AddShaderError("late warning", 1, true);
    errors.AddShaderError("five", 5, false);
    errors.AddShaderError("three", 3, false);
    errors.AddShaderError("three", 3, false);
    errors.AddShaderError("also three", 3, false);
    EXPECT_EQ(Listed(errors), (std::vector<std::string>{"3 error also three", "3 error three", "5 error five",
                                                        "1 warning late warning"}));
    const ShaderErrors::ShaderError& first = *errors.GetErrors().begin();
    // What a call to AddShaderError leaves out reads as platform -1 and empty texts.
    EXPECT_EQ(first.platform, -1);
    EXPECT_EQ(first.file, "");
    EXPECT_EQ(first.messageDetails, "");
}

TEST(ShaderErrorsTest, ClearingKeepsProgramErrorsOnly)
{
    ShaderErrors errors;
    errors.AddShaderError("syntax", 2, false);
    errors.AddShaderError("unused", 4, true);
    errors.AddShaderError("program failed", 0, false, true);
    errors.AddShaderError("program warned", 0, true, true);
    errors.ClearNonProgramErrors();
    EXPECT_EQ(Listed(errors), (std::vector<std::string>{"0 error program failed", "0 warning program warned"}));
    EXPECT_TRUE(errors.HasErrors());

    ShaderErrors warningsOnly;
    warningsOnly.AddShaderError("a", 1, true);
    warningsOnly.AddShaderError("b", 2, true);
    // Warnings alone do not count as errors, and neither does an empty collection.
    EXPECT_FALSE(warningsOnly.HasErrors());
    EXPECT_FALSE(ShaderErrors().HasErrors());
}

TEST(ParserStateStackTest, PushesAndPopsInLastInFirstOutOrder)
{
    Prismel::CreateParserStateStack();
    ASSERT_EQ(Prismel::ParserStateStackSize(), 0);
    // Only the pointers travel: any addresses do.
    int a = 0, b = 0, c = 0;
    auto* stateA = reinterpret_cast<Prismel::ParserShaderState*>(&a);
    auto* stateB = reinterpret_cast<Prismel::ParserShaderState*>(&b);
    auto* stateC = reinterpret_cast<Prismel::ParserShaderState*>(&c);
    Prismel::PushParserState(stateA);
    Prismel::PushParserState(stateB);
    EXPECT_EQ(Prismel::TopParserState(), stateB);
    EXPECT_EQ(Prismel::ParserStateStackSize(), 2);
    EXPECT_EQ(Prismel::PopParserState(), stateB);
    // A push after a pop takes the place that became free, and stateA below it must stay
    // untouched.
    Prismel::PushParserState(stateC);
    EXPECT_EQ(Prismel::PopParserState(), stateC);
    EXPECT_EQ(Prismel::PopParserState(), stateA);
    EXPECT_EQ(Prismel::ParserStateStackSize(), 0);
    EXPECT_EQ(Prismel::PopParserState(), nullptr); // an unbalanced pop is refused, not a crash
    EXPECT_EQ(Prismel::TopParserState(), nullptr);

    Prismel::PushParserState(stateA);
    Prismel::PushParserState(stateB);
    // Clearing may only forget the pointers. They are addresses of local variables, so the stack
    // must not release what they point to.
    Prismel::ClearParserStateStack();
    EXPECT_EQ(Prismel::ParserStateStackSize(), 0);
}
