/*
 * Caches GL state in one DeviceStateGLES record and skips calls that would change nothing. The
 * Create functions pass an engine description through Intern, which returns one shared object per
 * distinct description, with its GL enums already translated. SetTexture and UseGLSLProgram
 * compare a request with the recorded state before calling the API. Invalidate resets the record
 * when GL's real state can no longer be assumed, then selects the default pipeline objects.
 * SetTexture, UseGLSLProgram and the invalidation of the whole record need state.api to be set.
 */
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/GfxContextGLES.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"

DeviceStateGLES* g_DeviceStateGLES = nullptr;

namespace
{
// Finds the object of an equal description or makes one.
template<typename T, typename Set, typename Fill>
const T* Intern(Set& set, const decltype(T::sourceState)& desc, Fill fill)
{
    // The set is searched with a full object, but its comparator reads only sourceState, so the GL
    // fields can stay unfilled until the lookup misses.
    std::unique_ptr<T> candidate = std::make_unique<T>();
    candidate->sourceState = desc;
    auto found = set.find(candidate);
    if (found != set.end())
        return found->get();
    fill(*candidate);
    // Taken before the move empties candidate. The pointer stays valid while the set holds the
    // object, because inserting other elements does not move it.
    const T* result = candidate.get();
    set.insert(std::move(candidate));
    return result;
}

uint16_t Gl16(uint32_t value)
{
    // The GL enums for comparisons, stencil operations and blending fit in 16 bits; GL_FUNC_ADD,
    // for example, is 0x8006.
    return static_cast<uint16_t>(value);
}
} // namespace

const DeviceDepthStateGLES* gles::CreateDepthState(DeviceStateGLES& state, const GfxDepthState& desc)
{
    return Intern<DeviceDepthStateGLES>(
        state.depthStates, desc,
        [&](DeviceDepthStateGLES& out)
        { out.depthFunc = state.api ? state.api->translate.Func(static_cast<CompareFunction>(desc.depthFunc)) : 0; });
}

const DeviceStencilStateGLES* gles::CreateStencilState(DeviceStateGLES& state, const GfxStencilState& desc)
{
    return Intern<DeviceStencilStateGLES>(
        state.stencilStates, desc,
        [&](DeviceStencilStateGLES& out)
        {
            // Without an API the GL fields stay 0, and they remain so: a later equal description
            // finds this object and does not run the fill again.
            if (!state.api)
                return;
            const TranslateGLES& t = state.api->translate;
            auto op = [&](uint8_t o) { return Gl16(t.StencilOperation(static_cast<StencilOp>(o))); };
            out.stencilFuncFront = Gl16(t.Func(static_cast<CompareFunction>(desc.stencilFuncFront)));
            out.stencilPassOpFront = op(desc.stencilPassOpFront);
            out.stencilFailOpFront = op(desc.stencilFailOpFront);
            out.stencilZFailOpFront = op(desc.stencilZFailOpFront);
            out.stencilFuncBack = Gl16(t.Func(static_cast<CompareFunction>(desc.stencilFuncBack)));
            out.stencilPassOpBack = op(desc.stencilPassOpBack);
            out.stencilFailOpBack = op(desc.stencilFailOpBack);
            out.stencilZFailOpBack = op(desc.stencilZFailOpBack);
        });
}

const DeviceBlendStateGLES* gles::CreateBlendState(DeviceStateGLES& state, const GfxBlendState& desc)
{
    return Intern<DeviceBlendStateGLES>(
        state.blendStates, desc,
        [&](DeviceBlendStateGLES& out)
        {
            auto minMax = [](uint8_t op) { return op == kBlendOpMin || op == kBlendOpMax; };
            // A range test, which relies on the advanced operations being contiguous in the
            // BlendOp enum.
            auto advanced = [](uint8_t op) { return op >= kBlendOpMultiply && op <= kBlendOpHSLLuminosity; };
            // Computed before the API check because it needs only the description. Add for colour
            // with maximum for alpha gives kFeatureMinMax, since one matching equation is enough.
            out.features = static_cast<uint8_t>(
                ((minMax(desc.blendOp) || minMax(desc.blendOpAlpha)) ? DeviceBlendStateGLES::kFeatureMinMax : 0) |
                ((advanced(desc.blendOp) || advanced(desc.blendOpAlpha)) ? DeviceBlendStateGLES::kFeatureAdvanced : 0));
            if (!state.api)
                return;
            const TranslateGLES& t = state.api->translate;
            out.srcBlend = Gl16(t.BlendFactor(static_cast<BlendMode>(desc.srcBlend)));
            out.dstBlend = Gl16(t.BlendFactor(static_cast<BlendMode>(desc.dstBlend)));
            out.srcBlendAlpha = Gl16(t.BlendFactor(static_cast<BlendMode>(desc.srcBlendAlpha)));
            out.dstBlendAlpha = Gl16(t.BlendFactor(static_cast<BlendMode>(desc.dstBlendAlpha)));
            out.blendOp = Gl16(t.BlendEquation(static_cast<BlendOp>(desc.blendOp)));
            out.blendOpAlpha = Gl16(t.BlendEquation(static_cast<BlendOp>(desc.blendOpAlpha)));
        });
}

const DeviceRasterStateGLES* gles::CreateRasterState(DeviceStateGLES& state, const GfxRasterState& desc)
{
    // Nothing to translate: the object carries just the engine description, so the fill is empty.
    return Intern<DeviceRasterStateGLES>(state.rasterStates, desc, [](DeviceRasterStateGLES&) {});
}

void gles::InitCommonState(DeviceStateGLES& state)
{
    GfxDepthState depth;
    depth.depthWrite = 0;
    depth.depthFunc = kFuncDisabled;
    state.defaultDepthState = CreateDepthState(state, depth);
    GfxBlendState noColor;
    noColor.renderTargetWriteMask = 0;
    if (g_GraphicsCapsGLES && g_GraphicsCapsGLES->buggyZeroColorMask)
    {
        // Every channel written, but blended to what the target already holds.
        noColor.renderTargetWriteMask = 15;
        // With the default add equation the result is source * 0 + target * 1: a source of 0.8
        // over a target of 0.3 leaves 0.3.
        noColor.srcBlend = noColor.srcBlendAlpha = kBlendZero;
        noColor.dstBlend = noColor.dstBlendAlpha = kBlendOne;
    }
    state.noColorWriteBlendState = CreateBlendState(state, noColor);
}

void gles::UseGLSLProgram(DeviceStateGLES& state, uint32_t program, bool hasPatches, int patchVertices)
{
    ApiGLES& api = *state.api;
    if (program != api.currentProgram)
        api.BindProgram(program, hasPatches);
    // Outside the program check, so a new patch size takes effect even when the program stays the
    // same.
    if (hasPatches && GetGraphicsCaps().gles.hasTessellationShader)
        api.SetPatchVertices(patchVertices);
    // The next draw uploads every built-in matrix to the program.
    state.transformDirty |= DeviceStateGLES::kTransformAll;
}

void gles::SetTexture(DeviceStateGLES& state, uint32_t unit, TextureDimension dimension, uint32_t texture,
                      BuiltinSamplerState samplerState)
{
    if (unit >= DeviceStateGLES::kTextureUnits)
        return;
    ApiGLES& api = *state.api;
    TextureUnitStateGLES& current = state.textureUnits[unit];
    // Has to come before BindTexture, which takes no unit and acts on the active one. After
    // Invalidate the recorded unit is -1, so the first call always selects.
    if (static_cast<int32_t>(unit) != state.activeTextureUnit)
    {
        api.ActiveTextureUnit(unit);
        state.activeTextureUnit = static_cast<int32_t>(unit);
    }
    // Handled before the texture's early return, so a new sampler state is applied even if the
    // texture stays the same.
    if (samplerState != current.samplerState && GetGraphicsCaps().hasComputeShaders)
    {
        if (samplerState >= kSamplerPointClamp && samplerState <= kSamplerLinearRepeat)
        {
            uint32_t& sampler = state.builtinSamplers[samplerState];
            // Made on first use and then shared by all units until ReleaseBuiltinSamplers.
            if (sampler == 0)
            {
                const bool linear = samplerState == kSamplerLinearClamp || samplerState == kSamplerLinearRepeat;
                const bool clamp = samplerState == kSamplerPointClamp || samplerState == kSamplerLinearClamp;
                sampler = api.CreateSampler(linear ? kTexFilterBilinear : kTexFilterNearest,
                                            clamp ? kTexWrapClamp : kTexWrapRepeat, 0);
            }
            api.BindSampler(unit, sampler);
        }
        else
        {
            // With sampler 0 bound, GL uses the filter and wrap settings of the texture itself.
            api.BindSampler(unit, 0);
        }
        current.samplerState = samplerState;
    }
    // A recorded texture counts only below textureUnitsUsed. If that is 2 and unit 5 is set, it
    // becomes 6; units 2 to 4 then count too, but after Invalidate they hold 0xFFFFFFFF and still
    // get their first bind.
    if (unit < state.textureUnitsUsed && current.texture == texture)
        return;
    if (unit >= state.textureUnitsUsed)
        state.textureUnitsUsed = unit + 1;
    api.BindTexture(texture, dimension);
    current.texture = texture;
    current.dimension = dimension;
}

void gles::Invalidate(TextureUnitStateGLES& unit)
{
    // 0 would not do as the unknown mark, because a request to bind texture 0 would then look
    // redundant and be skipped.
    unit.texture = 0xFFFFFFFFu;
    unit.samplerState = kSamplerNone;
    unit.dimension = kTexDimNone;
}

void gles::InvalidatePipelineStates(const GfxContextGLES& context, DeviceStateGLES& state)
{
    state.api->Invalidate(context);
    // The common states are built once; later invalidations reuse them, as the interned sets are
    // not cleared here.
    if (!state.defaultDepthState)
        InitCommonState(state);
    state.depthState = state.defaultDepthState;
    GfxBlendState blend; // write mask 15, One/Zero, add, no alpha-to-coverage
    state.blendState = CreateBlendState(state, blend);
    GfxStencilState stencil; // disabled, masks 0xFF, always, keep
    state.stencilState = CreateStencilState(state, stencil);
    GfxRasterState raster; // cull back, no depth bias
    state.rasterState = CreateRasterState(state, raster);
    state.scissorEnabled = false;
}

void gles::Invalidate(const GfxContextGLES& context, DeviceStateGLES& state)
{
    for (TextureUnitStateGLES& unit : state.textureUnits)
        Invalidate(unit);
    state.activeTextureUnit = -1;
    state.textureUnitsUsed = 0;
    state.activeProgram = nullptr;
    state.activeParams = nullptr;
    // The -1 values here and below mean unknown: a stencil reference is not negative and the two
    // sRGB fields stand for yes or no.
    state.stencilRef = -1;
    state.backfaceMode = false;
    state.requestedSRGBWrite = false;
    state.appliedSRGBWrite = -1;
    state.targetIsLinear = -1;
    InvalidatePipelineStates(context, state);
}

void gles::ReleaseBuiltinSamplers(DeviceStateGLES& state)
{
    for (uint32_t& sampler : state.builtinSamplers)
    {
        if (sampler != 0 && state.api)
            state.api->DeleteSampler(sampler);
        // Zeroed even without an API, so that SetTexture makes a new sampler instead of binding a
        // stale name.
        sampler = 0;
    }
}
