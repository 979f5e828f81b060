#include "Runtime/Shaders/ShaderImpl/ShaderState.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/PropertyNamesSet.h"
#include "Runtime/GfxDevice/ShaderProps.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderImpl/ShaderHooks.h"
#include "Runtime/Shaders/ShaderImpl/SubProgram.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/MurmurHash2.h"

#include <algorithm>
#include <vector>

namespace Prismel
{
namespace
{
constexpr uint32_t kStateHashSeed = 0x9747B28Cu;

float Evaluate(const FloatVal& value, const ShaderPropertySheet* local, const ShaderPropertySheet* global)
{
    if (value.name == -1)
        return value.val;
    FastPropertyName name;
    name.index = value.name;
    return shaderprops::GetFloat(local, global, name);
}

// Truncated toward zero, then clamped; negative values become 0.
int EvaluateClamped(const FloatVal& value, int maximum, const ShaderPropertySheet* local,
                    const ShaderPropertySheet* global)
{
    const float f = Evaluate(value, local, global);
    // Out-of-range floats (and NaN) clamp rather than overflow the conversion.
    if (!(f > 0.0f))
        return 0;
    if (f >= static_cast<float>(maximum))
        return maximum;
    return static_cast<int>(f);
}

int EvaluateTruncated(const FloatVal& value, const ShaderPropertySheet* local, const ShaderPropertySheet* global)
{
    const float f = Evaluate(value, local, global);
    if (!(f == f))
        return 0;
    return static_cast<int>(std::clamp(f, -2147483520.0f, 2147483520.0f));
}

bool IsOrdinaryProperty(int name)
{
    return name != -1 && (static_cast<uint32_t>(name) & kBuiltinKindMask) == 0;
}

void WriteOp(const ShaderStencilStateDesc::OpDesc& op, uint8_t& func, uint8_t& pass, uint8_t& fail, uint8_t& zFail,
             const ShaderPropertySheet* local, const ShaderPropertySheet* global)
{
    func = static_cast<uint8_t>(EvaluateClamped(op.comp, 8, local, global));
    pass = static_cast<uint8_t>(EvaluateClamped(op.pass, 7, local, global));
    fail = static_cast<uint8_t>(EvaluateClamped(op.fail, 7, local, global));
    zFail = static_cast<uint8_t>(EvaluateClamped(op.zFail, 7, local, global));
}

// Visits every description value in the order the state-property list is built.
template<typename Visit>
void ForEachStateValue(const ShaderState& state, Visit visit)
{
    const ShaderBlendStateDesc& b = state.m_Blend;
    for (const FloatVal* v : {&b.srcBlend, &b.dstBlend, &b.srcBlendAlpha, &b.dstBlendAlpha, &b.colorMask,
                              &b.alphaToMask, &b.blendOp, &b.blendOpAlpha})
        visit(*v);
    const ShaderRasterStateDesc& r = state.m_Raster;
    for (const FloatVal* v : {&state.m_Depth.depthWrite, &state.m_Depth.depthFunc, &r.cullMode, &r.depthBias,
                              &r.slopeScaledDepthBias, &state.m_Stencil.readMask, &state.m_Stencil.writeMask})
        visit(*v);
    for (const ShaderStencilStateDesc::OpDesc* op :
         {&state.m_Stencil.stencilOp, &state.m_Stencil.stencilOpFront, &state.m_Stencil.stencilOpBack})
        for (const FloatVal* v : {&op->comp, &op->pass, &op->fail, &op->zFail})
            visit(*v);
}
} // namespace

bool ShaderStencilStateDesc::OpDesc::IsDefault() const
{
    return comp.name == -1 && pass.name == -1 && fail.name == -1 && zFail.name == -1 && comp.val == 8.0f &&
           pass.val == 0.0f && fail.val == 0.0f && zFail.val == 0.0f;
}

// ---- Conversion ----

GfxBlendState ConvertBlendState(const ShaderBlendStateDesc& desc, const ShaderPropertySheet* local,
                                const ShaderPropertySheet* global)
{
    GfxBlendState state;
    state.renderTargetWriteMask = static_cast<uint32_t>(EvaluateClamped(desc.colorMask, 15, local, global));
    state.srcBlend = static_cast<uint8_t>(EvaluateClamped(desc.srcBlend, 10, local, global));
    state.dstBlend = static_cast<uint8_t>(EvaluateClamped(desc.dstBlend, 10, local, global));
    state.srcBlendAlpha = static_cast<uint8_t>(EvaluateClamped(desc.srcBlendAlpha, 10, local, global));
    state.dstBlendAlpha = static_cast<uint8_t>(EvaluateClamped(desc.dstBlendAlpha, 10, local, global));
    state.blendOp = static_cast<uint8_t>(EvaluateClamped(desc.blendOp, 35, local, global));
    state.blendOpAlpha = static_cast<uint8_t>(EvaluateClamped(desc.blendOpAlpha, 35, local, global));
    state.alphaToMask = Evaluate(desc.alphaToMask, local, global) != 0.0f ? 1 : 0;
    return state;
}

GfxDepthState ConvertDepthState(const ShaderDepthStateDesc& desc, const ShaderPropertySheet* local,
                                const ShaderPropertySheet* global)
{
    GfxDepthState state;
    state.depthWrite = Evaluate(desc.depthWrite, local, global) != 0.0f ? 1 : 0;
    state.depthFunc = static_cast<int8_t>(EvaluateClamped(desc.depthFunc, 8, local, global));
    return state;
}

GfxRasterState ConvertRasterState(const ShaderRasterStateDesc& desc, const ShaderPropertySheet* local,
                                  const ShaderPropertySheet* global)
{
    GfxRasterState state;
    state.cullMode = EvaluateClamped(desc.cullMode, 2, local, global);
    state.depthBias = EvaluateTruncated(desc.depthBias, local, global);
    state.slopeScaledDepthBias = Evaluate(desc.slopeScaledDepthBias, local, global);
    return state;
}

GfxStencilState ConvertStencilState(const ShaderStencilStateDesc& desc, int cullMode, const ShaderPropertySheet* local,
                                    const ShaderPropertySheet* global)
{
    GfxStencilState state;
    state.stencilEnable = 0;
    state.readMask = static_cast<uint8_t>(EvaluateTruncated(desc.readMask, local, global) & 0xFF);
    state.writeMask = static_cast<uint8_t>(EvaluateTruncated(desc.writeMask, local, global) & 0xFF);
    ShaderStencilStateDesc::OpDesc front = desc.stencilOpFront;
    ShaderStencilStateDesc::OpDesc back = desc.stencilOpBack;
    if (!desc.stencilOp.IsDefault())
    {
        // The both-faces operation applies to the faces that are drawn.
        if (cullMode != kCullFront)
            front = desc.stencilOp;
        if (cullMode != kCullBack)
            back = desc.stencilOp;
    }
    if (!front.IsDefault())
    {
        WriteOp(front, state.stencilFuncFront, state.stencilPassOpFront, state.stencilFailOpFront,
                state.stencilZFailOpFront, local, global);
        state.stencilEnable = 1;
    }
    if (!back.IsDefault())
    {
        WriteOp(back, state.stencilFuncBack, state.stencilPassOpBack, state.stencilFailOpBack, state.stencilZFailOpBack,
                local, global);
        state.stencilEnable = 1;
    }
    return state;
}

uint32_t ComputeStateBlockValuesHash(const std::vector<int>& names, const ShaderPropertySheet* local,
                                     const ShaderPropertySheet* global)
{
    if (names.empty())
        return 0;
    constexpr size_t kStackNames = 496;
    float stackValues[kStackNames];
    std::vector<float> heapValues;
    float* values = stackValues;
    if (names.size() > kStackNames)
    {
        heapValues.resize(names.size());
        values = heapValues.data();
    }
    for (size_t i = 0; i < names.size(); ++i)
    {
        FastPropertyName name;
        name.index = names[i];
        values[i] = shaderprops::GetFloat(local, global, name);
    }
    return MurmurHash2A(values, names.size() * sizeof(float), kStateHashSeed);
}

// ---- The state ----

ShaderState::ShaderState() = default;

ShaderState::~ShaderState()
{
    for (Program*& program : m_Programs)
        if (program)
        {
            program->Release(kMemShader);
            program = nullptr;
        }
}

void ShaderState::FromParsedShaderState(const ParserShaderState& parsed, PropertyNamesSet* propertyNames)
{
    auto copy = [](const FloatVal& value) { return value.name != -1 ? FloatVal{0.0f, value.name} : value; };
    m_Raster.cullMode = copy(parsed.cull);
    m_Raster.depthBias = copy(parsed.offsetUnits);
    m_Raster.slopeScaledDepthBias = copy(parsed.offsetFactor);
    m_Blend.srcBlend = copy(parsed.srcBlend);
    m_Blend.dstBlend = copy(parsed.dstBlend);
    m_Blend.srcBlendAlpha = copy(parsed.srcBlendAlpha);
    m_Blend.dstBlendAlpha = copy(parsed.dstBlendAlpha);
    m_Blend.colorMask = copy(parsed.colorMask);
    m_Blend.alphaToMask = copy(parsed.alphaToMask);
    m_Blend.blendOp = copy(parsed.blendOp);
    m_Blend.blendOpAlpha = copy(parsed.blendOpAlpha);
    m_Depth.depthFunc = copy(parsed.zTest);
    m_Depth.depthWrite = copy(parsed.zWrite);
    m_StencilRef = copy(parsed.stencilRef);
    m_Stencil.readMask = copy(parsed.stencilReadMask);
    m_Stencil.writeMask = copy(parsed.stencilWriteMask);
    auto convertOp = [&](const ParsedStencilOp& op)
    {
        ShaderStencilStateDesc::OpDesc out;
        out.comp = copy(op.comp);
        out.pass = copy(op.pass);
        out.fail = copy(op.fail);
        out.zFail = copy(op.zFail);
        return out;
    };
    m_Stencil.stencilOp = convertOp(parsed.stencilOp);
    m_Stencil.stencilOpFront = convertOp(parsed.stencilOpFront);
    m_Stencil.stencilOpBack = convertOp(parsed.stencilOpBack);
    m_ParsedId = parsed.gpuProgramID;

    // Shadow casters draw without the bias the text asked for.
    const bool unitBias = parsed.offsetUnits.name == -1 && parsed.offsetFactor.name == -1 &&
                          parsed.offsetUnits.val == 1.0f && parsed.offsetFactor.val == 1.0f;
    if (unitBias && !parsed.tags.empty())
    {
        auto lightMode = parsed.tags.find(shadertag::GetShaderTagID("LIGHTMODE"));
        if (lightMode != parsed.tags.end() && lightMode->second == shadertag::GetShaderTagID("SHADOWCASTER"))
        {
            m_Raster.depthBias = kFloatValZero;
            m_Raster.slopeScaledDepthBias = kFloatValZero;
        }
    }
    if (propertyNames && IsOrdinaryProperty(parsed.stencilRef.name))
        propertyNames->Add(parsed.stencilRef.name);
    const ShaderPropertySheet& global = GetDefaultPassContext().properties;
    BuildDeviceStates(0, &global, &global);
}

void ShaderState::SetProgram(ShaderType stage, Program* program, const Shader*)
{
    if (!program)
        return;
    if (!program->IsSupported())
    {
        m_Unsupported = true;
        return;
    }
    const std::vector<ShaderKeywordSet>& unsupported = program->GetUnsupportedVariants();
    m_UnsupportedVariants.insert(m_UnsupportedVariants.end(), unsupported.begin(), unsupported.end());
    program->AddRef();
    if (m_Programs[stage])
        m_Programs[stage]->Release(kMemShader);
    m_Programs[stage] = program;
    program->ComputeSupportsShadows();
}

void ShaderState::RemoveUnsupportedPrograms(const Shader*)
{
    if (m_UnsupportedVariants.empty())
        return;
    for (Program* program : m_Programs)
    {
        if (!program)
            continue;
        program->RemoveVariants(m_UnsupportedVariants);
        if (!program->IsSupported())
            m_Unsupported = true;
    }
}

bool ShaderState::IsShaderStateSupported() const
{
    if (m_Unsupported)
        return false;
    if (m_DeviceStates.empty() || !m_DeviceStates[0].blend)
        return true;
    const GfxBlendState& blend = m_DeviceStates[0].blend->sourceState;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool colorFactors = blend.dstBlend == kBlendDstColor || blend.dstBlend == kBlendOneMinusDstColor ||
                              blend.srcBlend == kBlendSrcColor || blend.srcBlend == kBlendOneMinusSrcColor;
    if (colorFactors && !caps.hasBlendSrcDstColor)
        return false;
    if (!caps.hasSeparateAlphaBlend && (blend.srcBlendAlpha != blend.srcBlend ||
                                        blend.dstBlendAlpha != blend.dstBlend || blend.blendOpAlpha != blend.blendOp))
        return false;
    for (int op : {static_cast<int>(blend.blendOp), static_cast<int>(blend.blendOpAlpha)})
    {
        if ((op == kBlendOpSub || op == kBlendOpRevSub) && !caps.hasBlendSub)
            return false;
        if ((op == kBlendOpMin || op == kBlendOpMax) && !caps.hasBlendMinMax)
            return false;
    }
    const int colorOp = blend.blendOp;
    if (colorOp >= kBlendOpLogicalFirst && colorOp < kBlendOpMultiply && !caps.hasBlendLogicOps)
        return false;
    if (colorOp >= kBlendOpMultiply && colorOp <= kBlendOpHSLLuminosity &&
        (!caps.hasBlendAdvanced || blend.blendOpAlpha != colorOp))
        return false;
    if (blend.blendOpAlpha >= kBlendOpMultiply && blend.blendOpAlpha <= kBlendOpHSLLuminosity &&
        blend.blendOpAlpha != colorOp)
        return false;
    return true;
}

bool ShaderState::GetSupportsFullForwardShadows() const
{
    for (const Program* program : m_Programs)
        if (program && program->GetSupportsShadows())
            return true;
    return false;
}

void ShaderState::FindPropsAffectingStateBlocks(const ShaderPropertySheet& defaultProperties,
                                                std::vector<int>& shaderWide)
{
    m_StateProperties.clear();
    m_NeedsPerApplyState = false;
    ForEachStateValue(*this,
                      [&](const FloatVal& value)
                      {
                          if (!IsOrdinaryProperty(value.name))
                              return;
                          if (std::find(m_StateProperties.begin(), m_StateProperties.end(), value.name) ==
                              m_StateProperties.end())
                              m_StateProperties.push_back(value.name);
                          FastPropertyName name;
                          name.index = value.name;
                          if (defaultProperties.FindPropertyOffset(name, ShaderPropertySheet::kFloat) < 0)
                              m_NeedsPerApplyState = true;
                      });
    for (int name : m_StateProperties)
        if (std::find(shaderWide.begin(), shaderWide.end(), name) == shaderWide.end())
            shaderWide.push_back(name);
}

const ShaderState::DeviceStates* ShaderState::FindDeviceStates(uint32_t key) const
{
    const auto found = m_DeviceStateIndex.find(key);
    return found != m_DeviceStateIndex.end() && found->second < m_DeviceStates.size() ? &m_DeviceStates[found->second]
                                                                                      : nullptr;
}

void ShaderState::ClearDeviceStates()
{
    m_DeviceStates.clear();
    m_DeviceStateIndex.clear();
}

void ShaderState::BuildDeviceStates(uint32_t key, const ShaderPropertySheet* local, const ShaderPropertySheet* global)
{
    if (FindDeviceStates(key) != nullptr)
        return;
    DeviceStates states;
    states.key = key;
    const GfxBlendState blend = ConvertBlendState(m_Blend, local, global);
    const GfxDepthState depth = ConvertDepthState(m_Depth, local, global);
    const GfxRasterState raster = ConvertRasterState(m_Raster, local, global);
    const GfxStencilState stencil = ConvertStencilState(m_Stencil, raster.cullMode, local, global);
    if (GfxDevice* device = GetUncheckedGfxDevice())
    {
        states.blend = device->CreateBlendState(blend);
        states.depth = device->CreateDepthState(depth);
        states.raster = device->CreateRasterState(raster);
        states.stencil = device->CreateStencilState(stencil);
    }
    // The device hands out one object per distinct state, so equal pointers are equal states.
    size_t index = 0;
    while (index < m_DeviceStates.size() &&
           !(m_DeviceStates[index].blend == states.blend && m_DeviceStates[index].depth == states.depth &&
             m_DeviceStates[index].raster == states.raster && m_DeviceStates[index].stencil == states.stencil))
        ++index;
    if (index == m_DeviceStates.size() && m_DeviceStates.size() >= kMaxDeviceStateRecords)
        TrimDeviceStates();
    if (m_DeviceStateIndex.size() >= kMaxDeviceStateKeys)
        TrimDeviceStates();
    if (index >= m_DeviceStates.size())
    {
        index = m_DeviceStates.size();
        m_DeviceStates.push_back(states);
    }
    m_DeviceStateIndex[key] = static_cast<uint32_t>(index);
}

void ShaderState::TrimDeviceStates()
{
    if (m_DeviceStates.size() > 1)
        m_DeviceStates.resize(1);
    m_DeviceStateIndex.clear();
    if (!m_DeviceStates.empty())
        m_DeviceStateIndex[m_DeviceStates[0].key] = 0;
}

// ---- Programs for the draw ----

void ShaderState::FindSubProgramsToUse(const Shader* shader, const Pass* pass, SubProgram* out[kShaderTypeCount],
                                       const ShaderPassContext& context)
{
    const ShaderKeywordSet wanted = context.keywords;
    bool error = false;
    int restarts = 0;
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        out[stage] = nullptr;
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        Program* program = m_Programs[stage];
        if (!program)
            continue;
        ShaderKeywordSet used;
        ShaderSnippetResult result = kShaderSnippetOk;
        out[stage] = program->GetMatchingSubProgram(shader, pass, wanted, used, result);
        if (result == kShaderSnippetError)
            error = true;
        if (result != kShaderSnippetUnsupported)
            continue;
        // The variant failed on this device: exclude it everywhere and search again.
        for (Program* other : m_Programs)
            if (other)
            {
                other->MarkVariantAsUnsupported(wanted);
                other->MarkVariantAsUnsupported(used);
            }
        for (int i = 0; i < kShaderTypeCount; ++i)
            out[i] = nullptr;
        if (++restarts > 10)
        {
            error = true;
            continue;
        }
        stage = -1;
    }
    if (restarts > 0)
    {
        for (Program* program : m_Programs)
            if (program)
            {
                const std::vector<ShaderKeywordSet>& unsupported = program->GetUnsupportedVariants();
                m_UnsupportedVariants.insert(m_UnsupportedVariants.end(), unsupported.begin(), unsupported.end());
            }
        RemoveUnsupportedPrograms(shader);
    }
    const bool unsupportedNow = restarts > 0 && m_Unsupported;
    const SubProgram* fragment = out[kShaderFragment];
    const bool fragmentOnlyGLSL = !out[kShaderVertex] && fragment && fragment->GetGpuProgram() &&
                                  fragment->GetGpuProgram()->GetKind() == GpuProgram::kGpuProgramGLSL;
    if (!error && !unsupportedNow && !fragmentOnlyGLSL)
        return;

    ShaderHooks& hooks = GetShaderHooks();
    ShaderState* errorState = hooks.getErrorShaderState ? hooks.getErrorShaderState() : nullptr;
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        out[stage] = nullptr;
        Program* program = errorState ? errorState->m_Programs[stage] : nullptr;
        if (program && program->GetSubProgramCount() > 0)
        {
            out[stage] = program->GetSubProgram(0);
            out[stage]->EnsureCompiled();
        }
    }
    if (hooks.queueForHandling)
        hooks.queueForHandling(shader, unsupportedNow);
}

const ChannelAssigns* ShaderState::ApplyShaderState(uint32_t key, const ShaderPropertySheet* local,
                                                    const ShaderPassContext& context, const Shader* shader,
                                                    const Pass* pass)
{
    GfxDevice& device = GetGfxDevice();
    SubProgram* subPrograms[kShaderTypeCount];
    FindSubProgramsToUse(shader, pass, subPrograms, context);
    const ShaderPropertySheet* global = &context.properties;
    if (device.IsThreadable())
    {
        // One buffer reused by every application on the main thread: no allocation per draw.
        static std::vector<uint8_t> s_Buffer;
        GpuProgram* programs[kShaderTypeCount];
        const GpuProgramParameters* params[kShaderTypeCount];
        const uint8_t* data[kShaderTypeCount];
        GraphicsHelper::PrepareShaderParameterBuffer(s_Buffer, programs, params, data, subPrograms, local, global);
        static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(programs, params, data);
    }
    else
    {
        device.SetShadersMainThread(subPrograms, local, global);
    }

    if (m_NeedsPerApplyState)
    {
        key = ComputeStateBlockValuesHash(m_StateProperties, local, global);
        BuildDeviceStates(key, local, global);
    }
    const DeviceStates* states = FindDeviceStates(key);
    if (states == nullptr && !m_DeviceStates.empty())
        states = &m_DeviceStates[0];
    if (states)
    {
        device.SetBlendState(states->blend);
        device.SetDepthState(states->depth);
        device.SetRasterState(states->raster);
    }
    const int stencilRef = EvaluateTruncated(m_StencilRef, local, global);
    if (context.m_SetStencilState)
    {
        if (states)
            device.SetStencilState(states->stencil, stencilRef);
    }
    else
    {
        device.SetStencilRefWhenStencilWasSkipped(stencilRef);
    }
    const SubProgram* vertex = subPrograms[kShaderVertex];
    return vertex ? &vertex->GetChannels() : nullptr;
}
} // namespace Prismel
