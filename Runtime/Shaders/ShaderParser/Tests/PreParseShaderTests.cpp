/*
 * Runs whole shader texts through the fixture's Parse and checks three things: the tree that comes
 * back, the errors recorded in m_Errors, and the state of the process-wide parser context
 * afterwards. The platform filter is also called directly, without a parse. Much of what is
 * exercised is global: the parser pointers, the graphics caps, the keyword registry, the log
 * handler and the state-copy budget. A test that swaps the log handler or the budget therefore
 * puts it back before its first fatal assertion, since that assertion leaves the test body at
 * once.
 */
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"
#include "Runtime/Shaders/ShaderParser/ShaderParserContext.h"
#include "Runtime/Shaders/ShaderParser/Tests/ShaderParserTestFixture.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>
#include <memory>

namespace Prismel
{
namespace
{

class PreParseShaderTest : public ShaderParserTest
{
protected:
    // Meant to be called after a parse has returned, whether it succeeded or not. The arena is
    // already destroyed by then, so its emptiness is read from the flag saved at destruction. That
    // flag is also false when a token text was given back twice, because the count of live texts
    // must be exactly zero.
    void ExpectContextReleased()
    {
        EXPECT_EQ(ParserStateStackSize(), 0);
        EXPECT_EQ(g_ParserCurrentShader, nullptr);
        EXPECT_EQ(g_ParserCurrentErrors, nullptr);
        EXPECT_EQ(g_ParserAllocator, nullptr);
        EXPECT_TRUE(WasParserStringArenaEmptyAtLastDestroy());
        for (const std::unique_ptr<ParserProgram>& program : g_CurrentPrograms)
            EXPECT_EQ(program, nullptr);
    }
};

// Sets no render state and no tags, so its one pass also shows the untouched defaults.
const char kMinimalShader[] = "Shader \"Min\" { SubShader { Pass { } } }";

struct ByteOrderMarkCase
{
    std::string text;
    bool parses;
};
} // namespace

TEST_F(PreParseShaderTest, ByteOrderMarkIsSkippedOnlyWhenThreeBytesLead)
{
    // The mark alone leaves an empty text, which is a syntax error. Two bytes alone fail whether
    // they are dropped or kept, so that row cannot tell the two apart; the next test does.
    const ByteOrderMarkCase cases[] = {
        {"\xEF\xBB\xBF" + std::string(kMinimalShader), true},
        {"\xEF\xBB\xBF", false},
        {"\xEF\xBB", false},
        {kMinimalShader, true},
    };
    for (const ByteOrderMarkCase& c : cases)
    {
        SCOPED_TRACE(c.text.size());
        // Without this, an error left by an earlier row could satisfy HasError for a later one.
        m_Errors.Clear();
        std::unique_ptr<ParserShader> shader = Parse(c.text);
        EXPECT_EQ(shader != nullptr, c.parses);
        if (!c.parses)
            EXPECT_TRUE(HasError(m_Errors, "Parse error: syntax error"));
        else
            EXPECT_EQ(shader->name, "Min");
    }
}

TEST_F(PreParseShaderTest, TwoBytesOfAMarkReachTheLexerUnchanged)
{
    // Were they dropped, the text would parse.
    std::unique_ptr<ParserShader> shader = Parse("\xEF\xBB" + std::string(kMinimalShader));
    EXPECT_EQ(shader, nullptr);
}

struct PlatformFilterCase
{
    int renderer;
    const char* platform; // null: no label
    bool ignored;
};

TEST_F(PreParseShaderTest, SubProgramsAreKeptForTheDevicesTheyAreLabelledFor)
{
    GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    gles.compilerKeywords[0] = "gles ";
    gles.compilerKeywordCount = 1;
    // The trailing space belongs to the keyword: "gles " does not occur in "gles3 ", so that label
    // is ignored, while "d3d9 gles " contains it and is kept. A null label is kept in both rows
    // that have one.
    const PlatformFilterCase cases[] = {
        {kGfxRendererOpenGLES20, "gles ", false},
        {kGfxRendererOpenGLES20, "gles3 ", true},
        {kGfxRendererOpenGLES20, nullptr, false},
        {kGfxRendererOpenGLES20, "d3d9 gles ", false},
        {kGfxRendererOpenGLES3x, "gles3 ", true},
        {kGfxRendererMetal, "gles3 ", false},
        {kGfxRendererMetal, "anything", false},
        {kGfxRendererMetal, nullptr, false},
        {0, "opengl", false},
        {0, "d3d9", true},
        {1, "d3d9 d3d11", false},
        {14, "xbox360", true},
        {kGfxRendererNull, "whatever", false},
    };
    for (const PlatformFilterCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.renderer << " " << (c.platform ? c.platform : "<none>"));
        EXPECT_EQ(ComputeIgnoreCurrentSubProgram(c.renderer, c.platform), c.ignored);
    }

    // The same renderer and label were ignored in the table above; only the longer keyword list
    // changes the answer.
    gles.compilerKeywords[1] = "gles3 ";
    gles.compilerKeywordCount = 2;
    EXPECT_FALSE(ComputeIgnoreCurrentSubProgram(kGfxRendererOpenGLES3x, "gles3 "));
    EXPECT_FALSE(ComputeIgnoreCurrentSubProgram(kGfxRendererOpenGLCore, "gles "));
}

TEST_F(PreParseShaderTest, ParseKeepsOnlyTheSubProgramsOfTheDevice)
{
    GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    gles.compilerKeywords[0] = "gles ";
    gles.compilerKeywordCount = 1;
    // The "gles3 " entry also carries a Vector parameter, so an ignored sub-program must still be
    // parsed to its closing brace for the unlabelled one after it to be reached.
    const std::string text = "Shader \"t\" { SubShader { Pass { Program \"vp\" {"
                             " SubProgram \"gles \" { \"two\" } SubProgram \"gles3 \" { \"three\" Vector 0 [_X] }"
                             " SubProgram { \"any\" } } } } }";
    const struct
    {
        int renderer;
        std::vector<std::string> kept;
    } cases[] = {
        {kGfxRendererOpenGLES20, {"two", "any"}},
        {kGfxRendererMetal, {"two", "three", "any"}},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<ParserShader> shader = Parse(text, c.renderer);
        ASSERT_NE(shader, nullptr);
        // The cast is unchecked; it holds because the text declares an ordinary Pass there.
        const ParserPass& pass = static_cast<const ParserPass&>(*shader->subShaders.at(0)->passes.at(0));
        std::vector<std::string> kept;
        for (const std::unique_ptr<ParserSubProgram>& sub : pass.programs[1]->subPrograms)
            kept.emplace_back(sub->programCode.begin(), sub->programCode.end());
        // Vector comparison is ordered, so the kept sub-programs must also stay in text order.
        EXPECT_EQ(kept, c.kept);
    }
}

TEST_F(PreParseShaderTest, DefaultStateIsTheOneEveryPassStartsFrom)
{
    std::unique_ptr<ParserShader> shader = Parse(kMinimalShader);
    ASSERT_NE(shader, nullptr);
    const ParserShaderState& s = static_cast<const ParserPass&>(*shader->subShaders.at(0)->passes.at(0)).state;
    EXPECT_EQ(s.zTest.val, 4);
    EXPECT_EQ(s.zWrite.val, 1);
    EXPECT_EQ(s.cull.val, 2);
    EXPECT_EQ(s.srcBlend.val, 1);
    EXPECT_EQ(s.dstBlend.val, 0);
    EXPECT_EQ(s.srcBlendAlpha.val, 1);
    EXPECT_EQ(s.dstBlendAlpha.val, 0);
    EXPECT_EQ(s.colorMask.val, 15);
    EXPECT_EQ(s.color.w.val, 1.1f);
    EXPECT_EQ(s.diffuse.w.val, 1);
    EXPECT_EQ(s.stencilOp.comp.val, 8);
    EXPECT_EQ(s.stencilOpBack.comp.val, 8);
    EXPECT_EQ(s.stencilReadMask.val, 255);
    EXPECT_EQ(s.stencilWriteMask.val, 255);
    EXPECT_EQ(s.alphaTestFunc, 0);
    EXPECT_EQ(s.fogMode, -1);
    EXPECT_EQ(s.gpuProgramID, -1);
    EXPECT_EQ(s.fogStart.name, GetFastPropertyIndexByName("orvane_FogStart"));
    EXPECT_EQ(s.fogEnd.name, GetFastPropertyIndexByName("orvane_FogEnd"));
    EXPECT_EQ(s.fogDensity.name, GetFastPropertyIndexByName("orvane_FogDensity"));
    EXPECT_EQ(s.fogColor.vectorName, GetFastPropertyIndexByName("orvane_FogColor"));
    // If the name lookup gave -1 on both sides, the comparison above would pass without proving
    // anything.
    EXPECT_NE(s.fogColor.vectorName, -1);
    EXPECT_EQ(s.zTest.name, -1);
    EXPECT_EQ(s.bindChannels.componentMask, 0u);
    EXPECT_TRUE(s.tags.empty());
}

namespace
{
// Kept at namespace scope because the log handler is a plain function and has no other way to
// report back to the test.
struct NestedParseRecord
{
    bool ran = false;
    bool refused = false;
};
NestedParseRecord s_NestedParse;

// Runs a parse from inside the log entry the outer parse causes.
bool ParseFromLogEntry(LogType, const char*, va_list)
{
    if (s_NestedParse.ran)
        return false;
    // Set before the inner parse starts: should that parse log something itself, the handler is
    // entered again and returns at the check above instead of recursing.
    s_NestedParse.ran = true;
    const char inner[] = "Shader \"Inner\" { SubShader { Pass { } } }";
    // A separate error list keeps the refusal out of the outer parse's errors.
    ShaderErrors errors;
    std::unique_ptr<ParserShader> shader(PreParseShader(inner, sizeof(inner) - 1, kGfxRendererMetal, errors));
    s_NestedParse.refused = shader == nullptr && errors.HasErrors();
    return false;
}
} // namespace

TEST_F(PreParseShaderTest, ParseStartedDuringAParseIsRefusedAndTheOuterOneGoesOn)
{
    // A full keyword registry makes the outer parse log an error while it runs.
    for (int i = 0; i < ShaderKeywordSet::kMaxShaderKeywords; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "NESTED_PARSE_%d", i);
        keywords::Create(name);
    }
    s_NestedParse = NestedParseRecord();
    // Installed only after the registry is filled, so a message logged during filling cannot start
    // the inner parse while no outer one is running.
    SetLogEntryHandler(&ParseFromLogEntry);
    std::unique_ptr<ParserShader> outer = Parse("Shader \"Outer\" { SubShader { Pass { Program \"vp\" {"
                                                " SubProgram { Keywords { \"ONE_TOO_MANY\" } } } } } }");
    SetLogEntryHandler(nullptr);
    EXPECT_TRUE(s_NestedParse.ran);
    EXPECT_TRUE(s_NestedParse.refused);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->name, "Outer");
    // The inner text names its shader "Inner", so this shows that the refused parse did not
    // overwrite the outer one's result.
    EXPECT_EQ(g_LastParsedShaderName, "Outer");
    ExpectContextReleased();
}

TEST_F(PreParseShaderTest, ContextIsReleasedAfterEveryOutcome)
{
    // The braces are never closed, but the parser's stack runs out long before the end of the
    // text, hence "memory exhausted" and not a syntax error.
    std::string deep;
    for (int i = 0; i < 20000; ++i)
        deep += "Category { ";
    const struct
    {
        std::string text;
        bool parses;
        const char* error;
    } cases[] = {
        {kMinimalShader, true, nullptr},
        {"Shader \"Broken\" { SubShader { Pass { Program \"vp\" { SubProgram \"x\" { \"code\" [_A] } } } } }", false,
         "Parse error: syntax error"},
        {"Shader \"Deep\" { " + deep, false, "Parse error: memory exhausted"},
        {"Shader \"Open\" { /* never closed", false, "Parse error: Block comment not closed (EOF in comment)"},
    };
    for (const auto& c : cases)
    {
        // Cut to 40 characters because the deep text is over 200,000 long.
        SCOPED_TRACE(c.text.substr(0, 40));
        m_Errors.Clear();
        std::unique_ptr<ParserShader> shader = Parse(c.text);
        EXPECT_EQ(shader != nullptr, c.parses);
        if (c.error != nullptr)
        {
            EXPECT_TRUE(HasError(m_Errors, c.error));
        }
        ExpectContextReleased();
    }
    // The name read before the failure stays for the caller.
    EXPECT_EQ(g_LastParsedShaderName, "Open");
}
TEST_F(PreParseShaderTest, RenderStateCopiesBeyondTheBudgetEndTheParse)
{
    // Every pass copies the sub-shader's tags: copies grow with tags times passes.
    std::string tags;
    for (int i = 0; i < 200; ++i)
        tags += "\"Key" + std::to_string(i) + "\" = \"V\" ";
    const auto shaderWithPasses = [&](int passes)
    {
        std::string text = "Shader \"Many\" { SubShader { Tags { " + tags + "} ";
        for (int i = 0; i < passes; ++i)
            text += "Pass { } ";
        return text + "} }";
    };
    // One copy is charged 200 * 48 = 9,600 bytes for tags plus sizeof(ParserShaderState). Ten
    // passes come to 96,000 bytes of tags, far below 1,048,576. A hundred come to 960,000, and the
    // state's own size, added on each copy, has to carry the total over the limit.
    SetShaderStateCopyBudgetForTests(1024 * 1024);
    std::unique_ptr<ParserShader> few = Parse(shaderWithPasses(10));
    std::unique_ptr<ParserShader> many = Parse(shaderWithPasses(100));
    // Zero selects the default budget again.
    SetShaderStateCopyBudgetForTests(0);
    ASSERT_NE(few, nullptr);
    EXPECT_EQ(few->subShaders.at(0)->passes.size(), 10u);
    EXPECT_EQ(many, nullptr);
    EXPECT_TRUE(HasError(m_Errors, "Parse error: shader render states too large"));
    // Ending on the budget must unwind the states already pushed, just as a syntax error does.
    ExpectContextReleased();
}
} // namespace Prismel
