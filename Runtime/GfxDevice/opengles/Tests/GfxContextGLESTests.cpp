/*
 * Tests the two records that decide which GL calls are sent: the context record, which tells when
 * cached state must be dropped, and the device-state record, which lets repeated texture, sampler
 * and program settings be skipped. Each test starts the fixture at a level, makes a few calls and
 * then compares the record's fields with the text the scripted driver kept. Start clears that text
 * last, so counts cover only what the test itself does. Context handles are plain numbers cast to
 * pointers.
 */
#include "Runtime/GfxDevice/opengles/Tests/FakeDeviceGLES.h"

#include <string>

namespace
{
using GLESContexts = FakeDeviceGLES;

// Every full invalidation ends by unbinding the program: a count of full invalidations.
int Invalidations(const FakeDriverGLES& driver)
{
    return driver.CountExact("glUseProgram(0)");
}

TEST_F(GLESContexts, MakingTheSameContextCurrentTwiceInvalidatesTwice)
{
    // Passing false keeps Start from making context A current itself, so both invalidations
    // counted below belong to this test.
    Start(kGfxLevelES3, {}, false);
    context->MakeCurrent(*api, kContextA);
    context->MakeCurrent(*api, kContextA);
    EXPECT_EQ(Invalidations(driver), 2);
    EXPECT_EQ(context->GetInstanceCount(), 1u);
    EXPECT_TRUE(api->cacheValid);
}

TEST_F(GLESContexts, HandleOneBeforeAnyContextBecomesTheMainContext)
{
    Start(kGfxLevelES3, {}, false);
    // With no context known yet, there is nothing for handle 1 to select, so it is registered as a
    // context under that very value.
    context->MakeCurrent(*api, GfxContextGLES::kMainContext);
    EXPECT_EQ(context->GetInstanceCount(), 1u);
    EXPECT_EQ(context->GetMainHandle(), GfxContextGLES::kMainContext);

    // Once a main context exists, handle 1 selects it instead of making another.
    context->MakeCurrent(*api, kContextA);
    EXPECT_EQ(context->GetInstanceCount(), 2u);
    context->MakeCurrent(*api, GfxContextGLES::kMainContext);
    // The main context was registered as handle 1, so that is what reads back; in the next test
    // the main one has a real handle and B reads back instead.
    EXPECT_EQ(context->GetCurrentHandle(), GfxContextGLES::kMainContext);
    EXPECT_EQ(context->GetInstanceCount(), 2u);
}

TEST_F(GLESContexts, TheFirstContextIsTheMainOneAndHandleOneSelectsIt)
{
    Start(kGfxLevelES3, {}, false);
    context->MakeCurrent(*api, kContextB);
    context->MakeCurrent(*api, kContextA);
    context->MakeCurrent(*api, GfxContextGLES::kMainContext);
    // B came first and is therefore the main context. Handle 1 is resolved to it, so the current
    // handle is B's own and no third instance appears.
    EXPECT_EQ(context->GetCurrentHandle(), kContextB);
    EXPECT_EQ(context->GetInstanceCount(), 2u);
}

TEST_F(GLESContexts, AfterInvalidateTheNextMakeCurrentOfTheSameHandleRunsTheFullInvalidation)
{
    // Start has already made context A current and cleared the calls, so the count begins at 0
    // with one instance known.
    Start(kGfxLevelES3);
    context->Invalidate(*api);
    EXPECT_EQ(context->GetCurrentHandle(), nullptr);
    EXPECT_EQ(Invalidations(driver), 0) << "Invalidate alone only forgets";
    context->MakeCurrent(*api, kContextA);
    EXPECT_EQ(Invalidations(driver), 1);
    EXPECT_EQ(context->GetCurrentHandle(), kContextA);
    // Invalidate forgets which context is current but keeps its instance, so A is found again, not
    // added twice.
    EXPECT_EQ(context->GetInstanceCount(), 1u);
}

TEST_F(GLESContexts, SurfacesAreQueuedOnEveryOtherContextOnly)
{
    Start(kGfxLevelES3);
    // Both contexts now exist with B current, which leaves A as the only one to be told.
    context->MakeCurrent(*api, kContextB);
    const RenderSurfaceBase* surface = reinterpret_cast<const RenderSurfaceBase*>(uintptr_t(0x40));
    context->AddRenderSurfaceToDeferredFBOInvalidateList(surface);
    // Queued twice on purpose: A's list must still hold the surface once.
    context->AddRenderSurfaceToDeferredFBOInvalidateList(surface);
    EXPECT_TRUE(context->GetFramebuffer().GetDeferredFBOInvalidateList().empty());
    // The list is read through the current context, so A has to be current to see its own. The
    // switch leaves the entry queued.
    context->MakeCurrent(*api, kContextA);
    EXPECT_EQ(context->GetFramebuffer().GetDeferredFBOInvalidateList(), std::vector<const RenderSurfaceBase*>{surface});
}

TEST_F(GLESContexts, VertexArrayLevelsGetADefaultVertexArrayPerContextAndBindIt)
{
    Start(kGfxLevelES31, {}, false);
    context->MakeCurrent(*api, kContextA);
    // The scripted driver never repeats a generated name, so different values show that each
    // context made an array of its own.
    const uint32_t first = context->GetDefaultVertexArray();
    context->MakeCurrent(*api, kContextB);
    const uint32_t second = context->GetDefaultVertexArray();
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    // The shadow value and the call sent must agree, or a later bind could be skipped wrongly.
    EXPECT_EQ(api->vertexArrayBinding, second);
    EXPECT_TRUE(driver.Called("glBindVertexArray(" + std::to_string(second) + ")"));
}

using GLESDeviceState = FakeDeviceGLES;

TEST_F(GLESDeviceState, AUnitAtOrAboveTheUsedCountIsAlwaysSentAndRaisesTheCount)
{
    Start(kGfxLevelES3);
    // Starts from zero used units, so setting units 0 and 1 brings the count to exactly 2.
    gles::Invalidate(*context, state);
    gles::SetTexture(state, 0, kTexDim2D, 3, kSamplerNone);
    gles::SetTexture(state, 1, kTexDim2D, 4, kSamplerNone);
    ASSERT_EQ(state.textureUnitsUsed, 2u);
    // Unit 5 already records the texture, but a unit beyond the used ones is not trusted.
    state.textureUnits[5].texture = 9;
    driver.ClearCalls();
    gles::SetTexture(state, 5, kTexDim2D, 9, kSamplerNone);
    // The count is the highest unit set plus one: 5 + 1 = 6.
    EXPECT_EQ(state.textureUnitsUsed, 6u);
    EXPECT_TRUE(driver.Called("glBindTexture(3553,9)"));
    EXPECT_EQ(state.activeTextureUnit, 5);

    driver.ClearCalls();
    // Both units are now below 6 and already record these textures, so neither call needs to reach
    // the driver.
    gles::SetTexture(state, 5, kTexDim2D, 9, kSamplerNone);
    gles::SetTexture(state, 0, kTexDim2D, 3, kSamplerNone);
    EXPECT_EQ(driver.Count("glBindTexture"), 0) << "units below the used count are trusted";
}

TEST_F(GLESDeviceState, TheSameBuiltinSamplerStateBindsItsSamplerObjectOnce)
{
    Start(kGfxLevelES31); // sampler states are applied where compute exists
    ASSERT_TRUE(GetGraphicsCaps().hasComputeShaders);
    gles::Invalidate(*context, state);
    gles::SetTexture(state, 0, kTexDim2D, 3, kSamplerLinearClamp);
    gles::SetTexture(state, 0, kTexDim2D, 3, kSamplerLinearClamp);
    gles::SetTexture(state, 1, kTexDim2D, 4, kSamplerLinearClamp);
    EXPECT_EQ(driver.Count("glGenSamplers"), 1) << "one object per built-in state, shared by the units";
    const std::string sampler = std::to_string(state.builtinSamplers[kSamplerLinearClamp]);
    // Unit 0 was given the state twice but bound once; unit 1 needs its own bind of the same
    // object, because GL keeps sampler bindings per unit.
    EXPECT_EQ(driver.CountExact("glBindSampler(0," + sampler + ")"), 1);
    EXPECT_EQ(driver.CountExact("glBindSampler(1," + sampler + ")"), 1);
    EXPECT_TRUE(driver.Called("glSamplerParameteri(" + sampler + ",10241,9729)")) << "bilinear minification";
    EXPECT_TRUE(driver.Called("glSamplerParameteri(" + sampler + ",10242,33071)")) << "clamp";

    // Binding sampler 0 hands filtering and wrapping back to the texture's own parameters, so it
    // must be sent although the texture is unchanged.
    gles::SetTexture(state, 0, kTexDim2D, 3, kSamplerNone);
    EXPECT_TRUE(driver.Called("glBindSampler(0,0)"));
}

TEST_F(GLESDeviceState, SamplerStatesAreLeftToTheTexturesWithoutCompute)
{
    Start(kGfxLevelES3);
    gles::Invalidate(*context, state);
    // Drops whatever the invalidation sent, so the zero counts speak for SetTexture alone.
    driver.ClearCalls();
    gles::SetTexture(state, 0, kTexDim2D, 3, kSamplerLinearClamp);
    EXPECT_EQ(driver.Count("glGenSamplers"), 0);
    EXPECT_EQ(driver.Count("glBindSampler"), 0);
}

TEST_F(GLESDeviceState, InvalidationResetsTheRecordAndInternsTheDefaultPipelineStates)
{
    Start(kGfxLevelES3);
    // Puts real values into the record first, so that the resets below are visible. The -1 they
    // return to means "unknown": no real value equals it, so the next one set is not mistaken for
    // current.
    gles::SetTexture(state, 2, kTexDim2D, 8, kSamplerNone);
    state.stencilRef = 3;
    state.appliedSRGBWrite = 1;
    gles::Invalidate(*context, state);
    EXPECT_EQ(state.textureUnitsUsed, 0u);
    EXPECT_EQ(state.activeTextureUnit, -1);
    EXPECT_EQ(state.textureUnits[2].texture, gl::kInvalidName);
    EXPECT_EQ(state.textureUnits[2].samplerState, kSamplerNone);
    EXPECT_EQ(state.stencilRef, -1);
    EXPECT_EQ(state.appliedSRGBWrite, -1);
    EXPECT_EQ(state.targetIsLinear, -1);
    EXPECT_EQ(state.depthState, state.defaultDepthState);
    EXPECT_EQ(state.depthState->sourceState.depthWrite, 0);

    // Equal descriptions share one object, so the defaults are the same objects every time.
    const DeviceBlendStateGLES* blend = state.blendState;
    // Kept as pointers because the check after the second invalidation is one of identity, not of
    // equal contents.
    const DeviceStencilStateGLES* stencil = state.stencilState;
    gles::Invalidate(*context, state);
    EXPECT_EQ(state.blendState, blend);
    EXPECT_EQ(state.stencilState, stencil);
    EXPECT_EQ(blend->srcBlend, GL_ONE);
    EXPECT_EQ(blend->dstBlend, GL_ZERO);
    EXPECT_EQ(stencil->stencilFuncFront, GL_ALWAYS);
    // Differs from the default in destination factor and operation. Exact equality on the features
    // below shows that the max operation sets its flag and no other.
    GfxBlendState additive;
    additive.dstBlend = kBlendOne;
    additive.blendOp = kBlendOpMax;
    const DeviceBlendStateGLES* created = gles::CreateBlendState(state, additive);
    EXPECT_NE(created, blend);
    EXPECT_EQ(created->features, DeviceBlendStateGLES::kFeatureMinMax);
    EXPECT_EQ(gles::CreateBlendState(state, additive), created);
}

TEST_F(GLESDeviceState, UsingAProgramAlwaysMarksEveryTransformDirtyButBindsOnlyANewOne)
{
    Start(kGfxLevelES3);
    // Cleared before each use, so that the full mask afterwards can only come from UseGLSLProgram.
    state.transformDirty = 0;
    gles::UseGLSLProgram(state, 12, false, 0);
    EXPECT_EQ(state.transformDirty, static_cast<uint32_t>(DeviceStateGLES::kTransformAll));
    state.transformDirty = 0;
    gles::UseGLSLProgram(state, 12, false, 0);
    EXPECT_EQ(state.transformDirty, static_cast<uint32_t>(DeviceStateGLES::kTransformAll));
    // Two uses, one bind: the second is skipped because program 12 is already current, though it
    // marked the transforms all the same.
    EXPECT_EQ(driver.CountExact("glUseProgram(12)"), 1);
}
} // namespace
