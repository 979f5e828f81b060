/*
 * Checks how a ShaderState turns float values, either literals or references to named properties,
 * into device blend, depth, raster and stencil states, and how it stores and applies them. Some
 * tests call the conversion functions directly; others collect the properties or build the device
 * states, then apply the state and read the recording device's journal. Records are found by a
 * key, which for states depending on undeclared properties is a hash of the current values. The
 * shared pass context and the graphics capabilities outlive a test, so the fixture resets them
 * before and after.
 */
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/ShaderState.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/MurmurHash2.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shaderstatetests
{
using Prismel::FloatVal;
using Prismel::ShaderState;

// An index of -1 marks the value as a literal, so conversion needs no property sheet for it.
FloatVal Lit(float v)
{
    return FloatVal{v, -1};
}

// The index makes conversion look the value up in the sheets by name instead of taking a literal.
FloatVal Prop(const char* name)
{
    return FloatVal{0.0f, Prismel::GetFastPropertyIndexByName(name)};
}

class ShaderStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Prismel::CommonPropertyNames::StaticCleanup();
        Prismel::CommonPropertyNames::StaticInitialize();
        ResetGraphicsCapsForTests();
        ResetSharedPassContextForTests();
        SetGfxDevice(&device);
    }
    // Tests write to the shared pass context and the capabilities, so both are put back here as
    // well as in SetUp. The device pointer is cleared because the device dies with the fixture.
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        ResetGraphicsCapsForTests();
        ResetSharedPassContextForTests();
    }

    // Journal lines that start with the prefix.
    std::vector<std::string> CallsStarting(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& call : device.Calls())
            if (call.compare(0, prefix.size(), prefix) == 0)
                found.push_back(call);
        return found;
    }

    RecordingGfxDevice device;
};

TEST_F(ShaderStateTest, BlendValuesAreTruncatedAndClampedIntoTheirRanges)
{
    struct Case
    {
        float colorMask, srcBlend, blendOp, alphaToMask;
        uint32_t wantMask;
        uint8_t wantSrc, wantOp, wantAlphaToMask;
    } cases[] = {
        {20.0f, 5.0f, 40.0f, 0.0f, 15, 5, 35, 0}, // mask and operation past their tops
        {7.9f, -3.0f, 2.6f, 0.25f, 7, 0, 2, 1},   // truncation; a negative factor is 0; any non-zero flag
        {-1.0f, 10.0f, 35.0f, -0.5f, 0, 10, 35, 1},
    };
    // Clamping has to come before the narrowing to unsigned fields: a source factor of -3 cast
    // straight to uint8_t would be 253, not 0. The alpha-to-mask flag is compared with zero before
    // any truncation, since 0.25 and -0.5 would both truncate to 0 and yet have to give 1.
    for (const Case& c : cases)
    {
        Prismel::ShaderBlendStateDesc desc;
        desc.colorMask = Lit(c.colorMask);
        desc.srcBlend = Lit(c.srcBlend);
        desc.blendOp = Lit(c.blendOp);
        desc.alphaToMask = Lit(c.alphaToMask);
        const GfxBlendState state = Prismel::ConvertBlendState(desc, nullptr, nullptr);
        EXPECT_EQ(state.renderTargetWriteMask, c.wantMask) << c.colorMask;
        EXPECT_EQ(state.srcBlend, c.wantSrc) << c.srcBlend;
        EXPECT_EQ(state.blendOp, c.wantOp) << c.blendOp;
        EXPECT_EQ(state.alphaToMask, c.wantAlphaToMask) << c.alphaToMask;
    }
}

TEST_F(ShaderStateTest, DepthBiasIsTruncatedTheSlopeBiasKeptAndCullClamped)
{
    Prismel::ShaderRasterStateDesc desc;
    desc.depthBias = Lit(-1.7f);
    desc.slopeScaledDepthBias = Lit(-1.7f);
    desc.cullMode = Lit(9.0f);
    const GfxRasterState state = Prismel::ConvertRasterState(desc, nullptr, nullptr);
    // Truncation goes towards zero, so -1.7 gives -1; rounding down would give -2.
    EXPECT_EQ(state.depthBias, -1);
    EXPECT_FLOAT_EQ(state.slopeScaledDepthBias, -1.7f);
    EXPECT_EQ(state.cullMode, kCullBack);

    Prismel::ShaderDepthStateDesc depth;
    depth.depthWrite = Lit(0.5f);
    depth.depthFunc = Lit(12.0f);
    const GfxDepthState converted = Prismel::ConvertDepthState(depth, nullptr, nullptr);
    EXPECT_EQ(converted.depthWrite, 1);
    EXPECT_EQ(converted.depthFunc, 8);
}

TEST_F(ShaderStateTest, TheBothFacesStencilOperationFillsOnlyTheDrawnFaces)
{
    Prismel::ShaderStencilStateDesc desc;
    desc.stencilOp.comp = Lit(3.0f);     // equal
    desc.stencilOp.pass = Lit(2.0f);     // replace
    desc.stencilOpBack.comp = Lit(6.0f); // an explicit back face the both-faces value replaces
    // The mask is cut to its low bits, not clamped: 271 keeps 15, where clamping would give 255.
    desc.readMask = Lit(256.0f + 15.0f); // low 8 bits
    struct Case
    {
        int cull;
        uint8_t wantFrontFunc, wantBackFunc;
    } cases[] = {
        {kCullBack, 3, 6},  // back culled: the front face only; the explicit back stays
        {kCullFront, 8, 3}, // front culled: the back face only
        {kCullOff, 3, 3},   // both faces drawn
    };
    for (const Case& c : cases)
    {
        // The cull mode decides which faces the both-faces operation overwrites. With the back
        // culled the front takes 3 and the back keeps its explicit 6; with the front culled the
        // back's 6 is replaced by 3 and the front, set by nothing, stays at 8.
        const GfxStencilState state = Prismel::ConvertStencilState(desc, c.cull, nullptr, nullptr);
        EXPECT_EQ(state.stencilEnable, 1) << c.cull;
        EXPECT_EQ(state.stencilFuncFront, c.wantFrontFunc) << c.cull;
        EXPECT_EQ(state.stencilFuncBack, c.wantBackFunc) << c.cull;
        EXPECT_EQ(state.readMask, 15);
    }
    EXPECT_EQ(Prismel::ConvertStencilState(desc, kCullBack, nullptr, nullptr).stencilPassOpFront, kStencilOpReplace);

    const GfxStencilState untouched =
        Prismel::ConvertStencilState(Prismel::ShaderStencilStateDesc(), kCullBack, nullptr, nullptr);
    EXPECT_EQ(untouched.stencilEnable, 0);
    EXPECT_EQ(untouched.stencilFuncFront, kFuncAlways);

    // A property reference is never the default, even when it reads the default values.
    Prismel::ShaderStencilStateDesc named;
    // The stored value says nothing about what a sheet will deliver later, so the name alone has
    // to make the operation count as set.
    named.stencilOpFront.comp = Prop("_StencilComp");
    EXPECT_FALSE(named.stencilOpFront.IsDefault());
}

TEST_F(ShaderStateTest, ValuesNamingPropertiesReadTheLocalSheetThenTheGlobalOne)
{
    ShaderPropertySheet local;
    ShaderPropertySheet global;
    global.SetFloat(Prismel::FastPropertyName("_SrcBlend"), 5.0f);
    Prismel::ShaderBlendStateDesc desc;
    desc.srcBlend = Prop("_SrcBlend");
    // The local sheet is there but has no _SrcBlend yet, so the search moves on to the global one;
    // what counts is the entry, not the sheet.
    EXPECT_EQ(Prismel::ConvertBlendState(desc, &local, &global).srcBlend, 5);
    local.SetFloat(Prismel::FastPropertyName("_SrcBlend"), 7.0f);
    EXPECT_EQ(Prismel::ConvertBlendState(desc, &local, &global).srcBlend, 7);
    EXPECT_EQ(Prismel::ConvertBlendState(desc, nullptr, nullptr).srcBlend, 0); // found nowhere
}

TEST_F(ShaderStateTest, OnlyUndeclaredStatePropertiesRebuildAtEveryApplication)
{
    ShaderPropertySheet defaults;
    defaults.SetFloat(Prismel::FastPropertyName("_Declared"), 1.0f);
    std::vector<int> shaderWide;

    ShaderState declared;
    declared.m_Blend.srcBlend = Prop("_Declared");
    declared.m_Blend.dstBlend = Prop("_Declared");
    // _Declared is in defaults, so the state does not have to be worked out again at each
    // application. Two fields name it, yet it is listed once.
    declared.FindPropsAffectingStateBlocks(defaults, shaderWide);
    EXPECT_FALSE(declared.m_NeedsPerApplyState);
    EXPECT_EQ(declared.m_StateProperties.size(), 1u);

    ShaderState undeclared;
    undeclared.m_Blend.srcBlend = Prop("_Global");
    undeclared.m_Blend.colorMask = Lit(15.0f);
    undeclared.m_StencilRef = Prop("_Ref"); // read at every application, never a state property
    undeclared.FindPropsAffectingStateBlocks(defaults, shaderWide);
    EXPECT_TRUE(undeclared.m_NeedsPerApplyState);
    ASSERT_EQ(undeclared.m_StateProperties.size(), 1u);
    EXPECT_EQ(shaderWide.size(), 2u);

    // Keyed by the values: a new value makes a new record, a repeated one reuses its record.
    ShaderPassContext& context = GetDefaultPassContext();
    context.properties.SetFloat(Prismel::FastPropertyName("_Global"), 5.0f);
    // No local sheet is passed, so _Global is read from the context's properties. The three
    // applications see 5, 1 and 1, which makes two records but still three SetBlendState calls.
    undeclared.ApplyShaderState(0, nullptr, context, nullptr, nullptr);
    context.properties.SetFloat(Prismel::FastPropertyName("_Global"), 1.0f);
    undeclared.ApplyShaderState(0, nullptr, context, nullptr, nullptr);
    undeclared.ApplyShaderState(0, nullptr, context, nullptr, nullptr);
    ASSERT_EQ(undeclared.m_DeviceStates.size(), 2u);
    const std::vector<std::string> blends = CallsStarting("SetBlendState");
    ASSERT_EQ(blends.size(), 3u);
    // The journal shows the state's bytes in hex: 14 characters of name and space, then the write
    // mask 15 as four bytes with the lowest first, then the source factor. That is 14 + 8 + 2 = 24
    // characters.
    EXPECT_EQ(blends[0].substr(0, 24), "SetBlendState 0f000000"
                                       "05");
    EXPECT_EQ(blends[1].substr(0, 24), "SetBlendState 0f000000"
                                       "01");

    declared.BuildDeviceStates(7, &defaults, nullptr);
    declared.ApplyShaderState(7, nullptr, context, nullptr, nullptr);
    EXPECT_EQ(declared.m_DeviceStates.size(), 1u);
}

// A script may set a state property to a new value every frame: values that convert to the
// same device states share a record, and the records and keys a pass keeps stay bounded, while
// every application still sets the states of the values it reads.
TEST_F(ShaderStateTest, StateValuesAScriptSetsShareRecordsByDeviceStateAndStayBounded)
{
    ShaderState state;
    state.m_Raster.depthBias = Prop("_ScriptBias");             // truncated to an integer
    state.m_Raster.slopeScaledDepthBias = Prop("_ScriptSlope"); // kept as it is
    const ShaderPropertySheet defaults;
    std::vector<int> shaderWide;
    state.FindPropsAffectingStateBlocks(defaults, shaderWide);
    ASSERT_TRUE(state.m_NeedsPerApplyState);
    state.BuildDeviceStates(0, nullptr, nullptr);
    ShaderPassContext& context = GetDefaultPassContext();
    // Recomputes the key of the latest application from the same property list and sheets, so it
    // has to be called before a property changes again.
    auto applied = [&]() -> const ShaderState::DeviceStates*
    {
        return state.FindDeviceStates(
            Prismel::ComputeStateBlockValuesHash(state.m_StateProperties, nullptr, &context.properties));
    };

    // Four values give four hashes, but all truncate to a depth bias of 3. Keys and records are
    // therefore kept apart, with several keys leading to one record.
    for (float bias : {3.0f, 3.25f, 3.5f, 3.75f})
    {
        context.properties.SetFloat(Prismel::FastPropertyName("_ScriptBias"), bias);
        state.ApplyShaderState(0, nullptr, context, nullptr, nullptr);
    }
    EXPECT_EQ(state.m_DeviceStates.size(), 2u); // key 0, and depth bias 3 for all four values
    ASSERT_NE(applied(), nullptr);
    EXPECT_EQ(applied()->raster->sourceState.depthBias, 3);

    // The slope is not truncated, so each of the 20000 values, from 0.001 up to 20, needs a device
    // state of its own. Without trimming, both the records and the keys would grow by one per turn
    // of the loop.
    for (int i = 0; i < 20000; ++i)
    {
        const float slope = 0.001f * static_cast<float>(i + 1);
        context.properties.SetFloat(Prismel::FastPropertyName("_ScriptSlope"), slope);
        state.ApplyShaderState(0, nullptr, context, nullptr, nullptr);
        ASSERT_NE(applied(), nullptr) << i;
        ASSERT_EQ(applied()->raster->sourceState.slopeScaledDepthBias, slope) << i;
        ASSERT_LE(state.m_DeviceStates.size(), ShaderState::kMaxDeviceStateRecords) << i;
        ASSERT_LE(state.m_DeviceStateIndex.size(), ShaderState::kMaxDeviceStateKeys) << i;
        if (i % 1000 == 0)
            device.ClearCalls();
    }
    // The key-0 record outlives every trim.
    EXPECT_EQ(state.m_DeviceStates[0].key, 0u);
    EXPECT_NE(state.FindDeviceStates(0), nullptr);
}

TEST_F(ShaderStateTest, ApplyingSetsBlendDepthRasterThenTheStencilOrOnlyItsReference)
{
    ShaderState state;
    state.m_StencilRef = Lit(3.9f);
    state.m_Depth.depthWrite = Lit(1.0f);
    state.BuildDeviceStates(0, nullptr, nullptr);
    ShaderPassContext& context = GetDefaultPassContext();

    device.ClearCalls();
    // With 0 the stencil state itself is left alone and just the reference is sent, 3.9 truncated
    // to 3. The first of the five calls shows that shaders are set even for a state without
    // programs.
    context.m_SetStencilState = 0;
    EXPECT_EQ(state.ApplyShaderState(0, nullptr, context, nullptr, nullptr), nullptr);
    std::vector<std::string> calls = device.Calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0], "SetShadersThreadable");
    EXPECT_EQ(calls[1].substr(0, 13), "SetBlendState");
    EXPECT_EQ(calls[2].substr(0, 13), "SetDepthState");
    EXPECT_EQ(calls[3].substr(0, 14), "SetRasterState");
    EXPECT_EQ(calls[4], "SetStencilRefWhenStencilWasSkipped 3");

    device.ClearCalls();
    context.m_SetStencilState = 1;
    state.ApplyShaderState(42, nullptr, context, nullptr, nullptr); // no record of 42: the first one
    calls = device.Calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[4].substr(0, 15), "SetStencilState");
    EXPECT_EQ(calls[4].substr(calls[4].size() - 2), " 3");
    EXPECT_EQ(CallsStarting("Create").size(), 0u); // no new state objects for a known key
}

TEST_F(ShaderStateTest, SupportFollowsTheBlendCapabilities)
{
    struct Case
    {
        float colorOp, alphaOp;
        bool advanced;
        bool want;
    } cases[] = {
        {25.0f, 0.0f, true, false}, // an advanced colour operation needs the same alpha one
        {25.0f, 25.0f, true, true}, {25.0f, 25.0f, false, false},
        {0.0f, 25.0f, true, false}, // an advanced alpha operation alone
        {3.0f, 0.0f, false, false}, // min without the capability
        {1.0f, 2.0f, false, true},  // subtract is everywhere
        {7.0f, 0.0f, true, false},  // logical operations exist on no device here
    };
    for (const Case& c : cases)
    {
        // Set before the state is built, and with a new ShaderState per case, so no record made
        // under other capabilities is reused.
        GetGraphicsCaps().hasBlendAdvanced = c.advanced;
        ShaderState state;
        state.m_Blend.colorMask = Lit(15.0f);
        state.m_Blend.blendOp = Lit(c.colorOp);
        state.m_Blend.blendOpAlpha = Lit(c.alphaOp);
        state.BuildDeviceStates(0, nullptr, nullptr);
        EXPECT_EQ(state.IsShaderStateSupported(), c.want) << c.colorOp << " " << c.alphaOp << " " << c.advanced;
    }
    // The source factors below differ, 5 for colour and 1 for alpha, which is what calls for
    // separate alpha blending.
    GetGraphicsCaps().hasSeparateAlphaBlend = false;
    ShaderState separate;
    separate.m_Blend.srcBlend = Lit(5.0f);
    separate.m_Blend.srcBlendAlpha = Lit(1.0f);
    separate.BuildDeviceStates(0, nullptr, nullptr);
    EXPECT_FALSE(separate.IsShaderStateSupported());
}

TEST_F(ShaderStateTest, TheValuesHashCoversTheFloatsInListOrder)
{
    ShaderPropertySheet local;
    local.SetFloat(Prismel::FastPropertyName("_A"), 2.0f);
    const std::vector<int> names = {Prismel::GetFastPropertyIndexByName("_A"),
                                    Prismel::GetFastPropertyIndexByName("_Missing")};
    // A name found in no sheet still takes its place as 0, so two names hash 8 bytes: 2.0 and then
    // 0.0. Swapping the names would change the bytes hashed.
    const float values[2] = {2.0f, 0.0f};
    EXPECT_EQ(Prismel::ComputeStateBlockValuesHash(names, &local, nullptr),
              MurmurHash2A(values, sizeof(values), 0x9747B28Cu));
    EXPECT_EQ(Prismel::ComputeStateBlockValuesHash({}, &local, nullptr), 0u);
    // Past the stack room the values go to the heap, with the same hash rule.
    const std::vector<int> many(600, names[0]);
    const std::vector<float> manyValues(600, 2.0f);
    EXPECT_EQ(Prismel::ComputeStateBlockValuesHash(many, &local, nullptr),
              MurmurHash2A(manyValues.data(), manyValues.size() * sizeof(float), 0x9747B28Cu));
}
} // namespace shaderstatetests
