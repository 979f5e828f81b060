/*
 * Declares the Metal rendering device along with the keys of its state caches and its vertex
 * declaration types. Setters mainly record values and raise dirty flags, and a draw later turns
 * them into Metal objects. Descriptions are first interned into stable pointers, which then serve
 * as parts of PipeKey and DepthStencilKey. A frame runs from MetalStartFrame, which makes the back
 * buffer the target and opens the constant buffers, to MetalEndFrame, which closes them and
 * commits. The current target, encoder and command buffer live in globals of the metal namespace,
 * so the class assumes one active device at a time.
 */
#pragma once
// GfxDeviceMetal: the graphics device over the Metal framework (here its stand-in). It turns
// render state, programs, vertex streams and draws into pipeline states, depth-stencil states,
// encoder calls and per-draw constant blocks. Pipeline and depth-stencil states are built once
// per distinct draw key and kept for the device's lifetime.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/GfxDevice/metal/BuffersMetal.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"
#include "Runtime/Graphics/Mesh/VertexData.h"

#include <cstring>
#include <map>
#include <memory>
#include <optional>

namespace mtl
{
// Forward declarations suffice for the shared pointers below: a std::shared_ptr member may name an
// incomplete type, as its deleter is fixed where the object is created.
class Buffer;
class DepthStencilState;
class RenderPipelineState;
} // namespace mtl
class GpuProgramMetal;
struct RenderSurfaceMetal;

// Bytewise ordering of a plain record: keys are zero-filled, so equal records compare equal.
template<class T>
struct MemcmpLess
{
    // The resulting order has no numeric meaning; it only has to be consistent for std::map. Every
    // byte counts, padding included, and floats compare by their bits, so 0.0f and -0.0f make two
    // different keys. T must be a plain record without owning members.
    bool operator()(const T& a, const T& b) const { return std::memcmp(&a, &b, sizeof(T)) < 0; }
};

// Keeps its own copy of the channel layout. Pipeline keys refer to a declaration by address, so
// equal layouts share pipelines only if they come from the cache as the same object.
class VertexDeclarationMetal : public VertexDeclaration
{
public:
    explicit VertexDeclarationMetal(const VertexChannelsInfo& info) : channels(info) {}
    VertexChannelsInfo channels;
};

class VertexDeclarationCacheMetal : public VertexDeclarationCache
{
public:
    // Clear has to run here and not only in the base destructor: by then the override of
    // DestroyVertexDeclaration would no longer be reachable through the virtual call.
    ~VertexDeclarationCacheMetal() override { Clear(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& channels) override
    {
        // The cache takes ownership, and the matching delete is in DestroyVertexDeclaration.
        return new VertexDeclarationMetal(channels);
    }
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override { delete declaration; }
};

class GfxDeviceMetal : public GfxThreadableDevice
{
public:
    // Sizes the stride array in PipeKey and the bound-buffer arrays. Changing it also means
    // changing the four -1 values of m_BoundOffsets and the default channel's stream number, which
    // the constructor sets to 4, one past the last mesh stream.
    static constexpr int kMaxStreams = 4;
    static constexpr int kTextureSlots = 32;
    static constexpr int kDefaultAttributeBufferIndex = 5;

    // What one draw fixes in a pipeline state. Zero-filled, compared bytewise.
    struct PipeKey
    {
        // Programs, declaration and blend state enter the key by address, not by content, so two
        // separately created programs with the same code get separate pipelines.
        const GpuProgramMetal* vertexProgram;
        const GpuProgramMetal* fragmentProgram;
        const VertexDeclarationMetal* declaration;
        const DeviceBlendState* blend;
        uint32_t targetMask;
        uint32_t sourceMask;
        int8_t channels[ChannelAssigns::kVertexCompCount];
        // Whole strides: a stride of 256 bytes or more keeps its layout.
        uint32_t strides[kMaxStreams];
        // The target's formats and sample count belong to the key because a Metal pipeline state
        // is built for particular attachment formats; the same material drawn into another kind of
        // target needs another pipeline.
        uint32_t colorFormats[8];
        uint32_t depthFormat;
        uint32_t stencilFormat;
        uint32_t sampleCount;
        uint8_t depthWrite;
        uint8_t hasStencil;
        uint8_t usesDefaultAttribute;
        // Fills the three flag bytes up to eight, so the end of the record consists of named
        // bytes.
        uint8_t padding[5];

        // Clears the whole object rather than member by member, so that gaps between members are
        // zero as well. A gap with random content would make equal keys compare unequal and build
        // the same pipeline again.
        PipeKey() { std::memset(this, 0, sizeof(*this)); }
    };
    // The stencil reference is deliberately absent: it can change from draw to draw without
    // needing another state object. SetStencilState tracks it separately.
    struct DepthStencilKey
    {
        const DeviceDepthState* depth;
        const DeviceStencilState* stencil;
        // The projection flip is part of the key, so the two orientations get separate state
        // objects.
        uint8_t invertProjection;
        uint8_t hasDepth;
        uint8_t hasStencil;
        uint8_t padding[5];

        // Zeroes gaps and padding too, for the same bytewise comparison as in PipeKey.
        DepthStencilKey() { std::memset(this, 0, sizeof(*this)); }
    };

    GfxDeviceMetal();
    ~GfxDeviceMetal() override;

    // ---- State ----
    void InvalidateState() override;
    void SetInvertProjectionMatrix(bool enable) override;
    // Only recorded here; no dirty flag is raised.
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    // Raises no flag, because the blend state is part of PipeKey and a different one shows up as a
    // different key.
    void SetBlendState(const DeviceBlendState* state) override { m_BlendState = state; }
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(CullMode mode) override;
    void SetWireframe(bool wireframe) override;
    bool GetWireframe() const override { return m_WireframeMetal; }
    void SetBackfaceMode(bool backface) override;
    void SetGlobalDepthBias(float factor, float units) override;
    void* GetNativeGfxDevice() override;

    // ---- Matrices, viewport, scissor ----
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() override;
    Matrix4x4f GetDeviceProjectionMatrix() const override { return m_DeviceProjection; }
    void SetViewport(const RectInt& rect) override;
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return false; }
    // Gives the rectangle as the caller set it, before any flip for the back buffer. It keeps its
    // value after DisableScissor.
    void GetScissorRect(RectInt& rect) const override { rect = m_Scissor; }

    // ---- Programs ----
    GpuProgram* CreateGpuProgram(int programType, const std::vector<uint8_t>& data,
                                 CreateGpuProgramOutput& output) override;
    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                              const GpuProgramParameters* const params[kShaderTypeCount],
                              const uint8_t* const paramsBuffer[kShaderTypeCount]) override;
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    bool IsShaderActive(ShaderType stage) const override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void SetConstantBufferInfo(int, int) override {}
    void SetGpuProgramName(GpuProgram* program, const char* name) override;

    // ---- Buffers and draws ----
    GfxBuffer* CreateVertexBuffer() override;
    GfxBuffer* CreateIndexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, GfxBufferMode mode, GfxBufferLabel label, size_t size, const void* data,
                      uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override;
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount,
                     const DrawBuffersRange* drawRanges, int drawRangeCount, VertexDeclaration* vertexDeclaration,
                     const ChannelAssigns& channels) override;
    void BeforeDrawCall() override;

    // ---- Textures ----
    void SetTextures(ShaderType stage, int count, const GfxTextureParam* textures) override;
    void SetTextureParams(TextureID texture, TextureDimension dimension, TextureFilterMode filter, TextureWrapMode wrap,
                          int anisotropy, float mipBias, bool hasMipMap, TextureColorSpace colorSpace,
                          ShadowSamplingMode shadow) override;
    void DeleteTexture(TextureID texture) override { m_Textures.DeleteTexture(texture); }
    bool UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, int dataSize, int width,
                         int height, TextureFormat format, int mipCount, uint32_t uploadFlags,
                         TextureColorSpace colorSpace) override;
    bool UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                           TextureFormat format, int mipCount, uint32_t uploadFlags,
                           TextureColorSpace colorSpace) override;
    bool UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth,
                         TextureFormat format, int mipCount, uint32_t uploadFlags) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y,
                                int width, int height, TextureFormat format, int colorSpace) override;
    // A null native texture registers the shared placeholder.
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dimension) override;
    void UnregisterNativeTexture(TextureID texture) override { m_Textures.RemoveCreatedTexture(texture); }
    intptr_t GetNativeTexturePointer(TextureID texture) override;
    void SetTextureName(TextureID texture, const char* name) override;
    TexturesMetal& GetTextures() { return m_Textures; }

    // ---- Frame ----
    PresentMode GetPresentMode() override { return kPresentAfterDraw; }
    void BeginFrame() override;
    // Only lowers the flag that BeginFrame raised. The work is submitted by MetalEndFrame, not
    // here.
    void EndFrame() override { m_InsideFrame = false; }
    using GfxDevice::PresentFrame;
    // The using declaration above keeps the other base overloads of PresentFrame callable; this
    // override would otherwise hide them.
    void PresentFrame() override;
    bool IsValidState() override { return true; }
    void FinishRendering() override {}
    // Called from StartFrame once the back buffer is the target. Each new constant buffer frame
    // begins here.
    void StartFrameRendering() { m_ConstantBuffers.NewFrame(); }
    // Must run before any commit, so that the constants are ready for the GPU. Besides
    // MetalEndFrame, a readback in the middle of a frame calls it, so it can run several times
    // between two calls of StartFrameRendering.
    void SyncBuffers() { m_ConstantBuffers.EndFrame(); }
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil) override;

    // ---- Render targets and surfaces ----
    void SetRenderTargets(const GfxRenderTargetSetup& setup) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int index = 0) const override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override;
    int GetActiveRenderTargetCount() const override;
    const GfxRenderTargetSetup& GetActiveRenderTargetSetup() const override;
    RenderSurfaceBase* GetBackBufferColorSurface() override;
    RenderSurfaceBase* GetBackBufferDepthSurface() override;
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    RenderSurfaceBase* AllocRenderSurface(bool color) override;
    size_t RenderSurfaceStructMemorySize(bool color) const override;
    void DeallocRenderSurface(RenderSurfaceBase* surface) override;
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, RenderTextureFormat format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, DepthBufferFormat format) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source) override;
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void DiscardContents(RenderSurfaceBase* surface) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;

    // ---- Readback ----
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba) override;
    bool ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX, int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width,
                               int height) override;

    // ---- Caches (also for tests) ----
    std::shared_ptr<mtl::RenderPipelineState> GetPipeline(const PipeKey& key);
    std::shared_ptr<mtl::DepthStencilState> GetDepthStencil(const DepthStencilKey& key);
    size_t PipelineCount() const { return m_Pipelines.size(); }
    size_t DepthStencilCount() const { return m_DepthStencils.size(); }
    // The key the last draw was made with.
    const PipeKey& LastPipeKey() const { return m_LastPipeKey; }
    bool IsRasterDirty() const { return m_RasterDirty; }
    bool IsDepthStencilDirty() const { return m_DepthStencilDirty; }
    ConstantBuffersMetal& GetConstantBuffers() { return m_ConstantBuffers; }
    const std::shared_ptr<mtl::Buffer>& GetDefaultAttributeBuffer() const { return m_DefaultAttributes; }

    // The shell's frame start: counts the frame, takes its surfaces as the back buffer and makes
    // them the target.
    void StartFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth);

protected:
    std::unique_ptr<DynamicVBO> CreateDynamicVBO() override;

private:
    // Reads the surface's rectangle after committing and waiting for the frame so far.
    bool ReadPixelsToImage(RenderSurfaceMetal* surface, int x, int y, int width, int height,
                           std::vector<uint8_t>& pixels, TextureFormat& format, size_t& rowBytes);
    // Must follow every ReadPixelsToImage call, whether it succeeded or not.
    void TakeNewCommandBuffer();
    void ApplyRasterState();

    ConstantBuffersMetal m_ConstantBuffers;
    GpuProgramMetal* m_Programs[kShaderTypeCount] = {};
    const GpuProgramParameters* m_Params[kShaderTypeCount] = {};
    // Nodes hold shared pointers, so a pipeline can be handed out by GetPipeline or remembered in
    // m_CurrentPipeline without copying the Metal object.
    std::map<PipeKey, std::shared_ptr<mtl::RenderPipelineState>, MemcmpLess<PipeKey>> m_Pipelines;
    std::map<DepthStencilKey, std::shared_ptr<mtl::DepthStencilState>, MemcmpLess<DepthStencilKey>> m_DepthStencils;
    const DeviceBlendState* m_BlendState = nullptr;
    const DeviceRasterState* m_RasterState = nullptr;
    const DeviceDepthState* m_DepthState = nullptr;
    const DeviceStencilState* m_StencilState = nullptr;
    // -1 means that no reference has been applied since the last InvalidateState.
    int m_StencilRef = -1;
    bool m_RasterDirty = true;
    bool m_DepthStencilDirty = true;
    TextureID m_BoundTextures[kShaderTypeCount][kTextureSlots] = {};
    // Shared ownership keeps a recorded buffer alive, so a new buffer can never turn up at the
    // same address and be mistaken for the one already bound.
    std::shared_ptr<mtl::Buffer> m_BoundBuffers[kMaxStreams];
    // -1 differs from every real offset, including 0, and so forces the next bind.
    int64_t m_BoundOffsets[kMaxStreams] = {-1, -1, -1, -1};
    std::shared_ptr<mtl::RenderPipelineState> m_CurrentPipeline;
    bool m_TexturesDirty = true;
    // The addresses of the values in these four maps are handed out as state pointers and stored
    // in keys. The container must therefore never move its elements; a sorted vector or a
    // rehashing flat table would leave those pointers dangling.
    std::map<GfxBlendState, DeviceBlendState, MemcmpLess<GfxBlendState>> m_BlendStates;
    std::map<GfxDepthState, DeviceDepthState, MemcmpLess<GfxDepthState>> m_DepthStates;
    std::map<GfxStencilState, DeviceStencilState, MemcmpLess<GfxStencilState>> m_StencilStates;
    std::map<GfxRasterState, DeviceRasterState, MemcmpLess<GfxRasterState>> m_RasterStates;
    VertexDeclarationCacheMetal m_VertexDeclarations;
    // In the caller's orientation, not flipped for the back buffer.
    RectInt m_ViewportRect;
    RectInt m_Scissor;
    TexturesMetal m_Textures;
    std::shared_ptr<mtl::Buffer> m_DefaultAttributes;
    // The frame counter seen by the last BeginFrame that fetched the host's surfaces. -1 lies
    // outside normal counts, so the first call fetches them.
    int m_LastFrameSeen = -1;
    bool m_BackfaceMode = false;
    bool m_WireframeMetal = false;
    bool m_SRGBWrite = false;
    bool m_UserBackface = false;
    int m_ForcedCullMode = kCullUnknown;
    // The units argument of SetGlobalDepthBias; the factor argument goes to the slope field below.
    float m_GlobalDepthBias = 0.0f;
    float m_GlobalSlopeDepthBias = 0.0f;
    ChannelInfo m_DefaultChannel;
    // The projection exactly as the caller passed it. It is the source for recomputing
    // m_DeviceProjection when the flip changes, so it must never hold an adjusted matrix.
    Matrix4x4f m_UserProjection;
    Matrix4x4f m_DeviceProjection;
    Matrix4x4f m_ViewProjection;
    // Bit 1 is world, bit 2 view, bit 4 projection. GetWorldViewMatrix clears only the first two:
    // a value of 7 becomes 4.
    uint32_t m_TransformDirty = 0;
    PipeKey m_LastPipeKey;
    // This counter and the four after it cover the time since the last PresentFrame, which passes
    // the draw counts to the host and then sets all of them to zero.
    int m_RenderTargetChanges = 0;
    int m_DrawCalls = 0;
    int m_Batches = 0;
    uint64_t m_Primitives = 0;
    uint64_t m_Vertices = 0;
    std::vector<uint8_t> m_OverrideBuffer;
};

// Null without a Metal device from the shell.
GfxDeviceMetal* CreateMetalGfxDevice();
// The shell's frame brackets when Metal is selected.
void MetalStartFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Closes the constant buffers of an active Metal device, then commits the frame. It is called
// after the frame's last draw.
void MetalEndFrame();
