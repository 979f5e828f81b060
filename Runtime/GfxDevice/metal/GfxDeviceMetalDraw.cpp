// The Metal device's draw path: programs and their constant blocks, built-in matrices,
// buffers, textures, the pipeline and depth-stencil caches, and DrawBuffers.
#include "Platform/Metal/MetalBundle.h"
#include "Platform/Metal/MetalCommandQueue.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/FormatsMetal.h"
#include "Runtime/GfxDevice/metal/FramebufferMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalGlobals.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/Misc/DeviceHost.h"

#include <algorithm>
#include <optional>

namespace
{
// Yields null for a null program and for one whose kind isn't Metal, so the downcast happens only
// after the kind matches. Callers treat that null as an empty stage.
GpuProgramMetal* AsMetalProgram(GpuProgram* program)
{
    return program != nullptr && program->GetKind() == GpuProgramMetal::kKindMetal
               ? static_cast<GpuProgramMetal*>(program)
               : nullptr;
}

// The cast is unchecked, so the buffer must be one that CreateVertexBuffer or CreateIndexBuffer
// returned. Null stays null, and callers have to test for it before using the result.
BufferMetal* AsMetalBuffer(GfxBuffer* buffer)
{
    return static_cast<BufferMetal*>(buffer);
}

// The write mask is part of the test because GetPipeline sets the mask only when this returns
// false. One/Zero/Add with mask 15 counts as default, while the same factors with mask 7 don't, so
// blending is switched on and the mask of 7 reaches the attachment.
bool IsDefaultBlend(const GfxBlendState& s)
{
    return s.srcBlend == kBlendOne && s.dstBlend == kBlendZero && s.srcBlendAlpha == kBlendOne &&
           s.dstBlendAlpha == kBlendZero && s.blendOp == kBlendOpAdd && s.blendOpAlpha == kBlendOpAdd &&
           s.renderTargetWriteMask == 15;
}
} // namespace

// ---- Programs ----
GpuProgram* GfxDeviceMetal::CreateGpuProgram(int programType, const std::vector<uint8_t>& data,
                                             CreateGpuProgramOutput& output)
{
    // Program types other than the two Metal stages go to the base class, which then has sole
    // charge of output.
    if (programType != kShaderGpuProgramMetalVS && programType != kShaderGpuProgramMetalFS)
        return GfxDevice::CreateGpuProgram(programType, data, output);
    // CreateMetalShaderPrismel receives only the type and the bytes, so the parameter and channel
    // objects in output have to be created here.
    output.CreateParams();
    output.CreateChannelAssigns();
    return CreateMetalShaderPrismel(programType, data.data(), data.size());
}

// Works in two passes: the first records the programs and reserves constant space for each stage,
// the second writes the packed values into that space. Writing has to wait for EndAllocConstants,
// when the sizes of all stages are known. The params pointers are kept, not copied, and are read
// again by SetShaderPropertiesCopied and at each draw, so they must outlive their use here.
void GfxDeviceMetal::SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                                          const GpuProgramParameters* const params[kShaderTypeCount],
                                          const uint8_t* const paramsBuffer[kShaderTypeCount])
{
    metal::PrepareRenderTargetIfNeeded();
    m_ConstantBuffers.BeginAllocConstants();
    for (int stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
    {
        m_Programs[stage] = AsMetalProgram(programs[stage]);
        // A stage without a Metal program also drops its params, so a stale pointer from the
        // previous shader can't stay behind.
        m_Params[stage] = m_Programs[stage] != nullptr ? params[stage] : nullptr;
        if (m_Programs[stage] != nullptr && m_Params[stage] != nullptr &&
            !m_Params[stage]->GetConstantBuffers().empty())
        {
            // Only the first constant buffer of the stage gets space here. The clamp comes before
            // the cast because a size of -1 would otherwise turn into 4294967295.
            const int size = m_Params[stage]->GetConstantBuffers()[0].size;
            m_ConstantBuffers.AllocConstantSpace(stage, static_cast<uint32_t>(std::max(size, 0)));
        }
    }
    m_ConstantBuffers.EndAllocConstants();
    for (int stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
        if (m_Programs[stage] != nullptr && m_Params[stage] != nullptr && paramsBuffer[stage] != nullptr)
            m_Programs[stage]->ApplyGpuProgram(*m_Params[stage], paramsBuffer[stage],
                                               m_Params[stage]->GetPackedValuesSize(), m_ConstantBuffers);
}

// Writes property values over those already applied, so it relies on the programs, params and
// constant space that SetShadersThreadable set up and must run after it.
void GfxDeviceMetal::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    for (int stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
    {
        if (m_Programs[stage] == nullptr || m_Params[stage] == nullptr)
            continue;
        // The scratch buffer is shared by the stages. Without the clear, one stage's values would
        // still be in front of the next stage's when the buffer is applied.
        m_OverrideBuffer.clear();
        m_Params[stage]->PrepareOverridingValues(properties, m_OverrideBuffer);
        m_Programs[stage]->ApplyGpuProgram(*m_Params[stage], m_OverrideBuffer.data(), m_OverrideBuffer.size(),
                                           m_ConstantBuffers);
    }
}

// Stage 0 is reported as inactive, like an out-of-range stage; the range test also protects the
// array access.
bool GfxDeviceMetal::IsShaderActive(ShaderType stage) const
{
    return stage > 0 && stage < kShaderTypeCount && m_Programs[stage] != nullptr;
}

void GfxDeviceMetal::DestroyGpuProgram(GpuProgram* program)
{
    // The slots are emptied before the delete, so later draws see an empty stage instead of a
    // freed program. The params go with the program, since the draw code uses the two only as a
    // pair.
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
        if (m_Programs[stage] == program)
        {
            m_Programs[stage] = nullptr;
            m_Params[stage] = nullptr;
        }
    delete program;
}

void GfxDeviceMetal::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (GpuProgramMetal* metalProgram = AsMetalProgram(program))
        metalProgram->SetLabel(name != nullptr ? name : "");
}

// ---- Built-in matrices ----
void GfxDeviceMetal::BeforeDrawCall()
{
    // The result is dropped on purpose: the call brings m_WorldViewMatrix up to date, and the
    // switch below reads that member directly.
    GetWorldViewMatrix();
    metal::PrepareRenderTargetIfNeeded();
    for (int stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
    {
        if (m_Programs[stage] == nullptr || m_Params[stage] == nullptr)
            continue;
        const BuiltinShaderParamIndices& builtins = m_Params[stage]->GetBuiltinParams();
        uint8_t* block = m_ConstantBuffers.StageData(stage);
        const uint32_t blockSize = m_ConstantBuffers.StageSize(stage);
        for (int which = 0; which < kShaderInstanceMatrixCount; ++which)
        {
            const int offset = builtins.GetMatrixParam(which).gpuIndex;
            // A negative index means the shader doesn't use this matrix.
            if (offset < 0)
                continue;
            // The offset is compared with the size before the subtraction, which would wrap round
            // in unsigned arithmetic. In a 256-byte block, offset 192 leaves exactly 64 bytes and
            // passes, while 196 leaves 60 and is logged and skipped. The other matrices are still
            // written.
            if (block == nullptr || uint32_t(offset) > blockSize || blockSize - uint32_t(offset) < 64)
            {
                metal::LogError("Metal: built-in matrix at %d lies outside the %u-byte block", offset, blockSize);
                continue;
            }
            Matrix4x4f m;
            // The case numbers are the matrix indices given to GetMatrixParam: 0 is projection
            // times world-view, 1 world-view, 2 world, 3 inverse world, 4 transposed world-view,
            // and what remains gets the inverse transpose of world-view. Reordering the indices
            // elsewhere would silently feed shaders the wrong matrix.
            switch (which)
            {
            case 0:
                m = m_DeviceProjection * m_WorldViewMatrix;
                break;
            case 1:
                m = m_WorldViewMatrix;
                break;
            case 2:
                m = m_WorldMatrix;
                break;
            case 3:
                InvertMatrix4x4_General3D(m_WorldMatrix.GetPtr(), m.GetPtr());
                break;
            case 4:
                m = m_WorldViewMatrix;
                m.Transpose();
                break;
            default:
                InvertMatrix4x4_General3D(m_WorldViewMatrix.GetPtr(), m.GetPtr());
                m.Transpose();
                break;
            }
            // A 4x4 float matrix is 16 values of 4 bytes, which gives the 64 here and in the
            // bounds test above.
            std::memcpy(block + offset, m.GetPtr(), 64);
        }
        m_ConstantBuffers.BindBuffer(stage, 0);
    }
    m_ConstantBuffers.CopyPreviousBlockForNewDrawCall();
}

// ---- Buffers ----
GfxBuffer* GfxDeviceMetal::CreateVertexBuffer()
{
    auto* buffer = new BufferMetal(kGfxBufferTargetVertex);
    // Registers the buffer with the base device; DeleteBuffer makes the matching OnDeleteBuffer
    // call, so buffers should be released through it and not by a plain delete.
    OnCreateBuffer(buffer);
    return buffer;
}

GfxBuffer* GfxDeviceMetal::CreateIndexBuffer()
{
    auto* buffer = new BufferMetal(kGfxBufferTargetIndex);
    OnCreateBuffer(buffer);
    return buffer;
}

void GfxDeviceMetal::UpdateBuffer(GfxBuffer* buffer, GfxBufferMode mode, GfxBufferLabel label, size_t size,
                                  const void* data, uint32_t)
{
    if (buffer == nullptr)
        return;
    // Update takes data before size, the reverse of this method's parameter order. The last
    // parameter of UpdateBuffer is ignored.
    AsMetalBuffer(buffer)->Update(mode, label, data, size);
}

void* GfxDeviceMetal::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    // A null buffer gives a null write pointer, and EndBufferWrite accepts the same null buffer,
    // so the pair can be called without a check around it.
    return buffer != nullptr ? AsMetalBuffer(buffer)->BeginWrite(offset, size) : nullptr;
}

void GfxDeviceMetal::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (buffer != nullptr)
        AsMetalBuffer(buffer)->EndWrite(bytesWritten);
}

void GfxDeviceMetal::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // Must come before the delete, as it is handed the still living object.
    OnDeleteBuffer(buffer);
    delete AsMetalBuffer(buffer);
}

void GfxDeviceMetal::SetBufferName(GfxBuffer* buffer, const char* name)
{
    // The label goes on the native buffer held at this moment. If there is none yet, the name is
    // dropped and not remembered for later.
    if (buffer != nullptr && AsMetalBuffer(buffer)->CurrentBuffer())
        AsMetalBuffer(buffer)->CurrentBuffer()->label = name != nullptr ? name : "";
}

VertexDeclaration* GfxDeviceMetal::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    return m_VertexDeclarations.GetVertexDecl(channels);
}

// ---- Textures ----
void GfxDeviceMetal::SetTextures(ShaderType stage, int count, const GfxTextureParam* textures)
{
    if (stage < 0 || stage >= kShaderTypeCount)
    {
        metal::LogError("Metal: textures for stage %d are not bound", static_cast<int>(stage));
        return;
    }
    for (int i = 0; i < count; ++i)
    {
        const GfxTextureParam& p = textures[i];
        // Both indices are checked, because the texture index also addresses m_BoundTextures. A
        // bad entry is skipped and the rest of the list is still bound.
        if (p.textureIndex < 0 || p.textureIndex >= kTextureSlots || p.samplerIndex < 0 ||
            p.samplerIndex >= kTextureSlots)
        {
            metal::LogError("Metal: texture slot %d (sampler %d) is outside 0-31", p.textureIndex, p.samplerIndex);
            continue;
        }
        if (m_BoundTextures[stage][p.textureIndex] == p.texture)
            continue;
        // The slot is recorded only when binding succeeded, so a failed texture is tried again the
        // next time it is set.
        if (m_Textures.SetTexture(stage, p.textureIndex, p.samplerIndex, p.texture))
            m_BoundTextures[stage][p.textureIndex] = p.texture;
    }
}

// ---- Caches ----
std::shared_ptr<mtl::RenderPipelineState> GfxDeviceMetal::GetPipeline(const PipeKey& key)
{
    auto found = m_Pipelines.find(key);
    if (found != m_Pipelines.end())
        return found->second;
    std::shared_ptr<mtl::RenderPipelineState> state;
    std::unique_ptr<mtl::RenderPipelineDescriptor> d =
        mtl::NewObject<mtl::RenderPipelineDescriptor>(metal::GetMetalClass(metal::kClassRenderPipelineDescriptor));
    std::unique_ptr<mtl::VertexDescriptor> vertex =
        mtl::NewObject<mtl::VertexDescriptor>(metal::GetMetalClass(metal::kClassVertexDescriptor));
    if (!d || !vertex || metal::g_Device == nullptr)
    {
        metal::LogError("Metal: Error creating pipeline state: %s\n%s\n", "descriptor classes are missing", "");
        // This failure is cached as well: later calls with the same key return null at the lookup,
        // without logging again.
        m_Pipelines.emplace(key, nullptr);
        return nullptr;
    }
    d->depthAttachmentPixelFormat = static_cast<mtl::PixelFormat>(key.depthFormat);
    d->stencilAttachmentPixelFormat = static_cast<mtl::PixelFormat>(key.stencilFormat);
    d->sampleCount = static_cast<int>(key.sampleCount);
    const int colorCount = std::clamp(metal::g_OrvaneFBO.colorCount, 0, 8);
    for (int i = 0; i < colorCount; ++i)
    {
        mtl::RenderPipelineColorAttachmentDescriptor& a = d->colorAttachments[i];
        a.pixelFormat = static_cast<mtl::PixelFormat>(key.colorFormats[i]);
        // A format of 0 marks a slot with no usable surface, so it gets no blend setup.
        if (key.blend == nullptr || key.colorFormats[i] == 0)
            continue;
        const GfxBlendState& b = key.blend->sourceState;
        a.blendingEnabled = !IsDefaultBlend(b);
        if (!a.blendingEnabled)
            continue;
        a.rgbBlendOperation = metal::TranslateBlendOperation(b.blendOp);
        a.alphaBlendOperation = metal::TranslateBlendOperation(b.blendOpAlpha);
        a.sourceRGBBlendFactor = metal::TranslateBlendFactor(b.srcBlend);
        a.destinationRGBBlendFactor = metal::TranslateBlendFactor(b.dstBlend);
        a.sourceAlphaBlendFactor = metal::TranslateBlendFactor(b.srcBlendAlpha);
        a.destinationAlphaBlendFactor = metal::TranslateBlendFactor(b.dstBlendAlpha);
        a.writeMask = b.renderTargetWriteMask & 15u;
    }
    if (key.vertexProgram != nullptr)
        d->vertexFunction = key.vertexProgram->GetFunction();
    if (key.fragmentProgram != nullptr)
    {
        d->fragmentFunction = key.fragmentProgram->GetFunction();
        if (!key.fragmentProgram->GetLabel().empty())
            d->label = key.fragmentProgram->GetLabel();
    }
    if (metal::g_MetalDumpShaders)
        metal::LogMessage("pipeline vertex: %p '%s', fragment: %p '%s'", static_cast<const void*>(key.vertexProgram),
                          key.vertexProgram ? key.vertexProgram->GetLabel().c_str() : "",
                          static_cast<const void*>(key.fragmentProgram),
                          key.fragmentProgram ? key.fragmentProgram->GetLabel().c_str() : "");
    // Has one entry more than there are vertex streams. The extra one at index kMaxStreams stands
    // for the constant buffer that supplies default attribute values.
    bool streamUsed[kMaxStreams + 1] = {};
    for (int attribute = 0; attribute < 16; ++attribute)
    {
        // Shader attributes start at component 12 of the channel tables, so bit 14 of targetMask
        // means attribute 2. DrawBuffers scans from the same 12, and the two must change together.
        const int component = 12 + attribute;
        if ((key.targetMask & (1u << component)) == 0)
            continue;
        const int source = key.channels[component];
        // Starts from the default channel and replaces it only if the mesh really has the source
        // channel. An index out of range or a dimension of 0 keeps the default, so the attribute
        // still has something to read.
        ChannelInfo channel = m_DefaultChannel;
        if (key.declaration != nullptr && source >= 0 && source < kShaderChannelCount &&
            key.declaration->channels.channels[source].dimension != 0)
            channel = key.declaration->channels.channels[source];
        const int stream = channel.stream;
        // A stream equal to kMaxStreams is allowed, since streamUsed has an entry for it. Anything
        // higher would write past the array.
        if (stream > kMaxStreams)
        {
            metal::LogError("Metal: vertex channel %d names stream %d", source, stream);
            continue;
        }
        mtl::VertexAttributeDescriptor& a = vertex->attributes[attribute];
        a.format = metal::TranslateVertexFormat(channel.format, channel.dimension);
        a.offset = channel.offset;
        // Vertex streams are shifted up by one because index 0 is used for the constant block in
        // BeforeDrawCall. Stream 0 is read from buffer 1, which matches the s + 1 that DrawBuffers
        // passes to SetVertexBuffer.
        a.bufferIndex = stream + 1;
        streamUsed[stream] = true;
    }
    for (int stream = 0; stream < kMaxStreams; ++stream)
        if (streamUsed[stream] && key.strides[stream] != 0)
        {
            mtl::VertexBufferLayoutDescriptor& layout = vertex->layouts[stream + 1];
            layout.stride = static_cast<int>(key.strides[stream]);
            layout.stepFunction = mtl::VertexStepFunction::PerVertex;
            layout.stepRate = 1;
        }
    if (streamUsed[kMaxStreams])
    {
        mtl::VertexBufferLayoutDescriptor& layout = vertex->layouts[kDefaultAttributeBufferIndex];
        layout.stride = 16;
        // The constant step function makes every vertex read the same 16 bytes, and Metal requires
        // a step rate of 0 with it.
        layout.stepFunction = mtl::VertexStepFunction::Constant;
        layout.stepRate = 0;
    }
    // The assignment copies the descriptor, so attributes and layouts have to be complete by now.
    d->vertexDescriptor = *vertex;
    std::optional<mtl::Error> error;
    state = metal::g_Device->NewRenderPipelineState(*d, error);
    if (error)
        metal::LogError("Metal: Error creating pipeline state: %s\n%s\n", error->localizedDescription.c_str(),
                        error->localizedFailureReason.c_str());
    // Cached even when null: the combination is not retried.
    m_Pipelines.emplace(key, state);
    return state;
}

// Builds a depth-stencil state on a cache miss. Projection inversion and the presence of depth and
// stencil are in the key because each can change the descriptor while the depth and stencil state
// objects stay the same.
std::shared_ptr<mtl::DepthStencilState> GfxDeviceMetal::GetDepthStencil(const DepthStencilKey& key)
{
    auto found = m_DepthStencils.find(key);
    if (found != m_DepthStencils.end())
        return found->second;
    std::unique_ptr<mtl::DepthStencilDescriptor> d =
        mtl::NewObject<mtl::DepthStencilDescriptor>(metal::GetMetalClass(metal::kClassDepthStencilDescriptor));
    if (!d || metal::g_Device == nullptr)
        return nullptr;
    // A face left unset here is passed on as having no stencil descriptor. That happens without a
    // stencil state or stencil surface, or when the face's function is kFuncDisabled.
    std::optional<mtl::StencilDescriptor> front, back;
    if (key.stencil != nullptr && key.hasStencil)
    {
        const GfxStencilState& s = key.stencil->sourceState;
        const mtl::Class* stencilClass = metal::GetMetalClass(metal::kClassStencilDescriptor);
        // The operations are passed as pass, fail, depth fail, which differs from the order they
        // are assigned in below. Both faces share the read and write masks of the one source
        // state.
        auto face = [&](int func, int pass, int fail, int zfail) -> std::optional<mtl::StencilDescriptor>
        {
            std::unique_ptr<mtl::StencilDescriptor> f = mtl::NewObject<mtl::StencilDescriptor>(stencilClass);
            if (!f)
                return std::nullopt;
            f->stencilCompareFunction = metal::TranslateCompareFunction(func);
            f->stencilFailureOperation = metal::TranslateStencilOperation(fail);
            f->depthFailureOperation = metal::TranslateStencilOperation(zfail);
            f->depthStencilPassOperation = metal::TranslateStencilOperation(pass);
            f->readMask = s.readMask;
            f->writeMask = s.writeMask;
            return *f;
        };
        if (s.stencilFuncFront != kFuncDisabled)
            front = face(s.stencilFuncFront, s.stencilPassOpFront, s.stencilFailOpFront, s.stencilZFailOpFront);
        if (s.stencilFuncBack != kFuncDisabled)
            back = face(s.stencilFuncBack, s.stencilPassOpBack, s.stencilFailOpBack, s.stencilZFailOpBack);
    }
    if (key.depth != nullptr)
    {
        d->depthCompareFunction = metal::TranslateCompareFunction(key.depth->sourceState.depthFunc);
        // Depth writes need both the state's wish and a real depth surface.
        d->depthWriteEnabled = key.depth->sourceState.depthWrite != 0 && key.hasDepth;
    }
    // Older systems named the faces the other way round under an inverted projection.
    const bool newerFaces = GetDeviceHost().IsSystemVersionAtLeast("8.1");
    if (!newerFaces && key.invertProjection)
        std::swap(front, back);
    d->frontFaceStencil = front;
    d->backFaceStencil = back;
    // The number is the cache size before insertion, so the first state is DepthState_#0.
    d->label = "DepthState_#" + std::to_string(m_DepthStencils.size());
    std::shared_ptr<mtl::DepthStencilState> state = metal::g_Device->NewDepthStencilState(*d);
    m_DepthStencils.emplace(key, state);
    return state;
}

// ---- Draws ----
void GfxDeviceMetal::ApplyRasterState()
{
    mtl::RenderCommandEncoder* encoder = metal::g_CurrentEncoder;
    const GfxRasterState& raster = m_RasterState->sourceState;
    // A forced cull mode wins over the one in the raster state until it is set back to
    // kCullUnknown.
    const int cull = m_ForcedCullMode != kCullUnknown ? m_ForcedCullMode : raster.cullMode;
    const mtl::CullMode mode = metal::TranslateCullMode(cull);
    encoder->SetCullMode(mode);
    // The winding flips when the backface setting differs from the user's and again when the
    // projection is inverted, so the two together cancel out. With equal backface settings, an
    // inverted projection gives counter-clockwise and a normal one clockwise. With culling off the
    // winding is left at clockwise.
    const bool ccw = mode != mtl::CullMode::None && ((m_UserBackface == m_BackfaceMode) == m_InvertProjectionMatrix);
    encoder->SetFrontFacingWinding(ccw ? mtl::Winding::CounterClockwise : mtl::Winding::Clockwise);
    encoder->SetDepthBias(float(raster.depthBias) + m_GlobalDepthBias,
                          raster.slopeScaledDepthBias + m_GlobalSlopeDepthBias, 0.0f);
    encoder->SetTriangleFillMode(m_WireframeMetal ? mtl::TriangleFillMode::Lines : mtl::TriangleFillMode::Fill);
}

// Builds a pipeline key from the current state, gets the pipeline, sends changed state to the
// encoder, then issues one draw per range. State is compared with what was last set, or guarded by
// dirty flags, so that repeated draws don't send it again.
void GfxDeviceMetal::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount,
                                 const DrawBuffersRange* drawRanges, int drawRangeCount,
                                 VertexDeclaration* vertexDeclaration, const ChannelAssigns& channels)
{
    if (vertexDeclaration == nullptr)
        return;
    // The count has to be checked before the loops below, which index the strides and the
    // bound-buffer arrays by stream.
    if (streamCount < 0 || streamCount > kMaxStreams)
    {
        metal::LogError("Metal: a draw with %d vertex streams is skipped (at most 4)", streamCount);
        return;
    }
    const auto* declaration = static_cast<const VertexDeclarationMetal*>(vertexDeclaration);
    const GfxRenderTargetSetup& setup = metal::g_OrvaneFBO;
    const auto* depthSurface = static_cast<const RenderSurfaceMetal*>(setup.depth);
    // A dummy surface or one without a texture counts as no depth at all. Stencil lives in the
    // surface's second texture and is considered only when depth is present.
    const bool hasDepth = depthSurface != nullptr && !metal::IsDummySurface(depthSurface) && depthSurface->texture;
    const bool hasStencil = hasDepth && depthSurface->texture2 != nullptr;

    PipeKey key;
    key.vertexProgram = m_Programs[kShaderVertex];
    key.fragmentProgram = m_Programs[kShaderFragment];
    key.declaration = declaration;
    key.blend = m_BlendState;
    key.targetMask = channels.targetMask;
    key.sourceMask = channels.sourceMask;
    std::memcpy(key.channels, channels.channels, sizeof(key.channels));
    for (int s = 0; s < streamCount; ++s)
        key.strides[s] = vertexStreams[s].buffer != nullptr ? vertexStreams[s].stride : 0;
    const int colorCount = std::clamp(setup.colorCount, 0, 8);
    for (int i = 0; i < colorCount; ++i)
    {
        const auto* surface = static_cast<const RenderSurfaceMetal*>(setup.color[i]);
        if (surface != nullptr && !metal::IsDummySurface(surface) && surface->texture)
            key.colorFormats[i] = static_cast<uint32_t>(surface->texture->GetPixelFormat());
    }
    const RenderSurfaceBase* color0 = colorCount > 0 ? setup.color[0] : nullptr;
    // Sample counts are forced into 1 to 4: 0 becomes 1 and 8 becomes 4. Without a first colour
    // surface the count is 1.
    key.sampleCount = static_cast<uint32_t>(color0 != nullptr ? std::clamp(color0->samples, 1, 4) : 1);
    if (hasDepth)
    {
        key.depthFormat = static_cast<uint32_t>(depthSurface->texture->GetPixelFormat());
        key.depthWrite = m_DepthState != nullptr ? m_DepthState->sourceState.depthWrite : 0;
    }
    if (hasStencil)
        key.stencilFormat = static_cast<uint32_t>(depthSurface->texture2->GetPixelFormat());
    key.hasStencil = hasStencil ? 1 : 0;
    for (int component = 12; component < ChannelAssigns::kVertexCompCount; ++component)
    {
        if ((channels.targetMask & (1u << component)) == 0)
            continue;
        const int source = channels.channels[component];
        // This is the opposite of the test in GetPipeline that picks a mesh channel. The two must
        // agree, or a pipeline could expect the default attribute buffer while the loop below
        // never binds it.
        if (source < 0 || source >= kShaderChannelCount || declaration->channels.channels[source].dimension == 0)
            key.usesDefaultAttribute = 1;
    }
    m_LastPipeKey = key;

    // Fetched before BeforeDrawCall, so a combination without a pipeline ends the draw before any
    // matrices are written.
    std::shared_ptr<mtl::RenderPipelineState> pipeline = GetPipeline(key);
    if (!pipeline)
        return;
    BeforeDrawCall();
    // Read only after BeforeDrawCall, because that call prepares the render target and the current
    // encoder may depend on it.
    mtl::RenderCommandEncoder* encoder = metal::g_CurrentEncoder;
    if (encoder == nullptr)
        return;
    if (pipeline != m_CurrentPipeline)
    {
        encoder->SetRenderPipelineState(pipeline);
        m_CurrentPipeline = pipeline;
    }
    if (m_DepthStencilDirty)
    {
        m_DepthStencilDirty = false;
        DepthStencilKey dsKey;
        dsKey.depth = m_DepthState;
        dsKey.stencil = m_StencilState;
        dsKey.invertProjection = m_InvertProjectionMatrix ? 1 : 0;
        dsKey.hasDepth = hasDepth ? 1 : 0;
        dsKey.hasStencil = hasStencil ? 1 : 0;
        std::shared_ptr<mtl::DepthStencilState> depthStencil = GetDepthStencil(dsKey);
        // Without a depth surface no state object is set, but the stencil reference is still sent.
        // A negative reference is raised to 0 before the unsigned cast.
        if (hasDepth && depthStencil)
            encoder->SetDepthStencilState(depthStencil);
        encoder->SetStencilReferenceValue(static_cast<uint32_t>(std::max(m_StencilRef, 0)));
    }
    // The flag stays set while there is no raster state, so the settings are applied by the first
    // draw that has one.
    if (m_RasterDirty && m_RasterState != nullptr)
    {
        m_RasterDirty = false;
        ApplyRasterState();
    }
    if (m_TexturesDirty)
    {
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
            for (int slot = 0; slot < kTextureSlots; ++slot)
            {
                const TextureID id = m_BoundTextures[stage][slot];
                // IDs 0 and 0xFFFFFFFF are taken as empty slots and skipped.
                if (id.m_ID != 0 && id.m_ID != 0xFFFFFFFFu)
                    m_Textures.SetTexture(static_cast<ShaderType>(stage), slot, slot, id);
            }
        m_TexturesDirty = false;
    }

    bool first = true;
    uint32_t previousBaseVertex = 0;
    for (int r = 0; r < drawRangeCount; ++r)
    {
        const DrawBuffersRange& range = drawRanges[r];
        // The first flag is needed because previousBaseVertex starts at 0: a first range with base
        // vertex 0 would otherwise look unchanged and its streams would not be bound.
        if (first || range.baseVertex != previousBaseVertex)
        {
            for (int s = 0; s < streamCount; ++s)
            {
                GfxBuffer* buffer = vertexStreams[s].buffer;
                if (buffer == nullptr)
                    continue;
                const std::shared_ptr<mtl::Buffer>& native = AsMetalBuffer(buffer)->CurrentBuffer();
                // The base vertex is applied by moving the buffer start, not through a draw
                // argument. A stride of 32 and base vertex 100 give offset 3200. Widening to 64
                // bits first keeps large products from overflowing.
                const int64_t offset = int64_t(vertexStreams[s].stride) * range.baseVertex;
                // Compares the native buffer and not its wrapper, so a wrapper that now holds a
                // different native buffer is bound again.
                if (native != m_BoundBuffers[s] || offset != m_BoundOffsets[s])
                {
                    encoder->SetVertexBuffer(native, size_t(offset), s + 1);
                    m_BoundBuffers[s] = native;
                    m_BoundOffsets[s] = offset;
                }
            }
            if (key.usesDefaultAttribute)
                encoder->SetVertexBuffer(m_DefaultAttributes, 0, kDefaultAttributeBufferIndex);
            previousBaseVertex = range.baseVertex;
        }
        const mtl::PrimitiveType type = metal::TranslateTopology(range.topology);
        // Indices are 16-bit and count from the base vertex applied above, and firstIndexByte is
        // an offset in bytes, not in indices.
        if (indexBuffer != nullptr)
            encoder->DrawIndexedPrimitives(type, int(range.indexCount), mtl::IndexType::UInt16,
                                           AsMetalBuffer(indexBuffer)->CurrentBuffer(), range.firstIndexByte);
        else
            encoder->DrawPrimitives(type, int(range.firstVertex), int(range.vertexCount));
        const uint32_t count = indexBuffer != nullptr ? range.indexCount : range.vertexCount;
        // Primitives follow the index count when there are indices: a triangle list with 36
        // indices counts as 12, however many vertices it shares.
        const int primitives = int(GetPrimitiveCount(range.topology, count));
        ++m_DrawCalls;
        m_Primitives += uint64_t(primitives);
        m_Vertices += range.vertexCount;
        // A batch is one DrawBuffers call with at least one range, while m_DrawCalls grows with
        // each range. Three ranges add one batch and three draw calls.
        if (first)
            ++m_Batches;
        AddDrawStats(0, 1, primitives, int(range.vertexCount));
        first = false;
    }
}
