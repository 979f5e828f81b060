#include "Runtime/Shaders/GlslDefineBlock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace
{
const char* const kTwoStages = "#version 300 es\n"
                               "uniform vec4 c;\n"
                               "#ifdef VERTEX\n"
                               "void main() { gl_Position = c; }\n"
                               "#endif\n"
                               "#ifdef FRAGMENT\n"
                               "out vec4 o; void main() { o = c; }\n"
                               "#endif\n"
                               "// tail\n";

TEST(GlslDefineBlock, CutsOneStageAndLeavesTheSharedText)
{
    std::string rest;
    EXPECT_EQ(glsl::ExtractDefineBlock("VERTEX", kTwoStages, &rest), "\nvoid main() { gl_Position = c; }\n");
    EXPECT_EQ(rest, "#version 300 es\n"
                    "uniform vec4 c;\n"
                    "#ifdef FRAGMENT\n"
                    "out vec4 o; void main() { o = c; }\n"
                    "#endif\n"
                    "// tail\n");
    std::string common;
    EXPECT_EQ(glsl::ExtractDefineBlock("FRAGMENT", rest, &common), "\nout vec4 o; void main() { o = c; }\n");
    EXPECT_EQ(common, "#version 300 es\nuniform vec4 c;\n// tail\n");
}

TEST(GlslDefineBlock, KeepsNestedBlocksWhole)
{
    const std::string source = "#ifdef VERTEX\nA\n#if defined(X)\nB\n#endif\nC\n#ifndef Y\nD\n#endif\n#endif\nE";
    std::string rest;
    EXPECT_EQ(glsl::ExtractDefineBlock("VERTEX", source, &rest),
              "\nA\n#if defined(X)\nB\n#endif\nC\n#ifndef Y\nD\n#endif\n");
    EXPECT_EQ(rest, "E");
}

TEST(GlslDefineBlock, JoinsEveryBlockOfTheName)
{
    std::string rest;
    EXPECT_EQ(glsl::ExtractDefineBlock("VERTEX", "a\n#ifdef VERTEX\n1\n#endif\nb\n#ifdef VERTEX\n2\n#endif\nc", &rest),
              "\n1\n\n2\n");
    EXPECT_EQ(rest, "a\nb\nc");
}

struct Unmatched
{
    const char* source;
};

class GlslDefineBlockNoMatch : public ::testing::TestWithParam<Unmatched>
{
};

// A longer define sharing the prefix, an unterminated block, a marker at the very end and no
// block at all all leave the result empty and the rest the whole source.
TEST_P(GlslDefineBlockNoMatch, ReturnsNothingAndTheWholeSource)
{
    std::string rest = "stale";
    EXPECT_EQ(glsl::ExtractDefineBlock("VERTEX", GetParam().source, &rest), "");
    EXPECT_EQ(rest, GetParam().source);
}

INSTANTIATE_TEST_SUITE_P(Cases, GlslDefineBlockNoMatch,
                         ::testing::Values(Unmatched{"#ifdef VERTEXLIGHT\nx\n#endif\n"},
                                           Unmatched{"#ifdef VERTEX\nx\n#if A\n#endif\n"},
                                           Unmatched{"void main(){}\n#ifdef VERTEX"}, Unmatched{"void main(){}\n"},
                                           Unmatched{""}));

TEST(GlslDefineBlock, SkipsAPrefixMatchAndFindsTheRealBlockAfterIt)
{
    std::string rest;
    EXPECT_EQ(glsl::ExtractDefineBlock("VERTEX", "#ifdef VERTEXLIGHT\nL\n#endif\n#ifdef VERTEX\tV\n#endif\n", &rest),
              "\tV\n");
    EXPECT_EQ(rest, "#ifdef VERTEXLIGHT\nL\n#endif\n");
}
} // namespace

namespace GlslDefineBlockTests
{
namespace
{
// Runs the work on a thread of its own and says whether it ended within the guard. A hang
// guard only: the work that must pass takes a small fraction of a second.
template<class Work>
bool EndsWithin(std::chrono::seconds guard, Work work)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ended = done->get_future();
    std::thread(
        [done, work]() mutable
        {
            work();
            done->set_value();
        })
        .detach();
    return ended.wait_for(guard) == std::future_status::ready;
}

// A million nested blocks inside the stage: a search from every "#if" to the next "#endif"
// would compare about 5e11 directives, far past the guard; one pass over the text is quick.
TEST(GlslDefineBlock, AMillionNestedBlocksAreCutInOnePass)
{
    const int depth = 1000000;
    auto source = std::make_shared<std::string>();
    source->reserve(static_cast<size_t>(depth) * 13 + 64);
    *source += "shared\n#ifdef VERTEX\n";
    for (int i = 0; i < depth; ++i)
        *source += "#if A\n";
    *source += "body\n";
    for (int i = 0; i < depth; ++i)
        *source += "#endif\n";
    *source += "#endif\ntail\n";
    auto block = std::make_shared<std::string>();
    auto rest = std::make_shared<std::string>();
    ASSERT_TRUE(EndsWithin(std::chrono::seconds(120), [source, block, rest]
                           { *block = glsl::ExtractDefineBlock("VERTEX", *source, rest.get()); }));
    EXPECT_EQ(*rest, "shared\ntail\n");
    EXPECT_EQ(block->size(), source->size() - std::string("shared\n#ifdef VERTEX#endif\ntail\n").size());
    EXPECT_EQ(block->compare(0, 7, "\n#if A\n"), 0);
}
} // namespace
} // namespace GlslDefineBlockTests
