// GfxDeviceGLES: state objects, matrices, programs, textures and draws. Every setter compares
// interned pointers (or cached values) first and touches GL only for what changed.
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/ConstantBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GfxContextGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/MemoryBarriersGLES.h"
#include "Runtime/GfxDevice/opengles/ReadbackGLES.h"
#include "Runtime/GfxDevice/opengles/SparseTexturesGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinning.h"
#include "Runtime/GfxDevice/opengles/TranslateGLES.h"
#include "Runtime/GfxDevice/opengles/VertexDeclarationGLES.h"
#include "Runtime/GfxDevice/opengles/VertexStateGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
// The per-instance matrices, by their number in the built-in names.
enum
{
    // These numbers are the index passed to GetMatrixParam and to BuiltinMatrixUnchanged, so they
    // must keep matching the order used there. Renumbering one here would upload a correct matrix
    // into the wrong uniform.
    kMatrixMVP = 0,
    kMatrixMV = 1,
    kMatrixM = 2,
    kMatrixInvM = 3,
    kMatrixTransMV = 4,
    // The transpose of the inverse of world-view, the form that keeps normals perpendicular under
    // non-uniform scale.
    kMatrixInvTransMV = 5,
};

const DeviceBlendStateGLES* AsGLES(const DeviceBlendState* s)
{
    return static_cast<const DeviceBlendStateGLES*>(s);
}

// Factors one and zero give 1 x source + 0 x destination, which is the source itself, so
// SetBlendState can switch GL blending off instead of sending factors.
bool IsBlendOff(const GfxBlendState& s)
{
    return s.srcBlend == kBlendOne && s.dstBlend == kBlendZero && s.srcBlendAlpha == kBlendOne &&
           s.dstBlendAlpha == kBlendZero;
}
} // namespace

// ---- State objects ----

const DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendState& state)
{
    // The state comes from the cache in m_State, not from a fresh allocation. SetBlendState
    // compares pointers alone, so equal descriptions have to yield the same object, or each set
    // would go to GL again.
    return gles::CreateBlendState(*m_State, state);
}

const DeviceDepthState* GfxDeviceGLES::CreateDepthState(const GfxDepthState& state)
{
    return gles::CreateDepthState(*m_State, state);
}

const DeviceStencilState* GfxDeviceGLES::CreateStencilState(const GfxStencilState& state)
{
    return gles::CreateStencilState(*m_State, state);
}

const DeviceRasterState* GfxDeviceGLES::CreateRasterState(const GfxRasterState& state)
{
    return gles::CreateRasterState(*m_State, state);
}

// Picks the state that really applies, compares it with the cached one and sends the differences.
// A null request leaves everything as it is. Because the comparison comes after the substitutions
// for dummy and write-masked targets, asking for the same state again after a target switch can
// still change GL.
void GfxDeviceGLES::SetBlendState(const DeviceBlendState* requested)
{
    if (!requested)
        return;
    const DeviceBlendStateGLES* state = AsGLES(requested);
    if (ActiveSetup().color[0] && ActiveSetup().color[0]->dummy)
    {
        // Nothing may be written to a colour target that does not exist.
        GfxBlendState masked = state->sourceState;
        // Only the write mask is changed. The edited description goes back through the state
        // cache, so repeating this for the same request yields the same pointer and the early
        // return below still works.
        masked.renderTargetWriteMask = 0;
        state = gles::CreateBlendState(*m_State, masked);
    }
    else if (state->sourceState.renderTargetWriteMask == 0)
    {
        // Requests that write no colour all share one state, so switching between them costs no GL
        // calls even when their blend factors differ.
        state = m_State->noColorWriteBlendState;
    }
    const DeviceBlendStateGLES* previous = m_State->blendState;
    if (state == previous)
        return;
    // The cache is updated before the GL calls; `previous` keeps the old state for the comparisons
    // below. It is null when nothing is known about GL, and then every part is sent.
    m_State->blendState = state;
    ApiGLES& api = *m_Api;
    const GfxBlendState& desc = state->sourceState;
    const uint32_t mask = desc.renderTargetWriteMask;
    // The mask holds red in bit 8, green in 4, blue in 2 and alpha in 1. A mask of 9, for example,
    // writes red and alpha and leaves green and blue untouched.
    if (!previous || mask != previous->sourceState.renderTargetWriteMask)
        api.glColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);
    // An unknown previous state counts as off, so the first blending state enables blending and
    // sends both factors and equation.
    const bool wasOff = !previous || IsBlendOff(previous->sourceState);
    if (!IsBlendOff(desc))
    {
        if (wasOff)
            api.Enable(gl::kBlend);
        // While blending is off the factors are not sent, so GL may still hold those of an older
        // state. Coming from off therefore sends them without comparing; otherwise only a
        // difference counts.
        if (wasOff || state->srcBlend != previous->srcBlend || state->dstBlend != previous->dstBlend ||
            state->srcBlendAlpha != previous->srcBlendAlpha || state->dstBlendAlpha != previous->dstBlendAlpha)
            api.glBlendFuncSeparate(state->srcBlend, state->dstBlend, state->srcBlendAlpha, state->dstBlendAlpha);
        if (wasOff || state->blendOp != previous->blendOp || state->blendOpAlpha != previous->blendOpAlpha)
        {
            const GraphicsCaps& caps = GetGraphicsCaps();
            // Advanced equations take a single operation for colour and alpha together, hence
            // glBlendEquation and not the separate form. Where the driver lacks advanced or
            // min/max blending the equation is not sent, since GL would reject the enum.
            if (state->features & DeviceBlendStateGLES::kFeatureAdvanced)
            {
                if (caps.hasBlendAdvanced)
                    api.glBlendEquation(state->blendOp);
            }
            else if (!(state->features & DeviceBlendStateGLES::kFeatureMinMax) || caps.hasBlendMinMax)
            {
                api.glBlendEquationSeparate(state->blendOp, state->blendOpAlpha);
            }
        }
    }
    else if (!wasOff)
    {
        // Reached only on a change from blending to not blending. Factors and equation stay in GL
        // and are sent again when blending returns.
        api.Disable(gl::kBlend);
    }
    if (desc.alphaToMask)
        api.Enable(gl::kSampleAlphaToCoverage);
    else
        api.Disable(gl::kSampleAlphaToCoverage);
}

// Works like SetBlendState: choose the effective state, compare pointers, send what differs. The
// depth target is looked at when the state is set, so the choice depends on the setup active at
// that moment.
void GfxDeviceGLES::SetDepthState(const DeviceDepthState* requested)
{
    if (!requested)
        return;
    const DeviceDepthStateGLES* state = static_cast<const DeviceDepthStateGLES*>(requested);
    // With a placeholder depth surface there is no storage to test against or write to, so the
    // requested state gives way to the default one.
    if (ActiveSetup().depth && ActiveSetup().depth->dummy)
        state = m_State->defaultDepthState;
    const DeviceDepthStateGLES* previous = m_State->depthState;
    if (state == previous)
        return;
    m_State->depthState = state;
    ApiGLES& api = *m_Api;
    const GfxDepthState& desc = state->sourceState;
    if (!previous || desc.depthFunc != previous->sourceState.depthFunc)
    {
        // A disabled function switches the depth test off altogether. In GL that also stops depth
        // writes, whatever glDepthMask says. Any other function needs the test enabled as well as
        // the function set, since the previous state may have been the disabled one.
        if (desc.depthFunc != kFuncDisabled)
        {
            api.Enable(gl::kDepthTest);
            api.glDepthFunc(state->depthFunc);
        }
        else
        {
            api.Disable(gl::kDepthTest);
        }
    }
    if (!previous || desc.depthWrite != previous->sourceState.depthWrite)
        api.glDepthMask(desc.depthWrite ? GL_TRUE : GL_FALSE);
}

// The reference value is part of the comparison because it is not stored in the state object: the
// same state with reference 1 and then 2 has to reach GL twice.
void GfxDeviceGLES::SetStencilState(const DeviceStencilState* requested, int stencilRef)
{
    if (!requested)
        return;
    const DeviceStencilStateGLES* state = static_cast<const DeviceStencilStateGLES*>(requested);
    if (state == m_State->stencilState && stencilRef == m_State->stencilRef)
        return;
    m_State->stencilState = state;
    m_State->stencilRef = stencilRef;
    m_Api->BindStencilState(&state->sourceState, stencilRef); // sets the write mask too
}

void GfxDeviceGLES::SetRasterState(const DeviceRasterState* requested)
{
    if (!requested)
        return;
    // The request is remembered as it came, before global bias and forced culling are mixed in.
    // SetForceCullMode starts from it again; were the modified state kept, a forced mode could not
    // be undone.
    m_RequestedRaster = requested;
    ApplyRasterState(requested);
}

// Derives the effective state in two steps, first the global bias and then the forced cull mode,
// each built on the result of the one before so that both can apply together. Each variant goes
// through the state cache, which keeps the pointer comparison below meaningful.
void GfxDeviceGLES::ApplyRasterState(const DeviceRasterState* requested)
{
    const DeviceRasterState* state = requested;
    if (m_GlobalDepthBiasFactor != 0.0f || m_GlobalDepthBiasUnits != 0.0f)
    {
        GfxRasterState biased = state->sourceState;
        // The sum is made in floating point and cut towards zero: a bias of 3 with global units of
        // 1.5 gives 4.5 and is stored as 4. The slope below keeps its fraction.
        biased.depthBias = static_cast<int32_t>(static_cast<float>(biased.depthBias) + m_GlobalDepthBiasUnits);
        biased.slopeScaledDepthBias = biased.slopeScaledDepthBias + m_GlobalDepthBiasFactor;
        state = gles::CreateRasterState(*m_State, biased);
    }
    if (m_ForceCullMode != kCullUnknown)
    {
        GfxRasterState forced = state->sourceState;
        forced.cullMode = m_ForceCullMode;
        state = gles::CreateRasterState(*m_State, forced);
    }
    const DeviceRasterState* previous = m_State->rasterState;
    if (state == previous)
        return;
    m_State->rasterState = static_cast<const DeviceRasterStateGLES*>(state);
    const GfxRasterState& desc = state->sourceState;
    // Cull mode and depth bias are compared separately, so a state that differs only in culling
    // does not resend the polygon offset.
    if (!previous || desc.cullMode != previous->sourceState.cullMode)
        m_Api->SetCullMode(static_cast<CullMode>(desc.cullMode));
    if (!previous || desc.depthBias != previous->sourceState.depthBias ||
        desc.slopeScaledDepthBias != previous->sourceState.slopeScaledDepthBias)
    {
        // GL takes the slope factor first and the constant units second. The offset is enabled
        // only when at least one of them is not zero.
        m_Api->glPolygonOffset(desc.slopeScaledDepthBias, static_cast<float>(desc.depthBias));
        if (desc.depthBias == 0 && desc.slopeScaledDepthBias == 0.0f)
            m_Api->Disable(gl::kPolygonOffsetFill);
        else
            m_Api->Enable(gl::kPolygonOffsetFill);
    }
}

// Takes effect at once by deriving the state again from the last request. Before any raster state
// was requested the mode is only stored, and the first SetRasterState picks it up.
void GfxDeviceGLES::SetForceCullMode(CullMode mode)
{
    if (mode == m_ForceCullMode)
        return;
    m_ForceCullMode = mode;
    if (m_RequestedRaster)
        ApplyRasterState(m_RequestedRaster);
}

// Stores the values without touching GL. They are read the next time ApplyRasterState runs, so a
// caller sets the bias before the raster state it should affect.
void GfxDeviceGLES::SetGlobalDepthBias(float factor, float units)
{
    m_GlobalDepthBiasFactor = factor;
    m_GlobalDepthBiasUnits = units;
}

// The user's mode lives in the device and the other mode in the cached GL state; flipping either
// one flips the winding, and flipping both cancels out.
void GfxDeviceGLES::SetUserBackfaceMode(bool enable)
{
    if (enable == m_UserBackfaceMode)
        return;
    m_UserBackfaceMode = enable;
    ApplyFrontFace();
}

void GfxDeviceGLES::SetBackfaceMode(bool enable)
{
    if (enable == m_State->backfaceMode)
        return;
    m_State->backfaceMode = enable;
    ApplyFrontFace();
}

void GfxDeviceGLES::ApplyFrontFace()
{
    // Equal modes, both off or both on, give clockwise front faces; when exactly one is on, front
    // faces are counter-clockwise.
    m_Api->glFrontFace(m_State->backfaceMode == m_UserBackfaceMode ? GL_CW : GL_CCW);
}

// ---- sRGB write ----

void GfxDeviceGLES::SetSRGBWrite(bool enable)
{
    // The request is kept apart from what is applied, so it survives a linear target that
    // suppresses it and can be evaluated again for the next target.
    m_State->requestedSRGBWrite = enable;
    ApplySRGBWrite();
}

// Reports what was requested, not what is applied: on a linear target that takes no sRGB writes
// this can be true while the GL switch is off. Without driver support for the switch it is false
// whatever was requested.
bool GfxDeviceGLES::GetSRGBWrite()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.hasSRGBReadWrite && caps.gles.hasFramebufferSRGBEnable && m_State->requestedSRGBWrite;
}

void GfxDeviceGLES::ApplySRGBWrite()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasSRGBReadWrite)
        return;
    // Linear targets take no sRGB writes on drivers that tie them to the target.
    const bool linearTarget = caps.gles.targetDependentSRGBWrite && m_State->targetIsLinear == 1;
    // For example, a request for sRGB writes gives 1 on an sRGB target, but 0 on a linear one
    // where the driver ties these writes to the target.
    const int32_t wanted = m_State->requestedSRGBWrite && !linearTarget ? 1 : 0;
    if (wanted != m_State->appliedSRGBWrite && caps.gles.hasFramebufferSRGBEnable)
    {
        if (wanted)
            m_Api->Enable(gl::kFramebufferSRGB);
        else
            m_Api->Disable(gl::kFramebufferSRGB);
    }
    // Recorded even where GL has no such switch, so the cached value still tells which kind of
    // write was last wanted.
    m_State->appliedSRGBWrite = wanted;
}

// ---- Matrices, viewport and scissor ----

void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix)
{
    // The matrix is held twice. The copy in m_State is the one that the world-view product and the
    // uploads below read, so both must be set together.
    m_WorldMatrix = matrix;
    m_State->worldMatrix = matrix;
    m_State->transformDirty |= DeviceStateGLES::kTransformWorld;
}

// Setting the view also resets the world matrix to identity, so callers set the view first and the
// world matrix after it. In the other order the world matrix is lost.
void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_ViewMatrix = matrix;
    m_WorldMatrix.SetIdentity();
    m_State->worldMatrix.SetIdentity();
    m_State->transformDirty |= DeviceStateGLES::kTransformWorld | DeviceStateGLES::kTransformView;
}

void GfxDeviceGLES::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_State->projectionMatrix = matrix;
    m_State->transformDirty |= DeviceStateGLES::kTransformProjection;
}

// The product is computed lazily: several matrix changes between two draws cost one
// multiplication. Computing it clears the world and view bits, which is why BeforeDrawCall copies
// the dirty mask before calling this.
const Matrix4x4f& GfxDeviceGLES::GetWorldViewMatrix()
{
    if (m_State->transformDirty & (DeviceStateGLES::kTransformWorld | DeviceStateGLES::kTransformView))
    {
        // View times world: a vertex is taken to world space first and then to view space.
        m_State->worldViewMatrix = m_ViewMatrix * m_State->worldMatrix;
        m_State->transformDirty &=
            ~static_cast<uint32_t>(DeviceStateGLES::kTransformWorld | DeviceStateGLES::kTransformView);
    }
    return m_State->worldViewMatrix;
}

// The rectangle is recorded even before the device is initialised; only then is there a
// framebuffer manager to pass it to. The manager, not this method, issues the viewport for the
// current context.
void GfxDeviceGLES::SetViewport(const RectInt& rect)
{
    GfxDevice::SetViewport(rect);
    m_State->viewport[0] = rect.x;
    m_State->viewport[1] = rect.y;
    m_State->viewport[2] = rect.width;
    m_State->viewport[3] = rect.height;
    if (m_Inited)
        m_Context->GetFramebuffer().SetViewport(*m_Api, m_State->viewport);
}

void GfxDeviceGLES::SetScissorRect(const RectInt& rect)
{
    m_State->scissor[0] = rect.x;
    m_State->scissor[1] = rect.y;
    m_State->scissor[2] = rect.width;
    m_State->scissor[3] = rect.height;
    // Rectangle and flag are stored before the check for initialisation, so an early call is
    // remembered although no GL call is made for it.
    m_State->scissorEnabled = true;
    if (!m_Inited)
        return;
    m_Api->Enable(gl::kScissorTest);
    m_Context->GetFramebuffer().SetScissor(*m_Api, m_State->scissor);
}

void GfxDeviceGLES::DisableScissor()
{
    m_State->scissorEnabled = false;
    m_Api->Disable(gl::kScissorTest);
}

// ---- Programs ----

void GfxDeviceGLES::SetShaders(GlslGpuProgramGLES* program, const GpuProgramParameters* params,
                               const unsigned char* values)
{
    // A missing or unsupported program clears program and parameters together. The two pointers
    // are used as a pair, and DrawBuffers refuses to draw while the program is null.
    if (!program || !params || !program->IsSupported())
    {
        m_State->activeProgram = nullptr;
        m_State->activeParams = nullptr;
        return;
    }
    m_State->activeProgram = program;
    // Only the pointer to the parameters is kept, and later draws and SetShaderPropertiesCopied
    // read through it, so the parameters must outlive their time as the active ones.
    m_State->activeParams = params;
    program->ApplyGpuProgramGLES(*params, values);
}

void GfxDeviceGLES::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    if (!m_State->activeProgram || !m_State->activeParams)
        return;
    // The value buffer is a member that is reused between calls; it is emptied first so that
    // nothing from an earlier property sheet is applied.
    m_OverrideValues.clear();
    m_State->activeParams->PrepareOverridingValues(properties, m_OverrideValues);
    m_State->activeProgram->ApplyGpuProgramGLES(*m_State->activeParams, m_OverrideValues.data());
}

void GfxDeviceGLES::SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                         const GpuProgramParameters* const params[kShaderTypeCount],
                                         const uint8_t* const paramsBuffer[kShaderTypeCount])
{
    // Only the vertex slot is read. The kind is checked before the downcast, and a program of any
    // other kind is passed on as null, which makes SetShaders clear the active program.
    GpuProgram* program = programs[kShaderVertex];
    SetShaders(program && program->GetKind() == GpuProgram::kGpuProgramGLSL ? static_cast<GlslGpuProgramGLES*>(program)
                                                                            : nullptr,
               params[kShaderVertex], paramsBuffer[kShaderVertex]);
}

void GfxDeviceGLES::DestroyGpuProgram(GpuProgram* program)
{
    // The cached pointers are dropped before the object is freed, since IsShaderActive, the matrix
    // upload and the draws would otherwise follow a dangling pointer.
    if (m_State->activeProgram == program)
    {
        m_State->activeProgram = nullptr;
        m_State->activeParams = nullptr;
    }
    delete program;
}

bool GfxDeviceGLES::IsShaderActive(ShaderType stage) const
{
    return m_State->activeProgram && m_State->activeProgram->HasStage(stage);
}

void GfxDeviceGLES::SetConstantBufferInfo(int nameId, int size)
{
    m_ConstantBuffers->SetCBInfo(nameId, size);
}

// ---- Textures ----

void GfxDeviceGLES::SetTextures(ShaderType, int count, const GfxTextureParam* textures)
{
    // The stage is ignored because a linked GL program has one set of texture units for all its
    // stages. The unit number in the parameter is enough.
    for (int i = 0; i < count; ++i)
    {
        const GfxTextureParam& param = textures[i];
        const GLESTexture* record =
            reinterpret_cast<const GLESTexture*>(TextureIdMap::QueryNativeTexture(param.texture));
        // A texture without a record binds name 0 as a 2D texture, so the unit does not go on
        // sampling whatever was bound before.
        const uint32_t name = record ? record->texture : 0;
        const TextureDimension dimension = record ? record->dimension : kTexDim2D;
        // A negative index means there is no unit to bind to; the entry is skipped and the rest of
        // the list goes on.
        if (param.textureIndex < 0)
            continue;
        // If a shader wrote to this texture, the sampling that follows needs a barrier. It is only
        // noted here from the texture's write stamp; BeforeDrawCall issues the collected barriers.
        if (record)
            gles::MarkMemoryBarrierPending(*m_State, record->writeStamp, gl::kBarrierTextureFetch);
        gles::SetTexture(*m_State, static_cast<uint32_t>(param.textureIndex), dimension, name, kSamplerNone);
    }
}

void GfxDeviceGLES::SetTextureParams(TextureID texture, TextureDimension dimension, TextureFilterMode filter,
                                     TextureWrapMode wrap, int anisotropy, float mipBias, bool hasMipMap,
                                     TextureColorSpace colorSpace, ShadowSamplingMode shadow)
{
    GLESTexture* record = gles::QueryOrCreateTexture(texture, dimension);
    if (!record)
        return;
    // Sampling parameters belong to the texture object, and without direct state access GL changes
    // the object that is bound, so the texture is bound before its parameters are set.
    gles::BindTextureOnUnitZero(*m_Api, record->texture, record->dimension);
    // Trilinear filtering of a texture without mips would sample levels that do not exist.
    if (filter == kTexFilterTrilinear && !hasMipMap)
        filter = kTexFilterBilinear;
    m_Api->TextureSampler(record->texture, record->dimension, filter, wrap, anisotropy, mipBias, hasMipMap, shadow,
                          colorSpace == kTexColorSpaceSRGB ? gl::kTextureSrgbDecode : gl::kTextureSrgbSkipDecode);
}

void GfxDeviceGLES::AdrenoTextureUploadWorkaround(uint32_t texture)
{
    // The flag limits this to one glFinish for as long as it stays set, because each one stalls
    // until the GPU is idle. Texture name 0 neither waits nor uses up that one call.
    if (!GetGraphicsCaps().gles.useTextureUploadFinish || texture == 0 || m_FinishCalledThisFrame)
        return;
    m_Api->glFinish();
    m_FinishCalledThisFrame = true;
}

bool GfxDeviceGLES::UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, int dataSize,
                                    int width, int height, TextureFormat format, int mipCount, uint32_t uploadFlags,
                                    TextureColorSpace colorSpace)
{
    GLESTexture* record = gles::QueryOrCreateTexture(texture, dimension);
    // The size arrives signed. A negative one has to be refused before the cast, where -1 would
    // become the largest size_t and pass for plenty of data.
    if (!record || dataSize < 0)
        return false;
    AdrenoTextureUploadWorkaround(record->texture);
    // The barrier asked for is the one for texture updates, since the upload overwrites storage
    // that an earlier shader may have written as an image.
    gles::MarkMemoryBarrierPending(*m_State, record->writeStamp, gl::kBarrierTextureUpdate);
    return gles::UploadTexture(*m_Api, record->texture, dimension, format, data, static_cast<size_t>(dataSize), 0,
                               width, height, 0, mipCount, uploadFlags, colorSpace, 0) != 0;
}

bool GfxDeviceGLES::UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                                      TextureFormat format, int mipCount, uint32_t uploadFlags,
                                      TextureColorSpace colorSpace)
{
    GLESTexture* record = gles::QueryOrCreateTexture(texture, kTexDimCUBE);
    if (!record || dataSize < 0 || faceDataSize < 0)
        return false;
    AdrenoTextureUploadWorkaround(record->texture);
    gles::MarkMemoryBarrierPending(*m_State, record->writeStamp, gl::kBarrierTextureUpdate);
    // Cube faces are square, so `size` serves as both width and height. The size of one face's
    // data goes along separately, to locate each face within the single block.
    return gles::UploadTexture(*m_Api, record->texture, kTexDimCUBE, format, data, static_cast<size_t>(dataSize),
                               static_cast<size_t>(faceDataSize), size, size, 0, mipCount, uploadFlags, colorSpace,
                               0) != 0;
}

bool GfxDeviceGLES::UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height,
                                    int depth, TextureFormat format, int mipCount, uint32_t uploadFlags)
{
    // The capability is tested before the record is looked up, so a driver without volume textures
    // gets no record for a texture that can never be filled.
    if (!GetGraphicsCaps().has3DTexture || dataSize < 0)
        return false;
    GLESTexture* record = gles::QueryOrCreateTexture(texture, kTexDim3D);
    if (!record)
        return false;
    AdrenoTextureUploadWorkaround(record->texture);
    gles::MarkMemoryBarrierPending(*m_State, record->writeStamp, gl::kBarrierTextureUpdate);
    // Volume data is stored linear.
    return gles::UploadTexture(*m_Api, record->texture, kTexDim3D, format, data, static_cast<size_t>(dataSize), 0,
                               width, height, depth, mipCount, uploadFlags, kTexColorSpaceLinear, 0) != 0;
}

GfxDevice::SparseTileSize GfxDeviceGLES::CreateSparseTexture(TextureID texture, int width, int height,
                                                             TextureFormat format, int mipCount,
                                                             TextureColorSpace colorSpace)
{
    // The engine format and the colour space are first combined into one GL format, because an
    // sRGB and a linear texture of the same layout differ in their storage format.
    const SparseTileSizeGLES tile =
        CreateSparseTextureGLES(texture, width, height, m_Api->translate.GetFormat(format, colorSpace), mipCount);
    return {tile.width, tile.height};
}

void GfxDeviceGLES::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data,
                                            int dataSize, int rowPitch)
{
    // A negative size is passed on as 0 and does not wrap to a huge unsigned value.
    UploadSparseTextureTileGLES(texture, tileX, tileY, mip, data, dataSize < 0 ? 0 : static_cast<size_t>(dataSize),
                                rowPitch);
}

void GfxDeviceGLES::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x,
                                           int y, int width, int height, TextureFormat format, int colorSpace)
{
    GLESTexture* record = gles::QueryOrCreateTexture(texture, kTexDim2D);
    if (!record || dataSize < 0)
        return;
    AdrenoTextureUploadWorkaround(record->texture);
    gles::MarkMemoryBarrierPending(*m_State, record->writeStamp, gl::kBarrierTextureUpdate);
    gles::UploadTexture2DSubData(*m_Api, record->texture, format, data, static_cast<size_t>(dataSize), mipLevel, x, y,
                                 width, height, static_cast<TextureColorSpace>(colorSpace));
}

void GfxDeviceGLES::RegisterNativeTexture(TextureID texture, intptr_t name, TextureDimension dimension)
{
    GLESTexture* record = gles::QueryOrCreateTexture(texture, kTexDimNone);
    if (!record)
        return;
    // A GL texture name is 32 bits wide.
    record->texture = static_cast<uint32_t>(name);
    record->dimension = dimension;
}

// Goes through the record alone. DeleteTexture is the method that also hands the GL name to the
// API for deletion.
void GfxDeviceGLES::UnregisterNativeTexture(TextureID texture)
{
    gles::DeleteTextureRecord(texture);
}

intptr_t GfxDeviceGLES::GetNativeTexturePointer(TextureID texture)
{
    const GLESTexture* record = reinterpret_cast<const GLESTexture*>(TextureIdMap::QueryNativeTexture(texture));
    // The value returned is the GL texture name widened to pointer size, not an address; 0 stands
    // for an unknown texture.
    return record ? record->texture : 0;
}

// Takes a texture apart in order: sparse bookkeeping, cached units, the map entry, the GL name and
// last the record. The map entry goes before the record is freed, so that no lookup can return a
// dead pointer.
void GfxDeviceGLES::DeleteTexture(TextureID texture)
{
    GLESTexture* record = reinterpret_cast<GLESTexture*>(TextureIdMap::QueryNativeTexture(texture));
    if (!record)
        return;
    DeleteSparseTextureGLES(texture);
    // A unit still holding the name would skip binding whatever GL reuses the name for.
    if (record->texture != 0)
    {
        // The driver may report more units than the cache has slots for; the smaller number keeps
        // the loop inside the array.
        const int units = std::min<int>(GetGraphicsCaps().maxTexImageUnits, DeviceStateGLES::kTextureUnits);
        for (int unit = 0; unit < units; ++unit)
            if (m_State->textureUnits[unit].texture == record->texture)
                gles::Invalidate(m_State->textureUnits[unit]);
    }
    // The name is copied out so that deleting it does not alter the record.
    uint32_t name = record->texture;
    TextureIdMap::RemoveTexture(texture);
    if (name != 0)
        m_Api->DeleteTexture(name);
    delete record;
}

// ---- Buffers and draws ----

GfxBuffer* GfxDeviceGLES::CreateVertexBuffer()
{
    GfxBuffer* buffer = new VertexBufferGLES();
    // Registers the buffer with the common device code; DeleteBuffer makes the matching call, so
    // buffers made here should be released there and not by a plain delete.
    OnCreateBuffer(buffer);
    return buffer;
}

GfxBuffer* GfxDeviceGLES::CreateIndexBuffer()
{
    GfxBuffer* buffer = new IndexBufferGLES();
    OnCreateBuffer(buffer);
    return buffer;
}

void GfxDeviceGLES::UpdateBuffer(GfxBuffer* buffer, GfxBufferMode mode, GfxBufferLabel label, size_t size,
                                 const void* data, uint32_t)
{
    if (buffer)
        static_cast<DrawBufferBaseGLES*>(buffer)->Update(mode, label, size, data);
}

void GfxDeviceGLES::DeleteBuffer(GfxBuffer* buffer)
{
    // Skinning requests hold pointers to the buffers they use. They are cancelled while this one
    // still exists, because a request carried out later would read or write freed memory.
    TransformFeedbackSkinning::CancelRequestsUsing(buffer);
    OnDeleteBuffer(buffer);
    delete buffer;
}

// ---- Skinning on the GPU ----

GPUSkinPoseBuffer* GfxDeviceGLES::CreateGPUSkinPoseBuffer()
{
    return GetGraphicsCaps().hasTransformFeedback ? new TransformFeedbackSkinPoseBuffer() : nullptr;
}

void GfxDeviceGLES::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer)
{
    // As with DeleteBuffer, requests that refer to the pose buffer have to go before the object
    // does.
    TransformFeedbackSkinning::CancelRequestsUsing(poseBuffer);
    delete poseBuffer;
}

void GfxDeviceGLES::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer, const Matrix4x4f* matrices, int count)
{
    if (poseBuffer)
        static_cast<TransformFeedbackSkinPoseBuffer*>(poseBuffer)->Update(matrices, count);
}

void GfxDeviceGLES::SkinOnGPU(const VertexStreamSource& source, GfxBuffer* skin, GPUSkinPoseBuffer* poseBuffer,
                              GfxBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelMask,
                              bool last)
{
    // The downcast relies on pose buffers coming from CreateGPUSkinPoseBuffer, which makes only
    // this type.
    TransformFeedbackSkinning::SkinMesh(source, skin, static_cast<TransformFeedbackSkinPoseBuffer*>(poseBuffer),
                                        destination, vertexCount, bonesPerVertex, channelMask, last);
}

void* GfxDeviceGLES::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    return buffer ? static_cast<DrawBufferBaseGLES*>(buffer)->BeginWrite(offset, size) : nullptr;
}

void GfxDeviceGLES::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (buffer)
        static_cast<DrawBufferBaseGLES*>(buffer)->EndWrite(bytesWritten);
}

VertexDeclaration* GfxDeviceGLES::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    return m_VertexDeclarations->GetVertexDecl(channels);
}

// Sends the built-in matrices that the active program uses and that `dirty` concerns. It reads the
// cached world-view product, so GetWorldViewMatrix has to run first, as BeforeDrawCall does.
void GfxDeviceGLES::UploadBuiltinMatrices(uint32_t dirty)
{
    const GpuProgramParameters* params = m_State->activeParams;
    if (!params || !m_State->activeProgram || dirty == 0)
        return;
    const BuiltinShaderParamIndices& builtins = params->GetBuiltinParams();
    const bool worldOrView = (dirty & (DeviceStateGLES::kTransformWorld | DeviceStateGLES::kTransformView)) != 0;
    const bool world = (dirty & DeviceStateGLES::kTransformWorld) != 0;
    auto upload = [&](int which, const Matrix4x4f& m)
    {
        const BuiltinShaderParamIndices::MatrixParamData& data = builtins.GetMatrixParam(which);
        // A negative index means the program does not use this matrix.
        if (data.gpuIndex < 0)
            return;
        // A key of 0 marks a loose uniform, set directly on the program. Any other key means that
        // the matrix lives in a constant buffer.
        if (data.cbKey == 0)
        {
            // A program keeps its uniforms: an unchanged value is not sent again.
            if (!m_State->activeProgram->BuiltinMatrixUnchanged(which, m.GetPtr()))
                m_Api->glUniformMatrix4fv(data.gpuIndex, 1, GL_FALSE, m.GetPtr());
            return;
        }
        // The key packs two 16-bit values: 0x01000005, for instance, passes 5 from the low half
        // and 256 from the high half. A negative result means no such buffer was found, and the
        // matrix is skipped.
        const int index = m_ConstantBuffers->FindAndBindCB(data.cbKey & 0xFFFF, -1, data.cbKey >> 16);
        if (index >= 0)
            m_ConstantBuffers->SetCBConstant(index, data.gpuIndex, m.GetPtr(), sizeof(Matrix4x4f));
    };
    const Matrix4x4f& worldView = m_State->worldViewMatrix;
    // Depends on all three transforms, so it is offered whenever anything is dirty, while the
    // matrices below need only some of them.
    upload(kMatrixMVP, m_State->projectionMatrix * worldView);
    if (worldOrView)
    {
        upload(kMatrixMV, worldView);
        // Transposing and inverting change a matrix in place, so each result starts from a fresh
        // copy and the cached world-view matrix stays intact.
        Matrix4x4f transposed = worldView;
        upload(kMatrixTransMV, transposed.Transpose());
        Matrix4x4f inverse = worldView;
        inverse.Invert_Full();
        upload(kMatrixInvTransMV, inverse.Transpose());
    }
    if (world)
    {
        upload(kMatrixM, m_State->worldMatrix);
        Matrix4x4f inverse = m_State->worldMatrix;
        inverse.Invert_Full();
        upload(kMatrixInvM, inverse);
    }
}

void GfxDeviceGLES::BeforeDrawCall()
{
    // The target comes first because preparing it may clear it for a pending load action, which
    // has to happen before anything is drawn.
    PrepareFramebuffer();
    // Taken before GetWorldViewMatrix clears the world and view bits; read afterwards, the mask
    // would no longer show that the world or view matrix had changed.
    const uint32_t dirty = m_State->transformDirty;
    GetWorldViewMatrix();
    UploadBuiltinMatrices(dirty);
    // Runs after the matrices, since these may just have been written into constant buffers and
    // would otherwise miss this draw's upload.
    m_ConstantBuffers->UpdateBuffers();
    if (!GetGraphicsCaps().hasComputeShaders)
        return;
    // The highest used slot is -1 when there are no targets, and the loop then does nothing. Slots
    // with texture ID 0 are empty or hold a buffer, which is bound below.
    for (int slot = 0; slot <= m_State->randomWriteMaxIndex; ++slot)
        if (m_State->randomWriteImages[slot].m_ID != 0)
            SetImageTexture(m_State->randomWriteImages[slot], slot);
    BindRandomWriteBuffers();
    // Kept last: textures, images and buffers bound up to here have noted the barriers they need,
    // and these must be issued before the draw reads or writes them.
    gles::DoMemoryBarriers(*m_State);
}

// ---- Random-write targets ----

void GfxDeviceGLES::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    if (index < 0 || index >= DeviceStateGLES::kRandomWriteSlots)
    {
        WarningString("Random write target index out of bounds");
        return;
    }
    m_State->randomWriteImages[index] = texture;
    // A slot holds either an image or a buffer, so setting one kind empties the other; otherwise
    // both would be bound for the draw.
    m_State->randomWriteBuffers[index] = ComputeBufferID();
    // The setters only ever raise the highest index: filling slot 5 and then slot 2 leaves it at
    // 5, so BeforeDrawCall still reaches slot 5.
    m_State->randomWriteMaxIndex = std::max(m_State->randomWriteMaxIndex, index);
}

void GfxDeviceGLES::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    if (index < 0 || index >= DeviceStateGLES::kRandomWriteSlots)
    {
        WarningString("Random write target index out of bounds");
        return;
    }
    m_State->randomWriteBuffers[index] = buffer;
    m_State->randomWriteImages[index] = TextureID();
    m_State->randomWriteMaxIndex = std::max(m_State->randomWriteMaxIndex, index);
}

void GfxDeviceGLES::ClearRandomWriteTargets()
{
    for (int slot = 0; slot < DeviceStateGLES::kRandomWriteSlots; ++slot)
    {
        m_State->randomWriteImages[slot] = TextureID();
        m_State->randomWriteBuffers[slot] = ComputeBufferID();
    }
    // The value -1 is what HasActiveRandomWriteTarget tests for, and it also makes the slot loop
    // in BeforeDrawCall end at once.
    m_State->randomWriteMaxIndex = -1;
}

bool GfxDeviceGLES::HasActiveRandomWriteTarget() const
{
    return m_State->randomWriteMaxIndex != -1;
}

void GfxDeviceGLES::SetImageTexture(TextureID texture, int unit)
{
    if (texture.m_ID == 0)
        return;
    const auto format = m_RenderTextureFormats.find(texture.m_ID);
    GLESTexture* record = reinterpret_cast<GLESTexture*>(TextureIdMap::QueryNativeTexture(texture));
    // The order of these tests matters: the format is looked up in the capability table only once
    // the search is known to have found an entry.
    if (format == m_RenderTextureFormats.end() || !record || !GetGraphicsCaps().supportsRandomWrite[format->second])
    {
        WarningString("Bad render texture format for random writes: Not supported as GL image unit format.");
        return;
    }
    // The old write stamp is judged before the next line replaces it; the other way round, the
    // coming write would hide the earlier one this access must wait for.
    gles::MarkMemoryBarrierPending(*m_State, record->writeStamp, gl::kBarrierShaderImageAccess);
    // The stamp lies one past the current barrier counter: with the counter at 7 the texture is
    // stamped 8. Later uses compare it to decide whether a barrier is still due.
    record->writeStamp = m_State->barrierCounter + 1;
    // Binds mip level 0 with all its layers, for writing only. The format is requested as linear
    // because GL image units accept no sRGB formats.
    m_Api->glBindImageTexture(static_cast<GLuint>(unit), record->texture, 0, GL_TRUE, 0, GL_WRITE_ONLY,
                              m_Api->translate.GetFormatDesc(format->second, kTexColorSpaceLinear).internalFormat);
}

void GfxDeviceGLES::DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    if (vertexCount <= 0)
        return;
    BeforeDrawCall();
    // An instance count of 0 or less still draws one instance.
    m_Api->DrawArrays(topology, 0, static_cast<uint32_t>(vertexCount),
                      static_cast<uint32_t>(std::max(instanceCount, 1)));
    ++m_Stats.drawCalls;
    ++m_Stats.batches;
    // Statistics count a single instance: 6 vertices drawn as a triangle list in 10 instances add
    // one draw call, 2 primitives and 6 vertices.
    m_Stats.primitives += GetPrimitiveCount(topology, static_cast<uint32_t>(vertexCount));
    m_Stats.vertices += static_cast<uint32_t>(vertexCount);
}

// Draws each range with the current program. Vertex streams are set once for all ranges where GL
// can add a base vertex to the indices, and again whenever the base changes where it cannot. State
// that all ranges share is prepared once, by BeforeDrawCall.
void GfxDeviceGLES::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount,
                                const DrawBuffersRange* drawRanges, int drawRangeCount,
                                VertexDeclaration* vertexDeclaration, const ChannelAssigns& channels)
{
    if (!vertexDeclaration || drawRangeCount <= 0)
        return;
    if (!m_State->activeProgram)
    {
        // Program 0 draws nothing on ES and is an error on core profiles: nothing is drawn.
        static bool logged = false;
        if (!logged)
            WarningString("DrawBuffers: no shader program is set; nothing is drawn");
        logged = true;
        return;
    }
    const VertexDeclarationGLES* declaration = static_cast<const VertexDeclarationGLES*>(vertexDeclaration);
    uint32_t vertexCount = 0;
    for (int i = 0; i < drawRangeCount; ++i)
        vertexCount = std::max(vertexCount, drawRanges[i].vertexCount);
    const bool baseVertexDraws = GetGraphicsCaps().gles.hasDrawBaseVertex;
    uint32_t baseVertexSet = 0;
    if (baseVertexDraws)
        SetVertexStateGLES(channels, declaration, vertexStreams, 0, streamCount, vertexCount);
    BeforeDrawCall();
    DrawBufferBaseGLES* indices = static_cast<DrawBufferBaseGLES*>(indexBuffer);
    const GlslGpuProgramGLES* program = m_State->activeProgram;
    for (int i = 0; i < drawRangeCount; ++i)
    {
        const DrawBuffersRange& range = drawRanges[i];
        uint32_t baseVertex = range.baseVertex;
        if (!baseVertexDraws)
        {
            // Without base-vertex draws the streams start at the base vertex instead.
            if (i == 0 || range.baseVertex != baseVertexSet)
            {
                SetVertexStateGLES(channels, declaration, vertexStreams, range.baseVertex, streamCount, vertexCount);
                baseVertexSet = range.baseVertex;
            }
            // The offset is already in the stream pointers; passing it to the draw as well would
            // add it twice.
            baseVertex = 0;
        }
        if (program && program->HasStage(kShaderGeometry) && range.topology != program->geometryInputTopology)
            WarningString("The given primitive topology does not match with the topology expected by the geometry "
                          "shader");
        // Desktop GL takes the point size from the shader only while this switch is on, whereas ES
        // always does. It is turned on around point draws alone and off again after each.
        const bool points = range.topology == kPrimitivePoints && GetGraphicsCaps().gles.hasProgramPointSizeEnable;
        if (points)
            m_Api->Enable(gl::kProgramPointSize);
        const uint32_t instances = std::max(range.instanceCount, 1u);
        if (indices && indices->GetDataBuffer())
        {
            m_Api->BindElementArrayBuffer(indices->GetDataBuffer()->GetBuffer());
            // With an element buffer bound, GL reads this pointer argument as a byte offset into
            // the buffer. Skipping six 16-bit indices, for example, means an offset of 12.
            m_Api->DrawElements(range.topology, reinterpret_cast<const void*>(uintptr_t(range.firstIndexByte)),
                                range.indexCount, baseVertex, instances);
        }
        else
        {
            m_Api->DrawArrays(range.topology, range.firstVertex, range.vertexCount, instances);
        }
        if (points)
            m_Api->Disable(gl::kProgramPointSize);
        const uint32_t n = indices ? range.indexCount : range.vertexCount;
        ++m_Stats.drawCalls;
        m_Stats.primitives += GetPrimitiveCount(range.topology, n);
        m_Stats.vertices += range.vertexCount;
    }
    // A batch is one call of this method while draw calls are counted per range, so a call with
    // three ranges adds 1 batch and 3 draw calls.
    ++m_Stats.batches;
    // The buffers are told of their use after the last range has been issued, so the record covers
    // every draw of this call. Streams without a buffer are passed over.
    if (indices)
        indices->RecordRender();
    m_ConstantBuffers->RecordRender();
    for (int s = 0; s < streamCount; ++s)
        if (vertexStreams[s].buffer)
            static_cast<DrawBufferBaseGLES*>(vertexStreams[s].buffer)->RecordRender();
}

// ---- Debug names ----

void GfxDeviceGLES::SetTextureName(TextureID texture, const char* name)
{
    const GLESTexture* record = reinterpret_cast<const GLESTexture*>(TextureIdMap::QueryNativeTexture(texture));
    // A length of -1 follows the glObjectLabel convention that a negative length means a
    // null-terminated name.
    if (record && record->texture && name)
        m_Api->DebugLabel(gl::kTexture, record->texture, -1, name);
}

void GfxDeviceGLES::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    const RenderSurfaceGLES* s = static_cast<const RenderSurfaceGLES*>(surface);
    if (!s || s->dummy || !name || !GetGraphicsCaps().gles.hasDebugLabel)
        return;
    // A surface with a renderbuffer is labelled through it even when it has a texture too; the
    // texture gets the label only when it is the sole storage. Dummies have neither, and were
    // turned away above.
    if (s->texture && !s->renderbuffer)
        m_Api->DebugLabel(gl::kTexture, s->texture, -1, name);
    else if (s->renderbuffer)
        m_Api->DebugLabel(gl::kRenderbuffer, s->renderbuffer, -1, name);
}

void GfxDeviceGLES::SetBufferName(GfxBuffer* buffer, const char* name)
{
    const DrawBufferBaseGLES* b = static_cast<const DrawBufferBaseGLES*>(buffer);
    // A buffer has no GL object to label until its data buffer exists, so a name given before that
    // is dropped.
    if (b && b->GetDataBuffer() && name)
        m_Api->DebugLabel(gl::kBuffer, b->GetDataBuffer()->GetBuffer(), -1, name);
}

void GfxDeviceGLES::SetGpuProgramName(GlslGpuProgramGLES* program, const char* name)
{
    if (program && program->GetProgram() && name)
        m_Api->DebugLabel(gl::kProgram, program->GetProgram(), -1, name);
}

void GfxDeviceGLES::SetGpuProgramName(GpuProgram* program, const char* name)
{
    // Checking the kind makes the downcast valid and selects the overload for GLSL programs;
    // anything else is ignored.
    if (program != nullptr && program->GetKind() == GpuProgram::kGpuProgramGLSL)
        SetGpuProgramName(static_cast<GlslGpuProgramGLES*>(program), name);
}

void GfxDeviceGLES::RenderTargetBarrier()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Coherent drivers order overlapping advanced blends themselves and need no barrier. The
    // function pointer is tested too, since calling an entry point that was not loaded would
    // crash.
    if (caps.hasBlendAdvanced && !caps.hasBlendAdvancedCoherent && m_Api->glBlendBarrier)
        m_Api->glBlendBarrier();
}
