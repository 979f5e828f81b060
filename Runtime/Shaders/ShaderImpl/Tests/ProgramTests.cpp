/*
 * Checks how a Program picks one of its keyword variants, remembers the pick and drops variants
 * that fail on the device, and how a ShaderState carries that search across the stages of a pass.
 * The tests build programs from small fake variants, ask for a keyword set and compare the
 * variant, the out parameters and the counters. Device programs come from the fixture's device,
 * where code starting with "bad" yields an unsupported one. That device is set globally, so it has
 * to be in place before a variant is compiled.
 */
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderImpl/ShaderHooks.h"
#include "Runtime/Shaders/ShaderImpl/ShaderState.h"
#include "Runtime/Shaders/ShaderImpl/SubProgram.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace programtests
{
using Prismel::Program;
using Prismel::SubProgram;

enum Keyword
{
    A = 20,
    B = 21,
    C = 22,
    D = 23,
};

ShaderKeywordSet Set(std::initializer_list<int> keywords)
{
    ShaderKeywordSet set;
    for (int keyword : keywords)
        set.Enable(keyword);
    return set;
}

// A device program that reports itself unsupported when its text starts with "bad".
class TestGpuProgram : public GpuProgram
{
public:
    explicit TestGpuProgram(bool supported) { m_NotSupported = !supported; }
    void ApplyGpuProgram() override {}
};

class TestDevice : public RecordingGfxDevice
{
public:
    GpuProgram* CreateGpuProgram(int, const std::vector<uint8_t>& data, CreateGpuProgramOutput&) override
    {
        ++created;
        // The size test comes first because begin() + 3 needs at least three bytes; the default
        // code "ok" has two and counts as supported.
        const bool bad = data.size() >= 3 && std::string(data.begin(), data.begin() + 3) == "bad";
        return new TestGpuProgram(!bad);
    }
    void DestroySubProgram(SubProgram* subProgram) override
    {
        ++destroyedSubPrograms;
        RecordingGfxDevice::DestroySubProgram(subProgram);
    }
    int created = 0;
    int destroyedSubPrograms = 0;
};

class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Prismel::CommonPropertyNames::StaticCleanup();
        Prismel::CommonPropertyNames::StaticInitialize();
        ResetSharedPassContextForTests();
        Prismel::ResetShaderHooksForTests();
        SetGfxDevice(&device);
    }
    // The device is a member of the fixture and dies after this, so the global pointer has to be
    // cleared here. The hooks go back as well, because one test installs hooks that reach a
    // ShaderState on its own stack.
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        Prismel::ResetShaderHooksForTests();
    }

    // The variant's code is judged only when it is compiled. strlen leaves the terminator out, so
    // "bad" becomes exactly three bytes. Once passed to AddSubProgram, the variant is destroyed by
    // the program.
    SubProgram* Make(const ShaderKeywordSet& keywords, const char* code = "ok")
    {
        auto* sub =
            new SubProgram(kShaderGpuProgramGLES3, std::vector<uint8_t>(code, code + std::strlen(code)), nullptr);
        sub->GetKeywords() = keywords;
        return sub;
    }

    // Variants are added in list order, so GetSubProgram(i) is the i-th set until something is
    // removed. The test owns the first reference and has to give it back through Release.
    Program* MakeProgram(std::initializer_list<ShaderKeywordSet> variants)
    {
        Program* program = ORVANE_NEW(Program, kMemShader)(variants.size(), kShaderVertex);
        for (const ShaderKeywordSet& set : variants)
            program->AddSubProgram(Make(set));
        return program;
    }

    TestDevice device;
};

// In the first case {A} has one match and scores 1, {A, B, C} has two matches and one extra for 2
// - 16 = -14, and {A, B} wins with 2. A wanted keyword that a candidate lacks only forgoes its
// point: for {A, B, C}, {A} gets 1 while {A, D} gets 1 - 16 = -15.
TEST_F(ProgramTest, TheBestVariantScoresMatchesMinusSixteenPerUnaskedKeyword)
{
    struct Case
    {
        const char* what;
        ShaderKeywordSet wanted;
        std::vector<ShaderKeywordSet> candidates;
        int want;
    } cases[] = {
        {"scores 1, -14, 2", Set({A, B}), {Set({A}), Set({A, B, C}), Set({A, B})}, 2},
        {"no keywords wanted", Set({}), {Set({A}), Set({})}, 1},
        {"a tie goes to the first", Set({A}), {Set({B}), Set({C})}, 0},
        {"a missing wanted keyword costs nothing", Set({A, B, C}), {Set({A, D}), Set({A})}, 1},
        {"keywords past the first word count", Set({100, 101}), {Set({100}), Set({100, 101})}, 1},
        {"no candidates", Set({A}), {}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Prismel::FindBestMatchingShaderKeywordSet(c.wanted, c.candidates.data(), c.candidates.size()), c.want)
            << c.what;

    // An excluded candidate never wins, whatever its score.
    const std::vector<ShaderKeywordSet> candidates = {Set({A}), Set({A, B})};
    const std::vector<ShaderKeywordSet> excluded = {Set({A, B})};
    EXPECT_EQ(Prismel::FindBestMatchingShaderKeywordSet(Set({A, B}), candidates.data(), 2, &excluded), 0);
    const std::vector<ShaderKeywordSet> all = {Set({A}), Set({A, B})};
    EXPECT_EQ(Prismel::FindBestMatchingShaderKeywordSet(Set({A, B}), candidates.data(), 2, &all), -1);
}

TEST_F(ProgramTest, ChoicesAreCachedPerWantedSetIncludingNone)
{
    Program* program = MakeProgram({Set({A})});
    ShaderKeywordSet used;
    Prismel::ShaderSnippetResult result;
    // {A} scores -16 for a request of {B} and is still chosen, since a low score does not rule a
    // variant out. The out parameter used gets the keywords of the chosen variant, not the wanted
    // ones.
    SubProgram* first = program->GetMatchingSubProgram(nullptr, nullptr, Set({B}), used, result);
    ASSERT_EQ(first, program->GetSubProgram(0));
    EXPECT_EQ(used, Set({A}));
    EXPECT_EQ(result, Prismel::kShaderSnippetOk);
    EXPECT_EQ(device.created, 1);

    // A better variant added later is not seen: the cached answer stands.
    program->AddSubProgram(Make(Set({B})));
    EXPECT_EQ(program->GetMatchingSubProgram(nullptr, nullptr, Set({B}), used, result), first);
    EXPECT_EQ(used, Set({A}));
    program->Release(kMemShader);

    // No variant at all is remembered too.
    Program* empty = ORVANE_NEW(Program, kMemShader)(0, kShaderVertex);
    empty->SetGpuProgramID(3);
    EXPECT_EQ(empty->GetMatchingSubProgram(nullptr, nullptr, Set({A}), used, result), nullptr);
    EXPECT_EQ(empty->GetCacheSize(), 1u);
    empty->SetGpuProgramID(-1);
    // Asking for {B} instead of {A} matters: a lookup would have added a second entry, so the size
    // staying at 1 shows the early way out.
    EXPECT_EQ(empty->GetMatchingSubProgram(nullptr, nullptr, Set({B}), used, result), nullptr);
    EXPECT_EQ(empty->GetCacheSize(), 1u); // without an id nor variants nothing is even looked at
    empty->Release(kMemShader);
}

TEST_F(ProgramTest, RemovingVariantsMovesTheLastIntoThePlaceAndClearsTheCache)
{
    Program* program = MakeProgram({Set({A}), Set({B}), Set({C})});
    ShaderKeywordSet used;
    Prismel::ShaderSnippetResult result;
    // All score -16: the first, {A}, wins.
    EXPECT_EQ(program->GetMatchingSubProgram(nullptr, nullptr, Set({}), used, result)->GetKeywords(), Set({A}));
    // The order goes from {A}, {B}, {C} to {C}, {B}. The cached answer for the empty set pointed
    // at the variant destroyed here, so the cache must be emptied with it or the next request
    // would return a dangling pointer.
    program->RemoveVariants({Set({A})});
    EXPECT_EQ(program->GetCacheSize(), 0u);
    EXPECT_EQ(device.destroyedSubPrograms, 1);
    // {C} moved into the first place, so it now wins the tie over {B}.
    EXPECT_EQ(program->GetMatchingSubProgram(nullptr, nullptr, Set({}), used, result)->GetKeywords(), Set({C}));
    EXPECT_EQ(program->GetMatchingSubProgram(nullptr, nullptr, Set({A}), used, result)->GetKeywords(), Set({C}));
    program->RemoveVariants({Set({B}), Set({C})});
    EXPECT_FALSE(program->IsSupported());
    program->Release(kMemShader);
    EXPECT_EQ(device.destroyedSubPrograms, 3);
}

TEST_F(ProgramTest, AVariantThatFailsOnTheDeviceIsExcludedForBoth)
{
    device.SetRendererForTests(kGfxRendererOpenGLES3x);
    Program* program = ORVANE_NEW(Program, kMemShader)(2, kShaderVertex);
    program->AddSubProgram(Make(Set({A})));
    program->AddSubProgram(Make(Set({A, B}), "bad"));
    ShaderKeywordSet used;
    Prismel::ShaderSnippetResult result;
    // {A, B} scores 2 against 1 for {A}, so the variant with the bad code is picked, and only then
    // does its compilation fail.
    SubProgram* chosen = program->GetMatchingSubProgram(nullptr, nullptr, Set({A, B, C}), used, result);
    EXPECT_EQ(result, Prismel::kShaderSnippetUnsupported);
    EXPECT_EQ(chosen, program->GetSubProgram(1)); // still handed back
    // Both the asked-for set and the set of the failing variant are recorded, in that order.
    // Nothing is cached, so a later request searches again with these exclusions.
    ASSERT_EQ(program->GetUnsupportedVariants().size(), 2u);
    EXPECT_EQ(program->GetUnsupportedVariants()[0], Set({A, B, C}));
    EXPECT_EQ(program->GetUnsupportedVariants()[1], Set({A, B}));
    EXPECT_EQ(program->GetCacheSize(), 0u);
    // The next best is found for another request; the asked-for set itself is now excluded
    // only as a candidate, so it still finds {A}.
    EXPECT_EQ(program->GetMatchingSubProgram(nullptr, nullptr, Set({A, B}), used, result), program->GetSubProgram(0));
    EXPECT_EQ(result, Prismel::kShaderSnippetOk);

    // A variant whose program already failed never joins.
    SubProgram* failed = Make(Set({D}), "bad");
    // Compiling before the add is what makes the failure known to AddSubProgram, which then notes
    // the keywords and leaves the count at 2.
    failed->EnsureCompiled();
    program->AddSubProgram(failed);
    EXPECT_EQ(program->GetSubProgramCount(), 2u);
    EXPECT_EQ(program->GetUnsupportedVariants().back(), Set({D}));
    program->Release(kMemShader);
}

TEST_F(ProgramTest, ShadowKeywordsMarkSupportForShadows)
{
    Program* plain = MakeProgram({Set({A})});
    plain->ComputeSupportsShadows();
    EXPECT_FALSE(plain->GetSupportsShadows());
    // Each keyword is tried in a program of its own, which shows that one variant with one of them
    // is enough.
    for (int shadow : {6, 7, 8})
    {
        Program* shadowed = MakeProgram({Set({A}), Set({shadow})});
        shadowed->ComputeSupportsShadows();
        EXPECT_TRUE(shadowed->GetSupportsShadows()) << shadow;
        shadowed->Release(kMemShader);
    }
    plain->Release(kMemShader);
}

TEST_F(ProgramTest, AFailingVariantRestartsTheSearchAcrossEveryStageOfThePass)
{
    device.SetRendererForTests(kGfxRendererOpenGLES3x);
    Prismel::ShaderState state;
    Program* vertex = ORVANE_NEW(Program, kMemShader)(2, kShaderVertex);
    vertex->AddSubProgram(Make(Set({A})));
    vertex->AddSubProgram(Make(Set({A, B}), "bad"));
    Program* fragment = MakeProgram({Set({A}), Set({A, B})});
    // SetProgram takes its own reference, so the test can release its references below and still
    // use fragment further down while state lives.
    state.SetProgram(kShaderVertex, vertex, nullptr);
    state.SetProgram(kShaderFragment, fragment, nullptr);
    vertex->Release(kMemShader);
    fragment->Release(kMemShader);

    ShaderPassContext context;
    context.keywords = Set({A, B});
    SubProgram* out[kShaderTypeCount];
    // The vertex stage picks {A, B} with 2 and fails. The set is removed from both programs and
    // the search starts over, where {A} wins in each with 1. Without the restart the stages could
    // end up with different keywords.
    state.FindSubProgramsToUse(nullptr, nullptr, out, context);
    ASSERT_NE(out[kShaderVertex], nullptr);
    EXPECT_EQ(out[kShaderVertex]->GetKeywords(), Set({A}));
    // {A, B} was removed from the fragment program too, so both stages agree.
    ASSERT_NE(out[kShaderFragment], nullptr);
    EXPECT_EQ(out[kShaderFragment]->GetKeywords(), Set({A}));
    EXPECT_EQ(fragment->GetSubProgramCount(), 1u);
    EXPECT_TRUE(state.IsShaderStateSupported() || state.m_DeviceStates.empty());
}

TEST_F(ProgramTest, AnUnusableStateDrawsWithTheErrorShadersFirstPrograms)
{
    device.SetRendererForTests(kGfxRendererOpenGLES3x);
    // These are static because the hook lambdas capture nothing and so cannot reach locals of the
    // test. s_Error points to a local ShaderState, which makes the hook usable only until the test
    // returns.
    static Prismel::ShaderState* s_Error = nullptr;
    static int s_Queued = 0;
    static bool s_Unsupported = false;
    Prismel::ShaderState error;
    error.SetProgram(kShaderVertex, MakeProgram({Set({})}), nullptr);
    error.m_Programs[kShaderVertex]->Release(kMemShader);
    s_Error = &error;
    s_Queued = 0;
    Prismel::GetShaderHooks().getErrorShaderState = [] { return s_Error; };
    Prismel::GetShaderHooks().queueForHandling = [](const Shader*, bool unsupported)
    {
        ++s_Queued;
        s_Unsupported = unsupported;
    };

    Prismel::ShaderState state;
    Program* only = ORVANE_NEW(Program, kMemShader)(1, kShaderVertex);
    // The sole variant is picked, fails and is removed, which leaves the vertex stage with nothing
    // to fall back on, so the whole state becomes unusable.
    only->AddSubProgram(Make(Set({}), "bad"));
    state.SetProgram(kShaderVertex, only, nullptr);
    only->Release(kMemShader);
    ShaderPassContext context;
    SubProgram* out[kShaderTypeCount];
    state.FindSubProgramsToUse(nullptr, nullptr, out, context);
    EXPECT_EQ(out[kShaderVertex], error.m_Programs[kShaderVertex]->GetSubProgram(0));
    EXPECT_EQ(s_Queued, 1);
    EXPECT_TRUE(s_Unsupported);
    EXPECT_FALSE(state.IsShaderStateSupported());
}
TEST_F(ProgramTest, PackedValuesReachTheThreadableDeviceForTheStagesPresent)
{
    Prismel::ShaderState state;
    Program* vertex = MakeProgram({Set({})});
    Program* fragment = MakeProgram({Set({})});
    vertex->GetSubProgram(0)->GetParams().AddVectorParam(3, Prismel::kShaderParamFloat, 4, "_Tint", -1);
    state.SetProgram(kShaderVertex, vertex, nullptr);
    state.SetProgram(kShaderFragment, fragment, nullptr);
    vertex->Release(kMemShader);
    fragment->Release(kMemShader);
    state.BuildDeviceStates(0, nullptr, nullptr);

    ShaderPropertySheet material;
    material.SetVector(Prismel::FastPropertyName("_Tint"), Vector4f(1, 2, 3, 4));
    state.ApplyShaderState(0, &material, GetDefaultPassContext(), nullptr, nullptr);
    ASSERT_EQ(device.Shaders().size(), 1u);
    const RecordingGfxDevice::RecordedShaders& shaders = device.Shaders()[0];
    EXPECT_NE(shaders.programs[kShaderVertex], nullptr);
    EXPECT_NE(shaders.programs[kShaderFragment], nullptr);
    // An absent stage gets an empty buffer, unlike the fragment stage, which has a program without
    // parameters and still packs its three closing words.
    for (ShaderType absent : {kShaderNone, kShaderGeometry, kShaderHull, kShaderDomain})
    {
        EXPECT_EQ(shaders.programs[absent], nullptr);
        EXPECT_EQ(shaders.params[absent], nullptr);
        EXPECT_TRUE(shaders.values[absent].empty());
    }
    // Vertex: the value at position 0, the end, no textures, no buffers.
    const std::vector<uint8_t>& values = shaders.values[kShaderVertex];
    // Four bytes of position, four floats and three closing words make 32 bytes, exactly what the
    // copy into words reads. The assertion therefore has to stop the test on a shorter buffer.
    ASSERT_EQ(values.size(), 4u + 16u + 4u + 4u + 4u);
    int32_t words[8];
    std::memcpy(words, values.data(), sizeof(words));
    float tint[4];
    std::memcpy(tint, values.data() + 4, sizeof(tint));
    EXPECT_EQ(words[0], 0);
    EXPECT_EQ(tint[2], 3.0f);
    EXPECT_EQ(words[5], -1);
    EXPECT_EQ(words[6], 0);
    EXPECT_EQ(words[7], -1);
    EXPECT_EQ(shaders.values[kShaderFragment].size(), 12u);

    // Such a device takes no sheets on the main thread.
    CapturedLog log;
    Prismel::SubProgram* none[kShaderTypeCount] = {};
    device.SetShadersMainThread(none, &material, nullptr);
    EXPECT_TRUE(log.Contains("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead"));
}
} // namespace programtests
