#pragma once
// GfxDeviceGLES: the OpenGL ES device, in the form the shell's surfaces need: it loads GL on
// the shell's contexts, wraps the shell's GL buffers as render surfaces (or placeholders),
// knows which framebuffer object renders into which pair of surfaces, keeps the default
// framebuffer the frame starts on, clears, blits an offscreen image to the back buffer, reads
// the back buffer for screenshots and hands finished frames to the shell.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxRenderTargetSetup.h"
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"

#include <map>
#include <memory>
#include <vector>

class ApiGLES;
struct BlitFramebufferDrawQuad;
class ConstantBuffersGLES;
class GfxContextGLES;
class GfxFramebufferGLES;
class GlslGpuProgramGLES;
class GpuProgramParameters;
class ImageReference;
class VertexDeclarationCacheGLES;
struct GLESTexture;
struct DeviceStateGLES;
struct VertexChannelsInfo;
struct GLESRenderTargetSetup;
struct GfxRenderTargetSetup;
struct ComputeProgramGLES;
struct ComputeBufferCounter;
struct ComputeShaderCB;
struct ComputeShaderKernel;
struct ComputeShaderParam;
struct ComputeStateGLES;
class ComputeDeviceGLES;
namespace gl
{
enum FramebufferRead : int;
}

// What the draws of the current frame cost, counted per DrawBuffers range.
struct GfxDeviceStatsGLES
{
    int drawCalls = 0;
    int batches = 0;
    uint64_t primitives = 0;
    uint64_t vertices = 0;
    int renderTargetChanges = 0;
};

// The level the device is initialised with for a renderer kind and the shell's selected
// OpenGL ES version.
GfxDeviceLevelGL GetGLESLevelForRenderer(GfxDeviceRenderer renderer, int selectedVersion);

class GfxDeviceGLES : public GfxThreadableDevice
{
public:
    // Renderer 8 (OpenGL ES 2), 11 (OpenGL ES 3) or 17 (desktop core).
    explicit GfxDeviceGLES(GfxDeviceRenderer renderer);
    ~GfxDeviceGLES() override;

    // Takes the shell's contexts and loads GL on the rendering one at `level` (lowered to what
    // the driver has); false without a context.
    bool Init(GfxDeviceLevelGL level);
    // At the level of the device's renderer kind.
    bool Init();
    int GetDeviceLevel() const override { return m_Level; }
    GfxDeviceLevelGL GetGLDeviceLevel() const { return m_Level; }

    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;
    PresentMode GetPresentMode() override { return kPresentAfterDraw; }
    void BeginFrame() override;
    void EndFrame() override;
    // The shell presents its displays.
    using GfxDevice::PresentFrame;
    void PresentFrame() override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    // The device moves to another thread: the context is taken there and given back after.
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    // Another platform context renders from now on (its own framebuffers and vertex array).
    void SetActiveContext(void* context) override;
    RenderTextureFormat GetDefaultRTFormat() const override;
    RenderTextureFormat GetDefaultHDRRTFormat() const override;
    // Multisampled rasterisation on or off, where the level has the switch (desktop).
    void SetAntiAliasFlag(bool enable);
    int GetCurrentTargetAA() const;
    void FinishRendering() override;
    // Reads from the bound read framebuffer.
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba) override;
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil) override;
    // Someone else issued GL calls: the cached GL state is forgotten.
    void InvalidateState() override;
    // After a lost context: pooled buffers and the dynamic vertex buffer are made anew, the
    // common reload runs with every flag and all cached state is forgotten.
    void ReloadResources() override;
    // Someone else bound framebuffers: the next use binds again.
    void ForgetFramebufferBindings();

    // ---- Surfaces ----
    // Creates a surface, or updates `existing` in place.
    RenderSurfaceBase* CreateExternalSurface(RenderSurfaceBase* existing, bool isColor, uint32_t texture,
                                             uint32_t renderbuffer, uint32_t format, const RenderSurfaceDesc& desc);
    RenderSurfaceBase* CreateDummySurface(RenderSurfaceBase* existing, bool isColor, const RenderSurfaceDesc& desc);
    // Forgets every framebuffer registered with the surface and frees it.
    void DeallocRenderSurface(RenderSurfaceBase* surface) override;
    // `framebuffer` renders into this colour and depth pair.
    void RegisterExternalFBO(const RenderSurfaceBase* color, const RenderSurfaceBase* depth, uint32_t framebuffer);
    // The registered framebuffer of the pair; 0 when none.
    uint32_t FramebufferFor(const RenderSurfaceBase* color, const RenderSurfaceBase* depth) const;
    // The current context's back buffer takes the pair's description and renders through
    // `framebuffer`; the pair itself renders there too.
    void UpdateDefaultFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer);
    // The back buffer described by these surfaces, through the framebuffer made for them.
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    // Binds the pair's framebuffer for drawing and sets the viewport to the colour's size.
    void SetRenderTargets(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    RenderSurfaceBase* GetActiveRenderColorSurface(int index = 0) const override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override { return ActiveSetup().depth; }
    // The current context's back-buffer surfaces (null before the device has a context).
    RenderSurfaceBase* GetDefaultColorSurface() const;
    RenderSurfaceBase* GetDefaultDepthSurface() const;
    RenderSurfaceBase* GetBackBufferColorSurface() override { return GetDefaultColorSurface(); }
    RenderSurfaceBase* GetBackBufferDepthSurface() override { return GetDefaultDepthSurface(); }
    // Copies `source` over the whole destination, scaled (the offscreen image to the back buffer):
    // a texture through the blit quad with alpha 1, a renderbuffer by a framebuffer blit.
    void BlitToBackbuffer(RenderSurfaceBase* source, RenderSurfaceBase* destColor, RenderSurfaceBase* destDepth);

    // ---- Skinning on the GPU (by transform feedback) ----
    // Null where the driver has no transform feedback.
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer) override;
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer, const Matrix4x4f* matrices, int count) override;
    void SkinOnGPU(const VertexStreamSource& source, GfxBuffer* skin, GPUSkinPoseBuffer* poseBuffer,
                   GfxBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelMask,
                   bool last) override;

    // ---- Render textures ----
    // Surfaces of render textures are made through the base's CreateRenderColorSurface and
    // CreateRenderDepthSurface, which allocate them here and hand them to the platform steps.
    RenderSurfaceBase* AllocRenderSurface(bool color) override;
    size_t RenderSurfaceStructMemorySize(bool color) const override;
    // The colour storage: a texture of the surface's texture id (its storage made here), or
    // with texture id 0 a renderbuffer, multisampled when the samples are above 1. A dummy has
    // no storage.
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, RenderTextureFormat format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, DepthBufferFormat format) override;
    // Drops the framebuffers that hold the surface and its storage; an active surface leaves
    // the back buffer active, with an error.
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    // Up to 8 colour surfaces (null or count 0: none), depth, mip level and cube face (-1).
    void SetRenderTargets(RenderSurfaceBase* const* colors, int count, RenderSurfaceBase* depth, int mipLevel,
                          int cubeFace);
    // The setup's targets, unless they are the active ones and the setup does not force the
    // switch; a switch is counted in the frame statistics, and colour surface 0's and the depth
    // surface's "don't care" load actions are taken over.
    void SetRenderTargets(const GfxRenderTargetSetup& setup) override;
    int GetActiveRenderTargetCount() const override { return ActiveSetup().colorCount; }
    const GfxRenderTargetSetup& GetActiveRenderTargetSetup() const override { return ActiveSetup(); }
    // The framebuffer that renders into the setup, made on first use.
    uint32_t GetFramebufferName(RenderSurfaceBase* const* colors, int count, RenderSurfaceBase* depth, int mipLevel,
                                int cubeFace);
    static GLESRenderTargetSetup MakeSetupKey(RenderSurfaceBase* const* colors, int count, RenderSurfaceBase* depth,
                                              int mipLevel, int cubeFace);
    // Resolves a multisampled colour renderbuffer into a colour texture surface.
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    // Copies the active target's depth into the depth surface `destination` (its size), where
    // framebuffer blits exist; `source` names the depth surface the caller means (the active one).
    void ResolveDepthIntoTexture(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    // Copies a rectangle of the active colour target into the destination's texture at (0, 0)
    // (the depth surface is not copied).
    void GrabIntoRenderTexture(RenderSurfaceBase* destination, RenderSurfaceBase* depth, int x, int y, int width,
                               int height) override;
    // The surface's contents need not survive: its next use starts from a discard.
    void DiscardContents(RenderSurfaceBase* surface) override;

    // ---- Random-write targets of draws ----
    // Slots 0 to 7 hold an image (a render texture made by this device) or a storage buffer;
    // every draw binds them.
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasActiveRandomWriteTarget() const override;
    // Binds the render texture as write-only image on the unit; its writes are stamped.
    void SetImageTexture(TextureID texture, int unit);

    // ---- Compute (only where the driver has compute shaders) ----
    // Null when the kernel does not compile or link.
    ComputeProgramGLES* CreateComputeProgram(const unsigned char* source, size_t length);
    void DestroyComputeProgram(ComputeProgramGLES*& program);
    void DispatchComputeProgram(ComputeProgramGLES* program, int x, int y, int z);
    // Fills the kernel's bind points (and, unless `resolved`, its resource lists) from the
    // linked program; appends its loose values to `uniforms` and its uniform blocks, by name,
    // to the shared constant-buffer list.
    void ResolveComputeProgramResources(ComputeProgramGLES* program, ComputeShaderKernel& kernel,
                                        std::vector<ComputeShaderCB>& constantBuffers,
                                        std::vector<ComputeShaderParam>& uniforms, bool resolved);
    // `byteSize` must cover the value (excess is cut with a warning; too little sets nothing).
    void SetComputeUniform(ComputeProgramGLES* program, const ComputeShaderParam& param, size_t byteSize,
                           const void* data);
    // Binds a kernel's textures (unit in the low 16 bits, built-in sampler in the high 16 of
    // `samplers`), read buffers, and random-write targets (top bit of the bind point: an image).
    void UpdateComputeResources(int textureCount, const TextureID* textures, const int* textureBindPoints,
                                const uint32_t* samplers, int bufferCount, const ComputeBufferID* buffers,
                                const int* bufferBindPoints, const ComputeBufferCounter* bufferCounters,
                                int targetCount, const ComputeBufferID* targetBuffers, const TextureID* targetTextures,
                                const uint32_t* targetBindPoints, const ComputeBufferCounter* targetCounters);
    // Draws with the arguments a compute buffer holds at the offset.
    void DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID buffer, uint32_t byteOffset) override;
    // Handles come back 0 without compute.
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeBufferID* handles);
    void DestroyComputeConstantBuffers(int count, ComputeBufferID* handles);
    // Uploads the buffers whose bit is set in the mask and binds every one with a bind point.
    void UpdateComputeConstantBuffers(int count, const ComputeBufferID* handles, uint32_t dirtyMask,
                                      const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                      const int* bindPoints);
    // A zeroed buffer of count x stride bytes; flags 2 (append) and 4 (counter) give it a counter.
    void CreateComputeBuffer(ComputeBufferID id, uint32_t count, uint32_t stride, uint32_t flags);
    void DestroyComputeBuffer(ComputeBufferID id);
    void SetComputeBufferData(ComputeBufferID id, const void* data, size_t size);
    // Reads the first `size` bytes (at most the buffer's); false for an unknown buffer.
    bool GetComputeBufferData(ComputeBufferID id, void* out, size_t size);
    void SetComputeBufferCounterValue(ComputeBufferID id, uint32_t value);
    // Writes the source's counter value into the destination's data at the offset.
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t destinationOffset);
    // As read by a draw's program.
    void SetComputeBuffer(ComputeBufferID id, int binding, int counterBinding, int counterOffset) override;
    // Binds the buffer as storage buffer (binding INT_MAX: none) and its counter through its
    // staging slot at the counter binding; a write stamps it.
    void SetComputeBuffer(ComputeBufferID id, int binding, int counterBinding, int counterOffset, bool resetCounter,
                          bool recordRender, bool isWrite);
    // The operations above for compute shaders; null without compute.
    GfxComputeDevice* GetComputeDevice() override;

    // ---- Stereo ----
    // Eye 0 draws into the window's left back buffer, eye 1 into the right, on a stereo window.
    void SetStereoTarget(int eye) override;

    // The blit quad writing alpha 1, built on first use (null when its program cannot link).
    BlitFramebufferDrawQuad* GetBlitFramebuffer();

    ApiGLES& GetApi() { return *m_Api; }
    // The current context's framebuffer manager (the device must be initialised).
    GfxFramebufferGLES& GetFramebuffer();
    DeviceStateGLES& GetState() { return *m_State; }
    bool HasExtension(const char* name) const;

    // ---- State objects ----
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetRasterState(const DeviceRasterState* state) override;
    // kCullUnknown lets the raster states choose again.
    void SetForceCullMode(CullMode mode) override;
    // Added to every raster state's bias (units) and slope (factor) while not both 0.
    void SetGlobalDepthBias(float factor, float units) override;
    // Front faces are clockwise while the two modes agree.
    void SetUserBackfaceMode(bool enable) override;
    void SetBackfaceMode(bool enable) override;
    bool GetUserBackfaceMode() const override { return m_UserBackfaceMode; }

    // ---- Matrices, viewport and scissor ----
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() override;
    void SetViewport(const RectInt& rect) override;
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;

    // ---- Programs and textures ----
    // The vertex program (null clears) with its layout and packed values (may be null).
    void SetShaders(GlslGpuProgramGLES* program, const GpuProgramParameters* params, const unsigned char* values);
    // Re-applies the current program with the values the sheet overrides.
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    // The combined program of the vertex stage carries every stage.
    void SetShadersThreadable(GpuProgram* const programs[kShaderTypeCount],
                              const GpuProgramParameters* const params[kShaderTypeCount],
                              const uint8_t* const paramsBuffer[kShaderTypeCount]) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    bool IsShaderActive(ShaderType stage) const override;
    void SetConstantBufferInfo(int nameId, int size) override;
    void SetTextures(ShaderType stage, int count, const GfxTextureParam* textures) override;
    void SetTextureParams(TextureID texture, TextureDimension dimension, TextureFilterMode filter, TextureWrapMode wrap,
                          int anisotropy, float mipBias, bool hasMipMap, TextureColorSpace colorSpace,
                          ShadowSamplingMode shadow) override;
    // Uploads every level (and face) of the data; false, with a logged error, for short data.
    bool UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, int dataSize, int width,
                         int height, TextureFormat format, int mipCount, uint32_t uploadFlags,
                         TextureColorSpace colorSpace) override;
    bool UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize, int size,
                           TextureFormat format, int mipCount, uint32_t uploadFlags,
                           TextureColorSpace colorSpace) override;
    bool UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth,
                         TextureFormat format, int mipCount, uint32_t uploadFlags) override;
    SparseTileSize CreateSparseTexture(TextureID texture, int width, int height, TextureFormat format, int mipCount,
                                       TextureColorSpace colorSpace) override;
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data, int dataSize,
                                 int rowPitch) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x, int y,
                                int width, int height, TextureFormat format, int colorSpace) override;
    void RegisterNativeTexture(TextureID texture, intptr_t name, TextureDimension dimension) override;
    void UnregisterNativeTexture(TextureID texture) override;
    intptr_t GetNativeTexturePointer(TextureID texture) override;
    void DeleteTexture(TextureID texture) override;

    // ---- Buffers and draws ----
    GfxBuffer* CreateVertexBuffer() override;
    GfxBuffer* CreateIndexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, GfxBufferMode mode, GfxBufferLabel label, size_t size, const void* data,
                      uint32_t flags) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override;
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount,
                     const DrawBuffersRange* drawRanges, int drawRangeCount, VertexDeclaration* vertexDeclaration,
                     const ChannelAssigns& channels) override;
    // Binds the active target and uploads the current program's built-in matrices.
    void BeforeDrawCall() override;
    // Vertices without buffers: the program makes them from their index.
    void DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount) override;
    const GfxDeviceStatsGLES& GetFrameStats() const { return m_Stats; }
    void ResetFrameStats() override { m_Stats = GfxDeviceStatsGLES(); }

    // ---- Debug names (where the driver keeps labels) ----
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GlslGpuProgramGLES* program, const char* name);
    // A program of another kind has no GL name to label.
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    // Draws after it see what earlier draws blended, where advanced blending is not coherent.
    void RenderTargetBarrier() override;

    // ---- Readback ----
    // Reads a rectangle of the active target into the image at (destX, destY), cut to it.
    bool ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX, int destY) override;

protected:
    std::unique_ptr<DynamicVBO> CreateDynamicVBO() override;

private:
    void ApplyRasterState(const DeviceRasterState* requested);
    void ApplyFrontFace();
    void ApplySRGBWrite();
    void UploadBuiltinMatrices(uint32_t dirty);
    // Binds the active target's framebuffer; the first time after a switch also applies the
    // load actions (a discarded target is cleared) and queues automatic mips.
    void PrepareFramebuffer();
    void BindActiveFramebuffer();
    uint32_t ActiveFramebufferName();
    // After framebuffers went (a destroyed surface, another context's deferred deletions): an
    // active setup that held a gone surface gives way to the back buffer, and GL is left bound
    // to the active setup's framebuffer rather than whichever one the clean-up fell back on.
    void FallbackToValidFramebufferState();
    // The current context's framebuffer manager holds the active and current setups.
    GfxRenderTargetSetup& ActiveSetup() const;
    bool ActiveUsesRenderTextures() const;
    // The current context's default framebuffer (0 before the device has a context).
    uint32_t DefaultFramebufferName() const;
    void ClearCurrentFramebuffer(bool color, bool depth, bool stencil, const ColorRGBAf& colorValue, float depthValue,
                                 int stencilValue);
    void ProcessPendingMipGens();
    // The storage buffers of the random-write slots, for the draw's program.
    void BindRandomWriteBuffers();
    // Tells GL the bound framebuffer's contents need not be kept: the colour slots flagged and,
    // with `depth`, depth and stencil. Only where the driver can invalidate.
    void InvalidateAttachments(const bool* colorFlags, int colorCount, bool depth);
    // The active setup's surfaces that asked to be discarded are, once rendering to them ends.
    void InvalidateRequestedAttachments();
    // Whether reading the surface needs a resolve first; into `destination`, also whether only
    // a framebuffer blit can convert (exactly one of the two formats is floating point).
    bool NeedMSAAResolve(const RenderSurfaceBase* source, const RenderSurfaceBase* destination = nullptr) const;
    // Where the driver needs it, the frame's first upload to a texture waits for the GPU.
    void AdrenoTextureUploadWorkaround(uint32_t texture);
    // The GL format (gl::TexFormat) the surface renders in.
    int SurfaceTexFormat(const RenderSurfaceBase* surface) const;
    // A single-sample texture surface the active colour target is resolved into; null when the
    // target needs none.
    RenderSurfaceBase* ResolveActiveIntoTemporary(const RenderSurfaceBase* destination = nullptr);
    // Resolves the colour of a multisampled framebuffer into one of `width` x `height`; the
    // bindings are left as they were.
    void ResolveFramebuffer(uint32_t read, gl::FramebufferRead readBuffer, uint32_t draw, int width, int height);
    // The multisampled colour `source` into the destination's texture, reading the active
    // framebuffer's slot that holds it (or the source's own framebuffer when it is not bound).
    void ReadbackResolveMSAA(RenderSurfaceBase* destination, RenderSurfaceBase* source);
    void ReadbackDepthIntoRenderTexture(RenderSurfaceBase* destination);

    struct Registration
    {
        const RenderSurfaceBase* color;
        const RenderSurfaceBase* depth;
        uint32_t framebuffer;
    };

    std::unique_ptr<ApiGLES> m_Api;
    std::unique_ptr<GfxContextGLES> m_Context;
    std::unique_ptr<DeviceStateGLES> m_State;
    std::unique_ptr<ComputeStateGLES> m_Compute;
    std::unique_ptr<ComputeDeviceGLES> m_ComputeDevice; // made on first use
    std::vector<Registration> m_Registered;
    // Stands in for the framebuffer manager's setup until the device has a context.
    mutable GfxRenderTargetSetup m_NoContextSetup;
    std::vector<RenderSurfaceBase*> m_PendingMipGens;
    uint32_t m_NextTemporaryTextureID = 0xF0000000u;
    // The render-texture format of each texture a colour surface of this device renders into.
    std::map<uint32_t, RenderTextureFormat> m_RenderTextureFormats;
    uint32_t m_BlitFramebuffer = 0;
    TextureID m_BlitTextureID;
    std::unique_ptr<GLESTexture> m_BlitRecord;
    bool m_Inited = false;
    GfxDeviceLevelGL m_Level = kGfxLevelUninitialized;
    std::unique_ptr<VertexDeclarationCacheGLES> m_VertexDeclarations;
    std::unique_ptr<ConstantBuffersGLES> m_ConstantBuffers;
    std::unique_ptr<BlitFramebufferDrawQuad> m_BlitQuad; // alpha 1: copies to the back buffer
    const DeviceRasterState* m_RequestedRaster = nullptr;
    CullMode m_ForceCullMode = kCullUnknown;
    float m_GlobalDepthBiasFactor = 0.0f;
    float m_GlobalDepthBiasUnits = 0.0f;
    bool m_UserBackfaceMode = false;
    GfxDeviceStatsGLES m_Stats;
    bool m_FinishCalledThisFrame = false;
};

// The device for renderer 8, 11 or 17 on the shell's contexts, at the level of the renderer
// and the shell's selected version; null when GL cannot be had.
std::unique_ptr<GfxDeviceGLES> CreateGLESGfxDevice(GfxDeviceRenderer renderer);
// The real device when it is an OpenGL ES one, else null.
GfxDeviceGLES* GetRealGfxDeviceGLES();
