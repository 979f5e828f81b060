// Runtime shaders built from text: sub-shader choice, render paths, pass removal, queues,
// fallbacks, use-passes and the shader asset's own answers.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderRuntime.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "tools/shader-compiler/ShaderCompiler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace runtimeshadertests
{
using Prismel::IntShader;
using Prismel::Pass;
using Prismel::SubShader;
using ShaderTesting::SolidColorProgram;

// A pass with a name, extra text (tags, state) and a working program.
std::string PassText(const std::string& name, const std::string& extra)
{
    // The extra text lands between the name and the program, so one argument can carry tags and
    // state commands together, as in LightMode("ShadowCaster") + " Offset 1, 1".
    return "Pass { Name \"" + name + "\" " + extra + "\n" + SolidColorProgram(1, 0, 0, 1) + "}\n";
}

// A pass whose program has no fragment stage: it can never run.
std::string BrokenPassText(const std::string& name, const std::string& extra)
{
    // Only a "vp" program block is written and no "fp" block. The FRAGMENT section inside the GLSL
    // text does not count as one: the forward test below expects the message "has no fragment
    // shader" for such a pass.
    return "Pass { Name \"" + name + "\" " + extra +
           "\nProgram \"vp\" { SubProgram \"gles \" { Bind \"vertex\" Vertex\n\"#version 100\n#ifdef VERTEX\n"
           "attribute highp vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n#endif\n"
           "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n\" } }\n}\n";
}

// Gives a whole Tags block, such as Tags { "LightMode" = "Vertex" }, to be passed as the extra
// text of a pass. The mode is pasted in unchecked, which lets a test also write an unknown one.
std::string LightMode(const char* mode)
{
    return std::string("Tags { \"LightMode\" = \"") + mode + "\" }";
}

// Adds nothing to the shared fixture except a suite name. The nested namespaces further down use
// this same class, because GoogleTest demands one fixture class for all tests under one suite
// name.
class RuntimeShaderTest : public ShaderTesting::ShaderTest
{
};

// The result is the base number of the queue plus a signed offset: Geometry is 2000, so
// "Geometry+1" gives 2001, and Transparent is 3000, so "Transparent-100" gives 2900. Case does not
// matter and a space may stand before the sign, but a bare number or trailing letters are refused.
TEST(ParseQueueAndOffset, ReadsQueueNamesWithOffsets)
{
    struct Case
    {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"Geometry+1", true, 2001}, {"AlphaTest", true, 2450},   {"Transparent-100", true, 2900},
        {"overlay", true, 4000},    {"Background", true, 1000},  {"3000", false, 7},
        {"Geometryx", false, 7},    {"Geometry +5", true, 2005},
    };
    for (const Case& c : cases)
    {
        // The 7 is a marker that no queue uses. The refused rows expect to find it again, which
        // pins the rule that a failed parse leaves the output untouched.
        int value = 7;
        EXPECT_EQ(Prismel::ParseQueueAndOffset(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST_F(RuntimeShaderTest, AnAlwaysPassServesTheVertexLitAndForwardPaths)
{
    Shader& shader = MakeShader("Shader \"T/Always\" { SubShader { " + PassText("P", "") + "} }");
    ASSERT_TRUE(shader.IsSupported());
    IntShader& runtime = *shader.GetPrismelShader();
    // The mask has one bit for each render path: 5 is binary 101, so paths 0 and 2 are served and
    // path 1 is not. The three lookups below give the same answer as sub-shader indices, with -1
    // for the path that nothing serves.
    EXPECT_EQ(runtime.GetSubShader(0).GetRenderPathMask(), 5);
    EXPECT_EQ(runtime.GetSubShaderIndexForRenderPath(0), 0);
    EXPECT_EQ(runtime.GetSubShaderIndexForRenderPath(1), -1);
    EXPECT_EQ(runtime.GetSubShaderIndexForRenderPath(2), 0);
    EXPECT_EQ(runtime.GetPassCount(), 1);
    // Without a Queue tag the shader gets 2000, the same number that the name Geometry stands for.
    EXPECT_EQ(runtime.GetRenderQueue(), 2000);
}

TEST_F(RuntimeShaderTest, AnEarlierVertexLitSubShaderKeepsALaterOneFromTheForwardPath)
{
    Shader& shader = MakeShader("Shader \"T/Paths\" { SubShader { " + PassText("V", LightMode("Vertex")) +
                                "} SubShader { " + PassText("F", LightMode("ForwardBase")) + "} }");
    ASSERT_TRUE(shader.IsSupported());
    IntShader& runtime = *shader.GetPrismelShader();
    EXPECT_EQ(runtime.GetSubShaderIndexForRenderPath(0), 0);
    // The answer is -1 and not 1, although sub-shader 1 holds a ForwardBase pass. A path is
    // therefore not looked up on its own: what an earlier sub-shader serves decides whether later
    // ones are considered.
    EXPECT_EQ(runtime.GetSubShaderIndexForRenderPath(2), -1);
    EXPECT_EQ(runtime.GetActiveSubShaderIndex(), 0);
    EXPECT_TRUE(runtime.GetHasLightingPasses());
}

TEST_F(RuntimeShaderTest, ASubShaderAboveTheMaximumLODIsNotActiveUntilTheMaximumRises)
{
    Shader& shader = MakeShader("Shader \"T/LOD\" { SubShader { LOD 300 " + PassText("HI", "") +
                                "} SubShader { LOD 100 " + PassText("LO", "") + "} }");
    ASSERT_TRUE(shader.IsSupported());
    IntShader& runtime = *shader.GetPrismelShader();
    // Before the shader gets a maximum of its own, the first sub-shader wins, even with the higher
    // LOD of 300.
    EXPECT_EQ(runtime.GetActiveSubShaderIndex(), 0);
    shader.SetMaximumShaderLOD(200);
    // With a maximum of 200 the LOD 300 sub-shader is passed over and the LOD 100 one is taken.
    // Setting the maximum must choose again at once, as nothing else is called in between.
    EXPECT_EQ(runtime.GetActiveSubShaderIndex(), 1);
    // GetPass on the runtime shader takes no sub-shader index. It answers from the active
    // sub-shader, so the same call now gives another pass.
    EXPECT_EQ(runtime.GetPass(0)->GetName(), "LO");
    // The bound is inclusive: a maximum of exactly 300 lets the LOD 300 sub-shader back in. That
    // also shows it was only skipped before, not removed.
    shader.SetMaximumShaderLOD(300);
    EXPECT_EQ(runtime.GetActiveSubShaderIndex(), 0);
}

TEST_F(RuntimeShaderTest, AFailingForwardAddPassTakesTheForwardBasePassWithIt)
{
    // The capture has to exist before the shader is made, because the message checked below is
    // logged while the text is being parsed.
    CapturedLog log;
    Shader& shader = MakeShader("Shader \"T/Forward\" { SubShader { " + PassText("BASE", LightMode("ForwardBase")) +
                                BrokenPassText("ADD", LightMode("ForwardAdd")) +
                                PassText("CASTER", LightMode("ShadowCaster")) + "} }");
    ASSERT_TRUE(shader.IsSupported());
    const SubShader& subShader = shader.GetPrismelShader()->GetSubShader(0);
    // Three passes are written and one is left. ADD fails by itself, BASE works but is dropped
    // with it, and CASTER stays because it is not part of the forward pair.
    ASSERT_EQ(subShader.GetPassCount(), 1);
    EXPECT_EQ(subShader.GetPass(0)->GetName(), "CASTER");
    // CASTER was third in the text and is now at index 0. The stored index must be worked out
    // after the removal, or it would point past the end of a list of one pass.
    EXPECT_EQ(subShader.GetShadowCasterPassIndex(), 0);
    EXPECT_TRUE(log.Contains("Unsupported: 'T/Forward' - Pass 'ADD' has no fragment shader"));
    // Starting at -1 proves that the call below writes the index as well as returning the pass.
    int passIndex = -1;
    EXPECT_EQ(shader.GetShadowCasterPassToUse(0, passIndex), subShader.GetPass(0));
    EXPECT_EQ(passIndex, 0);
}

TEST_F(RuntimeShaderTest, AFailingVertexLitPassRejectsItsWholeSubShader)
{
    CapturedLog log;
    Shader& shader =
        MakeShader("Shader \"T/VertexFail\" { SubShader { " + PassText("A", LightMode("ForwardBase")) +
                   BrokenPassText("B", LightMode("Vertex")) + "} SubShader { " + PassText("C", "") + "} }");
    ASSERT_TRUE(shader.IsSupported());
    IntShader& runtime = *shader.GetPrismelShader();
    // Unlike the forward case above, pass A is not kept by itself: a failing Vertex pass removes
    // the sub-shader around it. The second sub-shader then moves to index 0, which is why pass 0
    // is "C".
    ASSERT_EQ(runtime.GetSubShaderCount(), 1);
    EXPECT_EQ(runtime.GetPass(0)->GetName(), "C");
}

TEST_F(RuntimeShaderTest, LightModesAreReadWithoutRegardToCaseAndUnknownOnesAreLogged)
{
    CapturedLog log;
    Shader& shader = MakeShader("Shader \"T/Modes\" { SubShader { " + PassText("A", LightMode("forwardbase")) +
                                PassText("B", LightMode("Sideways")) + "} }");
    ASSERT_TRUE(shader.IsSupported());
    const SubShader& subShader = shader.GetPrismelShader()->GetSubShader(0);
    EXPECT_EQ(subShader.GetPass(0)->GetLightMode(), Prismel::kPassForwardBase);
    // An unknown mode costs a log line but not the pass. It stays in the sub-shader at its place
    // and counts as kPassAlways.
    EXPECT_EQ(subShader.GetPass(1)->GetLightMode(), Prismel::kPassAlways);
    EXPECT_TRUE(log.Contains("Invalid lightMode: Sideways"));
}

TEST_F(RuntimeShaderTest, BuilderRulesForPassesAndProperties)
{
    CapturedLog log;
    Shader& shader = MakeShader(
        "Shader \"T/Rules\" { Properties { _Tint (\"Tint\", Color) = (1, 0.5, 0, 1) _Plain (\"P\", Float) = 0.25 }\n"
        "SubShader { " +
        PassText("DEF", LightMode("Deferred")) + PassText("LIT", "Lighting On") +
        PassText("CAST", LightMode("ShadowCaster") + " Offset 1, 1") +
        PassText("CAST2", LightMode("ShadowCaster") + " Offset 1, 2") + "} Fallback \"T/Rules\" }");
    ASSERT_TRUE(shader.IsSupported());
    IntShader& runtime = *shader.GetPrismelShader();
    // The text names the shader as its own fallback. The name is dropped during the build, since
    // following it would lead the search for a fallback back to the same shader.
    EXPECT_TRUE(runtime.GetFallbackName().empty());
    const SubShader& subShader = runtime.GetSubShader(0);
    ASSERT_EQ(subShader.GetPassCount(), 3); // the deferred pass never enters
    EXPECT_EQ(subShader.GetPass(0)->GetName(), "LIT");
    // This pass has no LightMode tag. "Lighting On" alone is enough to make it a kPassVertex pass
    // instead of the usual kPassAlways.
    EXPECT_EQ(subShader.GetPass(0)->GetLightMode(), Prismel::kPassVertex);
    const Prismel::ShaderState& cast = subShader.GetPass(1)->GetState();
    // The text says Offset 1, 1, yet both values come out as zero for this shadow caster.
    EXPECT_EQ(cast.m_Raster.depthBias.val, 0.0f);
    EXPECT_EQ(cast.m_Raster.slopeScaledDepthBias.val, 0.0f);
    const Prismel::ShaderState& cast2 = subShader.GetPass(2)->GetState();
    // This caster differs from the one before only in the second number of Offset and keeps it, so
    // the clearing depends on the values and does not hit each caster with an offset. It also
    // shows that the second number is the one stored as depthBias.
    EXPECT_EQ(cast2.m_Raster.depthBias.val, 2.0f);
    const ShaderPropertySheet* defaults = runtime.GetDefaultProperties();
    ASSERT_NE(defaults, nullptr);
    // A property declared as Color is found under kVector, so the sheet has no separate kind for
    // colours. The index is asserted before it is used to read the value.
    const int tint = defaults->FindPropertyIndex(Prismel::FastPropertyName("_Tint"), ShaderPropertySheet::kVector);
    ASSERT_GE(tint, 0);
    // This getter gives the colour back in sRGB space, so the 0.5 written in the text can be
    // compared directly, however the sheet holds it.
    const Vector4f value = defaults->GetVectorValueInsRGBSpace(tint);
    EXPECT_FLOAT_EQ(value.y, 0.5f);
    EXPECT_GE(defaults->FindPropertyIndex(Prismel::FastPropertyName("_Plain"), ShaderPropertySheet::kFloat), 0);
}

TEST_F(RuntimeShaderTest, UsePassesAndFallbacksFindOtherShadersThroughTheRegistry)
{
    Shader& other =
        MakeShader("Shader \"T/Other\" { SubShader { " + PassText("SHARED", "") + PassText("MORE", "") + "} }");
    // The registration has to come before the text of T/User is parsed, because use-passes and
    // fallbacks are looked up by name during that parse.
    Register(other, "T/Other");
    CapturedLog log;
    Shader& shader = MakeShader("Shader \"T/User\" { SubShader { UsePass \"NoSlash\" } SubShader { UsePass "
                                "\"T/Missing/X\" } SubShader { UsePass \"T/Other/SHARED\" } Fallback \"T/Other\" }");
    ASSERT_TRUE(shader.IsSupported());
    IntShader& runtime = *shader.GetPrismelShader();
    // The two broken use-passes drop their sub-shaders; the fallback's one is appended.
    ASSERT_EQ(runtime.GetSubShaderCount(), 2);
    // A use-pass shares the pass and does not copy it, so the check below compares pointers.
    // Changing the state of such a pass changes it for each shader that refers to it.
    Pass* shared = other.GetPrismelShader()->GetPass(0);
    EXPECT_EQ(runtime.GetSubShader(0).GetPass(0), shared);
    // The fallback brings its whole sub-shader with both SHARED and MORE, while the use-pass above
    // took just the one pass it named.
    EXPECT_EQ(runtime.GetSubShader(1).GetPassCount(), 2);
    EXPECT_EQ(shared->GetRefCount(), 3); // its own sub-shader, the use-pass and the fallback copy
    // T/Other is reached twice, by the use-pass and by the fallback, but is listed once. The
    // shader that was not found leaves no entry.
    ASSERT_EQ(shader.GetDependencies().size(), 1u);
    EXPECT_EQ(shader.GetDependencies()[0].GetInstanceID(), other.GetInstanceID());
}

TEST_F(RuntimeShaderTest, AFallbackChainIsFollowedToABoundAndNeverOverflowsTheStack)
{
    Shader& end = MakeShader("Shader \"T/ChainEnd\" { SubShader { " + PassText("END", "") + "} }");
    Register(end, "T/ChainEnd");
    struct Case
    {
        // Each case has its own prefix, so the names registered for the short chain cannot answer
        // lookups made by the long one.
        const char* prefix;
        int length;
        bool reachesTheEnd;
    } cases[] = {{"T/Short", 8, true}, {"T/Long", 200, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        // As a bundle leaves its shaders: loaded, parsed only once something looks them up.
        // Shader i falls back to shader i + 1, the last one to the shader with a working pass.
        // Unbounded, a chain of a few thousand ran the stack out.
        std::vector<Shader*> chain;
        for (int i = 0; i < c.length; ++i)
        {
            const std::string name = c.prefix + std::to_string(i);
            // In the chain of 8, T/Short0 names T/Short1 and so on up to T/Short7, which names
            // T/ChainEnd.
            const std::string next = i + 1 < c.length ? c.prefix + std::to_string(i + 1) : "T/ChainEnd";
            auto* shader =
                static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            // The pass of each link is empty and has no program, so a link has nothing of its own
            // to draw with. Whether it is supported then depends only on the chain reaching the
            // working pass at the end.
            shader->SetScriptDontDirty("Shader \"" + name + "\" { SubShader { Pass { } } Fallback \"" + next + "\" }");
            shader->AwakeFromLoadThreaded();
            Register(*shader, name);
            chain.push_back(shader);
        }
        // A new capture for each case keeps the message of one chain from being found in the check
        // for the other.
        CapturedLog log;
        // Parsing the first shader parses each one it falls back to before it.
        chain[0]->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(chain[0]->IsSupported(), c.reachesTheEnd) << log.Text();
        if (c.reachesTheEnd)
        {
            ASSERT_TRUE(chain[0]->IsSupported());
            // The pass found after eight links is the very object owned by the last shader, handed
            // from fallback to fallback without a copy.
            EXPECT_EQ(chain[0]->GetPrismelShader()->GetSubShader(0).GetPass(0), end.GetPrismelShader()->GetPass(0));
            EXPECT_FALSE(log.Contains("nested more than")) << log.Text();
        }
        else
        {
            EXPECT_TRUE(log.Contains("fallbacks or passes nested more than")) << log.Text();
            // A shader the bound left unparsed is parsed when it is used itself.
            Shader* last = chain.back();
            // The last link falls back straight to T/ChainEnd, so parsing it directly is one step
            // deep and stays within the bound. Hitting the bound earlier must not have marked it
            // as failed.
            last->ParseShaderIfNeeded();
            EXPECT_TRUE(last->IsSupported());
        }
    }
}

TEST_F(RuntimeShaderTest, UsePassSeparationErrorIsRecordedAndAnUnknownShaderDropsSilently)
{
    Prismel::ShaderDependencies dependencies;
    ShaderErrors errors;
    const std::string text = "Shader \"T/U\" { SubShader { UsePass \"NoSlash\" } SubShader { UsePass \"/X\" } "
                             "SubShader { UsePass \"Gone/X\" } }";
    // ParseShader is called without a Shader object, so the error list can be examined entry by
    // entry. All three sub-shaders are lost and no fallback is named, which is why the result is
    // null.
    IntShader* runtime =
        Prismel::ParseShader(text.data(), text.size(), dependencies, false, nullptr, errors, kGfxRendererNull, nullptr);
    EXPECT_EQ(runtime, nullptr);
    int separation = 0;
    // The list also holds the final message that nothing is suitable, so entries are picked by how
    // their message begins and not by the size of the list.
    for (const ShaderErrors::ShaderError& error : errors.GetErrors())
        if (error.message.find("UsePass: unable to separate shader/passname part in '") == 0)
        {
            ++separation;
            EXPECT_FALSE(error.warning);
        }
    // "NoSlash" has nothing to split at and "/X" has an empty shader part, which makes two errors.
    // "Gone/X" splits well and just names a shader that is not registered, so it adds none.
    EXPECT_EQ(separation, 2);
}

TEST_F(RuntimeShaderTest, NothingLeftWithFallbackOffGivesNullWithoutAWarning)
{
    Prismel::ShaderDependencies dependencies;
    ShaderErrors errors;
    const std::string text = "Shader \"T/Off\" { SubShader { UsePass \"Gone/X\" } Fallback Off }";
    EXPECT_EQ(
        Prismel::ParseShader(text.data(), text.size(), dependencies, false, nullptr, errors, kGfxRendererNull, nullptr),
        nullptr);
    // Besides checking the first parse, this shows that the list is empty before the second one.
    // Both parses share it, so the single entry expected below must come from the text without
    // Fallback Off.
    EXPECT_TRUE(errors.IsEmpty());
    const std::string withoutOff = "Shader \"T/On\" { SubShader { UsePass \"Gone/X\" } }";
    EXPECT_EQ(Prismel::ParseShader(withoutOff.data(), withoutOff.size(), dependencies, false, nullptr, errors,
                                   kGfxRendererNull, nullptr),
              nullptr);
    ASSERT_EQ(errors.GetErrors().size(), 1u);
    EXPECT_EQ(errors.GetErrors().begin()->message,
              "Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)");
}

TEST_F(RuntimeShaderTest, AnEmptySubShaderListAnswersNoPasses)
{
    Shader& shader = MakeShader("Shader \"T/Empty\" { SubShader { " + PassText("P", "") + "} }");
    IntShader& runtime = *shader.GetPrismelShader();
    // The flag is set by hand after a good parse, to stand for a pass that turns out not to work
    // later on. Removal then has to empty the list on a runtime shader that is still alive.
    runtime.GetSubShader(0).GetPass(0)->GetState().m_Unsupported = true;
    runtime.RemoveUnsupportedSubShaders();
    EXPECT_EQ(runtime.GetSubShaderCount(), 0);
    EXPECT_EQ(runtime.GetPassCount(), 0);
    // With no sub-shader left there is no active one to index into, so pass lookups must answer
    // null instead of reading from an empty list.
    EXPECT_EQ(runtime.GetPass(0), nullptr);
    EXPECT_EQ(runtime.GetActiveSubShaderPtr(), nullptr);
    // PostLoad has to cope with the empty list too. There is no tag to read a queue from, so the
    // default of 2000 remains.
    runtime.PostLoad();
    EXPECT_EQ(runtime.GetRenderQueue(), 2000);
}

TEST_F(RuntimeShaderTest, QueueAndBatchingTagsOfTheActiveSubShader)
{
    CapturedLog log;
    Shader& shader =
        MakeShader("Shader \"T/Queue\" { SubShader { Tags { \"Queue\" = \"Transparent+5\" \"IgnoreProjector\" = "
                   "\"True\" \"DisableBatching\" = \"LodFading\" } " +
                   PassText("P", "") + "} }");
    IntShader& runtime = *shader.GetPrismelShader();
    // Transparent is 3000, and the offset in the tag adds 5.
    EXPECT_EQ(runtime.GetRenderQueue(), 3005);
    EXPECT_EQ(runtime.GetRenderQueue(0), 3005);
    EXPECT_TRUE(runtime.GetIgnoreProjector());
    // "LodFading" makes the answer depend on the second argument: at 0 batching stays allowed, at
    // 0.5 it is disabled.
    EXPECT_FALSE(Shader::ShaderDisablesBatching(&shader, 0.0f));
    EXPECT_TRUE(Shader::ShaderDisablesBatching(&shader, 0.5f));
    const int queueTag = shadertag::GetShaderTagID("Queue");
    // Tag values are matched as whole strings through their IDs. The value to look for is
    // "Transparent+5" with its offset, and the answer is the index of the sub-shader or -1.
    EXPECT_EQ(shader.GetSubShaderWithTagValue(queueTag, shadertag::GetShaderTagID("Transparent+5")), 0);
    EXPECT_EQ(shader.GetSubShaderWithTagValue(queueTag, shadertag::GetShaderTagID("Geometry")), -1);

    Shader& bad = MakeShader("Shader \"T/BadQueue\" { SubShader { Tags { \"Queue\" = \"Sideways\" } " +
                             PassText("P", "") + "} }");
    // A queue name that cannot be read is logged and replaced by 2000. It does not make the shader
    // unusable.
    EXPECT_EQ(bad.GetPrismelShader()->GetRenderQueue(), 2000);
    EXPECT_TRUE(log.Contains("Undefined Queue: 'Sideways'"));
}

TEST_F(RuntimeShaderTest, TheGlobalMaximumLODReevaluatesOnlyOnAChange)
{
    CapturedLog log;
    Shader& bad = MakeShader("Shader \"T/BadQueue\" { SubShader { Tags { \"Queue\" = \"Sideways\" } " +
                             PassText("P", "") + "} }");
    ASSERT_TRUE(bad.IsSupported());
    // Parsing has already logged the bad queue. Clearing the log leaves only lines that come from
    // changing the maximum, so the message works as a counter of evaluations.
    log.Clear();
    Shader::SetGlobalMaximumShaderLOD(500);
    // The shader's sub-shader and the shader itself each read the bad queue once.
    const size_t once = log.Count("Undefined Queue: 'Sideways'");
    EXPECT_GT(once, 0u);
    // The same value again must do no work. A second evaluation would log the bad queue again and
    // raise the count above the one stored.
    Shader::SetGlobalMaximumShaderLOD(500);
    EXPECT_EQ(log.Count("Undefined Queue: 'Sideways'"), once);
    EXPECT_EQ(Shader::GetGlobalMaximumShaderLOD(), 500);
}

TEST_F(RuntimeShaderTest, TextThatDoesNotParseFallsBackToTheErrorShader)
{
    // The error shader must be in place before the broken text is parsed, because the replacement
    // happens during that step.
    Shader& error = InstallErrorShader();
    CapturedLog log;
    Shader& shader = MakeRawShader("Shader \"T/Broken\" { SubShader { Pass { ZTest Sideways } } }");
    EXPECT_FALSE(shader.IsSupported());
    // The broken shader does not get a copy: it points at the runtime shader that belongs to the
    // error shader. Clean-up has to respect this, as the test with both queues shows.
    EXPECT_EQ(shader.GetPrismelShader(), error.GetPrismelShader());
    // The name written in the text is kept even though the rest of it does not parse, so messages
    // can still say which shader is broken.
    EXPECT_STREQ(shader.GetName(), "T/Broken");
    EXPECT_EQ(log.Count("Unsupported: 'T/Broken' - Setting to default shader."), 1u);
}

TEST_F(RuntimeShaderTest, ReparsingFindsNoBlobAnymore)
{
    Shader& shader = MakeShader("Shader \"T/Again\" { SubShader { " + PassText("P", "") + "} }");
    ASSERT_TRUE(shader.IsSupported());
    // The blob is used up by the first parse and then emptied. A second parse of the same text
    // therefore finds no compiled data and logs the message below.
    EXPECT_TRUE(shader.GetSubProgramBlob().empty());
    CapturedLog log;
    const std::string text = shader.GetScript();
    shader.SetScript(text);
    EXPECT_TRUE(log.Contains("Failed to find expected binary shader data in 'T/Again'."));
}

TEST_F(RuntimeShaderTest, BlobEntriesAreCheckedAgainstTheBlob)
{
    CapturedLog log;
    Shader& shader = MakeRawShader("Shader \"T/Blob\" { SubShader { } }");
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    EXPECT_FALSE(shader.GetBlobData(0, data, size)); // empty blob
    // Two entries: (12+8=20, 3) inside, (18, 9) running past the end.
    const uint8_t blob[] = {2, 0, 0, 0, 20, 0, 0, 0, 3, 0, 0, 0, 18, 0, 0, 0, 9, 0, 0, 0, 'a', 'b', 'c'};
    // The blob starts with a little-endian count, then an offset and a length of four bytes each
    // for every entry. The table takes 4 + 2 * 8 = 20 bytes, so entry 0 starts right behind it and
    // ends at 23, exactly the size of the blob. Entry 1 would end at 18 + 9 = 27 and is refused.
    shader.SetSubProgramBlob(blob, sizeof(blob));
    ASSERT_TRUE(shader.GetBlobData(0, data, size));
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), "abc");
    EXPECT_FALSE(shader.GetBlobData(1, data, size));
    EXPECT_FALSE(shader.GetBlobData(2, data, size)); // the entry count
    EXPECT_FALSE(shader.GetBlobData(-1, data, size));
    // A table longer than the blob.
    const uint8_t huge[] = {0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0};
    // The count reads as 0x0FFFFFFF, or 268,435,455 entries, whose table would need over two
    // billion bytes, while the blob has eight. The count must be checked against the size first,
    // since even the length of entry 0 would lie past the end.
    shader.SetSubProgramBlob(huge, sizeof(huge));
    EXPECT_FALSE(shader.GetBlobData(0, data, size));
}

// A device on which every program fails to build.
class FailingDevice : public RecordingGfxDevice
{
public:
    // The arguments are ignored, so what the shader text contains makes no difference on this
    // device. The call still returns an object and not null, and the failure is carried by the
    // flag inside it.
    GpuProgram* CreateGpuProgram(int, const std::vector<uint8_t>&, CreateGpuProgramOutput&) override
    {
        return new Failing();
    }

private:
    class Failing : public GpuProgram
    {
    public:
        Failing() { m_NotSupported = true; }
        void ApplyGpuProgram() override {}
    };
};

TEST_F(RuntimeShaderTest, AShaderWhoseProgramsFailDrawsWithTheErrorShaderAndSaysSoOnce)
{
    // The error shader is made before the failing device is installed. Made afterwards, its own
    // programs would fail too and there would be nothing working to fall back to.
    Shader& error = InstallErrorShader();
    FailingDevice device;
    // The programs in the test text are marked "gles ", so the device is set to the matching
    // renderer for them to be tried at all.
    device.SetRendererForTests(kGfxRendererOpenGLES20);
    SetGfxDevice(&device);
    CapturedLog log;
    Shader& shader = MakeShader("Shader \"T/Fails\" { SubShader { " + PassText("P", "") + "} }");
    // The device is a local object and the global pointer must not outlive it. By now the shader
    // has been parsed, so the failure has already been recorded.
    SetGfxDevice(nullptr);
    EXPECT_FALSE(shader.IsSupported());
    EXPECT_EQ(shader.GetPrismelShader(), error.GetPrismelShader());
    EXPECT_EQ(log.Count("Unsupported: 'T/Fails' - Setting to default shader."), 1u);
}

TEST_F(RuntimeShaderTest, AShaderQueuedInBothQueuesIsDemotedOnceWithOneLine)
{
    Shader& error = InstallErrorShader();
    Shader& shader = MakeShader("Shader \"T/Late\" { SubShader { " + PassText("P", "") + "} }");
    ASSERT_TRUE(shader.IsSupported());
    // The shader was accepted, and only now is its one pass marked as failed. This is the state of
    // a shader whose programs break after it was loaded.
    shader.GetPrismelShader()->GetSubShader(0).GetPass(0)->GetState().m_Unsupported = true;
    int resets = 0;
    // The callback is a lambda without captures, as a plain function pointer needs, so it can
    // reach the local counter only through a static pointer. The pointer is set again on each run
    // of the test.
    static int* s_Resets = nullptr;
    s_Resets = &resets;
    Shader::SetResetAllMaterialsCachedPassesCallback([] { ++*s_Resets; });
    CapturedLog log;
    // Marking only puts the shader in a queue. It is marked three times across two queues, yet
    // handling them must swap it once, log one line and reset the materials once.
    Shader::MarkShaderStateNotSupported(&shader);
    Shader::MarkShaderHasErrors(&shader);
    Shader::MarkShaderHasErrors(&shader);
    Shader::HandleShadersWithErrors();
    // The callback is removed before the test ends, because the static pointer would otherwise
    // lead to a counter that no longer exists.
    Shader::SetResetAllMaterialsCachedPassesCallback(nullptr);
    EXPECT_EQ(shader.GetPrismelShader(), error.GetPrismelShader());
    EXPECT_EQ(log.Count("Shader 'T/Late' failed on this device and draws with the error shader."), 1u);
    EXPECT_EQ(resets, 1);
    log.Clear();
    Shader::HandleShadersWithErrors(); // both queues are empty now
    EXPECT_TRUE(log.Text().empty());
    // Shutting the shaders down: the demoted shader lets go of the error shader's runtime
    // shader, so its own clean-up does not destroy it again.
    Shader::CleanupShaders();
    EXPECT_EQ(shader.GetPrismelShader(), nullptr);
    EXPECT_EQ(error.GetPrismelShader(), nullptr);
    shader.MainThreadCleanup();
    error.MainThreadCleanup();
}

TEST_F(RuntimeShaderTest, PassValueHashFollowsPassKeywordsAndValues)
{
    Shader& shader = MakeShader("Shader \"T/Hash\" { SubShader { " + PassText("A", "") + PassText("B", "") + "} }");
    IntShader& runtime = *shader.GetPrismelShader();
    ShaderPropertySheet* sheet = runtime.CreatePropertySheet(kMemShader);
    ShaderKeywordSet keywords;
    Pass* a = runtime.GetPass(0);
    Pass* b = runtime.GetPass(1);
    // The two passes have the same text apart from their names, and the keywords and the sheet are
    // the same in each call. A hash that differs between them must therefore come from the pass
    // itself, while repeating a call must give the same number.
    const uint32_t first = a->ComputePassValuesHash(keywords, sheet, nullptr, &shader);
    EXPECT_EQ(a->ComputePassValuesHash(keywords, sheet, nullptr, &shader), first);
    EXPECT_NE(b->ComputePassValuesHash(keywords, sheet, nullptr, &shader), first);
    // The sheet was created for this test under kMemShader, so it is released here with the same
    // label.
    sheet->Release(kMemShader);
}

TEST_F(RuntimeShaderTest, GlobalTimeValuesClampTheDeltaTime)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    // For a time of 2 the vector holds fractions and multiples of it: x is 2 / 20 = 0.1, y is 2
    // and w is 3 * 2 = 6.
    Prismel::UpdateGlobalShaderProperties(2.0f);
    int time = -1, delta = -1;
    // The lookup turns the name into the slot of the built-in value. It is asserted because the
    // slot is used as an index right after.
    ASSERT_TRUE(IsVectorBuiltinParam("_Time", &time));
    ASSERT_TRUE(IsVectorBuiltinParam("orvane_DeltaTime", &delta));
    const Vector4f& t = device.GetBuiltinParamValues().GetVectorParam(time);
    EXPECT_FLOAT_EQ(t.x, 0.1f);
    EXPECT_FLOAT_EQ(t.y, 2.0f);
    EXPECT_FLOAT_EQ(t.w, 6.0f);
    // No time manager: a delta of 0, clamped to 0.005.
    const Vector4f& d = device.GetBuiltinParamValues().GetVectorParam(delta);
    EXPECT_FLOAT_EQ(d.x, 0.005f);
    // The second component is the reciprocal of the first: 1 / 0.005 = 200. Without the clamp, a
    // delta of 0 would mean dividing by zero here.
    EXPECT_FLOAT_EQ(d.y, 200.0f);
    SetGfxDevice(nullptr);
}
// A camera may render before the shaders start, while the property names are down; the update
// then and every later one write the values where the shaders read them.
TEST_F(RuntimeShaderTest, GlobalTimeValuesAreWrittenAlsoBeforeThePropertyNamesStart)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    // The names are taken down on purpose, so that the next update runs in the state before
    // start-up. They are started again before the lookup and for the tests that follow.
    Prismel::CommonPropertyNames::StaticCleanup();
    Prismel::UpdateGlobalShaderProperties(2.0f);
    Prismel::CommonPropertyNames::StaticInitialize();
    int time = -1;
    ASSERT_TRUE(IsVectorBuiltinParam("_Time", &time));
    EXPECT_EQ(device.GetBuiltinParamValues().GetVectorParam(time).y, 2.0f);
    // A second value proves that the early update did not leave later ones writing to a wrong
    // slot. Reading 2 again here would mean that this update went astray.
    Prismel::UpdateGlobalShaderProperties(3.0f);
    EXPECT_EQ(device.GetBuiltinParamValues().GetVectorParam(time).y, 3.0f);
    SetGfxDevice(nullptr);
}

namespace RuntimeShaderConstantBufferTests
{
namespace
{
// A pass whose vertex program declares a constant buffer of the given size.
std::string PassWithConstantBuffer(const std::string& size)
{
    // The size is pasted in as text, so a test can pass a number that only the parser gets to
    // judge. Unlike the broken pass at the top, this one has an "fp" block, so a missing program
    // can be blamed on the buffer alone.
    return "Pass {\nProgram \"vp\" { SubProgram \"gles \" { Bind \"vertex\" Vertex ConstBuffer \"Block\" " + size +
           "\n\"#version 100\nuniform highp mat4 glstate_matrix_mvp;\n#ifdef VERTEX\nattribute highp vec4 "
           "_glesVertex;\nvoid main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n#ifdef "
           "FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n\" } }\nProgram \"fp\" { SubProgram \"gles "
           "\" { \"#version 100\n\" } }\n}\n";
}
} // namespace

// Shader text names buffer sizes as numbers: one no device binds makes no program, with an
// error, instead of a size computed past the int range.
TEST_F(RuntimeShaderTest, ATextConstantBufferLargerThanADeviceBindsMakesNoProgram)
{
    // The accepted limit lies at 65536 or above it, but below 70000. The value 2147483647 is the
    // largest 32-bit int, so rounding it up in any way would overflow before a later comparison
    // could catch it.
    const struct
    {
        const char* size;
        bool made;
    } cases[] = {{"256", true}, {"65536", true}, {"2147483647", false}, {"70000", false}};
    for (const auto& c : cases)
    {
        const std::string text =
            std::string("Shader \"T/Block\" { SubShader { ") + PassWithConstantBuffer(c.size) + "} }";
        Prismel::ShaderDependencies dependencies;
        ShaderErrors errors;
        CapturedLog log;
        IntShader* runtime = Prismel::ParseShader(text.data(), text.size(), dependencies, false, nullptr, errors,
                                                  kGfxRendererNull, nullptr);
        EXPECT_EQ(log.Contains("Constant buffer 'Block' of"), !c.made) << c.size << ": " << log.Text();
        // A refused buffer may leave no runtime shader at all, so null is accepted here. If there
        // is one, its vertex program must have no sub-program.
        if (runtime != nullptr)
        {
            const Prismel::Pass& pass = *runtime->GetSubShader(0).GetPass(0);
            EXPECT_EQ(pass.GetState().m_Programs[kShaderVertex]->GetSubProgramCount(), c.made ? 1u : 0u) << c.size;
            // No Shader object takes over the result of this direct call, so the test deletes it
            // itself, under the label kMemShader.
            ORVANE_DELETE(runtime, kMemShader);
        }
    }
}
} // namespace RuntimeShaderConstantBufferTests

namespace RuntimeShaderPropertyTests
{
namespace
{
using Prismel::ParserProperty;

// Spreads one number over four components that mostly differ: x = 0.2 gives (0.2, 0.4, 0.25, 1). A
// swapped or missing component then shows up when two sheets are compared. Floats and ranges use
// only the first component.
ParserProperty Declared(const std::string& name, ParserProperty::Type type, float x, int flags = 0)
{
    ParserProperty p(name, name, {}, type);
    p.flags = flags;
    p.defaultValue[0] = x;
    p.defaultValue[1] = x * 2.0f;
    p.defaultValue[2] = 0.25f;
    p.defaultValue[3] = 1.0f;
    if (type == ParserProperty::kTexture)
        p.defaultTextureName = "white";
    return p;
}

// The shader's default sheet, built the way a shader declaring these properties is built.
std::unique_ptr<IntShader, void (*)(IntShader*)> Build(const std::vector<ParserProperty>& properties)
{
    Prismel::ParserShader parsed;
    parsed.name = "T/Declared";
    parsed.properties.props = properties;
    Prismel::ShaderDependencies dependencies;
    ShaderErrors errors;
    // The build starts from the parsed form and skips the text parser. The result needs a deleter
    // of its own because it must be freed under kMemShader, which a plain delete would not do. A
    // null result is fine, as unique_ptr does not call the deleter for it.
    return {IntShader::CreateFromParsedShader(parsed, dependencies, false, errors, nullptr),
            [](IntShader* shader) { ORVANE_DELETE(shader, kMemShader); }};
}

// Runs the work on a thread of its own and says whether it ended within the guard. A hang
// guard only: the work that must pass takes a second or two.
template<class Work>
bool EndsWithin(std::chrono::seconds guard, Work work)
{
    // The promise is shared between the waiting side and the worker. If the guard runs out, this
    // function returns while the worker still runs, and a promise on this stack would be gone when
    // the worker sets it.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ended = done->get_future();
    // The thread is detached because joining it would wait for the very hang that the guard is
    // there to report. The work may thus outlive the caller, so it must own what it touches and
    // not hold references to locals.
    std::thread(
        [done, work]() mutable
        {
            work();
            done->set_value();
        })
        .detach();
    return ended.wait_for(guard) == std::future_status::ready;
}
} // namespace

// Repeated names, colours, a declared vector that a texture then takes as its companion: the
// sheet is the one the setters make when called in the declared order.
TEST_F(RuntimeShaderTest, DeclaredPropertiesMakeTheSheetTheSettersMakeInOrder)
{
    // The order of the list matters. _Plain comes twice, first as a float and then as a gamma
    // range, _Tint is a colour and then a vector, and _MainTex_ST is already declared as a vector
    // when _MainTex arrives and claims that name.
    const std::vector<ParserProperty> properties = {
        Declared("_Plain", ParserProperty::kFloat, 0.5f),
        Declared("_Tint", ParserProperty::kColor, 0.5f),
        Declared("_Plain", ParserProperty::kRange, 0.75f, ParserProperty::kGamma),
        Declared("_MainTex_ST", ParserProperty::kVector, 3.0f),
        Declared("_MainTex", ParserProperty::kTexture, 0.0f),
        Declared("_Dir", ParserProperty::kVector, 0.1f),
        Declared("_MainTex", ParserProperty::kTexture, 0.0f),
        Declared("_Tint", ParserProperty::kVector, 0.2f),
        Declared("_Bump", ParserProperty::kTexture, 0.0f),
    };
    const auto shader = Build(properties);
    ASSERT_NE(shader, nullptr);
    const ShaderPropertySheet& built = *shader->GetDefaultProperties();

    // The reference sheet is filled through the ordinary setters, one property at a time, so it
    // defines what the faster build has to match.
    ShaderPropertySheet expected;
    for (const ParserProperty& p : properties)
    {
        const Prismel::FastPropertyName name(p.name.c_str());
        const Vector4f value(p.defaultValue[0], p.defaultValue[1], p.defaultValue[2], p.defaultValue[3]);
        const bool gamma = (p.flags & ParserProperty::kGamma) != 0;
        // A colour is always passed with true for the last argument, whatever its flags say. A
        // plain vector follows its own gamma flag, and floats and ranges share the last branch.
        if (p.type == ParserProperty::kColor)
            expected.SetVector(name, value, true);
        else if (p.type == ParserProperty::kVector)
            expected.SetVector(name, value, gamma);
        else if (p.type == ParserProperty::kTexture)
        {
            Prismel::ParserTextureProperty info;
            info.defaultTextureName = p.defaultTextureName;
            info.textureDimension = p.textureDimension;
            expected.AddTextureFromInfo(name, &info);
        }
        else
            expected.SetFloat(name, p.defaultValue[0], gamma);
    }
    // The counts are asserted first because the loop below reads both sheets by position. Equal
    // names, offsets and flags at each index mean the same layout, not just the same set of
    // properties.
    ASSERT_EQ(built.GetPropertyCount(), expected.GetPropertyCount());
    for (int i = 0; i < expected.GetPropertyCount(); ++i)
    {
        EXPECT_EQ(built.GetPropertyName(i).index, expected.GetPropertyName(i).index) << i;
        EXPECT_EQ(built.GetPropertyOffset(i), expected.GetPropertyOffset(i)) << i;
        EXPECT_EQ(built.GetPropertyFlags(i), expected.GetPropertyFlags(i)) << i;
    }
    // Each name is looked up under each type, also those it was not declared with. Both sheets
    // must then agree on what is missing as well as on what is there.
    for (int type = 0; type < ShaderPropertySheet::kPropertyTypeCount; ++type)
        for (const ParserProperty& p : properties)
        {
            const Prismel::FastPropertyName name(p.name.c_str());
            const auto kind = static_cast<ShaderPropertySheet::PropertyType>(type);
            EXPECT_EQ(built.FindPropertyIndex(name, kind), expected.FindPropertyIndex(name, kind)) << p.name;
        }
    // Equal sizes must be certain before the raw comparison, or it could read past the end of the
    // smaller buffer.
    ASSERT_EQ(built.GetValueBufferSize(), expected.GetValueBufferSize());
    EXPECT_EQ(std::memcmp(built.GetValueData(), expected.GetValueData(), expected.GetValueBufferSize()), 0);
}

// 150,000 declared properties: added one by one, each moves the later entries and walks the
// whole name index (hours here); in one pass the build takes a moment.
TEST_F(RuntimeShaderTest, AShaderDeclaringManyPropertiesBuildsItsSheetInOnePass)
{
    // The list and the two results are held by shared pointers, since the worker may still be
    // using them after the guard has run out and the test has returned.
    auto properties = std::make_shared<std::vector<ParserProperty>>();
    for (int i = 0; i < 150000; ++i)
    {
        const std::string name = "_Many" + std::to_string(i);
        // Each run of six holds three floats, two colours and one texture, so 150,000 properties
        // contain 25,000 textures.
        const ParserProperty::Type type =
            i % 6 < 3 ? ParserProperty::kFloat : (i % 6 < 5 ? ParserProperty::kColor : ParserProperty::kTexture);
        properties->push_back(Declared(name, type, static_cast<float>(i)));
    }
    auto count = std::make_shared<int>(-1);
    auto found = std::make_shared<float>(0.0f);
    ASSERT_TRUE(EndsWithin(std::chrono::seconds(120),
                           [properties, count, found]
                           {
                               const auto shader = Build(*properties);
                               const ShaderPropertySheet& sheet = *shader->GetDefaultProperties();
                               *count = sheet.GetPropertyCount();
                               // 149994 is divisible by 6, so this property is a float, and it
                               // lies in the last run of six. Its value equals its number, which a
                               // float holds exactly because it is below 2^24.
                               const int32_t offset = sheet.FindPropertyOffset(Prismel::FastPropertyName("_Many149994"),
                                                                               ShaderPropertySheet::kFloat);
                               *found = offset >= 0 ? sheet.GetFloatValue(offset) : -1.0f;
                           }));
    // The results are read only after the worker has signalled its end, which makes its writes
    // visible here. The sum comes to 225,000.
    EXPECT_EQ(*count, 150000 + 25000 * 3); // each texture has its three companions
    EXPECT_EQ(*found, 149994.0f);
}
} // namespace RuntimeShaderPropertyTests

} // namespace runtimeshadertests
